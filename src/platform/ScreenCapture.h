// The screen capture service (ScreenCaptureKit): shareable content, content
// filters and single screenshots, each delivered to a completion callback.
//
// Frames are in points, origin at the top left of the main display.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Image.h"

namespace sipo {

struct SCWindow {
    std::uint32_t windowID = 0;
    std::int32_t windowLayer = 0;
    Rect frame;
    std::int32_t owningProcessID = 0;
};

struct SCDisplay {
    std::uint32_t displayID = 0;
    Rect frame;
};

struct SCRunningApplication {
    std::int32_t processID = 0;
    std::string bundleIdentifier;
};

struct SCShareableContent {
    std::vector<SCWindow> windows;
    std::vector<SCDisplay> displays;
    std::vector<SCRunningApplication> applications;
};

struct SCContentFilter {
    enum class Mode { includingWindows, excludingApplications };
    SCDisplay display;
    Mode mode = Mode::includingWindows;
    std::vector<SCWindow> windows;  // included windows, or excepted windows
    std::vector<SCRunningApplication> excludedApplications;

    // `initWithDisplay:includingWindows:`
    static SCContentFilter includingWindows(SCDisplay display, std::vector<SCWindow> windows) {
        return {display, Mode::includingWindows, std::move(windows), {}};
    }
    // `initWithDisplay:excludingApplications:exceptingWindows:`
    static SCContentFilter excludingApplications(SCDisplay display,
                                                 std::vector<SCRunningApplication> applications,
                                                 std::vector<SCWindow> exceptingWindows) {
        return {display, Mode::excludingApplications, std::move(exceptingWindows),
                std::move(applications)};
    }
};

inline constexpr std::uint32_t kCVPixelFormatType_32BGRA = 0x42475241;

struct SCStreamConfiguration {
    Rect sourceRect;
    int width = 0;
    int height = 0;
    bool showsCursor = true;
    std::optional<Color> backgroundColor;  // the service's default (black) when none
    std::uint32_t pixelFormat = kCVPixelFormatType_32BGRA;
};

struct ShareableContentResult {
    std::optional<SCShareableContent> content;
    std::optional<std::string> error;
};

struct ScreenshotResult {
    std::shared_ptr<const Bitmap> image;
    std::optional<std::string> error;
};

class ScreenCapture {
  public:
    virtual ~ScreenCapture() = default;

    // `SCShareableContent
    // getShareableContentExcludingDesktopWindows:onScreenWindowsOnly:completionHandler:`
    virtual void getShareableContent(bool excludingDesktopWindows, bool onScreenWindowsOnly,
                                     std::function<void(ShareableContentResult)> completion) = 0;
    // `SCScreenshotManager captureImageWithFilter:configuration:completionHandler:`
    virtual void captureImage(const SCContentFilter& filter,
                              const SCStreamConfiguration& configuration,
                              std::function<void(ScreenshotResult)> completion) = 0;
};

// `CGImageCreateWithImageInRect`: the part of `image` inside `rect` (pixels),
// clipped to the image; none when nothing is left.
std::shared_ptr<const Bitmap> CGImageCreateWithImageInRect(const Bitmap& image, Rect rect);

}  // namespace sipo
