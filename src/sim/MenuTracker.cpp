#include "sim/MenuTracker.h"

#include <algorithm>
#include <utility>

#include "platform/KeyCodes.h"
#include "sim/Desktop.h"
#include "sim/SimApplication.h"
#include "sim/SimEvents.h"

namespace sipo::sim {

namespace {
// Rows of the platform's menus: 22 points each, separators 11, padding 5.
double menuHeight(const Menu& menu) {
    double h = 2 * MenuTracker::padding;
    for (auto& e : menu.items)
        h += e.isSeparator ? MenuTracker::separatorHeight : MenuTracker::rowHeight;
    return h;
}
}  // namespace

void MenuTracker::track(std::shared_ptr<Menu> menu, const BarItem& anchor) {
    if (open_)
        return;
    Rect a = anchor.frame.value_or(Rect());
    double h = menuHeight(*menu);
    trackIn(std::move(menu), Rect(a.minX(), a.minY() - h, width, h));
}

bool MenuTracker::popUp(std::shared_ptr<Menu> menu, std::size_t item, Point location) {
    if (open_ || !menu)
        return false;
    // The entry's top-left corner at `location`: the menu's top lies above
    // it by the padding and the rows before the entry.
    double above = padding;
    for (std::size_t i = 0; i < std::min(item, menu->items.size()); ++i)
        above += menu->items[i].isSeparator ? separatorHeight : rowHeight;
    double h = menuHeight(*menu);
    Rect frame(location.x, location.y + above - h, popUpWidth(*menu), h);
    // A menu stays on the screen, also at the bottom.
    Rect screen = desktop_.primaryScreen().visibleFrame;
    if (frame.minY() < screen.minY())
        frame.origin.y = screen.minY();
    if (frame.maxY() > screen.maxY())
        frame.origin.y = screen.maxY() - h;
    return trackIn(std::move(menu), frame);
}

double MenuTracker::popUpWidth(const Menu& menu) {
    // As wide as its longest title, with the checkmark column before it.
    std::size_t longest = 0;
    for (auto& e : menu.items)
        longest = std::max(longest, e.title.size());
    return std::max(120.0, 44 + 7.0 * double(longest));
}

bool MenuTracker::trackIn(std::shared_ptr<Menu> menu, Rect wanted) {
    open_ = std::move(menu);
    chosen_.reset();
    // A menu stays on the screen: near the right edge it opens further left.
    Rect screen = desktop_.primaryScreen().frame;
    double x = std::max(screen.minX(), std::min(wanted.minX(), screen.maxX() - wanted.width()));
    Rect frame(x, wanted.minY(), wanted.width(), wanted.height());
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
    if (!chosen_)
        return false;
    MenuEntry entry = *std::exchange(chosen_, std::nullopt);
    if (auto target = entry.target.lock()) {
        target->performAction(entry.action);
    } else if (!entry.hasTarget) {
        desktop_.simApplication().performAction(entry.action);
    }
    return true;
}

bool MenuTracker::isEnabled(const MenuEntry& entry) const {
    if (entry.isSeparator)
        return false;
    if (!open_ || !open_->autoenablesItems || entry.action.empty())
        return entry.enabled;
    if (auto target = entry.target.lock())
        return target->respondsToSelector(entry.action);
    if (entry.hasTarget)
        return false;  // its target has gone
    return desktop_.simApplication().respondsToSelector(entry.action);
}

bool MenuTracker::choose(const std::string& title) {
    if (!open_)
        return false;
    for (auto& entry : open_->items) {
        if (entry.isSeparator || entry.title != title || !isEnabled(entry))
            continue;
        chosen_ = entry;
        dismiss();
        return true;
    }
    return false;
}

std::vector<Rect> MenuTracker::entryFrames() const {
    std::vector<Rect> frames;
    const WindowEntry* window = desktop_.windowList().applicationWindow(windowId);
    if (!open_ || !window)
        return frames;
    double top = window->frame.maxY() - padding;
    for (auto& e : open_->items) {
        double h = e.isSeparator ? separatorHeight : rowHeight;
        frames.push_back(Rect(window->frame.minX(), top - h, window->frame.width(), h));
        top -= h;
    }
    return frames;
}

std::optional<std::size_t> MenuTracker::entryAt(Point global) const {
    auto frames = entryFrames();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (NSMouseInRect(global, frames[i], false))
            return i;
    }
    return std::nullopt;
}

bool MenuTracker::chooseAt(Point global) {
    auto index = entryAt(global);
    if (!index)
        return false;
    const MenuEntry& entry = open_->items[*index];
    if (!isEnabled(entry))
        return false;
    chosen_ = entry;
    dismiss();
    return true;
}

bool MenuTracker::keyPressed(const std::string& characters, std::uint16_t keyCode,
                             NSEventModifierFlags flags) {
    if (!open_)
        return false;
    if (keyCode == kVK_Escape) {
        dismiss();
        return true;
    }
    // Return, Enter and Space choose the highlighted entry, the one under
    // the pointer, as a click there would.
    if (keyCode == kVK_Return || keyCode == kVK_ANSI_KeypadEnter || keyCode == kVK_Space) {
        chooseAt(desktop_.simEvents().mouseLocation());
        return true;
    }
    constexpr NSEventModifierFlags relevant = NSEventModifierFlagCommand |
                                              NSEventModifierFlagOption |
                                              NSEventModifierFlagControl | NSEventModifierFlagShift;
    for (auto& entry : open_->items) {
        if (!isEnabled(entry) || entry.keyEquivalent.empty())
            continue;
        if (entry.keyEquivalent != characters ||
            (flags & relevant) != (entry.keyEquivalentModifierMask & relevant))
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
