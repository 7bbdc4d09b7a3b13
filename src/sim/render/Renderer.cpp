#include "sim/render/Renderer.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <numbers>
#include <unordered_map>

#include "platform/ui/HostingView.h"
#include "sim/render/SymbolTable.h"

namespace sipo::render {

namespace {

using ui::ResolvedPaint;
using ui::SceneNode;
using ui::ShapeSpec;

// --- Text ------------------------------------------------------------------

PangoWeight pangoWeight(FontWeight w) {
    switch (w) {
        case FontWeight::ultraLight:
            return PANGO_WEIGHT_ULTRALIGHT;
        case FontWeight::thin:
            return PANGO_WEIGHT_THIN;
        case FontWeight::light:
            return PANGO_WEIGHT_LIGHT;
        case FontWeight::regular:
            return PANGO_WEIGHT_NORMAL;
        case FontWeight::medium:
            return PANGO_WEIGHT_MEDIUM;
        case FontWeight::semibold:
            return PANGO_WEIGHT_SEMIBOLD;
        case FontWeight::bold:
            return PANGO_WEIGHT_BOLD;
        case FontWeight::heavy:
            return PANGO_WEIGHT_ULTRABOLD;
        case FontWeight::black:
            return PANGO_WEIGHT_HEAVY;
    }
    return PANGO_WEIGHT_NORMAL;
}

PangoContext*& pangoContextSlot();
class LayoutCache;
LayoutCache*& layoutCacheSlot();

void releaseFonts();

// One Pango context for the process, unhinted so that sizes do not depend
// on the backing scale.
PangoContext* pangoContext() {
    return pangoContextSlot();
}

PangoContext*& pangoContextSlot() {
    static PangoContext* context = [] {
        std::atexit(releaseFonts);
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContext* c = pango_font_map_create_context(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        return c;
    }();
    return context;
}

struct LayoutDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutRef = std::shared_ptr<PangoLayout>;

std::string layoutKey(const std::vector<ui::TextRun>& runs, const ui::TextStyle& s,
                      std::optional<double> width, const char* family) {
    std::string k = family;
    char buf[160];
    std::snprintf(buf, sizeof buf, "|%g|%d|%d|%d|%g|%d|%d|%d|%g|", s.font.size, int(s.font.weight),
                  int(s.font.design), int(s.font.monospacedDigits), s.tracking,
                  s.lineLimit.value_or(-1), int(s.alignment), int(s.truncation),
                  width.value_or(-1));
    k += buf;
    for (const auto& r : runs) {
        k += r.bold ? "\x01" : "\x02";
        k += r.text;
    }
    return k;
}

// Layouts are cached: the same texts are drawn frame after frame.
class LayoutCache {
  public:
    LayoutRef get(const std::string& key, const std::function<LayoutRef()>& make) {
        auto it = map_.find(key);
        if (it != map_.end()) {
            order_.splice(order_.begin(), order_, it->second.second);
            return it->second.first;
        }
        LayoutRef l = make();
        order_.push_front(key);
        map_.emplace(key, std::make_pair(l, order_.begin()));
        if (map_.size() > 512) {
            map_.erase(order_.back());
            order_.pop_back();
        }
        return l;
    }

  private:
    std::list<std::string> order_;
    std::unordered_map<std::string, std::pair<LayoutRef, std::list<std::string>::iterator>> map_;
};

LayoutCache*& layoutCacheSlot() {
    static LayoutCache* cache = new LayoutCache;
    return cache;
}

LayoutCache& layoutCache() {
    return *layoutCacheSlot();
}

// Fonts and layouts live as long as the process; at its end they are given
// back, so that leak checks see only leaks.
void releaseFonts() {
    delete std::exchange(layoutCacheSlot(), nullptr);
    if (PangoContext* c = std::exchange(pangoContextSlot(), nullptr))
        g_object_unref(c);
    // fontconfig's own caches stay: tearing them down while cairo still
    // holds font faces trips fontconfig's assertions. The leak checker is
    // told about them instead (below).
    pango_cairo_font_map_set_default(nullptr);
}

LayoutRef makeTextLayout(const std::vector<ui::TextRun>& runs, const ui::TextStyle& s,
                         std::optional<double> width, const char* family = nullptr) {
    std::string key = layoutKey(runs, s, width, family ? family : "");
    return layoutCache().get(key, [&] {
        LayoutRef layout(pango_layout_new(pangoContext()), LayoutDeleter{});
        std::string text = ui::plainText(runs);
        pango_layout_set_text(layout.get(), text.c_str(), int(text.size()));
        PangoFontDescription* desc = pango_font_description_new();
        const char* fam =
            family ? family : (s.font.design == ui::FontDesign::monospaced ? "monospace" : "Inter");
        pango_font_description_set_family(desc, fam);
        pango_font_description_set_weight(desc, pangoWeight(s.font.weight));
        pango_font_description_set_absolute_size(desc, s.font.size * PANGO_SCALE);
        pango_layout_set_font_description(layout.get(), desc);
        pango_font_description_free(desc);

        PangoAttrList* attrs = pango_attr_list_new();
        if (s.font.monospacedDigits)
            pango_attr_list_insert(attrs, pango_attr_font_features_new("tnum"));
        if (s.tracking != 0)
            pango_attr_list_insert(attrs,
                                   pango_attr_letter_spacing_new(int(s.tracking * PANGO_SCALE)));
        std::size_t at = 0;
        for (const auto& r : runs) {
            if (r.bold) {
                PangoAttribute* a = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
                a->start_index = unsigned(at);
                a->end_index = unsigned(at + r.text.size());
                pango_attr_list_insert(attrs, a);
            }
            at += r.text.size();
        }
        pango_layout_set_attributes(layout.get(), attrs);
        pango_attr_list_unref(attrs);

        if (width && !std::isinf(*width)) {
            pango_layout_set_width(layout.get(), int(std::ceil((*width + 0.01) * PANGO_SCALE)));
            pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
            if (s.lineLimit) {
                pango_layout_set_height(layout.get(), -*s.lineLimit);
                PangoEllipsizeMode mode =
                    s.truncation == ui::TruncationMode::head     ? PANGO_ELLIPSIZE_START
                    : s.truncation == ui::TruncationMode::middle ? PANGO_ELLIPSIZE_MIDDLE
                                                                 : PANGO_ELLIPSIZE_END;
                pango_layout_set_ellipsize(layout.get(), mode);
            }
        }
        PangoAlignment align = s.alignment == ui::TextAlignment::center     ? PANGO_ALIGN_CENTER
                               : s.alignment == ui::TextAlignment::trailing ? PANGO_ALIGN_RIGHT
                                                                            : PANGO_ALIGN_LEFT;
        pango_layout_set_alignment(layout.get(), align);
        return layout;
    });
}

std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

void setSource(cairo_t* cr, Rgba c) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

// A symbol glyph centred in `rect`, as large as the rectangle's smaller
// side allows; heavier weights are thickened with an outline.
void drawSymbolGlyph(cairo_t* cr, const std::string& name, FontWeight weight, Rect rect,
                     Rgba color) {
    auto glyph = materialIconForSymbol(name);
    if (!glyph || rect.isEmpty())
        return;
    double em = std::min(rect.width(), rect.height());
    ui::TextStyle style;
    style.font.size = em;
    LayoutRef layout =
        makeTextLayout({ui::TextRun{utf8(*glyph), false}}, style, std::nullopt, "Material Icons");
    PangoRectangle ink, logical;
    pango_layout_get_extents(layout.get(), &ink, &logical);
    double w = double(logical.width) / PANGO_SCALE, h = double(logical.height) / PANGO_SCALE;
    cairo_save(cr);
    cairo_move_to(cr, rect.midX() - w / 2, rect.midY() - h / 2);
    setSource(cr, color);
    double extra = 0;
    switch (weight) {
        case FontWeight::semibold:
            extra = 0.035;
            break;
        case FontWeight::bold:
        case FontWeight::heavy:
        case FontWeight::black:
            extra = 0.06;
            break;
        case FontWeight::medium:
            extra = 0.015;
            break;
        default:
            break;
    }
    if (extra > 0) {
        pango_cairo_layout_path(cr, layout.get());
        cairo_set_line_width(cr, em * extra);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_fill_preserve(cr);
        cairo_stroke(cr);
    } else {
        pango_cairo_show_layout(cr, layout.get());
    }
    cairo_restore(cr);
}

// --- Shapes -----------------------------------------------------------------

// The continuous corner: the curve starts further along the edge than a
// circular arc of the same radius would, and bends more gently into it.
void cornerTo(cairo_t* cr, double cx, double cy, double sx, double sy, double ex, double ey,
              bool continuous) {
    // (sx, sy) and (ex, ey): where the curve leaves the two edges; (cx, cy)
    // the corner itself.
    double k = continuous ? 0.16 : 0.4477;
    double c1x = cx + (sx - cx) * k, c1y = cy + (sy - cy) * k;
    double c2x = cx + (ex - cx) * k, c2y = cy + (ey - cy) * k;
    cairo_line_to(cr, sx, sy);
    cairo_curve_to(cr, c1x, c1y, c2x, c2y, ex, ey);
}

void shapePath(cairo_t* cr, const ShapeSpec& shape, Rect r) {
    cairo_new_path(cr);
    double w = r.width(), h = r.height();
    if (w <= 0 || h <= 0)
        return;
    switch (shape.kind) {
        case ShapeSpec::Kind::rectangle:
            cairo_rectangle(cr, r.minX(), r.minY(), w, h);
            return;
        case ShapeSpec::Kind::circle:
            cairo_arc(cr, r.midX(), r.midY(), std::min(w, h) / 2, 0, 2 * std::numbers::pi);
            cairo_close_path(cr);
            return;
        case ShapeSpec::Kind::ellipse:
            cairo_save(cr);
            cairo_translate(cr, r.midX(), r.midY());
            cairo_scale(cr, w / 2, h / 2);
            cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
            cairo_restore(cr);
            cairo_close_path(cr);
            return;
        case ShapeSpec::Kind::capsule: {
            double radius = std::min(w, h) / 2;
            double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
            cairo_arc(cr, x1 - radius, y0 + radius, radius, -std::numbers::pi / 2, 0);
            cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, std::numbers::pi / 2);
            cairo_arc(cr, x0 + radius, y1 - radius, radius, std::numbers::pi / 2, std::numbers::pi);
            cairo_arc(cr, x0 + radius, y0 + radius, radius, std::numbers::pi,
                      1.5 * std::numbers::pi);
            cairo_close_path(cr);
            return;
        }
        case ShapeSpec::Kind::roundedRectangle:
            break;
    }
    bool continuous = shape.style == ui::RoundedCornerStyle::continuous;
    double limit = std::min(w, h) / 2;
    auto reach = [&](double radius) {
        radius = std::clamp(radius, 0.0, limit);
        return continuous ? std::min(radius * 1.28, limit) : radius;
    };
    double tl = reach(shape.radii[0]), tr = reach(shape.radii[1]), br = reach(shape.radii[2]),
           bl = reach(shape.radii[3]);
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    cairo_move_to(cr, x0 + tl, y0);
    cornerTo(cr, x1, y0, x1 - tr, y0, x1, y0 + tr, continuous);
    cornerTo(cr, x1, y1, x1, y1 - br, x1 - br, y1, continuous);
    cornerTo(cr, x0, y1, x0 + bl, y1, x0, y1 - bl, continuous);
    cornerTo(cr, x0, y0, x0, y0 + tl, x0 + tl, y0, continuous);
    cairo_close_path(cr);
}

Rgba materialColor(ui::BlurMaterial m, Appearance a) {
    bool dark = a == Appearance::darkAqua;
    double alpha = 0.8;
    switch (m) {
        case ui::BlurMaterial::ultraThin:
            alpha = 0.35;
            break;
        case ui::BlurMaterial::thin:
            alpha = 0.55;
            break;
        case ui::BlurMaterial::regular:
            alpha = 0.78;
            break;
        case ui::BlurMaterial::thick:
            alpha = 0.88;
            break;
        case ui::BlurMaterial::ultraThick:
            alpha = 0.95;
            break;
    }
    return dark ? Rgba{0.17, 0.17, 0.18, alpha} : Rgba{0.965, 0.965, 0.965, alpha};
}

void setPaint(cairo_t* cr, const ResolvedPaint& p, Rect frame, const RenderOptions& options) {
    switch (p.kind) {
        case ResolvedPaint::Kind::none:
            cairo_set_source_rgba(cr, 0, 0, 0, 0);
            return;
        case ResolvedPaint::Kind::color:
            setSource(cr, p.color);
            return;
        case ResolvedPaint::Kind::material:
            setSource(cr, materialColor(p.material, options.appearance));
            return;
        case ResolvedPaint::Kind::linearGradient: {
            cairo_pattern_t* g =
                cairo_pattern_create_linear(frame.minX() + p.startPoint.x * frame.width(),
                                            frame.minY() + p.startPoint.y * frame.height(),
                                            frame.minX() + p.endPoint.x * frame.width(),
                                            frame.minY() + p.endPoint.y * frame.height());
            for (const auto& [c, at] : p.stops)
                cairo_pattern_add_color_stop_rgba(g, at, c.red, c.green, c.blue, c.alpha);
            cairo_set_source(cr, g);
            cairo_pattern_destroy(g);
            return;
        }
    }
}

// --- Offscreen layers ------------------------------------------------------------

// Layers come and go many times a frame; their surfaces are kept for reuse
// rather than given back to the system each time.
class SurfacePool {
  public:
    ~SurfacePool() {
        for (auto* s : free_)
            cairo_surface_destroy(s);
    }
    cairo_surface_t* acquire(int w, int h) {
        for (std::size_t i = 0; i < free_.size(); ++i) {
            cairo_surface_t* s = free_[i];
            if (cairo_image_surface_get_width(s) != w || cairo_image_surface_get_height(s) != h)
                continue;
            free_.erase(free_.begin() + std::ptrdiff_t(i));
            cairo_surface_flush(s);
            std::memset(cairo_image_surface_get_data(s), 0,
                        std::size_t(cairo_image_surface_get_stride(s)) * h);
            cairo_surface_mark_dirty(s);
            cairo_surface_set_device_offset(s, 0, 0);
            return s;
        }
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    }
    void release(cairo_surface_t* s) {
        if (cairo_surface_get_reference_count(s) != 1 || free_.size() >= 32) {
            cairo_surface_destroy(s);
            return;
        }
        free_.push_back(s);
    }

