// The program's menus while they are open: a menu attached to a status item
// opens under it and is tracked in a nested loop of the event-tracking mode,
// so that timers of the default mode wait until it closes. The loop's input
// (a script, the window front, a test) chooses an entry or dismisses it; when
// no more input will come, the menu is dismissed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Menu.h"

namespace sipo::sim {

class Desktop;
struct BarItem;

class MenuTracker {
  public:
    explicit MenuTracker(Desktop& desktop) : desktop_(desktop) {}

    // Shows `menu` under `anchor` and returns once it has closed.
    void track(std::shared_ptr<Menu> menu, const BarItem& anchor);
    const Menu* openMenu() const { return open_.get(); }
    // Chooses the enabled entry with that title; false when there is none.
    bool choose(const std::string& title);
    void dismiss();

    static constexpr const char* windowId = "sipo.menu";
    // Runs once a menu is open, before it is tracked: a test's hands.
    std::function<void(MenuTracker&)> onOpen;

  private:
    Desktop& desktop_;
    std::shared_ptr<Menu> open_;
    std::optional<MenuEntry> chosen_;
};

}  // namespace sipo::sim
