#include "sim/AppMenus.h"

#include <algorithm>
#include <utility>

#include "sim/Desktop.h"
#include "sim/SimWindowServer.h"
#include "sim/SimWorkspace.h"

namespace sipo::sim {

std::string itemId(const App& app, int itemIndex) {
    return menuBarItemId(app.bundle, app.name, std::size_t(itemIndex));
}

std::string AppMenus::windowIdOf(pid_t pid, int itemIndex) const {
    // By process, not by item id: two processes may share a bundle identifier.
    return "appmenu:" + std::to_string(pid) + ":" + std::to_string(itemIndex);
}

bool AppMenus::open(const App& app, int itemIndex) {
    if (itemIndex < 0 || std::size_t(itemIndex) >= app.items.size())
        return false;
    const AppItem& item = app.items[std::size_t(itemIndex)];
    if (item.menu == AppItem::MenuKind::none || !item.bar || !item.bar->frame)
        return false;
    // One menu at a time, as opening one ends the tracking of another.
    closeAll();
    Rect anchor = *item.bar->frame;
    std::string id = windowIdOf(app.pid, itemIndex);
    SimWindowServer& server = desktop_.simWindowServer();
    if (item.menu == AppItem::MenuKind::popup) {
        Rect frame(anchor.minX(), anchor.minY() - popupHeight, popupWidth, popupHeight);
        desktop_.windowList().showApplicationWindow(
            id, app.pid, server.CGWindowLevelForKey(kCGPopUpMenuWindowLevelKey), frame,
            WindowEntry::Kind::menu);
    } else {
        double barBottom = desktop_.menuBar().top() - desktop_.menuBar().height();
        Rect frame(anchor.midX() - popoverWidth / 2, barBottom - 6 - popoverHeight, popoverWidth,
                   popoverHeight);
        desktop_.windowList().showApplicationWindow(
            id, app.pid, server.CGWindowLevelForKey(kCGFloatingWindowLevelKey), frame);
    }
    opened_.push_back(id);
    return true;
}

void AppMenus::closeAll() {
    for (const std::string& id : std::exchange(opened_, {}))
        desktop_.windowList().fadeOutApplicationWindow(id, fade);
}

const WindowEntry* AppMenus::openWindow(const std::string& id) const {
    const WindowEntry* w = desktop_.windowList().applicationWindow(id);
    return w && !w->closing ? w : nullptr;
}

bool AppMenus::isOpen(pid_t pid, int itemIndex) const {
    std::string id = windowIdOf(pid, itemIndex);
    return std::find(opened_.begin(), opened_.end(), id) != opened_.end() && openWindow(id);
}

bool AppMenus::anyOpen() const {
    return std::any_of(opened_.begin(), opened_.end(),
                       [&](const std::string& id) { return openWindow(id) != nullptr; });
}

void AppMenus::itemPressed(BarItem& barItem, bool leftButton) {
    auto app = desktop_.simWorkspace().app(barItem.owner);
    bool wasOpen = app && isOpen(app->pid, barItem.appItemIndex);
    closeAll();
    // A second click on the item closes what the first one opened.
    if (app && leftButton && !wasOpen)
        open(*app, barItem.appItemIndex);
}

void AppMenus::clickedElsewhere(Point global) {
    for (const std::string& id : opened_) {
        const WindowEntry* w = openWindow(id);
        // A popover is a panel the user works in; a pop-up menu closes with
        // the choice made in it.
        if (w && w->kind == WindowEntry::Kind::application &&
            NSMouseInRect(global, w->frame, false))
            return;
    }
    closeAll();
}

}  // namespace sipo::sim
