// The program's three colours. `paper` and `ink` follow the appearance they
// are drawn in (light or dark); `vermilion`, the accent, is the same in both.
//
//   Text("Sipo").foregroundStyle(ink)
#pragma once

#include "platform/Color.h"

namespace sipo {

extern const Color paper;
extern const Color ink;
extern const Color vermilion;

}  // namespace sipo
