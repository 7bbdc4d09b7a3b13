#include "sim/front/WindowFront.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/KeyCodes.h"
#include "sim/Desktop.h"
#include "sim/SimApplication.h"
#include "sim/SimEvents.h"
#include "sim/front/HostDisplay.h"
#include "sim/render/Compositor.h"

namespace sipo::sim {

namespace {

// While a view animates, a frame is due at the display's refresh.
constexpr Duration displayRefresh = std::chrono::microseconds{1'000'000 / 60};

// The virtual key codes of a Mac keyboard (ANSI layout) for the host's keys
// that have one; keys without an entry are not passed on.
const std::map<SDL_Keycode, VirtualKeyCode>& macKeyCodes() {
    static const std::map<SDL_Keycode, VirtualKeyCode> codes{
        {SDLK_a, kVK_ANSI_A},
        {SDLK_s, kVK_ANSI_S},
        {SDLK_d, kVK_ANSI_D},
        {SDLK_f, kVK_ANSI_F},
        {SDLK_h, kVK_ANSI_H},
        {SDLK_g, kVK_ANSI_G},
        {SDLK_z, kVK_ANSI_Z},
        {SDLK_x, kVK_ANSI_X},
        {SDLK_c, kVK_ANSI_C},
        {SDLK_v, kVK_ANSI_V},
        {SDLK_b, kVK_ANSI_B},
        {SDLK_q, kVK_ANSI_Q},
        {SDLK_w, kVK_ANSI_W},
        {SDLK_e, kVK_ANSI_E},
        {SDLK_r, kVK_ANSI_R},
        {SDLK_y, kVK_ANSI_Y},
        {SDLK_t, kVK_ANSI_T},
        {SDLK_1, kVK_ANSI_1},
        {SDLK_2, kVK_ANSI_2},
        {SDLK_3, kVK_ANSI_3},
        {SDLK_4, kVK_ANSI_4},
        {SDLK_6, kVK_ANSI_6},
        {SDLK_5, kVK_ANSI_5},
        {SDLK_EQUALS, kVK_ANSI_Equal},
        {SDLK_9, kVK_ANSI_9},
        {SDLK_7, kVK_ANSI_7},
        {SDLK_MINUS, kVK_ANSI_Minus},
        {SDLK_8, kVK_ANSI_8},
        {SDLK_0, kVK_ANSI_0},
        {SDLK_o, kVK_ANSI_O},
        {SDLK_u, kVK_ANSI_U},
        {SDLK_i, kVK_ANSI_I},
        {SDLK_p, kVK_ANSI_P},
        {SDLK_RETURN, kVK_Return},
        {SDLK_l, kVK_ANSI_L},
        {SDLK_j, kVK_ANSI_J},
        {SDLK_k, kVK_ANSI_K},
        {SDLK_COMMA, kVK_ANSI_Comma},
        {SDLK_SLASH, kVK_ANSI_Slash},
        {SDLK_n, kVK_ANSI_N},
        {SDLK_m, kVK_ANSI_M},
        {SDLK_PERIOD, kVK_ANSI_Period},
        {SDLK_TAB, kVK_Tab},
        {SDLK_SPACE, kVK_Space},
        {SDLK_BACKSPACE, kVK_Delete},
        {SDLK_ESCAPE, kVK_Escape},
        {SDLK_KP_ENTER, kVK_ANSI_KeypadEnter},
    };
    return codes;
}

NSEventModifierFlags modifierFlags(Uint16 mod) {
    NSEventModifierFlags flags = 0;
    if (mod & KMOD_SHIFT)
        flags |= NSEventModifierFlagShift;
    if (mod & KMOD_LCTRL)
        flags |= NSEventModifierFlagControl;
    if (mod & (KMOD_RCTRL | KMOD_GUI))
        flags |= NSEventModifierFlagCommand;
    if (mod & KMOD_ALT)
        flags |= NSEventModifierFlagOption;
    return flags;
}

bool isModifierKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
            return true;
        default:
            return false;
    }
}

}  // namespace

struct WindowFront::Impl {
    Impl(Desktop& d) : desktop(d), compositor(d) {}
    ~Impl() {
        desktop.onChange = nullptr;
        // A window destroyed from outside cannot be taken down again: every
        // request about it would fail once more, after SDL has handed the
        // errors back to Xlib's handler, which ends the process.
        if (hostWindowLost())
            return;
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }

    Desktop& desktop;
    render::Compositor compositor;
    SDL_Window* window = nullptr;
    bool dirty = true;
    long frames = 0;
    // Where the picture stands in the window: offset and pixels per point.
    double offsetX = 0, offsetY = 0, scale = 1;
    bool leftDown = false, rightDown = false;
    bool wasAnimating = false;

    Point toGlobal(int x, int y) const {
        Rect screen = desktop.primaryScreen().frame;
        double px = (x - offsetX) / scale, py = (y - offsetY) / scale;
        px = std::clamp(px, 0.0, screen.width() - 0.01);
        py = std::clamp(py, 0.0, screen.height() - 0.01);
        return Point{screen.minX() + px, screen.maxY() - py};
    }

