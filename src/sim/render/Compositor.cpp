#include "sim/render/Compositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <numbers>

#include "sim/AppMenus.h"
#include "sim/Desktop.h"
#include "sim/MenuTracker.h"
#include "sim/SimEvents.h"
#include "sim/SimStatusBar.h"
#include "sim/SimWorkspace.h"
#include "sim/ToolTips.h"
#include "sim/WindowChrome.h"
#include "sim/render/Renderer.h"
#include "sim/render/ToolTipDrawing.h"

namespace sipo::render {

namespace {

using sim::BarItem;
using sim::WindowEntry;

constexpr Rgba barInk{0, 0, 0, 0.85};
constexpr Rgba menuInk{0, 0, 0, 0.85};
constexpr Rgba disabledInk{0, 0, 0, 0.26};
constexpr Rgba selection{0.04, 0.45, 0.96, 1};
constexpr Rgba panelFill{0.965, 0.965, 0.97, 0.97};
constexpr Rgba panelEdge{0, 0, 0, 0.16};

// The front application's menus; Sipo itself has none, as it runs without
// a Dock icon, so the Finder's stand there.
constexpr const char* finderMenus[] = {"Finder",  "Ablage",  "Bearbeiten", "Darstellung",
                                       "Gehe zu", "Fenster", "Hilfe"};

void setSource(cairo_t* cr, Rgba c) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

void roundedRect(cairo_t* cr, Rect r, double radius) {
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - radius, y0 + radius, radius, -std::numbers::pi / 2, 0);
    cairo_arc(cr, x1 - radius, y1 - radius, radius, 0, std::numbers::pi / 2);
    cairo_arc(cr, x0 + radius, y1 - radius, radius, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, x0 + radius, y0 + radius, radius, std::numbers::pi, 1.5 * std::numbers::pi);
    cairo_close_path(cr);
}

// A soft shadow under a panel: a few widening, faint rounded rectangles,
// which reads as a blur and costs only solid fills.
// Runs `draw` under rectangular clips that together cover the edge of `r`
// out to `reach` and in to the corners: what is drawn along a large panel's
// edge then costs the edge's pixels, not the panel's whole area.
template <typename Draw>
void alongEdges(cairo_t* cr, Rect r, double radius, double reach, Draw draw) {
    double inner = radius + 1;
    const Rect bands[] = {
        Rect(r.minX() - reach, r.minY() - reach, r.width() + 2 * reach, reach + inner),
        Rect(r.minX() - reach, r.maxY() - inner, r.width() + 2 * reach, reach + inner),
        Rect(r.minX() - reach, r.minY() + inner, reach + inner, r.height() - 2 * inner),
        Rect(r.maxX() - inner, r.minY() + inner, reach + inner, r.height() - 2 * inner),
    };
    for (const Rect& band : bands) {
        if (band.isEmpty())
            continue;
        cairo_save(cr);
        cairo_rectangle(cr, band.minX(), band.minY(), band.width(), band.height());
        cairo_clip(cr);
        draw();
        cairo_restore(cr);
    }
}

// A soft shadow around a panel, as a box shadow is drawn: along each edge
// bands fading outwards, at each corner a radial gradient. Only the ring
// outside the panel is painted, so it costs little however large the panel is.
void panelShadow(cairo_t* cr, Rect panel, double radius) {
    constexpr double blur = 12, drop = 4, strength = 0.2;
    Rect r(panel.minX(), panel.minY() + drop, panel.width(), panel.height());
    double k = std::max(radius, 1.0);  // the corners' inner radius
    if (r.width() <= 2 * k || r.height() <= 2 * k)
        return;
    // The fall-off, from the panel's edge (0) to the blur's end (1).
    auto profile = [](double t) { return t < 0.5 ? 1 - 1.4 * t : 0.6 * (1 - t); };
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    // Edges in steps of solid, translucent rectangles: solid fills are the
    // renderer's fastest, and the steps are too faint to show.
    constexpr int steps = 8;
    for (int i = 0; i < steps; ++i) {
        // The first band reaches in under the panel, to where the dropped
        // shadow meets it.
        double d0 = i == 0 ? -k : blur * i / steps, d1 = blur * (i + 1) / steps;
        double alpha = strength * profile((i + 0.5) / steps);
        cairo_set_source_rgba(cr, 0, 0, 0, alpha);
        cairo_rectangle(cr, x0 + k, y0 - d1, r.width() - 2 * k, d1 - d0);
        cairo_rectangle(cr, x0 + k, y1 + d0, r.width() - 2 * k, d1 - d0);
        cairo_rectangle(cr, x0 - d1, y0 + k, d1 - d0, r.height() - 2 * k);
        cairo_rectangle(cr, x1 + d0, y0 + k, d1 - d0, r.height() - 2 * k);
        cairo_fill(cr);
    }
    // Corners: circles about the corners' centres, fading from the rounded edge.
    const Point centres[] = {
        {x0 + k, y0 + k}, {x1 - k, y0 + k}, {x0 + k, y1 - k}, {x1 - k, y1 - k}};
    for (Point c : centres) {
        double sx = c.x < r.midX() ? -1 : 1, sy = c.y < r.midY() ? -1 : 1;
        double outer = k + blur;
        cairo_pattern_t* p = cairo_pattern_create_radial(c.x, c.y, 0, c.x, c.y, outer);
        double edge = k / outer;
        cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, strength);
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            cairo_pattern_add_color_stop_rgba(p, edge + (1 - edge) * t, 0, 0, 0,
                                              strength * profile(t));
        }
        cairo_rectangle(cr, sx < 0 ? c.x - outer : c.x, sy < 0 ? c.y - outer : c.y, outer, outer);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

// A large rounded rectangle: its middle as a plain rectangle, which is
// filled at the speed of memory, and only the bands with the corners as a
// curved shape.
void fillRounded(cairo_t* cr, Rect r, double radius, Rgba colour) {
    setSource(cr, colour);
    double band = std::ceil(radius);
    if (r.height() <= 2 * band || colour.alpha < 1) {
        roundedRect(cr, r, radius);
        cairo_fill(cr);
        return;
    }
    cairo_rectangle(cr, r.minX(), r.minY() + band, r.width(), r.height() - 2 * band);
    cairo_fill(cr);
    for (double y : {r.minY(), r.maxY() - band}) {
        cairo_save(cr);
        cairo_rectangle(cr, r.minX(), y, r.width(), band);
        cairo_clip(cr);
        roundedRect(cr, r, radius);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

void panel(cairo_t* cr, Rect r, double radius) {
    panelShadow(cr, r, radius);
    roundedRect(cr, r, radius);
    setSource(cr, panelFill);
    cairo_fill_preserve(cr);
    setSource(cr, panelEdge);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}

ui::TextStyle textStyle(double size, FontWeight weight = FontWeight::regular) {
    ui::TextStyle s;
    s.font = ui::Font::system(size, weight);
    return s;
}

// A colour for an item drawn in colour: its hue from its symbol's name.
Rgba hueOf(const std::string& name) {
    double hue = double(std::hash<std::string>{}(name) % 360) / 60;
    auto channel = [&](double n) {
        double k = std::fmod(n + hue, 6);
        return 0.8 - 0.68 * std::max(0.0, std::min({k, 4 - k, 1.0}));
    };
    return Rgba{channel(5), channel(3), channel(1), 1};
}

std::string keyEquivalentText(const MenuEntry& e) {
    if (e.keyEquivalent.empty())
        return {};
    std::string s;
    NSEventModifierFlags m = e.keyEquivalentModifierMask;
    if (m & NSEventModifierFlagControl)
        s += "⌃";
    if (m & NSEventModifierFlagOption)
        s += "⌥";
    if (m & NSEventModifierFlagShift)
        s += "⇧";
    if (m & NSEventModifierFlagCommand)
        s += "⌘";
    std::string key = e.keyEquivalent;
    if (key.size() == 1)
        key[0] = char(std::toupper(static_cast<unsigned char>(key[0])));
    return s + key;
}

// A text too long for its item loses words from the middle, as the clock
// drops the date before the weekday and the time: "Fr. 9:41".
std::string fittingText(const std::string& text, const ui::TextStyle& style, double width) {
    if (measureText(text, style).width <= width)
        return text;
    auto first = text.find(' '), last = text.rfind(' ');
    if (first == std::string::npos)
        return text;
    std::string shorter = text.substr(0, first) + text.substr(last);
    if (measureText(shorter, style).width <= width)
        return shorter;
    return text.substr(last + 1);
}

}  // namespace

struct Compositor::Impl {
    explicit Impl(sim::Desktop& d) : desktop(d) {}
    ~Impl() {
        if (background)
            cairo_surface_destroy(background);
    }

    sim::Desktop& desktop;
    Rect screen;  // global frame of the primary screen
    double barHeight = 0;
    // The parts that stay while the screen does.
    cairo_surface_t* background = nullptr;
    double backgroundScale = 0;
    Rect backgroundScreen;
    double backgroundBar = 0;
    cairo_format_t backgroundFormat = CAIRO_FORMAT_ARGB32;

    // Global (y up) to picture points (y down).
    Rect toPicture(Rect g) const {
        return Rect(g.minX() - screen.minX(), screen.maxY() - g.maxY(), g.width(), g.height());
    }
    Point toPicture(Point g) const { return Point{g.x - screen.minX(), screen.maxY() - g.y}; }

    void drawBackground(cairo_t* cr) const {
        double w = screen.width(), h = screen.height();
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w * 0.45, h);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.11, 0.21, 0.47);
        cairo_pattern_add_color_stop_rgb(g, 0.55, 0.42, 0.33, 0.66);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.96, 0.63, 0.50);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_pattern_t* glow =
            cairo_pattern_create_radial(w * 0.72, h * 0.30, 0, w * 0.72, h * 0.30, w * 0.55);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.88, 0.78, 0.35);
        cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.88, 0.78, 0);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source(cr, glow);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);

        // The menu bar: a light, translucent strip.
        cairo_rectangle(cr, 0, 0, w, barHeight);
        cairo_set_source_rgba(cr, 0.97, 0.97, 0.98, 0.78);
        cairo_fill(cr);
        cairo_rectangle(cr, 0, barHeight - 0.5, w, 0.5);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.08);
        cairo_fill(cr);

        double x = 20;
        for (const char* title : finderMenus) {
            bool bold = std::strcmp(title, "Finder") == 0;
            auto style = textStyle(13, bold ? FontWeight::bold : FontWeight::regular);
            Size size = measureText(title, style);
            drawText(cr, title, style, Point{x, std::round((barHeight - size.height) / 2)}, barInk);
            x += size.width + 20;
        }
    }

    void paintBackground(cairo_t* cr, double scale) {
        cairo_surface_t* current = cairo_get_target(cr);
        bool sameFormat = cairo_surface_get_type(current) != CAIRO_SURFACE_TYPE_IMAGE ||
                          cairo_image_surface_get_format(current) == backgroundFormat;
        if (!background || backgroundScale != scale || backgroundScreen != screen ||
            backgroundBar != barHeight || !sameFormat) {
            if (background)
                cairo_surface_destroy(background);
            int w = int(std::ceil(screen.width() * scale)),
                h = int(std::ceil(screen.height() * scale));
            // In the target's own format, so that painting it is a plain copy.
            cairo_surface_t* target = cairo_get_target(cr);
            cairo_format_t format = cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE
                                        ? cairo_image_surface_get_format(target)
                                        : CAIRO_FORMAT_ARGB32;
            background = cairo_image_surface_create(format, w, h);
            backgroundFormat = format;
            cairo_t* bg = cairo_create(background);
            cairo_scale(bg, scale, scale);
            drawBackground(bg);
            cairo_destroy(bg);
            backgroundScale = scale, backgroundScreen = screen, backgroundBar = barHeight;
        }
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, background, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_restore(cr);
    }

    // The rounded highlight behind a pressed item or one whose menu is open.
    void itemHighlight(cairo_t* cr, Rect r) const {
        double h = std::min(r.height() - 4, 24.0);
        roundedRect(cr, Rect(r.minX() + 1, r.midY() - h / 2, r.width() - 2, h), 5);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
        cairo_fill(cr);
    }

    void drawImageCentred(cairo_t* cr, const PlatformImage& image, Rect r, std::optional<Rgba> tint,
                          const RenderOptions& options) const {
        Size s = image.size();
        Rect target(std::round(r.midX() - s.width / 2), std::round(r.midY() - s.height / 2),
                    s.width, s.height);
        // A template image is drawn through an offscreen group as large as
        // the clip: kept to the image, it costs its own pixels, not the screen's.
        cairo_save(cr);
        cairo_rectangle(cr, target.minX() - 1, target.minY() - 1, target.width() + 2,
                        target.height() + 2);
        cairo_clip(cr);
        drawImage(cr, image, target, tint, options);
        cairo_restore(cr);
    }

    void drawProgramItem(cairo_t* cr, const BarItem& bar, Rect r,
                         const RenderOptions& options) const {
        sim::SimStatusItem* item = desktop.simStatusBar().itemFor(bar);
        if (!item)
            return;
        sim::SimButton& button = item->simButton();
        if (button.isHighlighted())
            itemHighlight(cr, r);
        if (ImageRef image = button.image())
            drawImageCentred(cr, *image, r, barInk, options);
        // The button's subviews stand centred in it (the chevron is held
        // there by its constraints).
        for (const auto& sub : button.view().subviews()) {
            auto* view = dynamic_cast<ImageView*>(sub.get());
            if (!view || !view->image())
                continue;
            Rgba tint = view->contentTintColor
                            ? view->contentTintColor->resolved(options.appearance)
                            : barInk;
            drawImageCentred(cr, *view->image(), r, tint, options);
        }
    }

    void drawStatusItem(cairo_t* cr, const BarItem& bar, const RenderOptions& options) const {
        Rect r = toPicture(*bar.frame);
        // The item a command-drag is moving hangs at the pointer until dropped.
        if (&bar == desktop.simEvents().draggedItem()) {
            Point p = toPicture(desktop.simEvents().mouseLocation());
            r = Rect(p.x - r.width() / 2, r.minY(), r.width(), r.height());
            roundedRect(cr, Rect(r.minX(), r.midY() - 12, r.width(), 24), 5);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
            cairo_fill(cr);
        }
        if (r.maxX() <= 0 || r.minX() >= screen.width())
            return;
        if (bar.owner == sim::sipoPid) {
            drawProgramItem(cr, bar, r, options);
            return;
        }
        if (desktop.appMenus().isOpen(bar.owner, bar.appItemIndex))
            itemHighlight(cr, r);
        if (!bar.text.empty()) {
            auto style = textStyle(13);
            std::string text = fittingText(bar.text, style, r.width());
            Size s = measureText(text, style);
            drawText(cr, text, style,
                     Point{std::round(r.midX() - s.width / 2), std::round(r.midY() - s.height / 2)},
                     barInk);
            return;
        }
        Rect box(r.midX() - 8, r.midY() - 8, 16, 16);
        if (!bar.symbol.empty()) {
            drawSymbol(cr, bar.symbol, FontWeight::regular, box,
                       bar.colored ? hueOf(bar.symbol) : barInk);
            return;
        }
        // An application that draws no symbol we know: its initial in a frame.
        auto app = desktop.simWorkspace().app(bar.owner);
        std::string name = app ? app->name.value_or(app->bundle.value_or("?")) : "?";
        roundedRect(cr, Rect(box.minX() + 0.5, box.minY() + 0.5, 15, 15), 3.5);
        setSource(cr, barInk);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        std::string initial = name.substr(0, 1);
        auto style = textStyle(10, FontWeight::bold);
        Size s = measureText(initial, style);
        drawText(cr, initial, style, Point{box.midX() - s.width / 2, box.midY() - s.height / 2},
                 barInk);
    }

    struct Row {
        std::string title;
        std::string key;
        bool enabled = true;
        bool separator = false;
        bool checked = false;
    };

    void drawMenu(cairo_t* cr, Rect frame, const std::vector<Row>& rows,
                  std::optional<std::size_t> hovered) const {
        panel(cr, frame, 7);
        double y = frame.minY() + sim::MenuTracker::padding;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            if (row.separator) {
                double h = sim::MenuTracker::separatorHeight;
                cairo_rectangle(cr, frame.minX() + 10, std::round(y + h / 2) - 0.5,
                                frame.width() - 20, 1);
                cairo_set_source_rgba(cr, 0, 0, 0, 0.1);
                cairo_fill(cr);
                y += h;
                continue;
            }
            double h = sim::MenuTracker::rowHeight;
            bool selected = hovered == i && row.enabled;
            if (selected) {
                roundedRect(cr, Rect(frame.minX() + 5, y, frame.width() - 10, h), 4);
                setSource(cr, selection);
                cairo_fill(cr);
            }
            Rgba ink = selected ? Rgba{1, 1, 1, 1} : row.enabled ? menuInk : disabledInk;
            auto style = textStyle(13);
            Size s = measureText(row.title, style);
            if (row.checked)
                drawSymbol(cr, "checkmark", FontWeight::semibold,
                           Rect(frame.minX() + 7, y + 5, 12, h - 10), ink);
            drawText(cr, row.title, style,
                     Point{frame.minX() + 20, std::round(y + (h - s.height) / 2)}, ink);
            if (!row.key.empty()) {
                Size k = measureText(row.key, style);
                Rgba keyInk = selected ? ink : row.enabled ? Rgba{0, 0, 0, 0.5} : disabledInk;
                drawText(cr, row.key, style,
                         Point{frame.maxX() - 14 - k.width, std::round(y + (h - k.height) / 2)},
                         keyInk);
            }
            y += h;
        }
    }

    void drawProgramMenu(cairo_t* cr, const WindowEntry& e) const {
        const Menu* menu = desktop.menus().openMenu();
        if (!menu)
            return;
        std::vector<Row> rows;
        for (const auto& item : menu->items) {
            rows.push_back(item.isSeparator ? Row{{}, {}, true, true}
                                            : Row{item.title, keyEquivalentText(item), item.enabled,
                                                  false, item.on});
        }
        drawMenu(cr, toPicture(e.frame), rows,
                 desktop.menus().entryAt(desktop.simEvents().mouseLocation()));
    }

    std::string appName(int pid) const {
        auto app = desktop.simWorkspace().app(pid);
        return app ? app->name.value_or(app->bundle.value_or("Programm")) : "Programm";
    }

    // Other applications' menus: what such a menu typically holds.
    void drawApplicationMenu(cairo_t* cr, const WindowEntry& e) const {
        std::string name = appName(e.owner);
        std::vector<Row> rows{
            {"Über " + name, {}, true, false},     {{}, {}, true, true},
            {name + " öffnen", {}, true, false},   {"Einstellungen …", "⌘,", true, false},
            {"Pausieren", {}, true, false},        {"Hilfe", {}, false, false},
            {name + " beenden", "⌘Q", true, false}};
        Rect frame = toPicture(e.frame);
        std::optional<std::size_t> hovered;
        Point p = toPicture(desktop.simEvents().mouseLocation());
        double y = frame.minY() + sim::MenuTracker::padding;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            double h =
                rows[i].separator ? sim::MenuTracker::separatorHeight : sim::MenuTracker::rowHeight;
            if (p.x >= frame.minX() && p.x < frame.maxX() && p.y >= y && p.y < y + h)
                hovered = i;
            y += h;
        }
        drawMenu(cr, frame, rows, hovered);
    }

    // Other applications' windows and popovers: a panel with their name and
    // a few lines standing for their content.
    void drawApplicationWindow(cairo_t* cr, const WindowEntry& e) const {
        Rect r = toPicture(e.frame);
        panel(cr, r, 10);
        std::string name = e.name.empty() ? appName(e.owner) : e.name;
        auto style = textStyle(13, FontWeight::semibold);
        drawText(cr, name, style, Point{r.minX() + 16, r.minY() + 14}, menuInk);
        double y = r.minY() + 44;
        for (int i = 0; i < 4 && y + 10 < r.maxY() - 12; ++i, y += 22) {
            double w = (r.width() - 32) * (i % 2 ? 0.62 : 0.85);
            roundedRect(cr, Rect(r.minX() + 16, y, w, 9), 4.5);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.08);
            cairo_fill(cr);
        }
    }

    void drawProgramWindow(cairo_t* cr, Window& window, const RenderOptions& options) const {
        Rect r = toPicture(window.frame());
        bool titled = window.styleMask() & NSWindowStyleMaskTitled;
        double radius = titled ? sim::windowCornerRadius : 0;
        if (titled && window.hasShadow)
            panelShadow(cr, r, radius);
        if (window.opaque)
            fillRounded(cr, r, radius, window.backgroundColor.resolved(options.appearance));
        // A rectangular clip: a rounded one would make every drawing inside
        // go through a mask as large as the screen.
        cairo_save(cr);
        cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
        cairo_clip(cr);
        if (auto content = window.contentView()) {
            cairo_save(cr);
            cairo_translate(cr, r.minX(), r.minY());
            drawView(cr, *content, options);
            cairo_restore(cr);
        }
        if (titled)
            drawTitleBar(cr, window, r);
        cairo_restore(cr);
        if (titled) {
            alongEdges(cr, r, radius, 1, [&] {
                roundedRect(cr, r, radius);
                cairo_set_source_rgba(cr, 0, 0, 0, 0.22);
                cairo_set_line_width(cr, 0.5);
                cairo_stroke(cr);
            });
        }
    }

    void drawTitleBar(cairo_t* cr, const Window& window, Rect r) const {
        if (!window.titlebarAppearsTransparent) {
            cairo_rectangle(cr, r.minX(), r.minY(), r.width(), sim::titleBarHeight);
            cairo_set_source_rgba(cr, 0.91, 0.91, 0.92, 1);
            cairo_fill(cr);
        }
        // Grey buttons while the window is not key, as the platform shows them.
        bool key = window.isKeyWindow();
        constexpr Rgba colours[] = {
            {1.0, 0.37, 0.34, 1}, {1.0, 0.74, 0.18, 1}, {0.16, 0.78, 0.25, 1}};
        for (int i = 0; i < 3; ++i) {
            Point c = toPicture(sim::titleBarButtonCentre(window.frame(), i));
            bool enabled = i == 0   ? bool(window.styleMask() & NSWindowStyleMaskClosable)
                           : i == 1 ? bool(window.styleMask() & NSWindowStyleMaskMiniaturizable)
                                    : bool(window.styleMask() & NSWindowStyleMaskResizable);
            cairo_new_sub_path(cr);
            cairo_arc(cr, c.x, c.y, sim::titleBarButtonRadius, 0, 2 * std::numbers::pi);
            setSource(cr, key && enabled ? colours[i] : Rgba{0.8, 0.8, 0.8, 1});
            cairo_fill_preserve(cr);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
            cairo_set_line_width(cr, 0.5);
            cairo_stroke(cr);
        }
        if (window.titleVisibility == NSWindowTitleVisibility::visible && !window.title.empty()) {
            auto style = textStyle(13, FontWeight::semibold);
            Size s = measureText(window.title, style);
            drawText(cr, window.title, style,
                     Point{r.midX() - s.width / 2, r.minY() + (sim::titleBarHeight - s.height) / 2},
                     Rgba{0, 0, 0, key ? 0.85 : 0.4});
        }
    }

    void drawHousing(cairo_t* cr) const {
        const auto& housing = desktop.preset().housing;
        if (!housing)
            return;
        double x0 = housing->first - screen.minX(), x1 = housing->second - screen.minX();
        double radius = 9;
        cairo_new_path(cr);
        cairo_move_to(cr, x0 - 1, -1);
        cairo_line_to(cr, x1 + 1, -1);
        cairo_line_to(cr, x1, barHeight - radius);
        cairo_arc(cr, x1 - radius, barHeight - radius, radius, 0, std::numbers::pi / 2);
        cairo_arc(cr, x0 + radius, barHeight - radius, radius, std::numbers::pi / 2,
                  std::numbers::pi);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_fill(cr);
    }

    void drawPointer(cairo_t* cr) const {
        Point p = toPicture(desktop.simEvents().mouseLocation());
        static constexpr double arrow[][2] = {{0, 0},      {0, 17},     {4, 13.2}, {6.8, 19.6},
                                              {9.4, 18.6}, {6.7, 12.3}, {12, 12.3}};
        cairo_new_path(cr);
        for (const auto& a : arrow)
            cairo_line_to(cr, p.x + a[0], p.y + a[1]);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 1.2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }

    void drawWindow(cairo_t* cr, const WindowEntry& e, const RenderOptions& options) const {
        switch (e.kind) {
            case WindowEntry::Kind::menuBar:
                break;
            case WindowEntry::Kind::statusItem:
                if (e.barItem && e.barItem->frame && e.barItem->visible &&
                    e.barItem.get() != desktop.simEvents().draggedItem())
                    drawStatusItem(cr, *e.barItem, options);
                break;
            case WindowEntry::Kind::menu:
                if (e.owner == sim::sipoPid)
                    drawProgramMenu(cr, e);
                else
                    drawApplicationMenu(cr, e);
                break;
            case WindowEntry::Kind::application:
                drawApplicationWindow(cr, e);
                break;
            case WindowEntry::Kind::program:
                if (e.window)
                    drawProgramWindow(cr, *e.window, options);
                break;
        }
    }

    // What the screen capture service sees: the windows the filter lets
    // through, on the desktop or on nothing. The camera housing is no part
    // of the picture, and no dragged item hangs at the pointer.
    void drawCapture(cairo_t* cr, const CaptureOptions& o, double scale) {
        screen = desktop.primaryScreen().frame;
        barHeight = desktop.menuBar().height();
        RenderOptions options{scale, desktop.appearance};
        if (!o.windows)
            drawBackground(cr);
        auto windows = desktop.windowList().onScreen();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            if (o.shows(*it))
                drawWindow(cr, *it, options);
        }
        if (o.pointer)
            drawPointer(cr);
    }

    void draw(cairo_t* cr, const CompositorOptions& o) {
        screen = desktop.primaryScreen().frame;
        barHeight = desktop.menuBar().height();
        RenderOptions options{o.scale, desktop.appearance};
        paintBackground(cr, o.scale);
        auto windows = desktop.windowList().onScreen();
        // Back to front.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            drawWindow(cr, *it, options);
        if (const BarItem* dragged = desktop.simEvents().draggedItem(); dragged && dragged->frame)
            drawStatusItem(cr, *dragged, options);
        // Nothing draws over the camera: the housing is not part of the screen.
        if (auto tag = sim::ToolTips::shown(desktop))
            drawToolTip(cr, tag->text, toPicture(tag->at),
                        Rect(0, 0, screen.width(), screen.height()));
        drawHousing(cr);
        if (o.pointer)
            drawPointer(cr);
    }
};

