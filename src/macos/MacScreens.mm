// Screens (NSScreen), read afresh at each call. The areas beside the camera
// housing are none on a screen without one, where AppKit answers empty
// rectangles.
#include "macos/Conversions.h"
#include "macos/MacPlatform.h"

namespace sipo {

namespace mac {

namespace {

std::optional<Rect> areaOrNone(NSRect area) {
    if (NSIsEmptyRect(area))
        return std::nullopt;
    return fromCG(area);
}

}  // namespace

Screen screenFromNS(NSScreen* screen) {
    Screen value;
    NSNumber* number = screen.deviceDescription[@"NSScreenNumber"];
    value.displayID = number ? int(number.unsignedIntValue) : 0;
    value.frame = fromCG(screen.frame);
    value.visibleFrame = fromCG(screen.visibleFrame);
    NSEdgeInsets insets = screen.safeAreaInsets;
    value.safeAreaInsets = {insets.top, insets.left, insets.bottom, insets.right};
    value.auxiliaryTopLeftArea = areaOrNone(screen.auxiliaryTopLeftArea);
    value.auxiliaryTopRightArea = areaOrNone(screen.auxiliaryTopRightArea);
    value.backingScaleFactor = screen.backingScaleFactor;
    return value;
}

}  // namespace mac

namespace {

class MacScreens : public Screens {
  public:
    std::vector<Screen> screens() const override {
        std::vector<Screen> all;
        for (NSScreen* screen in [NSScreen screens])
            all.push_back(mac::screenFromNS(screen));
        return all;
    }

    std::optional<Screen> mainScreen() const override {
        NSScreen* screen = [NSScreen mainScreen];
        if (!screen)
            return std::nullopt;
        return mac::screenFromNS(screen);
    }
};

}  // namespace

std::unique_ptr<Screens> makeMacScreens() {
    return std::make_unique<MacScreens>();
}

}  // namespace sipo
