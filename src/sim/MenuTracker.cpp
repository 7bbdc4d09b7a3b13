#include "sim/MenuTracker.h"

#include <algorithm>
#include <utility>

#include "platform/KeyCodes.h"
#include "sim/Desktop.h"
#include "sim/SimApplication.h"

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
    open_ = std::move(menu);
    chosen_.reset();
    Rect a = anchor.frame.value_or(Rect());
    double h = menuHeight(*open_);
    // A menu stays on the screen: near the right edge it opens further left.
    Rect screen = desktop_.primaryScreen().frame;
    double x = std::max(screen.minX(), std::min(a.minX(), screen.maxX() - width));
    Rect frame(x, a.minY() - h, width, h);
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
    if (entry.isSeparator || !entry.enabled)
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
    constexpr NSEventModifierFlags relevant = NSEventModifierFlagCommand |
                                              NSEventModifierFlagOption |
                                              NSEventModifierFlagControl | NSEventModifierFlagShift;
    for (auto& entry : open_->items) {
        if (entry.isSeparator || !entry.enabled || entry.keyEquivalent.empty())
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
