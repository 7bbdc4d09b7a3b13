#include "sim/render/Blur.h"

#include <algorithm>
#include <vector>

#include "sim/render/Layer.h"

namespace sipo::render {

ShadowImage blurredShadow(cairo_surface_t* src, double sigma, Rgba color) {
    int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    int stride = cairo_image_surface_get_stride(src);
    const unsigned char* data = cairo_image_surface_get_data(src);
    int k = blurCell(sigma);
    int sw = (w + k - 1) / k, sh = (h + k - 1) / k;
    std::vector<float> a(std::size_t(sw) * sh, 0.f), tmp(std::size_t(sw) * sh);
    float cell = 1.f / (255.f * float(k * k));
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = data + y * stride + 3;
        float* out = &a[std::size_t(y / k) * sw];
        for (int x0 = 0, cellX = 0; x0 < w; x0 += k, ++cellX) {
            unsigned sum = 0;
            for (int x = x0, end = std::min(x0 + k, w); x < end; ++x)
                sum += row[x * 4];
            out[cellX] += float(sum) * cell;
        }
    }
    int radius = std::max(0, int(sigma / k * 0.93 + 0.5));
    auto pass = [&](const std::vector<float>& in, std::vector<float>& out, bool horizontal) {
        int n = horizontal ? sw : sh, lines = horizontal ? sh : sw;
        std::size_t step = horizontal ? 1 : std::size_t(sw);
        float norm = 1.f / float(2 * radius + 1);
        for (int line = 0; line < lines; ++line) {
            std::size_t base = horizontal ? std::size_t(line) * sw : std::size_t(line);
            const float* src = &in[base];
            float* dst = &out[base];
            float sum = 0;
            for (int i = 0; i <= std::min(radius, n - 1); ++i)
                sum += src[i * step];
            for (int i = 0; i < n; ++i) {
                dst[i * step] = sum * norm;
                int add = i + radius + 1, drop = i - radius;
                if (add < n)
                    sum += src[add * step];
                if (drop >= 0)
                    sum -= src[drop * step];
            }
        }
    };
    if (radius > 0) {
        for (int pass3 = 0; pass3 < 3; ++pass3) {
            pass(a, tmp, true);
            pass(tmp, a, false);
        }
    }
    cairo_surface_t* out = surfacePool().acquire(sw, sh);
    cairo_surface_flush(out);
    unsigned char* od = cairo_image_surface_get_data(out);
    int ostride = cairo_image_surface_get_stride(out);
    for (int y = 0; y < sh; ++y) {
        for (int x = 0; x < sw; ++x) {
            float al = std::clamp(a[std::size_t(y) * sw + x] * float(color.alpha), 0.f, 1.f);
            unsigned char* p = od + y * ostride + x * 4;
            p[0] = (unsigned char)(color.blue * al * 255 + 0.5f);
            p[1] = (unsigned char)(color.green * al * 255 + 0.5f);
            p[2] = (unsigned char)(color.red * al * 255 + 0.5f);
            p[3] = (unsigned char)(al * 255 + 0.5f);
        }
    }
    cairo_surface_mark_dirty(out);
    return ShadowImage{out, k};
}

}  // namespace sipo::render
