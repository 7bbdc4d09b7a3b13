// The other running applications of the simulated desktop: their process
// identifiers, names, icons and launch state, and the items they keep in the
// menu bar with what the accessibility interface tells about them.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Image.h"
#include "platform/Value.h"
#include "platform/Workspace.h"

namespace sipo::sim {

struct BarItem;

// How an application answers the request for its extras menu bar.
enum class ExtrasAnswer { ok, unsupported, noValue, failure, hang };

struct AppItem {
    // The title attributes; none means the attribute has no value.
    Value title;
    Value description;
    Value help;
    double width = 22;
    std::string symbol;
    bool colored = false;
    enum class MenuKind { popup, popover, none } menu = MenuKind::popup;
    std::vector<std::string> actions{"AXPress", "AXShowMenu"};
    // Actions the item supports but fails, with the error they answer.
    std::map<std::string, AXError> failing;
    // Its place in the menu bar; none for a child of zero width.
    std::shared_ptr<BarItem> bar;
};

struct App {
    pid_t pid = 0;
    std::optional<std::string> bundle;
    std::optional<std::string> name;
    ImageRef icon;
    bool launching = false;
    NSApplicationActivationPolicy policy = NSApplicationActivationPolicy::regular;
    ExtrasAnswer extras = ExtrasAnswer::ok;
    std::vector<AppItem> items;
    bool running = true;
    float messagingTimeout = 0;  // 0: the system's default
};

inline constexpr pid_t controlCenterPid = 90;
inline constexpr pid_t windowServerPid = 88;
inline constexpr pid_t sipoPid = 4000;

// The picture the desktop makes for an application without one of its own: a
// rounded square in a colour derived from its name, with its initial.
ImageRef makeApplicationIcon(const std::string& name);

}  // namespace sipo::sim
