// The screen capture service of the simulated desktop, one part of the same
// model as the menu bar and the window list: shareable content read from the
// window list (windows with their layer, frame and owner), the screens and
// the running applications; and single screenshots drawn from the model by
// the compositor a person sees, at the size the configuration asks for.
//
// A screenshot is drawn when it is asked for and delivered `cost` virtual
// time later, so the model can change while it is taken; the content
// query answers on the next turn of the loop. Without the Screen Recording
// permission both complete with an error, and so does every screenshot
// while `failing` is set. Main thread only.
#pragma once

#include <memory>

#include "platform/ScreenCapture.h"
#include "platform/Time.h"

namespace sipo::render {
class Compositor;
}

namespace sipo::sim {

class Desktop;

class SimScreenCapture : public ScreenCapture {
  public:
    // What a screenshot of the menu bar strip takes on a Mac, about.
    static constexpr Duration defaultCost = std::chrono::milliseconds{40};

    explicit SimScreenCapture(Desktop& desktop);
    ~SimScreenCapture() override;

    void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                             std::function<void(ShareableContentResult)> completion) override;
    void captureImage(const SCContentFilter& filter, const SCStreamConfiguration& configuration,
                      std::function<void(ScreenshotResult)> completion) override;

    Duration cost = defaultCost;
    bool failing = false;
    int contentRequests = 0;
    int screenshots = 0;

  private:
    std::shared_ptr<const Bitmap> draw(const SCContentFilter& filter,
                                       const SCStreamConfiguration& configuration);

    Desktop& desktop_;
    std::unique_ptr<render::Compositor> compositor_;
};

}  // namespace sipo::sim