    void redraw() {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface)
            return;
        if (SDL_MUSTLOCK(surface))
            SDL_LockSurface(surface);
        Rect screen = desktop.primaryScreen().frame;
        // Scaled to fit, never sharper than the screen's own backing scale.
        scale = std::min({double(surface->w) / screen.width(), double(surface->h) / screen.height(),
                          desktop.primaryScreen().backingScaleFactor});
        offsetX = std::floor((surface->w - screen.width() * scale) / 2);
        offsetY = std::floor((surface->h - screen.height() * scale) / 2);
        // The window surface is 32-bit XRGB on the hosts SDL draws to in
        // software, which is Cairo's RGB24: draw straight into it.
        cairo_surface_t* target = cairo_image_surface_create_for_data(
            static_cast<unsigned char*>(surface->pixels), CAIRO_FORMAT_RGB24, surface->w,
            surface->h, surface->pitch);
        cairo_t* cr = cairo_create(target);
        cairo_set_source_rgb(cr, 0.12, 0.12, 0.13);
        cairo_paint(cr);
        cairo_rectangle(cr, offsetX, offsetY, screen.width() * scale, screen.height() * scale);
        cairo_clip(cr);
        cairo_translate(cr, offsetX, offsetY);
        cairo_scale(cr, scale, scale);
        compositor.draw(cr, render::CompositorOptions{scale, false});
        cairo_destroy(cr);
        cairo_surface_flush(target);
        cairo_surface_destroy(target);
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(window);
        dirty = false;
        ++frames;
    }

    void handle(const SDL_Event& e) {
        SimEvents& input = desktop.simEvents();
        switch (e.type) {
            case SDL_QUIT:
                desktop.simApplication().terminate();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    desktop.simApplication().terminate();
                } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                           e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                           e.window.event == SDL_WINDOWEVENT_RESIZED) {
                    dirty = true;
                }
                break;
            case SDL_MOUSEMOTION: {
                Point p = toGlobal(e.motion.x, e.motion.y);
                if (leftDown || rightDown)
                    input.mouseDragged(p, modifierFlags(SDL_GetModState()));
                else
                    input.mouseMoved(p);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT)
                    break;
                bool left = e.button.button == SDL_BUTTON_LEFT;
                auto button = left ? SimEvents::Button::left : SimEvents::Button::right;
                Point p = toGlobal(e.button.x, e.button.y);
                NSEventModifierFlags flags = modifierFlags(SDL_GetModState());
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    (left ? leftDown : rightDown) = true;
                    input.mouseDown(p, button, flags);
                } else {
                    (left ? leftDown : rightDown) = false;
                    input.mouseUp(p, button, flags);
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                NSEventModifierFlags flags = modifierFlags(e.key.keysym.mod);
                SDL_Keycode key = e.key.keysym.sym;
                if (isModifierKey(key)) {
                    // The key event carries the state from before the change.
                    input.keysChanged(modifierFlags(SDL_GetModState()));
                    break;
                }
                if (e.type != SDL_KEYDOWN)
                    break;
                auto code = macKeyCodes().find(key);
                if (code == macKeyCodes().end())
                    break;
                std::string characters;
                if (key >= 32 && key < 127)
                    characters = std::string(1, char(key));
                input.keyDown(code->second, characters, flags);
                break;
            }
            default:
                break;
        }
    }
};

bool WindowFront::displayAvailable(std::string& reason) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        reason = "weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt";
        return false;
    }
    // The picture is drawn in software straight into the window's surface;
    // an accelerated framebuffer would only add a GL context and its threads.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reason = std::string("SDL kann keinen Bildschirm öffnen: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    // Kept running for the window that follows; `open` starts it again if not.
    return true;
}

std::unique_ptr<WindowFront> WindowFront::open(Desktop& desktop, std::string& reason) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && !displayAvailable(reason))
        return nullptr;
    Rect screen = desktop.primaryScreen().frame;
    SDL_Rect usable{0, 0, 1280, 800};
    SDL_GetDisplayUsableBounds(0, &usable);
    double fit =
        std::min({1.0, 0.92 * usable.w / screen.width(), 0.92 * usable.h / screen.height()});
    int w = int(std::round(screen.width() * fit)), h = int(std::round(screen.height() * fit));
    SDL_Window* window = SDL_CreateWindow("Sipo – simulierter Schreibtisch", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    if (!window) {
        reason = std::string("SDL kann kein Fenster öffnen: ") + SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    watchHostDisplay();
    auto impl = std::make_unique<Impl>(desktop);
    impl->window = window;
    Impl* raw = impl.get();
    desktop.onChange = [raw] { raw->dirty = true; };
    return std::unique_ptr<WindowFront>(new WindowFront(std::move(impl)));
}

WindowFront::WindowFront(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WindowFront::~WindowFront() = default;

long WindowFront::framesDrawn() const {
    return impl_->frames;
}

bool WindowFront::pump(TimePoint deadline) {
    Impl& f = *impl_;
    if (onPump)
        onPump();
    if (f.dirty)
        f.redraw();
    if (f.desktop.simApplication().isTerminated())
        return false;
    // While something animates, the next frame is due a display refresh
    // from now; otherwise only the loop's deadline or input wakes us.
    TimePoint now = f.desktop.loop().now();
    TimePoint until = deadline;
    bool animating = f.compositor.isAnimating();
    if (animating)
        until = std::min(until, later(now, displayRefresh));
    SDL_Event event;
    int got = 0;
    if (until == MainLoop::distantFuture) {
        got = SDL_WaitEvent(&event);
    } else {
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(until - now, Duration{}));
        got = SDL_WaitEventTimeout(&event, int(std::min<std::int64_t>(wait.count(), INT_MAX)));
    }
    if (got) {
        f.handle(event);
        while (!f.desktop.simApplication().isTerminated() && SDL_PollEvent(&event))
            f.handle(event);
    }
    // One more frame once an animation has ended, to show where it came to rest.
    if (animating || f.wasAnimating)
        f.dirty = true;
    f.wasAnimating = animating;
    if (f.dirty && !f.desktop.simApplication().isTerminated())
        f.redraw();
    return !f.desktop.simApplication().isTerminated();
}

}  // namespace sipo::sim
