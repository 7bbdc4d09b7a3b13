// Mach absolute and continuous time (mach/mach_time.h).
#pragma once

#include <stdint.h>

typedef int kern_return_t;

struct mach_timebase_info {
    uint32_t numer;
    uint32_t denom;
};
typedef struct mach_timebase_info* mach_timebase_info_t;
typedef struct mach_timebase_info mach_timebase_info_data_t;

extern "C" {
kern_return_t mach_timebase_info(mach_timebase_info_t info);
uint64_t mach_absolute_time(void);
// Like `mach_absolute_time`, but goes on while the system sleeps.
uint64_t mach_continuous_time(void);
}
