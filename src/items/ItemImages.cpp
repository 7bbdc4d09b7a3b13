// Pictures of the menu bar items, cut out of one screen capture of the item
// windows, and the still picture of the menu bar strip that the peek lays
// over the bar.
//
// A capture is a thin strip: only the item windows, only the band at the top
// of the main display. Every failure (no permission, no display, an error of
// the service, an item that moved while the screenshot was taken) ends
// quietly and leaves the pictures taken before in place.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "items/Items.h"
#include "platform/Platform.h"

namespace sipo {

namespace {

ProcessLocal<std::map<std::string, ImageRef>> pictures;

// Wider status-level windows are not menu bar items.
constexpr double maximumWindowWidth = 400;
// The band's height when no item window qualifies.
constexpr double defaultBandHeight = 34;
// Pixels per point when the platform reports no screen.
constexpr double defaultScale = 2;
// Around an item in its picture, and kept from the left edge and the camera.
constexpr double margin = 2;

// A pixel counts as drawn above this alpha, as coloured above this spread.
constexpr std::uint32_t opaqueAlpha = 200;
constexpr std::uint32_t colourSpread = 60;
// Fewer opaque pixels than this make an empty cut-out.
constexpr std::uint32_t emptyLimit = 21;
// Coloured when more than one in this many opaque pixels is coloured.
constexpr std::uint32_t colourShare = 20;

// The content query and the screenshot, awaited on the main thread; the
// arguments are read when the request is made.
AwaitCompletion<ShareableContentResult> shareableContent() {
    return awaitCompletion<ShareableContentResult>([](auto done) {
        platform().screenCapture().getShareableContent(false, true, std::move(done));
    });
}

AwaitCompletion<ScreenshotResult> screenshot(const SCContentFilter& filter,
                                             const SCStreamConfiguration& configuration) {
    return awaitCompletion<ScreenshotResult>([&filter, &configuration](auto done) {
        platform().screenCapture().captureImage(filter, configuration, std::move(done));
    });
}

// The main display: at the origin, else the first.
std::optional<SCDisplay> chooseDisplay(const SCShareableContent& content) {
    for (const SCDisplay& display : content.displays) {
        if (display.frame.minX() == 0 && display.frame.minY() == 0)
            return display;
    }
    if (content.displays.empty())
        return std::nullopt;
    return content.displays.front();
}

double captureScale() {
    std::vector<Screen> screens = platform().screens().screens();
    return screens.empty() ? defaultScale : screens.front().backingScaleFactor;
}

// Items left of this are off screen, too close to the left edge, or behind
// the camera housing.
double cutoff() {
    std::vector<Screen> screens = platform().screens().screens();
    if (screens.empty() || !screens.front().auxiliaryTopRightArea)
        return margin;
    return screens.front().auxiliaryTopRightArea->minX() + margin;
}

bool hasSize(const Bitmap& picture, const SCStreamConfiguration& configuration) {
    return picture.width == configuration.width && picture.height == configuration.height;
}

// The status-level windows that hold menu bar items.
std::vector<SCWindow> itemWindows(const SCShareableContent& content) {
    std::int32_t level = platform().windowServer().CGWindowLevelForKey(kCGStatusWindowLevelKey);
    std::vector<SCWindow> windows;
    for (const SCWindow& window : content.windows) {
        if (window.windowLayer == level && window.frame.width() < maximumWindowWidth &&
            window.frame.minY() == 0)
            windows.push_back(window);
    }
    return windows;
}

// The picture of one item, none when it moved, stands where it cannot be
// seen whole, or shows nothing.
ImageRef cutOut(const Bitmap& capture, const MenuItem& item, const std::optional<Rect>& before,
                double band, double scale, double limit) {
    std::optional<Rect> after = Items::frame(item.element);
    if (!after || !before || *after != *before)
        return nullptr;
    if (after->minX() < limit)
        return nullptr;
    Rect points(after->minX() - margin, 0, after->width() + 2 * margin, band);
    Rect pixels(points.minX() * scale, 0, points.width() * scale, band * scale);
    // Cut short by the display's right edge, the picture would not be the item's.
    if (pixels.maxX() > capture.width)
        return nullptr;
    std::shared_ptr<const Bitmap> cut = CGImageCreateWithImageInRect(capture, pixels);
    if (!cut)
        return nullptr;
    std::optional<Items::Look> look = Items::look(*cut);
    if (!look || look->empty)
        return nullptr;
    ImageRef picture = PlatformImage::imageWithBitmap(std::move(cut), points.size);
    picture->setTemplate(!look->colored);
    return picture;
}

// (byte × 255) / alpha in integer division, for every alpha that counts as
// opaque: a table lookup instead of a division per channel. A byte above its
// alpha, which no premultiplied source holds but a picture may, undoes to
// more than 255.
struct Unpremultiply {
    std::array<std::array<std::uint16_t, 256>, 255 - opaqueAlpha> table{};
    Unpremultiply() {
        for (std::uint32_t a = opaqueAlpha + 1; a < 256; ++a) {
            for (std::uint32_t b = 0; b < 256; ++b)
                table[a - opaqueAlpha - 1][b] = std::uint16_t(b * 255 / a);
        }
    }
};
const Unpremultiply unpremultiply;

struct Tally {
    std::uint32_t opaque = 0;
    std::uint32_t coloured = 0;

