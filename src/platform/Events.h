// The event side of the application framework: the global monitor for
// mouse-downs that go to other applications, the pointer and the keys held.
#pragma once

#include <functional>
#include <memory>

#include "platform/Event.h"
#include "platform/Geometry.h"

namespace sipo {

class Events {
  public:
    using MonitorHandle = std::shared_ptr<void>;
    virtual ~Events() = default;

    // `addGlobalMonitorForEventsMatchingMask:handler:`: none when the platform
    // refuses. The monitor sees events that go to other applications only.
    virtual MonitorHandle addGlobalMonitorForEventsMatchingMask(
        NSEventMask mask, std::function<void(const Event&)> handler) = 0;
    virtual void removeMonitor(const MonitorHandle& monitor) = 0;
    // `[NSEvent mouseLocation]`, global coordinates.
    virtual Point mouseLocation() const = 0;
    // `[NSEvent modifierFlags]`, the keys held at this moment.
    virtual NSEventModifierFlags modifierFlags() const = 0;
    // `[NSEvent pressedMouseButtons]`: bit 0 left, bit 1 right.
    virtual unsigned pressedMouseButtons() const = 0;
};

}  // namespace sipo
