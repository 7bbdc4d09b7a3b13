// The window service: the screen's model of this program's windows. `Window`
// objects report to it; it keeps their order on screen, their numbers and
// which one is key, and places them on screens.
//
// Upwards, the service tells a window when it comes on screen and when it
// leaves it (`Window::windowDidOrderIn`, `windowDidOrderOut`): ordered out,
// closed, or detached while still on screen.
#pragma once

#include <optional>

#include "platform/Geometry.h"

namespace sipo {

class Window;
struct Screen;

class Windows {
  public:
    virtual ~Windows() = default;

    // A window was made or is going away; `attach` answers its number.
    virtual int attach(Window& window) = 0;
    virtual void detach(Window& window) = 0;

    virtual void orderFront(Window& window) = 0;
    virtual void orderOut(Window& window) = 0;
    virtual void makeKey(Window& window) = 0;
    virtual bool isVisible(const Window& window) const = 0;
    virtual bool isKey(const Window& window) const = 0;
    // The window's frame or content changed.
    virtual void windowChanged(Window& window) = 0;
    // The screen the window is on: the one its frame overlaps most.
    virtual std::optional<Screen> screenOf(const Window& window) const = 0;
};

}  // namespace sipo
