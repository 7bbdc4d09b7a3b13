#include "sim/Apps.h"

#include <cmath>
#include <functional>

namespace sipo::sim {

ImageRef makeApplicationIcon(const std::string& name) {
    // A squircle in a hue taken from the name, lighter at the top, with a
    // white disc in the middle: enough to tell applications apart.
    constexpr int side = 64;
    auto bitmap = std::make_shared<Bitmap>(side, side);
    double hue = double(std::hash<std::string>{}(name) % 360);
    auto channel = [&](double offset) {
        double k = std::fmod(offset + hue / 30, 12);
        return 0.52 - 0.28 * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    };
    double r = channel(0), g = channel(8), b = channel(4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double u = (x + 0.5) / side * 2 - 1, v = (y + 0.5) / side * 2 - 1;
            double superellipse = std::pow(std::abs(u), 5) + std::pow(std::abs(v), 5);
            if (superellipse > 0.92)
                continue;
            double shade = 1.1 - 0.25 * (y / double(side));
            bool disc = u * u + v * v < 0.16;
            auto* px = bitmap->at(x, y);
            px[0] = std::uint8_t(std::min(255.0, (disc ? 1.0 : b * shade) * 255));
            px[1] = std::uint8_t(std::min(255.0, (disc ? 1.0 : g * shade) * 255));
            px[2] = std::uint8_t(std::min(255.0, (disc ? 1.0 : r * shade) * 255));
            px[3] = 255;
        }
    }
    return PlatformImage::imageWithBitmap(bitmap, Size{32, 32});
}

}  // namespace sipo::sim