Compositor::Compositor(sim::Desktop& desktop) : impl_(std::make_unique<Impl>(desktop)) {}

Compositor::~Compositor() = default;

void Compositor::draw(cairo_t* cr, const CompositorOptions& options) {
    impl_->draw(cr, options);
}

namespace {

cairo_surface_t* renderSurface(Compositor& compositor, const sim::Desktop& desktop, double scale,
                               bool pointer) {
    Rect screen = desktop.primaryScreen().frame;
    int w = int(std::ceil(screen.width() * scale)), h = int(std::ceil(screen.height() * scale));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    compositor.draw(cr, CompositorOptions{scale, pointer});
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

}  // namespace

Bitmap Compositor::render(double scale, bool pointer) {
    cairo_surface_t* s = renderSurface(*this, impl_->desktop, scale, pointer);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    Bitmap b(w, h);
    const unsigned char* d = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y)
        std::memcpy(b.at(0, y), d + std::size_t(y) * std::size_t(stride), std::size_t(w) * 4);
    cairo_surface_destroy(s);
    return b;
}

bool CaptureOptions::shows(const sim::WindowEntry& entry) const {
    if (windows)
        return std::find(windows->begin(), windows->end(), entry.number) != windows->end();
    bool excluded = std::find(excludedOwners.begin(), excludedOwners.end(), entry.owner) !=
                    excludedOwners.end();
    return !excluded || std::find(exceptedWindows.begin(), exceptedWindows.end(), entry.number) !=
                            exceptedWindows.end();
}

