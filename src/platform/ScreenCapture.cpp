#include "platform/ScreenCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sipo {

std::shared_ptr<const Bitmap> CGImageCreateWithImageInRect(const Bitmap& image, Rect rect) {
    int x0 = std::max(0, int(std::floor(rect.minX())));
    int y0 = std::max(0, int(std::floor(rect.minY())));
    int x1 = std::min(image.width, int(std::ceil(rect.maxX())));
    int y1 = std::min(image.height, int(std::ceil(rect.maxY())));
    if (x1 <= x0 || y1 <= y0)
        return nullptr;
    auto cut = std::make_shared<Bitmap>(x1 - x0, y1 - y0);
    for (int y = y0; y < y1; ++y) {
        std::memcpy(cut->at(0, y - y0), image.at(x0, y), std::size_t(x1 - x0) * 4);
    }
    return cut;
}

}  // namespace sipo
