#include "sim/WindowList.h"

#include <algorithm>

#include "platform/WindowServer.h"
#include "sim/Desktop.h"
#include "sim/SimApplication.h"
#include "sim/SimWindowServer.h"
#include "sim/SimWorkspace.h"

namespace sipo::sim {

int WindowList::attach(Window& window) {
    program_.push_back(ProgramWindow{&window, false, 0});
    return newWindowNumber();
}

void WindowList::detach(Window& window) {
    bool wasVisible = isVisible(window);
    std::erase_if(program_, [&](const auto& p) { return p.window == &window; });
    if (key_ == &window)
        key_ = nullptr;
    if (wasVisible)
        window.windowDidOrderOut();
    changed();
}

void WindowList::orderFront(Window& window) {
    bool cameIn = false;
    for (auto& p : program_) {
        if (p.window != &window)
            continue;
        cameIn = !p.visible;
        p.visible = true;
        p.z = nextZ_++;
    }
    if (cameIn)
        window.windowDidOrderIn();
    changed();
}

void WindowList::orderOut(Window& window) {
    bool wentOut = false;
    for (auto& p : program_) {
        if (p.window == &window && p.visible) {
            p.visible = false;
            wentOut = true;
        }
    }
    if (key_ == &window)
        key_ = nullptr;
    if (wentOut)
        window.windowDidOrderOut();
    changed();
}

void WindowList::makeKey(Window& window) {
    key_ = &window;
    changed();
}

bool WindowList::isVisible(const Window& window) const {
    for (auto& p : program_) {
        if (p.window == &window)
            return p.visible;
    }
    return false;
}

bool WindowList::isKey(const Window& window) const {
    return key_ == &window && isVisible(window) && desktop_.simApplication().isActive();
}

void WindowList::windowChanged(Window&) {
    changed();
}

std::optional<Screen> WindowList::screenOf(const Window& window) const {
    Rect f = window.frame();
    const Screen* best = nullptr;
    double bestArea = 0;
    for (auto& s : desktop_.preset().screens) {
        double w = std::min(f.maxX(), s.frame.maxX()) - std::max(f.minX(), s.frame.minX());
        double h = std::min(f.maxY(), s.frame.maxY()) - std::max(f.minY(), s.frame.minY());
        double area = std::max(0.0, w) * std::max(0.0, h);
        if (area > bestArea) {
            bestArea = area;
            best = &s;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

void WindowList::showApplicationWindow(const std::string& id, int owner, int layer, Rect global,
                                       WindowEntry::Kind kind) {
    closeApplicationWindow(id);
    WindowEntry e;
    e.kind = kind;
    e.number = newWindowNumber();
    e.layer = layer;
    e.owner = owner;
    e.frame = global;
    e.id = id;
    e.z = nextZ_++;
    others_.push_back(std::move(e));
    changed();
}

bool WindowList::closeApplicationWindow(const std::string& id) {
    auto n = std::erase_if(others_, [&](const auto& e) { return e.id == id; });
    if (n)
        changed();
    return n > 0;
}

void WindowList::fadeOutApplicationWindow(const std::string& id, Duration fade) {
    auto it = std::find_if(others_.begin(), others_.end(),
                           [&](const WindowEntry& e) { return e.id == id && !e.closing; });
    if (it == others_.end())
        return;
    it->closing = true;
    int number = it->number;
    desktop_.elsewhere(fade, [this, number] {
        if (std::erase_if(others_, [&](const auto& e) { return e.number == number; }))
            changed();
    });
    changed();
}

void WindowList::closeApplicationWindowsOf(int owner) {
    if (std::erase_if(others_, [&](const auto& e) { return e.owner == owner; }))
        changed();
}

const WindowEntry* WindowList::applicationWindow(const std::string& id) const {
    for (auto& e : others_) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

std::vector<Window*> WindowList::onScreenProgramWindows() const {
    std::vector<Window*> visible;
    for (auto& p : program_) {
        if (p.visible)
            visible.push_back(p.window);
    }
    return visible;
}

std::vector<Window*> WindowList::allProgramWindows() const {
    std::vector<Window*> all;
    for (auto& p : program_)
        all.push_back(p.window);
    return all;
}

Window* WindowList::programWindow(int number) const {
    for (auto& p : program_) {
        if (p.window->windowNumber() == number)
            return p.window;
    }
    return nullptr;
}

std::vector<WindowEntry> WindowList::onScreen() const {
    std::vector<WindowEntry> list = others_;
    for (auto& p : program_) {
        if (!p.visible)
            continue;
        WindowEntry e;
        e.kind = WindowEntry::Kind::program;
        e.number = p.window->windowNumber();
        e.layer = p.window->level;
        e.owner = sipoPid;
        e.frame = p.window->frame();
        e.name = p.window->title;
        e.window = p.window;
        e.z = p.z;
        list.push_back(std::move(e));
    }
    const std::int32_t statusLevel =
        desktop_.simWindowServer().CGWindowLevelForKey(kCGStatusWindowLevelKey);
    for (auto& item : desktop_.menuBar().items()) {
        if (!item->frame)
            continue;
        WindowEntry e;
        e.kind = WindowEntry::Kind::statusItem;
        e.number = item->windowNumber;
        e.layer = statusLevel;
        e.owner = item->owner;
        e.frame = *item->frame;
        e.barItem = item;
        e.z = 0;
        list.push_back(std::move(e));
    }
    const Screen& primary = desktop_.primaryScreen();
    WindowEntry bar;
    bar.kind = WindowEntry::Kind::menuBar;
    bar.number = 1;
    bar.layer = desktop_.simWindowServer().CGWindowLevelForKey(kCGMainMenuWindowLevelKey);
    bar.owner = windowServerPid;
    bar.name = "Menubar";
    bar.frame = Rect(primary.frame.minX(), primary.frame.maxY() - desktop_.menuBar().height(),
                     primary.frame.width(), desktop_.menuBar().height());
    list.push_back(std::move(bar));
    std::stable_sort(list.begin(), list.end(), [](const WindowEntry& a, const WindowEntry& b) {
        return a.layer != b.layer ? a.layer > b.layer : a.z > b.z;
    });
    return list;
}

std::optional<WindowEntry> WindowList::windowAt(Point global) const {
    for (auto& e : onScreen()) {
        if (e.closing || !NSMouseInRect(global, e.frame, false))
            continue;
        // A fully transparent pixel of a window that is not opaque passes
        // the click to the window below, as the window server does.
        if (e.window && e.window->passesClickAt(global))
            continue;
        return e;
    }
    return std::nullopt;
}

Value WindowList::copyWindowInfo(std::uint32_t options) const {
    (void)options;  // every window in this list is on screen, and none is a desktop element
    Array list;
    for (auto& e : onScreen()) {
        std::string owner = e.owner == sipoPid           ? "Sipo"
                            : e.owner == windowServerPid ? "Window Server"
                                                         : "";
        if (auto app = desktop_.simWorkspace().app(e.owner))
            owner = app->name.value_or("");
        list.push_back(Dictionary{
            {kCGWindowNumber, std::int64_t(e.number)},
            {kCGWindowLayer, std::int64_t(e.layer)},
            {kCGWindowOwnerPID, std::int64_t(e.owner)},
            {kCGWindowOwnerName, owner},
            {kCGWindowName, e.name},
            {kCGWindowBounds,
             CGRectCreateDictionaryRepresentation(desktop_.toWindowServer(e.frame))},
        });
    }
    if (tamper)
        tamper(list);
    return list;
}

}  // namespace sipo::sim
