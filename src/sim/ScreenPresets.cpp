#include "sim/ScreenPresets.h"

namespace sipo::sim {

namespace {

Screen notchScreen() {
    Screen s;
    s.displayID = 1;
    s.frame = Rect(0, 0, 1512, 982);
    s.visibleFrame = Rect(0, 0, 1512, 982 - 37);
    s.safeAreaInsets = EdgeInsets{32, 0, 0, 0};
    s.auxiliaryTopLeftArea = Rect(0, 982 - 37, 662, 37);
    s.auxiliaryTopRightArea = Rect(850, 982 - 37, 1512 - 850, 37);
    s.backingScaleFactor = 2;
    return s;
}

Screen plainScreen(int id, double x, double y) {
    Screen s;
    s.displayID = id;
    s.frame = Rect(x, y, 1920, 1080);
    s.visibleFrame = Rect(x, y, 1920, 1080 - 24);
    s.backingScaleFactor = 1;
    return s;
}

}  // namespace

std::optional<ScreenPreset> screenPreset(const std::string& name) {
    if (name == "notch")
        return ScreenPreset{"notch", {notchScreen()}, 24, std::pair{662.0, 850.0}};
    if (name == "plain")
        return ScreenPreset{"plain", {plainScreen(1, 0, 0)}, 24, std::nullopt};
    if (name == "dual") {
        return ScreenPreset{
            "dual", {notchScreen(), plainScreen(2, -204, 982)}, 24, std::pair{662.0, 850.0}};
    }
    return std::nullopt;
}

std::vector<std::string> screenPresetNames() {
    return {"notch", "plain", "dual"};
}

}  // namespace sipo::sim
