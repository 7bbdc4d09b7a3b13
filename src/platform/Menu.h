// Menus (NSMenu, NSMenuItem) as plain objects the logic builds and the
// platform shows. Target and action follow the platform: a menu entry sends
// its action selector to its target, or, with no target, to the application.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Event.h"

namespace sipo {

// An object that takes actions by selector name, as a platform object
// answers target-action messages.
class ActionTarget {
  public:
    virtual ~ActionTarget() = default;
    // Answers false when the target does not respond to the selector.
    virtual bool performAction(std::string_view selector) = 0;
    // Whether it would: a menu that enables its entries by itself asks this.
    virtual bool respondsToSelector(std::string_view selector) const = 0;
};

struct MenuEntry {
    std::string title;
    std::string action;  // selector; empty for none
    std::weak_ptr<ActionTarget> target;
    bool hasTarget = false;
    std::string keyEquivalent;
    NSEventModifierFlags keyEquivalentModifierMask = NSEventModifierFlagCommand;
    bool enabled = true;
    bool isSeparator = false;
    // `state` on: a checkmark before the title.
    bool on = false;

    static MenuEntry separatorItem() {
        MenuEntry e;
        e.isSeparator = true;
        return e;
    }
};

class Menu {
  public:
    explicit Menu(std::string title = {}) : title(std::move(title)) {}
    std::string title;
    // On, as on the platform: an entry whose target (or, without one, the
    // application) responds to its action is enabled whatever `enabled`
    // says. Off: each entry is as enabled as it says.
    bool autoenablesItems = true;
    std::vector<MenuEntry> items;
    void addItem(MenuEntry entry) { items.push_back(std::move(entry)); }
};

}  // namespace sipo
