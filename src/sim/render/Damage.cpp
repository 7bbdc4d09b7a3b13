#include "sim/render/Damage.h"

#include <algorithm>

namespace sipo::render {

std::vector<Rect> damageBetween(const std::vector<Drawn>& before, const std::vector<Drawn>& now) {
    std::vector<Rect> rects;
    auto missingFrom = [&](const std::vector<Drawn>& a, const std::vector<Drawn>& b) {
        for (const Drawn& x : a) {
            if (std::find(b.begin(), b.end(), x) != b.end())
                continue;
            // A thing that changed in place is one rectangle, not two.
            if (std::find(rects.begin(), rects.end(), x.bounds) == rects.end())
                rects.push_back(x.bounds);
        }
    };
    missingFrom(before, now);
    missingFrom(now, before);
    return rects;
}

}  // namespace sipo::render