  private:
    std::vector<cairo_surface_t*> free_;
};

SurfacePool& surfacePool() {
    static SurfacePool pool;
    return pool;
}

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
    Layer l;
    int x0, y0, x1, y1;
    deviceBounds(parent, userBounds, x0, y0, x1, y1);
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
void compositeLayer(cairo_t* cr, const Layer& layer, double alpha, double dx = 0, double dy = 0) {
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

// A shadow: the alpha of a layer, blurred, in one colour. Three box blurs
// in each direction approximate a Gaussian of `sigma` pixels. A wide blur
// leaves no detail finer than a few pixels, so it is computed on the alpha
// reduced by `factor` in each direction and scaled back up when painted.
struct ShadowImage {
    cairo_surface_t* surface = nullptr;
    int factor = 1;
};

ShadowImage blurredShadow(cairo_surface_t* src, double sigma, Rgba color) {
    int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    int stride = cairo_image_surface_get_stride(src);
    const unsigned char* data = cairo_image_surface_get_data(src);
    int k = std::max(1, int(sigma / 2));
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

// A rotation about a vertical axis maps pixel columns to columns: each
// column of the result is one column of the flat layer, scaled vertically
// about the anchor by the perspective at its depth.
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

// --- The scene ----------------------------------------------------------------

class SceneRenderer {
  public:
    SceneRenderer(const ui::Scene& scene, const RenderOptions& options)
        : scene_(scene), options_(options) {}

    void draw(cairo_t* cr) {
        if (scene_.nodes.empty())
            return;
        drawNode(cr, 0);
    }

  private:
    const ui::Scene& scene_;
    const RenderOptions& options_;

    const SceneNode& at(int i) const { return scene_.nodes[std::size_t(i)]; }

    // What a node and everything below it may cover, in the coordinates
    // of the node's own frame (before its own effects), with room for
    // shadows and perspective.
    Rect extent(int i) const {
        const SceneNode& n = at(i);
        double x0 = n.frame.minX(), y0 = n.frame.minY(), x1 = n.frame.maxX(), y1 = n.frame.maxY();
        for (int c : n.children) {
            const SceneNode& k = at(c);
            Rect e = extent(c);
            // The child's own move and scale.
            double sx = k.scaleX * k.transition.scale, sy = k.scaleY * k.transition.scale;
            double ax = k.frame.minX() + k.scaleAnchor.x * k.frame.width();
            double ay = k.frame.minY() + k.scaleAnchor.y * k.frame.height();
            double ox = k.offsetX + k.transition.offsetX, oy = k.offsetY + k.transition.offsetY;
            double ex0 = ax + (e.minX() - ax) * sx + ox, ex1 = ax + (e.maxX() - ax) * sx + ox;
            double ey0 = ay + (e.minY() - ay) * sy + oy, ey1 = ay + (e.maxY() - ay) * sy + oy;
            x0 = std::min({x0, ex0, ex1}), x1 = std::max({x1, ex0, ex1});
            y0 = std::min({y0, ey0, ey1}), y1 = std::max({y1, ey0, ey1});
        }
        double margin = 1;
        if (n.shadow && n.shadow->color.alpha > 0) {
            margin += 2 * n.shadow->radius + std::max(std::abs(n.shadow->x), std::abs(n.shadow->y));
        }
        if (n.kind == SceneNode::Kind::shape && n.strokeWidth > 0 && !n.strokeInside)
            margin += n.strokeWidth;
        if (n.clip)
            return Rect(n.frame.minX() - margin, n.frame.minY() - margin,
                        n.frame.width() + 2 * margin, n.frame.height() + 2 * margin);
        return Rect(x0 - margin, y0 - margin, x1 - x0 + 2 * margin, y1 - y0 + 2 * margin);
    }

    static void scaleAbout(cairo_t* cr, double sx, double sy, double ax, double ay) {
        if (sx == 1 && sy == 1)
            return;
        cairo_translate(cr, ax, ay);
        cairo_scale(cr, sx, sy);
        cairo_translate(cr, -ax, -ay);
    }

    void drawNode(cairo_t* cr, int i) {
        const SceneNode& n = at(i);
        double alpha = n.opacity * n.transition.opacity;
        if (alpha <= 0)
            return;
        const Rect& f = n.frame;
        if (std::abs(n.scaleX * n.transition.scale) < 1e-9 ||
            std::abs(n.scaleY * n.transition.scale) < 1e-9)
            return;
        cairo_save(cr);
        // Outermost first: the transition's look, the offset, the scale.
        cairo_translate(cr, n.offsetX + n.transition.offsetX, n.offsetY + n.transition.offsetY);
        scaleAbout(cr, n.transition.scale, n.transition.scale,
                   f.minX() + n.transition.anchor.x * f.width(),
                   f.minY() + n.transition.anchor.y * f.height());
        scaleAbout(cr, n.scaleX, n.scaleY, f.minX() + n.scaleAnchor.x * f.width(),
                   f.minY() + n.scaleAnchor.y * f.height());

        const ui::Rotation3D& rot = n.rotation;
        bool rotates = rot.angle != 0;
        bool vertical = rotates && std::abs(rot.axis.y) > 0 && std::abs(rot.axis.x) < 1e-9 &&
                        std::abs(rot.axis.z) < 1e-9;
        bool inPlane = rotates && !vertical && std::abs(rot.axis.z) > 0 &&
                       std::abs(rot.axis.x) < 1e-9 && std::abs(rot.axis.y) < 1e-9;
        double ax = f.minX() + rot.anchor.x * f.width(), ay = f.minY() + rot.anchor.y * f.height();
        if (inPlane) {
            cairo_translate(cr, ax, ay);
            cairo_rotate(cr, (rot.axis.z > 0 ? 1 : -1) * rot.angle * std::numbers::pi / 180);
            cairo_translate(cr, -ax, -ay);
        } else if (rotates && !vertical) {
            // About a horizontal axis: foreshortened rows, without the
            // perspective.
            double c = std::cos(rot.angle * std::numbers::pi / 180);
            scaleAbout(cr, 1, c, ax, ay);
        }

        bool hasShadow = n.shadow && n.shadow->color.alpha > 0;
        bool needsLayer = hasShadow || n.brightness != 0 || n.mask >= 0 || vertical || alpha < 1;
        if (!needsLayer) {
            drawContent(cr, i);
            cairo_restore(cr);
            return;
        }
        Layer layer = makeLayer(cr, extent(i));
        if (!layer.valid()) {
            cairo_restore(cr);
            return;
        }
        drawContent(layer.cr, i);
        if (n.mask >= 0)
            applyMask(layer, n.mask);
        if (n.brightness != 0)
            applyBrightness(layer, n.brightness);
        if (vertical) {
            double dax = ax, day = ay;
            cairo_user_to_device(cr, &dax, &day);
            double sx = 1, sy = 0;
            cairo_user_to_device_distance(cr, &sx, &sy);
            double size = std::max(f.width(), f.height()) * std::abs(sx);
            double eye = rot.perspective > 0 ? size / rot.perspective : 1e12;
            double degrees = rot.angle * (rot.axis.y > 0 ? 1 : -1);
            layer = rotateAboutVerticalAxis(layer, dax, day, degrees, eye);
        }
        if (hasShadow) {
            double sx = n.shadow->x, sy = n.shadow->y;
            cairo_user_to_device_distance(cr, &sx, &sy);
            double scale = 1, zero = 0;
            cairo_user_to_device_distance(cr, &scale, &zero);
            ShadowImage shadow = blurredShadow(
                layer.surface, n.shadow->radius / 2 * std::abs(scale), n.shadow->color);
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_translate(cr, layer.x + sx, layer.y + sy);
            cairo_scale(cr, shadow.factor, shadow.factor);
            cairo_set_source_surface(cr, shadow.surface, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            cairo_paint_with_alpha(cr, alpha);
            cairo_restore(cr);
            surfacePool().release(shadow.surface);
        }
        compositeLayer(cr, layer, alpha);
        cairo_restore(cr);
    }

    void drawContent(cairo_t* cr, int i) {
        const SceneNode& n = at(i);
        if (n.clip) {
            shapePath(cr, *n.clip, n.frame);
            cairo_clip(cr);
        }
        switch (n.kind) {
            case SceneNode::Kind::group:
                for (int c : scene_.drawingOrder(i))
                    drawNode(cr, c);
                break;
            case SceneNode::Kind::text:
                drawText(cr, n);
                break;
            case SceneNode::Kind::image:
                drawImageNode(cr, n);
                break;
            case SceneNode::Kind::shape:
                drawShape(cr, n);
                break;
        }
        if (n.clip)
            cairo_reset_clip(cr);
    }

    void applyMask(Layer& layer, int maskRoot) {
        Layer mask = makeLayerLike(layer);
        drawNode(mask.cr, maskRoot);
        cairo_surface_flush(mask.surface);
        cairo_save(layer.cr);
        cairo_identity_matrix(layer.cr);
        cairo_set_operator(layer.cr, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source_surface(layer.cr, mask.surface, 0, 0);
        cairo_paint(layer.cr);
        cairo_restore(layer.cr);
    }

    static Layer makeLayerLike(const Layer& like) {
        Layer l;
        l.x = like.x, l.y = like.y, l.width = like.width, l.height = like.height;
        l.surface = surfacePool().acquire(l.width, l.height);
        cairo_surface_set_device_offset(l.surface, -l.x, -l.y);
        l.cr = cairo_create(l.surface);
        cairo_matrix_t m;
        cairo_get_matrix(like.cr, &m);
        cairo_set_matrix(l.cr, &m);
        return l;
    }

    // Brightness moves every colour towards white (positive) or black
    // (negative) by the amount, keeping coverage.
    static void applyBrightness(Layer& layer, double amount) {
        cairo_save(layer.cr);
        cairo_identity_matrix(layer.cr);
        cairo_set_operator(layer.cr, CAIRO_OPERATOR_ATOP);
        double a = std::clamp(std::abs(amount), 0.0, 1.0);
        if (amount > 0) {
            cairo_set_source_rgba(layer.cr, 1, 1, 1, a);
        } else {
            cairo_set_source_rgba(layer.cr, 0, 0, 0, a);
        }
        cairo_paint(layer.cr);
        cairo_restore(layer.cr);
    }

    void drawText(cairo_t* cr, const SceneNode& n) {
        if (n.runs.empty())
            return;
        std::optional<double> width = n.frame.width();
        LayoutRef layout = makeTextLayout(n.runs, n.textStyle, width);
        cairo_move_to(cr, n.frame.minX(), n.frame.minY());
        setSource(cr, n.textColor);
        pango_cairo_show_layout(cr, layout.get());
    }

    void drawImageNode(cairo_t* cr, const SceneNode& n) {
        std::optional<Rgba> tint;
        if (n.templateRendering)
            tint = n.tint;
        if (!n.image) {
            drawSymbolGlyph(cr, n.symbolName, n.symbolWeight, n.frame, n.tint);
            return;
        }
        render::drawImage(cr, *n.image, n.frame, tint, options_);
    }

    void drawShape(cairo_t* cr, const SceneNode& n) {
        if (n.fill.kind != ResolvedPaint::Kind::none) {
            shapePath(cr, n.shape, n.frame);
            setPaint(cr, n.fill, n.frame, options_);
            cairo_fill(cr);
        }
        if (n.stroke.kind != ResolvedPaint::Kind::none && n.strokeWidth > 0) {
            Rect r = n.frame;
            ShapeSpec s = n.shape;
            if (n.strokeInside) {
                double h = n.strokeWidth / 2;
                r = Rect(r.minX() + h, r.minY() + h, std::max(0.0, r.width() - 2 * h),
                         std::max(0.0, r.height() - 2 * h));
                for (auto& radius : s.radii)
                    radius = std::max(0.0, radius - h);
            }
            shapePath(cr, s, r);
            setPaint(cr, n.stroke, n.frame, options_);
            cairo_set_line_width(cr, n.strokeWidth);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
            cairo_set_miter_limit(cr, 10);
            cairo_stroke(cr);
        }
    }
};

cairo_surface_t* surfaceOver(const Bitmap& b) {
    return cairo_image_surface_create_for_data(const_cast<unsigned char*>(b.pixels.data()),
                                               CAIRO_FORMAT_ARGB32, b.width, b.height, b.width * 4);
}

Bitmap bitmapFrom(cairo_surface_t* s) {
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    Bitmap b(w, h);
    const unsigned char* d = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y)
        std::memcpy(b.at(0, y), d + y * stride, std::size_t(w) * 4);
    return b;
}

}  // namespace

// --- Public ------------------------------------------------------------------

void drawScene(cairo_t* cr, const ui::Scene& scene, const RenderOptions& options) {
    SceneRenderer(scene, options).draw(cr);
}

void drawView(cairo_t* cr, sipo::PlatformView& view, const RenderOptions& options) {
    cairo_save(cr);
    if (auto* host = dynamic_cast<ui::HostingView*>(&view)) {
        drawScene(cr, host->scene(), options);
    } else {
        CairoGraphicsContext context(cr, view.bounds().height(), false, options);
        view.draw(context, view.bounds());
    }
    for (const auto& sub : view.subviews()) {
        // Subviews are placed y-up in their superview.
        Rect f = sub->frame();
        cairo_save(cr);
        cairo_translate(cr, f.minX(), view.bounds().height() - f.maxY());
        drawView(cr, *sub, options);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

void drawImage(cairo_t* cr, const sipo::PlatformImage& image, Rect rect, std::optional<Rgba> tint,
               const RenderOptions& options) {
    if (rect.isEmpty())
        return;
    if (!image.isTemplate())
        tint.reset();
    if (image.kind() == sipo::PlatformImage::Kind::symbol) {
        drawSymbolGlyph(cr, image.symbol().name, image.symbol().weight, rect,
                        tint.value_or(Color::labelColor().resolved(options.appearance)));
        return;
    }
    // Drawn offscreen first when it is a template (to take the tint as a
    // mask) and always for drawn images (their handler may draw anything).
    auto paint = [&](cairo_t* target) {
        if (image.kind() == sipo::PlatformImage::Kind::bitmap) {
            const auto& bitmap = image.bitmap();
            if (!bitmap || bitmap->width == 0 || bitmap->height == 0)
                return;
            cairo_surface_t* s = surfaceOver(*bitmap);
            cairo_save(target);
            cairo_translate(target, rect.minX(), rect.minY());
            cairo_scale(target, rect.width() / bitmap->width, rect.height() / bitmap->height);
            cairo_set_source_surface(target, s, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(target), CAIRO_FILTER_GOOD);
            cairo_paint(target);
            cairo_restore(target);
            cairo_surface_destroy(s);
            return;
        }
        cairo_save(target);
        // The handler draws in the image's own rectangle, y-up unless the
        // image is flipped.
        Size size = image.size();
        cairo_translate(target, rect.minX(), rect.minY());
        if (size.width > 0 && size.height > 0)
            cairo_scale(target, rect.width() / size.width, rect.height() / size.height);
        CairoGraphicsContext context(target, size.height, image.isFlipped(), options);
        image.draw(context, Rect(0, 0, size.width, size.height));
        cairo_restore(target);
    };
    if (!tint) {
        paint(cr);
        return;
    }
    cairo_save(cr);
    cairo_push_group(cr);
    paint(cr);
    cairo_pattern_t* shape = cairo_pop_group(cr);
    setSource(cr, *tint);
    cairo_mask(cr, shape);
    cairo_pattern_destroy(shape);
    cairo_restore(cr);
}

Bitmap renderImage(const sipo::PlatformImage& image, Size size, double scale,
                   std::optional<Rgba> tint, Appearance appearance) {
    int w = int(std::ceil(size.width * scale)), h = int(std::ceil(size.height * scale));
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 0), std::max(h, 0));
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    drawImage(cr, image, Rect(0, 0, size.width, size.height), tint,
              RenderOptions{scale, appearance});
    cairo_destroy(cr);
    Bitmap b = bitmapFrom(s);
    cairo_surface_destroy(s);
    return b;
}

Bitmap renderScene(const ui::Scene& scene, Size size, double scale, Appearance appearance) {
    int w = int(std::ceil(size.width * scale)), h = int(std::ceil(size.height * scale));
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 0), std::max(h, 0));
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    drawScene(cr, scene, RenderOptions{scale, appearance});
    cairo_destroy(cr);
    Bitmap b = bitmapFrom(s);
    cairo_surface_destroy(s);
    return b;
}

bool writePng(const Bitmap& bitmap, const std::string& path) {
    cairo_surface_t* s = surfaceOver(bitmap);
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

bool renderToPng(const ui::Scene& scene, Size size, double scale, const std::string& path) {
    return writePng(renderScene(scene, size, scale), path);
}

CairoGraphicsContext::CairoGraphicsContext(cairo_t* cr, double height, bool flipped,
                                           RenderOptions options)
    : cr_(cr), height_(height), flipped_(flipped), options_(options) {}

Rect CairoGraphicsContext::toCairo(Rect r) const {
    if (flipped_)
        return Rect(r.minX(), r.minY(), r.width(), r.height());
    return Rect(r.minX(), height_ - r.maxY(), r.width(), r.height());
}

void CairoGraphicsContext::fillRoundedRect(Rect rect, double xRadius, double yRadius, Color color) {
    Rect r = toCairo(rect);
    double radius = std::min(xRadius, yRadius);
    ShapeSpec spec{ShapeSpec::Kind::roundedRectangle,
                   {radius, radius, radius, radius},
                   ui::RoundedCornerStyle::circular};
    shapePath(cr_, spec, r);
    setSource(cr_, color.resolved(options_.appearance));
    cairo_fill(cr_);
}

void CairoGraphicsContext::drawImage(const sipo::PlatformImage& image, Rect rect) {
    render::drawImage(cr_, image, toCairo(rect), Color::labelColor().resolved(options_.appearance),
                      options_);
}

ui::TextMeasurement PangoTextMetrics::measure(const std::vector<ui::TextRun>& runs,
                                              const ui::TextStyle& style,
                                              std::optional<double> width) {
    LayoutRef layout = makeTextLayout(runs, style, width);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    ui::TextMeasurement m;
    m.size = Size{double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
    if (width)
        m.size.width = std::min(m.size.width, *width);
    m.firstBaseline = double(pango_layout_get_baseline(layout.get())) / PANGO_SCALE;
    m.lastBaseline = m.firstBaseline;
    PangoLayoutIter* it = pango_layout_get_iter(layout.get());
    do {
        m.lastBaseline = double(pango_layout_iter_get_baseline(it)) / PANGO_SCALE;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return m;
}

Size PangoTextMetrics::symbolSize(const std::string&, double pointSize, FontWeight) {
    return Size{pointSize * 1.2, pointSize * 1.2};
}

std::shared_ptr<PangoTextMetrics> PangoTextMetrics::shared() {
    static auto metrics = std::make_shared<PangoTextMetrics>();
    return metrics;
}

void drawSymbol(cairo_t* cr, const std::string& name, FontWeight weight, Rect rect, Rgba color) {
    drawSymbolGlyph(cr, name, weight, rect, color);
}

Size drawText(cairo_t* cr, const std::string& text, const ui::TextStyle& style, Point origin,
              Rgba color) {
    LayoutRef layout = makeTextLayout({ui::TextRun{text, false}}, style, std::nullopt);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    cairo_save(cr);
    cairo_move_to(cr, origin.x, origin.y);
    setSource(cr, color);
    pango_cairo_show_layout(cr, layout.get());
    cairo_restore(cr);
    return Size{double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

Size measureText(const std::string& text, const ui::TextStyle& style) {
    LayoutRef layout = makeTextLayout({ui::TextRun{text, false}}, style, std::nullopt);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return Size{double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

int unknownGlyphCount(const std::vector<ui::TextRun>& runs, const ui::TextStyle& style,
                      std::optional<double> width) {
    LayoutRef layout = makeTextLayout(runs, style, width);
    return pango_layout_get_unknown_glyphs_count(layout.get());
}

}  // namespace sipo::render

// Read by LeakSanitizer when the program is built with it: fontconfig keeps
// its caches for the life of the process, and so do the host's display
// libraries the window front starts (libX11's locale and connection data,
// libdbus's, which SDL's video opens).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libX11.so\n"
           "leak:libdbus-1.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
