// System symbol images by name (`imageWithSystemSymbolName:accessibilityDescription:`).
// The boundary's image names the symbol; AppKit draws it when it is shown
// (Conversions.h, `toNS`), so a symbol is asked of the system here only to
// learn whether the system knows the name and how large it is.
#include "macos/Conversions.h"
#include "macos/MacPlatform.h"

namespace sipo {

namespace {

class MacSymbolImages : public SymbolImages {
  public:
    ImageRef imageWithSystemSymbolName(
        const std::string& name,
        const std::optional<std::string>& accessibilityDescription) override {
        NSString* description =
            accessibilityDescription ? mac::toNS(*accessibilityDescription) : nil;
        NSImage* image = [NSImage imageWithSystemSymbolName:mac::toNS(name)
                                   accessibilityDescription:description];
        if (!image)
            return nullptr;
        return PlatformImage::makeSymbol({name}, mac::fromCG(image.size));
    }
};

}  // namespace

std::unique_ptr<SymbolImages> makeMacSymbolImages() {
    return std::make_unique<MacSymbolImages>();
}

}  // namespace sipo
