// Events of the application framework (NSEvent): what a view, a window, an
// action or the global monitor learns about a click or a key.
#pragma once

#include <cstdint>

#include "platform/Geometry.h"

namespace sipo {

enum class NSEventType : std::uint32_t {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    mouseEntered = 8,
    mouseExited = 9,
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
};

using NSEventModifierFlags = std::uint64_t;
inline constexpr NSEventModifierFlags NSEventModifierFlagShift = 1 << 17;
inline constexpr NSEventModifierFlags NSEventModifierFlagControl = 1 << 18;
inline constexpr NSEventModifierFlags NSEventModifierFlagOption = 1 << 19;
inline constexpr NSEventModifierFlags NSEventModifierFlagCommand = 1 << 20;

using NSEventMask = std::uint64_t;
constexpr NSEventMask NSEventMaskFromType(NSEventType type) {
    return NSEventMask(1) << std::uint32_t(type);
}
inline constexpr NSEventMask NSEventMaskLeftMouseDown =
    NSEventMaskFromType(NSEventType::leftMouseDown);
inline constexpr NSEventMask NSEventMaskLeftMouseUp = NSEventMaskFromType(NSEventType::leftMouseUp);
inline constexpr NSEventMask NSEventMaskRightMouseDown =
    NSEventMaskFromType(NSEventType::rightMouseDown);
inline constexpr NSEventMask NSEventMaskRightMouseUp =
    NSEventMaskFromType(NSEventType::rightMouseUp);

struct Event {
    NSEventType type = NSEventType::leftMouseDown;
    NSEventModifierFlags modifierFlags = 0;
    // In the window's coordinates (y up) for mouse events that go to a window;
    // in global coordinates for the global monitor.
    Point locationInWindow;
    int windowNumber = 0;
    int clickCount = 1;
    std::uint16_t keyCode = 0;
};

}  // namespace sipo
