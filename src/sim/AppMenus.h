// The menus and popovers that other applications' menu bar items open on the
// simulated desktop.
//
// An item opens what its `menu` says: a pop-up menu (a window of the
// application at the pop-up menu level, hanging under the item) or a
// popover (a floating panel of the application, under the menu bar);
// an item with `none` opens nothing. They open when the user clicks the item
// or when the accessibility interface presses it, and they close when the
// user presses the mouse anywhere else (a popover stays open for a click
// inside it), or when their application quits. A menu that closes fades out
// (`fade`): for that moment it is still on screen and in the window list,
// so that whoever hears of the click that closed it still sees it, as on a
// Mac; it takes no more clicks. Quitting takes the windows away at once.
//
//   desktop.appMenus().open(*app, 0);
//   desktop.appMenus().isOpen(app->pid, 0);
//
// Owned by the Desktop. What is open lives in the window list; this keeps only
// the names of the windows it made, so that a window taken away elsewhere (an
// application quitting) is simply no longer open here.
#pragma once

#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/ItemId.h"
#include "sim/Apps.h"
#include "sim/WindowList.h"

namespace sipo::sim {

class Desktop;
struct BarItem;

// An item's id as the program forms it (platform/ItemId.h).
std::string itemId(const App& app, int itemIndex);

class AppMenus {
  public:
    explicit AppMenus(Desktop& desktop) : desktop_(desktop) {}

    // Opens the item's menu or popover, closing any other; false when the
    // item opens nothing or is not in the menu bar.
    bool open(const App& app, int itemIndex);
    void closeAll();
    bool isOpen(pid_t pid, int itemIndex) const;
    bool anyOpen() const;

    // The user's hands, routed by SimEvents.
    void itemPressed(BarItem& item, bool leftButton);
    void clickedElsewhere(Point global);

    static constexpr Duration fade = std::chrono::milliseconds{200};
    static constexpr double popupWidth = 200;
    static constexpr double popupHeight = 150;
    static constexpr double popoverWidth = 320;
    static constexpr double popoverHeight = 240;

  private:
    std::string windowIdOf(pid_t pid, int itemIndex) const;
    const WindowEntry* openWindow(const std::string& id) const;

    Desktop& desktop_;
    std::vector<std::string> opened_;  // window ids, still open or not
};

}  // namespace sipo::sim
