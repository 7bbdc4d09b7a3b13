#include "sim/render/ScaledBitmaps.h"

#include <list>

namespace sipo::render {

namespace {

// Enough for every icon of a crowded drawer in its two looks (the window
// front's scale and a shot's) with room to spare.
constexpr std::size_t capacity = 256;

struct Entry {
    std::weak_ptr<const Bitmap> bitmap;
    const Bitmap* address;
    int width, height;
    cairo_surface_t* surface;
};

class Cache {
  public:
    ~Cache() {
        for (Entry& e : entries_)
            cairo_surface_destroy(e.surface);
    }

    cairo_surface_t* find(const std::shared_ptr<const Bitmap>& bitmap, int width, int height) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->address != bitmap.get() || it->width != width || it->height != height)
                continue;
            if (it->bitmap.lock() != bitmap) {
                // The same address, another bitmap: the old one has gone.
                cairo_surface_destroy(it->surface);
                entries_.erase(it);
                break;
            }
            entries_.splice(entries_.begin(), entries_, it);
            return it->surface;
        }
        entries_.push_front({bitmap, bitmap.get(), width, height, scale(*bitmap, width, height)});
        if (entries_.size() > capacity) {
            cairo_surface_destroy(entries_.back().surface);
            entries_.pop_back();
        }
        return entries_.front().surface;
    }

  private:
    static cairo_surface_t* scale(const Bitmap& bitmap, int width, int height) {
        cairo_surface_t* source = cairo_image_surface_create_for_data(
            const_cast<unsigned char*>(bitmap.pixels.data()), CAIRO_FORMAT_ARGB32, bitmap.width,
            bitmap.height, bitmap.width * 4);
        cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(out);
        cairo_scale(cr, double(width) / bitmap.width, double(height) / bitmap.height);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(source);
        cairo_surface_flush(out);
        return out;
    }

    std::list<Entry> entries_;
};

}  // namespace

cairo_surface_t* scaledBitmap(const std::shared_ptr<const Bitmap>& bitmap, int width, int height) {
    static Cache cache;
    return cache.find(bitmap, width, height);
}

}  // namespace sipo::render
