// The renderer of the simulated desktop: scenes, views and images drawn
// with Cairo, text with Pango.
//
//   desktop.setTextMetrics(render::PangoTextMetrics::shared());  // layout measures with Inter
//   cairo_t* cr = ...;                                           // user space in points
//   render::drawScene(cr, host->scene(), {.scale = 2});
//   render::renderToPng(host->scene(), {404, 104}, 2, "card.png");
//
// The system font is Inter (weights, monospaced digits through the `tnum`
// feature, tracking as letter spacing); symbols are glyphs of the Material
// Icons font, looked up in the symbol table (SymbolTable.h); a name not in
// the table draws nothing. Template images are drawn as masks in their tint,
// other images in their own colours.
//
// `drawScene` expects the Cairo context's user space in points with the
// backing scale already applied (`cairo_scale(cr, scale, scale)`), and
// nothing but scales and translations in its matrix: offscreen layers for
// shadows, brightness, masks and 3-D rotations are made at device
// resolution from it.
//
// Not thread-safe: fonts and layouts are cached per process, main thread
// only.
#pragma once

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/Image.h"
#include "platform/View.h"
#include "platform/ui/Scene.h"
#include "platform/ui/TextMetrics.h"

namespace sipo::render {

struct RenderOptions {
    double scale = 2;
    Appearance appearance = Appearance::aqua;
};

void drawScene(cairo_t* cr, const ui::Scene& scene, const RenderOptions& options = {});
// A platform view and its subviews: hosting views by their scene at the
// present time, others by their `draw`. Coordinates as `drawScene`, with the
// view's bounds at the origin (views are y-up; the renderer flips them).
void drawView(cairo_t* cr, sipo::PlatformView& view, const RenderOptions& options = {});

// Draws `image` filling `rect` (y down), template images in `tint`.
void drawImage(cairo_t* cr, const sipo::PlatformImage& image, Rect rect, std::optional<Rgba> tint,
               const RenderOptions& options = {});
// `image` at `size` points and `scale`, as a bitmap (premultiplied BGRA).
Bitmap renderImage(const sipo::PlatformImage& image, Size size, double scale,
                   std::optional<Rgba> tint, Appearance appearance = Appearance::aqua);
Bitmap renderScene(const ui::Scene& scene, Size size, double scale,
                   Appearance appearance = Appearance::aqua);
bool renderToPng(const ui::Scene& scene, Size size, double scale, const std::string& path);
bool writePng(const Bitmap& bitmap, const std::string& path);

// The platform's drawing context over Cairo, for drawing handlers and
// `PlatformView::draw`. Coordinates are y-up within `height` points unless flipped.
class CairoGraphicsContext : public GraphicsContext {
  public:
    CairoGraphicsContext(cairo_t* cr, double height, bool flipped, RenderOptions options = {});
    void fillRoundedRect(Rect rect, double xRadius, double yRadius, Color color) override;
    void drawImage(const sipo::PlatformImage& image, Rect rect) override;

  private:
    Rect toCairo(Rect r) const;
    cairo_t* cr_;
    double height_;
    bool flipped_;
    RenderOptions options_;
};

// Text and symbol metrics from the fonts the renderer draws with.
class PangoTextMetrics : public ui::TextMetrics {
  public:
    ui::TextMeasurement measure(const std::vector<ui::TextRun>& runs, const ui::TextStyle& style,
                                std::optional<double> width) override;
    Size symbolSize(const std::string& name, double pointSize, FontWeight weight) override;
    // The one instance of the process, for `Desktop::setTextMetrics`.
    static std::shared_ptr<PangoTextMetrics> shared();
};

// A symbol of the table centred in `rect` (y down), as large as its smaller
// side; names not in the table draw nothing.
void drawSymbol(cairo_t* cr, const std::string& name, FontWeight weight, Rect rect, Rgba color);
// One line of text with its top-left corner at `origin` (y down); answers its size.
Size drawText(cairo_t* cr, const std::string& text, const ui::TextStyle& style, Point origin,
              Rgba color);
Size measureText(const std::string& text, const ui::TextStyle& style);

// Glyphs Pango could not find in any font for `runs` (drawn as boxes).
int unknownGlyphCount(const std::vector<ui::TextRun>& runs, const ui::TextStyle& style,
                      std::optional<double> width = std::nullopt);

}  // namespace sipo::render
