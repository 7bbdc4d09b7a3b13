#include "sim/render/Layer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace sipo::render {

namespace {

// What the pool keeps at most: a few layers of a large window at scale 2.
constexpr std::size_t poolLimit = 64 << 20;
// A block is reused for a surface that needs at least this share of it.
constexpr std::size_t reuseShare = 2;

const cairo_user_data_key_t blockKey{};
bool poolAlive = false;

}  // namespace

SurfacePool::~SurfacePool() {
    poolAlive = false;
    for (Block& b : free_)
        std::free(b.pixels);
}

cairo_surface_t* SurfacePool::acquire(int w, int h) {
    poolAlive = true;
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    std::size_t bytes = std::size_t(stride) * std::size_t(std::max(h, 0));
    if (stride <= 0 || bytes == 0)
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 0), std::max(h, 0));
    auto fits = [&](const Block& b) { return b.bytes >= bytes && b.bytes <= bytes * reuseShare; };
    auto it = std::find_if(free_.begin(), free_.end(), fits);
    Block* block;
    if (it != free_.end()) {
        block = new Block(*it);
        freeBytes_ -= it->bytes;
        free_.erase(it);
    } else {
        block = new Block{static_cast<unsigned char*>(std::malloc(bytes)), bytes};
        if (!block->pixels) {
            delete block;
            return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        }
    }
    std::memset(block->pixels, 0, bytes);
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(block->pixels, CAIRO_FORMAT_ARGB32, w, h, stride);
    cairo_surface_set_user_data(s, &blockKey, block, giveBack);
    return s;
}

void SurfacePool::release(cairo_surface_t* s) {
    cairo_surface_destroy(s);
}

// When a pooled surface ends: its pixels back to the pool, the oldest
// blocks out once the pool holds more than its limit.
void SurfacePool::giveBack(void* data) {
    std::unique_ptr<Block> block(static_cast<Block*>(data));
    if (!poolAlive) {
        std::free(block->pixels);
        return;
    }
    SurfacePool& pool = surfacePool();
    pool.free_.push_back(*block);
    pool.freeBytes_ += block->bytes;
    while (pool.freeBytes_ > poolLimit) {
        pool.freeBytes_ -= pool.free_.front().bytes;
        std::free(pool.free_.front().pixels);
        pool.free_.erase(pool.free_.begin());
    }
}

SurfacePool& surfacePool() {
    static SurfacePool pool;
    return pool;
}

void deviceBounds(cairo_t* cr, Rect r, int& x0, int& y0, int& x1, int& y1) {
    double xs[4] = {r.minX(), r.maxX(), r.minX(), r.maxX()};
    double ys[4] = {r.minY(), r.minY(), r.maxY(), r.maxY()};
    double lx = 1e18, ly = 1e18, hx = -1e18, hy = -1e18;
    for (int i = 0; i < 4; ++i) {
        double dx = xs[i], dy = ys[i];
        cairo_user_to_device(cr, &dx, &dy);
        lx = std::min(lx, dx), hx = std::max(hx, dx);
        ly = std::min(ly, dy), hy = std::max(hy, dy);
    }
    x0 = int(std::floor(lx)), y0 = int(std::floor(ly));
    x1 = int(std::ceil(hx)), y1 = int(std::ceil(hy));
}

Layer makeLayer(cairo_t* parent, Rect userBounds) {
    return makeLayer(parent, userBounds, -1, 1);
}

Layer makeLayer(cairo_t* parent, Rect userBounds, int reach, int grid) {
    Layer l;
    int x0, y0, x1, y1;
    deviceBounds(parent, userBounds, x0, y0, x1, y1);
    if (reach >= 0) {
        double cx0, cy0, cx1, cy1;
        cairo_clip_extents(parent, &cx0, &cy0, &cx1, &cy1);
        int kx0, ky0, kx1, ky1;
        deviceBounds(parent, Rect(cx0, cy0, cx1 - cx0, cy1 - cy0), kx0, ky0, kx1, ky1);
        auto onGrid = [grid](int from, int v) { return from + (v - from) / grid * grid; };
        int ox = x0, oy = y0;
        x0 = std::max(x0, onGrid(ox, kx0 - reach)), y0 = std::max(y0, onGrid(oy, ky0 - reach));
        x1 = std::min(x1, kx1 + reach), y1 = std::min(y1, ky1 + reach);
    }
    // Clip to the parent's own surface extent where it has one.
    cairo_surface_t* target = cairo_get_target(parent);
    double pox = 0, poy = 0;
    cairo_surface_get_device_offset(target, &pox, &poy);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
        // Pixel p of the target is global pixel p - offset.
        x0 = std::max(x0, int(-pox)), y0 = std::max(y0, int(-poy));
        x1 = std::min(x1, int(-pox) + tw), y1 = std::min(y1, int(-poy) + th);
    }
    if (x1 <= x0 || y1 <= y0)
        return l;
    l.x = x0, l.y = y0, l.width = x1 - x0, l.height = y1 - y0;
    l.surface = surfacePool().acquire(l.width, l.height);
    cairo_surface_set_device_offset(l.surface, -x0, -y0);
    l.cr = cairo_create(l.surface);
    cairo_matrix_t m;
    cairo_get_matrix(parent, &m);
    cairo_set_matrix(l.cr, &m);
    return l;
}

// Paints `layer` into `cr` at its place, with `alpha`.

void compositeLayer(cairo_t* cr, const Layer& layer, double alpha, double dx, double dy) {
    if (!layer.valid())
        return;
    cairo_surface_flush(layer.surface);
    cairo_save(cr);
    // With the identity matrix user space is global pixels; both surfaces'
    // device offsets put the layer in its place.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, layer.surface, dx, dy);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

}  // namespace sipo::render
