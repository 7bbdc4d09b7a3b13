#include "sim/render/Damage.h"

#include <algorithm>
#include <cmath>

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

namespace {

// Everything the renderer draws a node by; what it does with the pointer
// is not drawn.
bool looksAlike(const ui::SceneNode& a, const ui::SceneNode& b) {
    return a.id == b.id && a.kind == b.kind && a.parent == b.parent && a.children == b.children &&
           a.isMask == b.isMask && a.removing == b.removing && a.frame == b.frame &&
           a.visualFrame == b.visualFrame && a.presentedOpacity == b.presentedOpacity &&
           a.opacity == b.opacity && a.offsetX == b.offsetX && a.offsetY == b.offsetY &&
           a.scaleX == b.scaleX && a.scaleY == b.scaleY && a.scaleAnchor == b.scaleAnchor &&
           a.rotation == b.rotation && a.shadow == b.shadow && a.brightness == b.brightness &&
           a.clip == b.clip && a.mask == b.mask && a.zIndex == b.zIndex &&
           a.transition == b.transition && a.runs == b.runs && a.textStyle == b.textStyle &&
           a.textColor == b.textColor && a.symbolName == b.symbolName &&
           a.symbolPointSize == b.symbolPointSize && a.symbolWeight == b.symbolWeight &&
           a.image == b.image && a.templateRendering == b.templateRendering && a.tint == b.tint &&
           a.replacesSymbolDownUp == b.replacesSymbolDownUp && a.shape == b.shape &&
           a.fill == b.fill && a.stroke == b.stroke && a.strokeWidth == b.strokeWidth &&
           a.strokeInside == b.strokeInside;
}

Rect unite(Rect a, Rect b) {
    double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    double x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// How far a shadow reaches beyond what casts it, as the renderer makes
// room for it.
double shadowReach(const ui::SceneNode& n) {
    if (!n.shadow || n.shadow->color.alpha <= 0)
        return 0;
    return 2 * n.shadow->radius + std::abs(n.shadow->x) + std::abs(n.shadow->y);
}

// Where the node and everything below it (its mask too) may draw; none
// inside a 3-D rotation, whose projection a frame does not bound.
std::optional<Rect> reach(const ui::Scene& scene, int index) {
    std::optional<Rect> out;
    bool rotated = false;
    auto visit = [&](auto& self, int i) -> void {
        const ui::SceneNode& n = scene.nodes[std::size_t(i)];
        rotated = rotated || n.rotation.angle != 0;
        // Antialiasing and strokes centred on the outline go past the frame.
        double grow = 2 + n.strokeWidth + shadowReach(n);
        Rect r = CGRectInset(n.visualFrame, -grow, -grow);
        out = out ? unite(*out, r) : r;
        if (n.mask >= 0)
            self(self, n.mask);
        for (int c : n.children)
            self(self, c);
    };
    visit(visit, index);
    double grow = 0;
    for (int p = scene.nodes[std::size_t(index)].parent; p >= 0;
         p = scene.nodes[std::size_t(p)].parent) {
        const ui::SceneNode& n = scene.nodes[std::size_t(p)];
        rotated = rotated || n.rotation.angle != 0;
        grow += shadowReach(n);
    }
    if (rotated)
        return std::nullopt;
    return CGRectInset(*out, -grow, -grow);
}

}  // namespace

std::optional<std::vector<Rect>> sceneDamage(const ui::Scene& before, const ui::Scene& now,
                                             Point origin) {
    if (before.nodes.size() != now.nodes.size())
        return std::nullopt;
    std::vector<Rect> rects;
    for (std::size_t i = 0; i < now.nodes.size(); ++i) {
        if (looksAlike(before.nodes[i], now.nodes[i]))
            continue;
        if (before.nodes[i].id != now.nodes[i].id)
            return std::nullopt;
        for (const ui::Scene* scene : {&before, &now}) {
            auto r = reach(*scene, int(i));
            if (!r)
                return std::nullopt;
            Rect placed(r->minX() + origin.x, r->minY() + origin.y, r->width(), r->height());
            if (std::find(rects.begin(), rects.end(), placed) == rects.end())
                rects.push_back(placed);
        }
    }
    return rects;
}

}  // namespace sipo::render
