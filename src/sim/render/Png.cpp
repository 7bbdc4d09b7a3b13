#include "sim/render/Png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace sipo::render {

namespace {

// Measured on the tour's pictures of the whole screen: level 3 with the
// Paeth filter writes in a third of the time of zlib's default level with
// every filter tried, for files a third larger.
constexpr int compressionLevel = 3;

bool isOpaque(const unsigned char* data, int width, int height, int stride) {
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + std::size_t(y) * std::size_t(stride);
        for (int x = 0; x < width; ++x) {
            if (row[x * 4 + 3] != 0xff)
                return false;
        }
    }
    return true;
}

// One row of Cairo's premultiplied native-endian ARGB as PNG's straight
// RGB or RGBA bytes.
void convertRow(const unsigned char* in, int width, bool alpha, unsigned char* out) {
    for (int x = 0; x < width; ++x) {
        std::uint32_t p;
        std::memcpy(&p, in + x * 4, 4);
        unsigned a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        if (!alpha) {
            out[0] = (unsigned char)r, out[1] = (unsigned char)g, out[2] = (unsigned char)b;
            out += 3;
            continue;
        }
        if (a != 0 && a != 0xff) {
            r = (r * 255 + a / 2) / a, g = (g * 255 + a / 2) / a, b = (b * 255 + a / 2) / a;
        }
        out[0] = (unsigned char)r, out[1] = (unsigned char)g, out[2] = (unsigned char)b;
        out[3] = (unsigned char)a;
        out += 4;
    }
}

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    ~PngWriter() {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file)
            std::fclose(file);
    }
};

}  // namespace

bool writePng(cairo_surface_t* surface, const std::string& path, std::string& reason) {
    cairo_surface_flush(surface);
    cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
        reason = "the picture has no format a PNG can hold";
        return false;
    }
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    bool alpha = format == CAIRO_FORMAT_ARGB32 && !isOpaque(data, width, height, stride);

    PngWriter w;
    w.file = std::fopen(path.c_str(), "wb");
    if (!w.file) {
        reason = "the picture cannot be written to " + path + ": " + std::strerror(errno);
        return false;
    }
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    w.info = w.png ? png_create_info_struct(w.png) : nullptr;
    if (!w.info) {
        reason = "the picture cannot be written to " + path + ": out of memory";
        return false;
    }
    std::vector<unsigned char> row(std::size_t(width) * (alpha ? 4 : 3));
    if (setjmp(png_jmpbuf(w.png))) {
        reason = "the picture cannot be written to " + path + ": the PNG library failed";
        return false;
    }
    png_init_io(w.png, w.file);
    png_set_IHDR(w.png, w.info, png_uint_32(width), png_uint_32(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(w.png, compressionLevel);
    png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_write_info(w.png, w.info);
    for (int y = 0; y < height; ++y) {
        convertRow(data + std::size_t(y) * std::size_t(stride), width, alpha, row.data());
        png_write_row(w.png, row.data());
    }
    png_write_end(w.png, nullptr);
    if (std::fflush(w.file) != 0 || std::ferror(w.file)) {
        reason = "the picture cannot be written to " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace sipo::render
