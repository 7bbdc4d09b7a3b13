#include "sim/MenuTracker.h"

#include <utility>

#include "sim/Desktop.h"
#include "sim/SimApplication.h"

namespace sipo::sim {

namespace {
// Rows of the platform's menus: 22 points each, separators 11, padding 5.
constexpr double rowHeight = 22;
constexpr double separatorHeight = 11;
constexpr double menuWidth = 240;

double menuHeight(const Menu& menu) {
    double h = 10;
    for (auto& e : menu.items)
        h += e.isSeparator ? separatorHeight : rowHeight;
    return h;
}
}  // namespace

void MenuTracker::track(std::shared_ptr<Menu> menu, const BarItem& anchor) {
    if (open_)
        return;
    open_ = std::move(menu);
    chosen_.reset();
    Rect a = anchor.frame.value_or(Rect());
    double h = menuHeight(*open_);
    Rect frame(a.minX(), a.minY() - h, menuWidth, h);
    desktop_.windowList().showApplicationWindow(windowId, sipoPid, 101, frame,
                                                WindowEntry::Kind::menu);
    desktop_.changed();
    // The hands of a test act once the menu is being tracked.
    desktop_.loop().async([this] {
        if (open_ && onOpen)
            onOpen(*this);
    });
    desktop_.loop().runNested(RunLoopMode::eventTracking, [this] { return !open_; });
    // Input ran out, or the program ended, with the menu still open.
    if (open_)
        dismiss();
    if (chosen_) {
        MenuEntry entry = *std::exchange(chosen_, std::nullopt);
        if (auto target = entry.target.lock()) {
            target->performAction(entry.action);
        } else if (!entry.hasTarget) {
            desktop_.simApplication().performAction(entry.action);
        }
    }
}

bool MenuTracker::choose(const std::string& title) {
    if (!open_)
        return false;
    for (auto& entry : open_->items) {
        if (entry.isSeparator || entry.title != title || !entry.enabled)
            continue;
        chosen_ = entry;
        dismiss();
        return true;
    }
    return false;
}

void MenuTracker::dismiss() {
    if (!open_)
        return;
    open_.reset();
    desktop_.windowList().closeApplicationWindow(windowId);
    desktop_.changed();
}

}  // namespace sipo::sim
