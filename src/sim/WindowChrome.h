// The frame the window server draws around a titled window of the program:
// the title bar and its three buttons. The compositor draws them and the
// desktop's input routing takes clicks on the close button, so both read the
// same geometry from here.
#pragma once

#include "platform/Geometry.h"

namespace sipo::sim {

inline constexpr double titleBarHeight = 28;
inline constexpr double titleBarButtonRadius = 6;
inline constexpr double windowCornerRadius = 10;

// The middle of the title bar's button `index` (0 close, 1 minimise, 2 zoom)
// in global coordinates, for a window with `frame` (global, y up).
inline Point titleBarButtonCentre(Rect frame, int index) {
    return Point{frame.minX() + 20 + 20 * index, frame.maxY() - titleBarHeight / 2};
}

inline bool isOnTitleBarButton(Rect frame, int index, Point global) {
    Point c = titleBarButtonCentre(frame, index);
    double dx = global.x - c.x, dy = global.y - c.y;
    double r = titleBarButtonRadius + 1;
    return dx * dx + dy * dy <= r * r;
}

}  // namespace sipo::sim
