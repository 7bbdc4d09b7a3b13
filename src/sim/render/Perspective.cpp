#include "sim/render/Perspective.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sipo::render {

Layer rotateAboutVerticalAxis(const Layer& flat, double anchorX, double anchorY, double degrees,
                              double eye) {
    Layer out;
    if (!flat.valid())
        return out;
    cairo_surface_flush(flat.surface);
    double theta = degrees * std::numbers::pi / 180;
    double c = std::cos(theta), s = std::sin(theta);
    // Columns are projected from the flat layer's extent; find where its
    // two edges land to size the result.
    auto project = [&](double d) { return d * c * eye / (eye + d * s); };
    double left = flat.x - anchorX, right = flat.x + flat.width - anchorX;
    double p0 = project(left), p1 = project(right);
    int x0 = int(std::floor(anchorX + std::min(p0, p1))) - 1;
    int x1 = int(std::ceil(anchorX + std::max(p0, p1))) + 1;
    out.x = x0, out.y = flat.y, out.width = std::max(0, x1 - x0), out.height = flat.height;
    if (out.width == 0)
        return out;
    out.surface = surfacePool().acquire(out.width, out.height);
    cairo_surface_set_device_offset(out.surface, -out.x, -out.y);
    out.cr = cairo_create(out.surface);
    const unsigned char* src = cairo_image_surface_get_data(flat.surface);
    int sstride = cairo_image_surface_get_stride(flat.surface);
    unsigned char* dst = cairo_image_surface_get_data(out.surface);
    int dstride = cairo_image_surface_get_stride(out.surface);
    for (int col = 0; col < out.width; ++col) {
        double u = (out.x + col + 0.5) - anchorX;
        double denom = c * eye - u * s;
        if (std::abs(denom) < 1e-9)
            continue;
        double d = u * eye / denom;
        double f = eye / (eye + d * s);
        if (!(f > 0))
            continue;
        double sx = anchorX + d - flat.x - 0.5;
        int ix = int(std::floor(sx));
        double fx = sx - ix;
        if (ix < -1 || ix >= flat.width)
            continue;
        for (int row = 0; row < out.height; ++row) {
            double gy = out.y + row + 0.5;
            double sy = anchorY + (gy - anchorY) / f - flat.y - 0.5;
            int iy = int(std::floor(sy));
            double fy = sy - iy;
            if (iy < -1 || iy >= flat.height)
                continue;
            double acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                int px = ix + (k & 1), py = iy + (k >> 1);
                if (px < 0 || py < 0 || px >= flat.width || py >= flat.height)
                    continue;
                double wgt = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
                const unsigned char* p = src + py * sstride + px * 4;
                for (int ch = 0; ch < 4; ++ch)
                    acc[ch] += wgt * p[ch];
            }
            unsigned char* q = dst + row * dstride + col * 4;
            for (int ch = 0; ch < 4; ++ch)
                q[ch] = (unsigned char)std::clamp(std::lround(acc[ch]), 0L, 255L);
        }
    }
    cairo_surface_mark_dirty(out.surface);
    return out;
}

}  // namespace sipo::render
