#include "platform/Image.h"

namespace sipo {

std::shared_ptr<PlatformImage> PlatformImage::makeSymbol(Symbol symbol, Size size) {
    std::shared_ptr<PlatformImage> image(new PlatformImage);
    image->kind_ = Kind::symbol;
    image->symbol_ = std::move(symbol);
    image->size_ = size;
    // Symbol images are templates: they take the colour of where they are drawn.
    image->template_ = true;
    return image;
}

std::shared_ptr<PlatformImage> PlatformImage::imageWithSize(Size size, bool flipped,
                                                            DrawingHandler handler) {
    std::shared_ptr<PlatformImage> image(new PlatformImage);
    image->kind_ = Kind::drawn;
    image->size_ = size;
    image->flipped_ = flipped;
    image->handler_ = std::move(handler);
    return image;
}

std::shared_ptr<PlatformImage> PlatformImage::imageWithBitmap(std::shared_ptr<const Bitmap> bitmap,
                                                              Size size) {
    std::shared_ptr<PlatformImage> image(new PlatformImage);
    image->kind_ = Kind::bitmap;
    image->size_ = size;
    image->bitmap_ = std::move(bitmap);
    return image;
}

bool PlatformImage::draw(GraphicsContext& context, Rect rect) const {
    if (kind_ != Kind::drawn || !handler_)
        return false;
    return handler_(context, rect);
}

std::shared_ptr<PlatformImage> PlatformImage::withSymbolConfiguration(double pointSize,
                                                                      FontWeight weight) const {
    if (kind_ != Kind::symbol)
        return std::shared_ptr<PlatformImage>(new PlatformImage(*this));
    Symbol configured = symbol_;
    configured.pointSize = pointSize;
    configured.weight = weight;
    // A symbol's box grows with its point size; the sizes keep the proportions
    // of the unconfigured image.
    double scale = symbol_.pointSize > 0 ? pointSize / symbol_.pointSize : 1;
    auto image = makeSymbol(configured, Size{size_.width * scale, size_.height * scale});
    image->template_ = template_;
    return image;
}

}  // namespace sipo