Bitmap Compositor::capture(const CaptureOptions& options) {
    Bitmap b(std::max(options.width, 0), std::max(options.height, 0));
    if (b.width == 0 || b.height == 0 || options.source.isEmpty())
        return b;
    cairo_surface_t* s = cairo_image_surface_create_for_data(b.pixels.data(), CAIRO_FORMAT_ARGB32,
                                                             b.width, b.height, b.width * 4);
    cairo_t* cr = cairo_create(s);
    Rgba fill = options.background.value_or(Rgba{0, 0, 0, 1});
    cairo_set_source_rgba(cr, fill.red, fill.green, fill.blue, fill.alpha);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    double sx = b.width / options.source.width(), sy = b.height / options.source.height();
    cairo_scale(cr, sx, sy);
    cairo_translate(cr, -options.source.minX(), -options.source.minY());
    cairo_rectangle(cr, options.source.minX(), options.source.minY(), options.source.width(),
                    options.source.height());
    cairo_clip(cr);
    impl_->drawCapture(cr, options, std::max(sx, sy));
    cairo_destroy(cr);
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
    return b;
}

bool Compositor::writePng(const std::string& path, std::string& reason) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty())
        fs::create_directories(parent, ec);
    double scale = impl_->desktop.primaryScreen().backingScaleFactor;
    cairo_surface_t* s = renderSurface(*this, impl_->desktop, scale, false);
    cairo_status_t status = cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    if (status != CAIRO_STATUS_SUCCESS) {
        reason = "the picture cannot be written to " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

bool Compositor::isAnimating() const {
    std::function<bool(const PlatformView&)> animating = [&](const PlatformView& v) {
        if (v.isAnimating())
            return true;
        return std::any_of(v.subviews().begin(), v.subviews().end(),
                           [&](const auto& s) { return animating(*s); });
    };
    for (Window* w : impl_->desktop.windowList().onScreenProgramWindows()) {
        if (auto content = w->contentView(); content && animating(*content))
            return true;
    }
    return false;
}

}  // namespace sipo::render
