// Grand Central Dispatch (dispatch/dispatch.h): the main queue and
// asynchronous blocks. Under ARC, queues are Objective-C objects.
#pragma once

#include <objc/objc.h>

#include <stdint.h>

NS_ASSUME_NONNULL_BEGIN

@protocol OS_dispatch_object
@end
@protocol OS_dispatch_queue <OS_dispatch_object>
@end
@protocol OS_dispatch_queue_main <OS_dispatch_queue>
@end

@class NSObject;
typedef NSObject<OS_dispatch_queue>* dispatch_queue_t;
typedef NSObject<OS_dispatch_queue_main>* dispatch_queue_main_t;
typedef void (^dispatch_block_t)(void);
typedef uint64_t dispatch_time_t;

extern "C" {
dispatch_queue_main_t dispatch_get_main_queue(void);
void dispatch_async(dispatch_queue_t queue, dispatch_block_t block);
void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t block);
}

NS_ASSUME_NONNULL_END
