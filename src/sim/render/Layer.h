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

// Layers come and go many times a frame, in sizes that change with every
// frame of an animation; the memory of their pixels is kept for reuse
// rather than given back to the system (and faulted in afresh) each time.
// A surface's pixels go back to the pool when the last reference to the
// surface goes, whoever holds it.
class SurfacePool {
  public:
    ~SurfacePool();
    // A cleared ARGB32 surface of that size.
    cairo_surface_t* acquire(int w, int h);
    // The caller's reference, given up.
    void release(cairo_surface_t* s);

  private:
    struct Block {
        unsigned char* pixels;
        std::size_t bytes;
    };
    static void giveBack(void* block);
    std::vector<Block> free_;
    std::size_t freeBytes_ = 0;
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
    // The surface goes back to the pool for the next layer of its size.
    ~Layer() {
        if (cr)
            cairo_destroy(cr);
        if (surface)
            surfacePool().release(surface);
    }
    bool valid() const { return cr != nullptr; }
};

// Every context's matrix maps points to global pixels, those of the root

// canvas; a layer's surface has the device offset that puts its first pixel
// at its place among them. Bounds of `r` in global pixels.
void deviceBounds(cairo_t* cr, Rect r, int& x0, int& y0, int& x1, int& y1);

Layer makeLayer(cairo_t* parent, Rect userBounds);
// Only as much of it as reaches `reach` pixels around the parent's clip,
// its origin kept on the whole layer's grid of `grid` pixels: a layer under
// a small clip costs that clip, and what is computed on cells of `grid`
// pixels (a shadow's blur) falls on the same cells as without the clip.
Layer makeLayer(cairo_t* parent, Rect userBounds, int reach, int grid);

// Paints `layer` into `cr` at its place, with `alpha`.
void compositeLayer(cairo_t* cr, const Layer& layer, double alpha, double dx = 0, double dy = 0);

}  // namespace sipo::render
