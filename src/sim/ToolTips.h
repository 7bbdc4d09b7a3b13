// The help tags the platform shows over the program's views: once the
// pointer has rested on a view with help text for the initial delay, a
// small box with that text next to the pointer. It goes when the pointer
// moves on or a mouse button is held.
//
//   if (auto tag = sim::ToolTips::shown(desktop)) draw(tag->text, tag->at);
//
// Nothing is scheduled for it: the tag is part of every picture drawn once
// the delay has passed. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/Geometry.h"
#include "platform/Time.h"

namespace sipo::sim {

class Desktop;

struct ToolTips {
    // The platform's initial tool tip delay.
    static constexpr Duration initialDelay = std::chrono::seconds(1);

    struct Tag {
        std::string text;
        Point at;  // the pointer, global coordinates
    };
    // The tag on screen now, if any.
    static std::optional<Tag> shown(Desktop& desktop);
};

}  // namespace sipo::sim