    void add(const std::uint8_t* pixel) {
        std::uint32_t a = pixel[3];
        if (a <= opaqueAlpha)
            return;
        ++opaque;
        // Undoing the premultiplication keeps the order of the channels, so
        // the spread is that of the largest and the smallest byte.
        auto [low, high] = std::minmax({pixel[0], pixel[1], pixel[2]});
        const auto& row = unpremultiply.table[a - opaqueAlpha - 1];
        coloured += std::uint32_t(row[high] - row[low]) > colourSpread;
    }
};

// Whether one of four pixels has an alpha above the opaque limit: the alpha
// bytes, each in a lane of 32 bits, carry into the lane's ninth bit when
// the limit's complement is added.
bool anyOpaque(const std::uint8_t* pixels) {
    static_assert(std::endian::native == std::endian::little, "pixels read as words");
    constexpr std::uint64_t alphas = 0x000000ff000000ffULL;
    constexpr std::uint64_t complement = (255 - opaqueAlpha) * 0x0000000100000001ULL;
    constexpr std::uint64_t carries = 0x0000010000000100ULL;
    std::uint64_t first, second;
    std::memcpy(&first, pixels, 8);
    std::memcpy(&second, pixels + 8, 8);
    std::uint64_t sums =
        (((first >> 24) & alphas) + complement) | (((second >> 24) & alphas) + complement);
    return (sums & carries) != 0;
}

}  // namespace

std::map<std::string, ImageRef>& Items::images() {
    return pictures.get();
}

std::optional<Items::Look> Items::look(const Bitmap& image) {
    const int w = image.width, h = image.height;
    // No bitmap context can be made for an image without pixels.
    if (w <= 0 || h <= 0 || image.pixels.size() != std::size_t(w) * std::size_t(h) * 4)
        return std::nullopt;
    // Most of a menu bar picture is clear: runs of four pixels none of which
    // is opaque are passed over with one test of their alpha bytes.
    const std::size_t count = std::size_t(w) * std::size_t(h);
    const std::uint8_t* bytes = image.pixels.data();
    Tally tally;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        if (anyOpaque(bytes + i * 4)) {
            for (std::size_t k = 0; k < 4; ++k)
                tally.add(bytes + (i + k) * 4);
        }
    }
    for (; i < count; ++i)
        tally.add(bytes + i * 4);
    return Look{tally.opaque < emptyLimit, tally.opaque < colourShare * tally.coloured};
}

Async<void> Items::captureVisible() {
    Platform& p = platform();
    if (!p.windowServer().CGPreflightScreenCaptureAccess())
        co_return;
    // Each round of questions to the applications waits for a command-drag
    // under way, which must not be held up by one that hangs.
    co_await commandDragEnded();
    std::vector<MenuItem> items = all();
    if (items.empty())
        co_return;
    ShareableContentResult query = co_await shareableContent();
    if (query.error || !query.content)
        co_return;
    std::vector<SCWindow> windows = itemWindows(*query.content);
    std::optional<SCDisplay> display = chooseDisplay(*query.content);
    if (!display)
        co_return;
    double band = defaultBandHeight;
    if (!windows.empty()) {
        band = std::max_element(windows.begin(), windows.end(), [](auto& a, auto& b) {
                   return a.frame.maxY() < b.frame.maxY();
               })->frame.maxY();
    }
    double scale = captureScale();

    SCStreamConfiguration configuration;
    configuration.sourceRect = Rect(0, 0, display->frame.width(), band);
    configuration.width = int(display->frame.width() * scale);
    configuration.height = int(band * scale);
    configuration.showsCursor = false;
    configuration.backgroundColor = Color::clearColor();
    configuration.pixelFormat = kCVPixelFormatType_32BGRA;
    SCContentFilter filter = SCContentFilter::includingWindows(*display, std::move(windows));

    co_await commandDragEnded();
    std::vector<std::optional<Rect>> before;
    before.reserve(items.size());
    for (const MenuItem& item : items)
        before.push_back(frame(item.element));
    ScreenshotResult shot = co_await screenshot(filter, configuration);
    // A picture of another size would put the cut-outs in the wrong places.
    if (shot.error || !shot.image || !hasSize(*shot.image, configuration))
        co_return;
    const Bitmap& capture = *shot.image;
    co_await commandDragEnded();

    double limit = cutoff();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (ImageRef picture = cutOut(capture, items[i], before[i], band, scale, limit))
            images()[items[i].id] = std::move(picture);
    }
}

Async<ImageRef> Items::snapshotMenuBar(double width, double height) {
    Platform& p = platform();
    if (!p.windowServer().CGPreflightScreenCaptureAccess())
        co_return nullptr;
    ShareableContentResult query = co_await shareableContent();
    if (query.error || !query.content)
        co_return nullptr;
    std::optional<SCDisplay> display = chooseDisplay(*query.content);
    if (!display)
        co_return nullptr;
    pid_t me = p.workspace().processIdentifier();
    std::vector<SCRunningApplication> excluded;
    for (const SCRunningApplication& application : query.content->applications) {
        if (application.processID == me)
            excluded.push_back(application);
    }
    double scale = captureScale();

    SCStreamConfiguration configuration;
    configuration.sourceRect = Rect(0, 0, width, height);
    configuration.width = int(width * scale);
    configuration.height = int(height * scale);
    configuration.showsCursor = false;
    SCContentFilter filter =
        SCContentFilter::excludingApplications(*display, std::move(excluded), {});
    ScreenshotResult shot = co_await screenshot(filter, configuration);
    if (shot.error || !shot.image || !hasSize(*shot.image, configuration))
        co_return nullptr;
    co_return PlatformImage::imageWithBitmap(std::move(shot.image), Size{width, height});
}

}  // namespace sipo
