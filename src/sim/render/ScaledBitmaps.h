// Bitmaps scaled to the size they are drawn at, kept between frames: the
// drawer shows every application's 64 x 64 icon at 32 pixels, and scaling
// with Cairo's good filter on every frame was most of the card's cost.
//
//   cairo_surface_t* s = scaledBitmap(bitmap, 32, 32);   // owned by the cache
//   cairo_set_source_surface(cr, s, x, y);
//
// A bitmap is immutable once made (`Image` shares it as const), so an entry
// stays right for as long as its bitmap lives; the cache holds the bitmap
// weakly and a scaled copy of a bitmap that has gone is never answered. The
// least recently used entries go once the cache is full. Main thread only.
#pragma once

#include <cairo.h>

#include <memory>

#include "platform/Image.h"

namespace sipo::render {

// `bitmap` at `width` x `height` pixels, scaled with Cairo's good filter;
// valid until the next call.
cairo_surface_t* scaledBitmap(const std::shared_ptr<const Bitmap>& bitmap, int width, int height);

}  // namespace sipo::render
