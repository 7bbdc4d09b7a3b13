// The desktops a script or a test can ask for, with fixed, documented metrics.
//
// "notch": one screen 1512 x 982 at scale 2, status bar thickness 24, a camera
// housing from x 662 to x 850 that makes the menu bar 37 high.
// "plain": one screen 1920 x 1080 at scale 1, a 24-high menu bar, no housing.
// "dual": the notch screen as primary and a plain 1920 x 1080 screen above it,
// its left edge at x -204, for the conversions between screens.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Screens.h"

namespace sipo::sim {

struct ScreenPreset {
    std::string name;
    std::vector<Screen> screens;  // the first is the primary
    double statusBarThickness = 24;
    // The camera housing of the primary screen, in global x.
    std::optional<std::pair<double, double>> housing;
};

std::optional<ScreenPreset> screenPreset(const std::string& name);
std::vector<std::string> screenPresetNames();

}  // namespace sipo::sim
