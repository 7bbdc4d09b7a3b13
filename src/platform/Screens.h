// Screens (NSScreen): read afresh at each use, as values.
#pragma once

#include <optional>
#include <vector>

#include "platform/Geometry.h"

namespace sipo {

struct Screen {
    int displayID = 0;
    Rect frame;         // global coordinates, y up
    Rect visibleFrame;  // less the menu bar (and the Dock)
    EdgeInsets safeAreaInsets;
    std::optional<Rect> auxiliaryTopLeftArea;   // menu bar left of the camera housing
    std::optional<Rect> auxiliaryTopRightArea;  // menu bar right of the camera housing
    double backingScaleFactor = 1;
    friend bool operator==(const Screen&, const Screen&) = default;
};

class Screens {
  public:
    virtual ~Screens() = default;
    // The first is the primary screen (the one with the menu bar at origin).
    virtual std::vector<Screen> screens() const = 0;
    // The screen of the key window, else the primary.
    virtual std::optional<Screen> mainScreen() const = 0;
};

}  // namespace sipo
