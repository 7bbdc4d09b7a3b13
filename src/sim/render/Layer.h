// Offscreen layers: surfaces that cover part of the device space of the
// context they are made from and are drawn into with the same matrix, for
// what must be drawn apart before it is composited (shadows, brightness,
// masks, group opacity, the 3-D rotation).
//
//   Layer layer = makeLayer(cr, bounds);       // bounds in cr's user space
//   drawSomething(layer.cr);
//   compositeLayer(cr, layer, 0.5);            // at its place, half opaque
//
// Surfaces come from a process-wide pool and go back to it when the layer
// ends. Main thread only.
#pragma once

#include <cairo.h>

#include <utility>
#include <vector>

#include "platform/Geometry.h"

namespace sipo::render {

// Layers come and go many times a frame; their surfaces are kept for reuse
// rather than given back to the system each time.
class SurfacePool {
  public:
    ~SurfacePool();
    // A cleared surface of that size, ARGB32.
    cairo_surface_t* acquire(int w, int h);
    // Back to the pool, unless something else still holds it.
    void release(cairo_surface_t* s);

  private:
    std::vector<cairo_surface_t*> free_;
};

SurfacePool& surfacePool();

// A surface covering part of the device space of the context it was made
// from, drawn into with the same matrix.
struct Layer {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    int x = 0, y = 0, width = 0, height = 0;  // in device pixels

    Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    Layer(Layer&& o) noexcept { *this = std::move(o); }
    Layer& operator=(Layer&& o) noexcept {
        std::swap(surface, o.surface);
        std::swap(cr, o.cr);
        x = o.x, y = o.y, width = o.width, height = o.height;
        return *this;
    }
    ~Layer() {
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
    }
    bool valid() const { return cr != nullptr; }
};

// Every context's matrix maps points to global pixels, those of the root

// canvas; a layer's surface has the device offset that puts its first pixel
// at its place among them. Bounds of `r` in global pixels.
void deviceBounds(cairo_t* cr, Rect r, int& x0, int& y0, int& x1, int& y1);

Layer makeLayer(cairo_t* parent, Rect userBounds);

// Paints `layer` into `cr` at its place, with `alpha`.
void compositeLayer(cairo_t* cr, const Layer& layer, double alpha, double dx = 0, double dy = 0);

}  // namespace sipo::render
