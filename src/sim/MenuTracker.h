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
#include <vector>

#include "platform/Geometry.h"
#include "platform/Menu.h"

namespace sipo::sim {

class Desktop;
struct BarItem;

class MenuTracker {
  public:
    explicit MenuTracker(Desktop& desktop) : desktop_(desktop) {}

    // Shows `menu` under `anchor` and returns once it has closed.
    void track(std::shared_ptr<Menu> menu, const BarItem& anchor);
    // A pop-up menu: the top-left corner of entry `item` at `location`
    // (global); answers whether an entry was chosen.
    bool popUp(std::shared_ptr<Menu> menu, std::size_t item, Point location);
    const Menu* openMenu() const { return open_.get(); }
    // Whether an entry of the open menu is enabled as the platform shows it:
    // validated by its target when the menu enables its entries by itself.
    bool isEnabled(const MenuEntry& entry) const;
    // Chooses the enabled entry with that title; false when there is none.
    bool choose(const std::string& title);
    void dismiss();

    // The open menu's rows as drawn, one global frame per entry (separators
    // included), top to bottom.
    std::vector<Rect> entryFrames() const;
    // The entry under a point, separators and disabled entries included.
    std::optional<std::size_t> entryAt(Point global) const;
    // The user releases the mouse over the menu: chooses the enabled entry
    // there; false when there is none.
    bool chooseAt(Point global);
    // A key pressed while the menu is open: Escape closes it, Return, Enter
    // or Space choose the entry under the pointer, a key equivalent with its
    // modifiers chooses its entry.
    bool keyPressed(const std::string& characters, std::uint16_t keyCode,
                    NSEventModifierFlags flags);

    static constexpr double rowHeight = 22;
    static constexpr double separatorHeight = 11;
    static constexpr double padding = 5;
    static constexpr double width = 240;

    static constexpr const char* windowId = "sipo.menu";
    // Runs once a menu is open, before it is tracked: a test's hands.
    std::function<void(MenuTracker&)> onOpen;

  private:
    bool trackIn(std::shared_ptr<Menu> menu, Rect frame);
    static double popUpWidth(const Menu& menu);

    Desktop& desktop_;
    std::shared_ptr<Menu> open_;
    std::optional<MenuEntry> chosen_;
};

}  // namespace sipo::sim
