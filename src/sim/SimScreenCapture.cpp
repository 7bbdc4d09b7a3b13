#include "sim/SimScreenCapture.h"

#include "sim/Desktop.h"
#include "sim/SimWindowServer.h"

namespace sipo::sim {

void SimScreenCapture::getShareableContent(bool, bool,
                                           std::function<void(ShareableContentResult)> completion) {
    ++contentRequests;
    ShareableContentResult result;
    if (!desktop_.simWindowServer().screenCaptureAllowed) {
        result.error = "Die Bildschirmaufnahme ist nicht erlaubt.";
    } else {
        SCShareableContent content;
        for (auto& s : desktop_.preset().screens) {
            content.displays.push_back(
                SCDisplay{std::uint32_t(s.displayID), desktop_.toWindowServer(s.frame)});
        }
        for (auto& w : desktop_.windowList().onScreen()) {
            content.windows.push_back(SCWindow{std::uint32_t(w.number), w.layer,
                                               desktop_.toWindowServer(w.frame), w.owner});
        }
        for (auto& a : desktop_.workspace().runningApplications()) {
            content.applications.push_back(
                SCRunningApplication{a.processIdentifier, a.bundleIdentifier.value_or("")});
        }
        result.content = std::move(content);
    }
    // The service answers on another thread; the answer reaches the caller on
    // a later turn of the main loop.
    desktop_.loop().async([completion, result] { completion(result); });
}

void SimScreenCapture::captureImage(const SCContentFilter&, const SCStreamConfiguration&,
                                    std::function<void(ScreenshotResult)> completion) {
    ++screenshots;
    ScreenshotResult result;
    result.error = "Kein Bild verfügbar.";
    desktop_.loop().async([completion, result] { completion(result); });
}

}  // namespace sipo::sim
