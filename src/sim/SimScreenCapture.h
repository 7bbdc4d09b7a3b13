// The screen capture service of the simulated desktop: shareable content
// from the window list, and screenshots of what is on screen.
#pragma once

#include "platform/ScreenCapture.h"

namespace sipo::sim {

class Desktop;

class SimScreenCapture : public ScreenCapture {
  public:
    explicit SimScreenCapture(Desktop& desktop) : desktop_(desktop) {}

    void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                             std::function<void(ShareableContentResult)> completion) override;
    void captureImage(const SCContentFilter& filter, const SCStreamConfiguration& configuration,
                      std::function<void(ScreenshotResult)> completion) override;

    int contentRequests = 0;
    int screenshots = 0;

  private:
    Desktop& desktop_;
};

}  // namespace sipo::sim
