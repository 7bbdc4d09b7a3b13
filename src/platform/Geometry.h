// Points, sizes and rectangles, in points, as the platform's geometry types.
//
// Two coordinate spaces meet in this program and share these types: the
// application framework's global space (origin at the bottom left of the
// primary screen, y upwards) for screens, windows and the pointer, and the
// window server's space (origin at the top left of the primary screen, y
// downwards) for accessibility frames, window-list bounds, captures and
// synthetic events. Both agree on x. A value does not know its space; the
// name of the variable or the operation that produced it does.
#pragma once

#include <algorithm>
#include <cmath>

namespace sipo {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}
    Rect(Point o, Size s) : origin(o), size(s) {}

    double minX() const { return std::min(origin.x, origin.x + size.width); }
    double maxX() const { return std::max(origin.x, origin.x + size.width); }
    double minY() const { return std::min(origin.y, origin.y + size.height); }
    double maxY() const { return std::max(origin.y, origin.y + size.height); }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double width() const { return std::abs(size.width); }
    double height() const { return std::abs(size.height); }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// The platform's half-open containment test for the pointer. Unflipped (y up):
// x from the left edge inclusive to the right edge exclusive, y above the
// bottom edge up to and including the top edge. Flipped (y down): y from the
// top edge inclusive to the bottom edge exclusive.
inline bool NSMouseInRect(Point p, Rect r, bool flipped) {
    if (r.isEmpty())
        return false;
    if (p.x < r.minX() || p.x >= r.maxX())
        return false;
    if (flipped)
        return p.y >= r.minY() && p.y < r.maxY();
    return p.y > r.minY() && p.y <= r.maxY();
}

// Containment as the window server tests it: minimum edges inclusive, maximum
// edges exclusive.
inline bool CGRectContainsPoint(Rect r, Point p) {
    if (r.isEmpty())
        return false;
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

inline Rect CGRectInset(Rect r, double dx, double dy) {
    return Rect(r.minX() + dx, r.minY() + dy, r.width() - 2 * dx, r.height() - 2 * dy);
}

inline bool CGRectIntersectsRect(Rect a, Rect b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

}  // namespace sipo
