// PNG files of the renderer's pictures, written with libpng for speed: a
// fast deflate level and one row filter, which make a file of the whole
// screen a third larger than the smallest one but three times quicker to
// write. A picture without transparency is written without an alpha
// channel.
//
//   std::string reason;
//   if (!render::writePng(surface, "shot.png", reason)) ...   // reason says why
//
// The surface is an image surface in ARGB32 or RGB24 (premultiplied, as
// Cairo keeps it); the file holds straight colours, as PNG wants them.
#pragma once

#include <cairo.h>

#include <string>

namespace sipo::render {

bool writePng(cairo_surface_t* surface, const std::string& path, std::string& reason);

}  // namespace sipo::render
