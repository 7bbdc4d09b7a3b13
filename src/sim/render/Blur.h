// The blur of a shadow: the alpha of a layer, blurred, in one colour.
// Three box blurs in each direction approximate a Gaussian of `sigma`
// pixels. A wide blur leaves no detail finer than a few pixels, so it is
// computed on the alpha reduced by `factor` in each direction and scaled
// back up when painted.
//
//   ShadowImage shadow = blurredShadow(layer.surface, sigma, color);
//   cairo_scale(cr, shadow.factor, shadow.factor);    // back to full size
//   cairo_set_source_surface(cr, shadow.surface, 0, 0);
//   ...
//   surfacePool().release(shadow.surface);
//
// The surface comes from the layer pool (Layer.h) and goes back to it.
#pragma once

#include <cairo.h>

#include "platform/Color.h"

namespace sipo::render {

struct ShadowImage {
    cairo_surface_t* surface = nullptr;
    int factor = 1;
};

ShadowImage blurredShadow(cairo_surface_t* src, double sigma, Rgba color);
// The side in pixels of the cells a blur of `sigma` is computed on.
inline int blurCell(double sigma) {
    return sigma / 2 >= 1 ? int(sigma / 2) : 1;
}

}  // namespace sipo::render
