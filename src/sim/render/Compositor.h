// The picture of the whole simulated desktop, as a person in front of the
// screen sees it: the wallpaper, the menu bar with the front application's
// menus, every status item, the camera housing, and every other window by
// level from the window server's list, front-most last.
//
//   render::Compositor compositor(desktop);
//   Bitmap picture = compositor.render(2);              // the primary screen at scale 2
//   compositor.writePng("shot.png", reason);            // at the screen's backing scale
//
// Everything is drawn from the desktop's model each time: status items by
// their window frames and what their owners show (a symbol, a text, the
// program's button images and its chevron), menus from the menu being
// tracked, the program's windows by drawing their content views. Only the
// parts that never change while the screen stays the same (wallpaper, the
// menu bar strip and the application menus) are kept between frames.
//
// A window of the program is drawn afresh in every frame while it animates;
// `damage` follows everything else by digests of what each thing's pixels
// depend on, so that a frame repaints only what changed.
//
// Only the primary screen is drawn. Main thread only, like the renderer.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Image.h"

namespace sipo::sim {
class Desktop;
}

namespace sipo::render {

struct CompositorOptions {
    // Pixels per point of the picture.
    double scale = 2;
    // The pointer's arrow on top: the window front leaves it to the host's own.
    bool pointer = false;
};

class Compositor {
  public:
    explicit Compositor(sim::Desktop& desktop);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // Draws the primary screen into `cr`, whose user space must be the
    // screen's points (origin top left, y down) scaled by `options.scale`.
    void draw(cairo_t* cr, const CompositorOptions& options);
    // The primary screen as a bitmap at `scale`.
    Bitmap render(double scale, bool pointer = false);
    // A PNG at the screen's backing scale; false with a reason on failure.
    bool writePng(const std::string& path, std::string& reason);
    // What must be drawn again since the previous call (the whole screen at
    // the first), in the screen's points: the places of what appeared, went,
    // moved or changed, each a rectangle of its own. `changed` says whether
    // the desktop reported a change since then, which covers views whose
    // drawing cannot be followed. Draw with the context clipped to these
    // rectangles: what lies outside the clip is not drawn at all.
    std::vector<Rect> damage(const CompositorOptions& options, bool changed);
    // Whether something on screen changes by itself (an animation in one of
    // the program's windows), so that the picture must be drawn again soon.
    bool isAnimating() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sipo::render
