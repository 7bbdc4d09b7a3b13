// One menu bar item of another running application, as discovery saw it.
//
// A plain value, built once and never changed; a copy shares the
// accessibility element and the icon. Its identity is `id`: the owner (bundle
// identifier, else localized name, else "?"), "#", and the item's index among
// the children of the owner's extras menu bar. `frame` is in the window
// server's coordinates (origin top left of the main display, y down) as the
// accessibility interface reports it at discovery; ask `Items::frame`
// for where the item is now.
#pragma once

#include <string>

#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Value.h"

namespace sipo {

struct MenuItem {
    std::string id;
    std::int32_t pid = 0;
    AXUIElementRef element;
    Rect frame;
    std::string title;
    std::string appName;
    ImageRef appIcon;
};

}  // namespace sipo
