// The two coordinate spaces of the screens, and the one conversion between
// them.
//
// The application framework's global space has its origin at the bottom left
// of the primary screen and y upwards (screens, windows, the pointer); the
// window server's has its origin at the top left of the primary screen and y
// downwards (window-list bounds, accessibility frames, captures, synthetic
// events). They agree on x; y turns about the top of the primary screen's
// frame, so a conversion is made for the screens as they are now:
//
//   ScreenCoordinates spaces(screens.front());
//   Point p = spaces.toWindowServer(events.mouseLocation());
//
// Also here: the height of the menu bar on a screen, as the platform makes
// it. Both are values read afresh; nothing is kept.
#pragma once

#include <algorithm>

#include "platform/Geometry.h"
#include "platform/Screens.h"

namespace sipo {

class ScreenCoordinates {
  public:
    explicit ScreenCoordinates(const Screen& primary) : primaryTop_(primary.frame.maxY()) {}

    Point toWindowServer(Point global) const { return {global.x, primaryTop_ - global.y}; }
    Point toGlobal(Point windowServer) const {
        return {windowServer.x, primaryTop_ - windowServer.y};
    }
    Rect toWindowServer(Rect global) const {
        return Rect(global.minX(), primaryTop_ - global.maxY(), global.width(), global.height());
    }
    // The turn about the same line is its own inverse.
    Rect toGlobal(Rect windowServer) const { return toWindowServer(windowServer); }

    double primaryTop() const { return primaryTop_; }

  private:
    double primaryTop_;
};

// The menu bar's height on `screen`: the largest of the status bar's
// `thickness`, the screen's top safe-area inset (the camera housing) and the
// strip above its visible frame.
inline double menuBarHeight(const Screen& screen, double thickness) {
    return std::max(
        {thickness, screen.safeAreaInsets.top, screen.frame.maxY() - screen.visibleFrame.maxY()});
}

}  // namespace sipo
