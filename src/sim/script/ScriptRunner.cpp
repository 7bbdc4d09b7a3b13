#include <cmath>
#include <ostream>

#include "sim/Desktop.h"
#include "sim/MenuTracker.h"
#include "sim/SimAccessibility.h"
#include "sim/SimApplication.h"
#include "sim/SimEvents.h"
#include "sim/SimStatusBar.h"
#include "sim/SimUserDefaults.h"
#include "sim/SimWindowServer.h"
#include "sim/SimWorkspace.h"
#include "sim/script/JsonValue.h"
#include "sim/script/Script.h"

namespace sipo::sim {

namespace {

using nlohmann::json;

NSEventModifierFlags flagsFrom(const json& names) {
    NSEventModifierFlags flags = 0;
    for (auto& n : names) {
        auto s = n.get<std::string>();
        if (s == "command")
            flags |= NSEventModifierFlagCommand;
        if (s == "option")
            flags |= NSEventModifierFlagOption;
        if (s == "control")
            flags |= NSEventModifierFlagControl;
        if (s == "shift")
            flags |= NSEventModifierFlagShift;
    }
    return flags;
}

// Draws an image into a context that only counts what is drawn, which is
// enough to tell the separator marks apart.
class CountingContext : public GraphicsContext {
  public:
    void fillRoundedRect(Rect rect, double, double, Color) override {
        ++fills;
        tallest = std::max(tallest, rect.height());
    }
    void drawImage(const PlatformImage&, Rect) override {}
    int fills = 0;
    double tallest = 0;
};

json markName(const ImageRef& image) {
    if (!image)
        return nullptr;
    if (image->kind() != PlatformImage::Kind::drawn)
        return "image";
    CountingContext context;
    image->draw(context, Rect(0, 0, image->size().width, image->size().height));
    if (context.fills == 1 && context.tallest > 2)
        return "solid";
    if (context.fills == 4 && context.tallest <= 2)
        return "dashed";
    return "image";
}

SimStatusItem* programItem(Desktop& desktop, const std::string& name) {
    for (auto* item : desktop.simStatusBar().items()) {
        if (item->autosaveName() == "sipo." + name)
            return item;
    }
    return nullptr;
}

std::string appItemId(const App& app, std::size_t index) {
    std::string owner = app.bundle ? *app.bundle : app.name ? *app.name : "?";
    return owner + "#" + std::to_string(index);
}

}  // namespace

ScriptRunner::ScriptRunner(Desktop& desktop, ScriptProgram program,
                           std::vector<ScriptCommand> commands, std::ostream& out,
                           std::ostream& err)
    : desktop_(desktop),
      program_(std::move(program)),
      commands_(std::move(commands)),
      out_(out),
      err_(err) {
    desktop_.setInputSource(this);
}

ScriptRunner::~ScriptRunner() {
    desktop_.setInputSource(nullptr);
}

int ScriptRunner::run() {
    while (!failed_ && next_ < commands_.size()) {
        const ScriptCommand& c = commands_[next_++];
        if (c.name == "start") {
            // The program's loop takes the rest of the script as its input, and
            // hands back when the script ends or the program does.
            desktop_.startProgram(program_.entryPoint);
            continue;
        }
        execute(c);
    }
    return failed_ ? 3 : 0;
}

bool ScriptRunner::pump(double) {
    if (failed_ || next_ >= commands_.size())
        return false;
    execute(commands_[next_++]);
    return !failed_;
}

bool ScriptRunner::fail(const ScriptCommand& c, const std::string& reason) {
    err_ << "line " << c.line << ": " << reason << "\n";
    failed_ = true;
    return false;
}

std::optional<std::pair<double, double>> ScriptRunner::target(const std::string& on,
                                                              std::string& reason) {
    if (on == "toggle" || on == "line" || on == "deep") {
        SimStatusItem* item = programItem(desktop_, on);
        if (!item || !item->bar().frame) {
            reason = "the status item \"" + on + "\" has no window";
            return std::nullopt;
        }
        Rect f = *item->bar().frame;
        Rect screen = desktop_.primaryScreen().frame;
        double left = std::max(f.minX(), screen.minX()), right = std::min(f.maxX(), screen.maxX());
        if (right <= left) {
            reason = "the status item \"" + on + "\" is off screen";
            return std::nullopt;
        }
        return std::pair{(left + right) / 2, f.midY()};
    }
    if (on.starts_with("item:")) {
        std::string id = on.substr(5);
        for (auto& app : desktop_.simWorkspace().apps()) {
            for (std::size_t i = 0; i < app->items.size(); ++i) {
                if (appItemId(*app, i) != id)
                    continue;
                auto& bar = app->items[i].bar;
                if (!bar || !bar->frame) {
                    reason = "the item \"" + id + "\" has no place in the menu bar";
                    return std::nullopt;
                }
                return std::pair{bar->frame->midX(), bar->frame->midY()};
            }
        }
        reason = "no menu bar item \"" + id + "\"";
        return std::nullopt;
    }
    if (on.starts_with("drawer:")) {
        auto centre =
            program_.drawerItemCentre ? program_.drawerItemCentre(on.substr(7)) : std::nullopt;
        if (!centre)
            reason = "the open drawer shows no item \"" + on.substr(7) + "\"";
        return centre;
    }
    auto centre = program_.coverCentre ? program_.coverCentre() : std::nullopt;
    if (!centre)
        reason = "the cover is not up";
    return centre;
}

bool ScriptRunner::execute(const ScriptCommand& c) {
    const json& f = c.fields;
    SimEvents& input = desktop_.simEvents();
    auto point = [&](const json& p) {
        return desktop_.toGlobal(Point{p[0].get<double>(), p[1].get<double>()});
    };

    if (c.name == "screen") {
        desktop_.setPreset(*screenPreset(f["preset"].get<std::string>()));
    } else if (c.name == "defaults") {
        UserDefaults& defaults = desktop_.userDefaults();
        if (f.contains("write")) {
            for (auto& [key, value] : f["write"].items())
                defaults.setObject(valueFromJson(value), key);
        }
        if (f.contains("delete")) {
            for (auto& key : f["delete"])
                defaults.removeObjectForKey(key.get<std::string>());
        }
    } else if (c.name == "permissions") {
        if (f.contains("accessibility"))
            desktop_.simAccessibility().trusted = f["accessibility"].get<bool>();
        if (f.contains("screenCapture"))
            desktop_.simWindowServer().screenCaptureAllowed = f["screenCapture"].get<bool>();
        desktop_.changed();
    } else if (c.name == "reduceMotion") {
        desktop_.reduceMotion = f["on"].get<bool>();
        desktop_.changed();
    } else if (c.name == "wait") {
        desktop_.loop().advance(f["s"].get<double>());
    } else if (c.name == "dump") {
        out_ << dump().dump() << "\n";
        out_.flush();
    } else if (c.name == "discover") {
        if (!program_.discover)
            return fail(c, "the program cannot discover items here");
        desktop_.simAccessibility().requests = 0;
        json result{{"discovered", program_.discover()}};
        result["requests"] = desktop_.simAccessibility().requests;
        out_ << result.dump() << "\n";
    } else if (c.name == "shot") {
        std::string reason;
        if (!program_.shot)
            return fail(c, "pictures of the desktop are not available");
        if (!program_.shot(f["file"].get<std::string>(), reason))
            return fail(c, reason);
    } else if (c.name == "reopen") {
        if (desktop_.simApplication().isTerminated())
            return fail(c, "the program has ended");
        desktop_.simApplication().reopen();
    } else if (c.name == "settings") {
        Window* settings = nullptr;
        for (Window* w : desktop_.windowList().onScreenProgramWindows()) {
            if (w->styleMask() & NSWindowStyleMaskTitled)
                settings = w;
        }
        if (!settings)
            return fail(c, "the settings window is not open");
        if (f["action"] == "close") {
            settings->performClose();
        } else {
            // The finishing button is the window's default button: Return reaches it.
            desktop_.windowList().makeKey(*settings);
            Event e;
            e.type = NSEventType::keyDown;
            e.keyCode = 36;
            e.windowNumber = settings->windowNumber();
            settings->sendEvent(e);
        }
    } else if (c.name == "click") {
        Point at;
        if (f["on"].is_array()) {
            at = point(f["on"]);
        } else {
            std::string reason;
            auto centre = target(f["on"].get<std::string>(), reason);
            if (!centre)
                return fail(c, reason);
            at = Point{centre->first, centre->second};
        }
        auto button = f.value("button", std::string("left")) == "right" ? SimEvents::Button::right
                                                                        : SimEvents::Button::left;
        NSEventModifierFlags flags = flagsFrom(f.value("mods", json::array()));
        NSEventModifierFlags held = input.modifierFlags();
        input.mouseMoved(at);
        input.mouseDown(at, button, flags | held);
        input.mouseUp(at, button, flags | held);
        input.keysChanged(held);
    } else if (c.name == "move") {
        input.mouseMoved(point(f["to"]));
    } else if (c.name == "keys") {
        input.keysChanged(flagsFrom(f["held"]));
    } else if (c.name == "cmdDrag") {
        Point from = point(f["from"]), to = point(f["to"]);
        NSEventModifierFlags held = input.modifierFlags() | NSEventModifierFlagCommand;
        input.mouseMoved(from);
        input.mouseDown(from, SimEvents::Button::left, held);
        input.mouseDragged(to, held);
        input.mouseUp(to, SimEvents::Button::left, held);
    } else if (c.name == "menu") {
        if (!desktop_.menus().openMenu())
            return fail(c, "no menu is open");
        if (f.contains("dismiss")) {
            desktop_.menus().dismiss();
        } else if (!desktop_.menus().choose(f["choose"].get<std::string>())) {
            return fail(
                c, "the open menu has no enabled entry \"" + f["choose"].get<std::string>() + "\"");
        }
    } else if (c.name == "app") {
        App app;
        app.pid = f.contains("pid") ? pid_t(f["pid"].get<long long>())
                                    : desktop_.simWorkspace().nextPid();
        if (desktop_.simWorkspace().app(app.pid) || app.pid == sipoPid) {
            return fail(c, "the process identifier " + std::to_string(app.pid) + " is taken");
        }
        if (f.contains("bundle") && f["bundle"].is_string())
            app.bundle = f["bundle"].get<std::string>();
        if (f.contains("name") && f["name"].is_string())
            app.name = f["name"].get<std::string>();
        app.launching = f.value("launching", false);
        static const std::map<std::string, ExtrasAnswer> answers{
            {"ok", ExtrasAnswer::ok},
            {"unsupported", ExtrasAnswer::unsupported},
            {"novalue", ExtrasAnswer::noValue},
            {"failure", ExtrasAnswer::failure},
            {"hang", ExtrasAnswer::hang}};
        app.extras = answers.at(f.value("extras", std::string("ok")));
        for (auto& i : f.value("items", json::array())) {
            AppItem item;
            auto attribute = [&](const char* key) {
                return i.contains(key) ? valueFromJson(i[key]) : Value();
            };
            // Anything but text stands for an attribute of another type.
            auto attributeOf = [&](const char* key) {
                if (!i.contains(key) || i[key].is_string())
                    return attribute(key);
                return Value(std::int64_t(1));
            };
            item.title = attributeOf("title");
            item.description = attributeOf("description");
            item.help = attributeOf("help");
            item.width = i.value("width", 22.0);
            item.symbol = i.value("symbol", std::string());
            item.colored = i.value("colored", false);
            auto menu = i.value("menu", std::string("popup"));
            item.menu = menu == "popover" ? AppItem::MenuKind::popover
                        : menu == "none"  ? AppItem::MenuKind::none
                                          : AppItem::MenuKind::popup;
            if (i.contains("actions"))
                item.actions = i["actions"].get<std::vector<std::string>>();
            app.items.push_back(std::move(item));
        }
        auto placement = f.value("at", std::string("left")) == "right" ? MenuBar::Placement::right
                                                                       : MenuBar::Placement::left;
        desktop_.simWorkspace().launch(std::move(app), placement);
    } else if (c.name == "quit") {
        if (!desktop_.simWorkspace().quit(f["bundle"].get<std::string>())) {
            return fail(c, "no running application \"" + f["bundle"].get<std::string>() + "\"");
        }
    } else if (c.name == "window") {
        auto& fr = f["frame"];
        Rect ws(fr[0].get<double>(), fr[1].get<double>(), fr[2].get<double>(), fr[3].get<double>());
        desktop_.windowList().showApplicationWindow(
            f["id"].get<std::string>(), int(f["pid"].get<long long>()),
            int(f["layer"].get<long long>()), desktop_.toGlobal(ws));
    } else if (c.name == "closeWindow") {
        if (!desktop_.windowList().closeApplicationWindow(f["id"].get<std::string>())) {
            return fail(c, "no window \"" + f["id"].get<std::string>() + "\"");
        }
    }
    return true;
}

json ScriptRunner::dump() {
    json d;
    d["t"] = desktop_.loop().now();
    json program =
        program_.describe && desktop_.programStarted() ? program_.describe() : json::object();
    for (const char* key : {"state", "peek", "timers", "drawer", "cover"}) {
        d[key] = program.contains(key) ? program[key] : json(nullptr);
    }

    json status = json::object();
    json chevron = nullptr;
    for (const char* name : {"toggle", "line", "deep"}) {
        SimStatusItem* item = programItem(desktop_, name);
        if (!item) {
            status[name] = nullptr;
            continue;
        }
        BarItem& bar = item->bar();
        status[name] = {{"length", bar.length},
                        {"visible", bar.visible},
                        {"frame", bar.frame ? jsonFromRect(desktop_.toWindowServer(*bar.frame))
                                            : json(nullptr)},
                        {"image", markName(item->simButton().image())},
                        {"label", item->simButton().accessibilityLabel()}};
        if (std::string(name) == "toggle") {
            for (auto& sub : item->simButton().view().subviews()) {
                auto* view = dynamic_cast<ImageView*>(sub.get());
                if (view && view->image() && view->image()->kind() == PlatformImage::Kind::symbol) {
                    chevron = view->image()->symbol().name;
                }
            }
        }
    }
    if (!desktop_.programStarted())
        status = nullptr;
    d["status"] = status;
    d["chevron"] = chevron;

    json settings = nullptr;
    for (auto& entry : desktop_.windowList().allProgramWindows()) {
        if (!(entry->styleMask() & NSWindowStyleMaskTitled))
            continue;
        settings = {{"visible", entry->isVisible()},
                    {"key", entry->isKeyWindow()},
                    {"title", entry->title}};
    }
    d["settingsWindow"] = settings;

    json menu = nullptr;
    if (const Menu* open = desktop_.menus().openMenu()) {
        menu = json::array();
        for (auto& e : open->items) {
            if (e.isSeparator) {
                menu.push_back({{"separator", true}});
            } else {
                menu.push_back(
                    {{"title", e.title}, {"enabled", e.enabled}, {"key", e.keyEquivalent}});
            }
        }
    }
    d["menu"] = menu;

    json menubar = json::array();
    for (auto& bar : desktop_.menuBar().placedLeftToRight()) {
        if (bar->owner == sipoPid)
            continue;
        auto app = desktop_.simWorkspace().app(bar->owner);
        if (!app || bar->appItemIndex < 0)
            continue;
        menubar.push_back({{"id", appItemId(*app, std::size_t(bar->appItemIndex))},
                           {"pid", bar->owner},
                           {"frame", jsonFromRect(desktop_.toWindowServer(*bar->frame))},
                           {"visible", desktop_.menuBar().isOnScreenAndVisible(*bar)}});
    }
    d["menubar"] = menubar;
    json windows = json::array();
    for (auto& w : desktop_.windowList().onScreen()) {
        if (w.kind != WindowEntry::Kind::application && w.kind != WindowEntry::Kind::menu)
            continue;
        windows.push_back({{"id", w.id},
                           {"pid", w.owner},
                           {"layer", w.layer},
                           {"frame", jsonFromRect(desktop_.toWindowServer(w.frame))}});
    }
    d["windows"] = windows;
    d["defaults"] = jsonFromValue(Value(desktop_.userDefaults().dictionaryRepresentation()));
    d["beeps"] = desktop_.beeps;
    d["opened"] = desktop_.openedURLs;
    json actions = json::array();
    for (auto& a : desktop_.simAccessibility().actions)
        actions.push_back({{"id", a.id}, {"action", a.action}});
    d["actions"] = actions;
    json posted = json::array();
    for (auto& e : std::exchange(desktop_.simWindowServer().posted, {})) {
        static const std::map<CGEventType, const char*> names{
            {kCGEventKeyDown, "keyDown"},
            {kCGEventKeyUp, "keyUp"},
            {kCGEventMouseMoved, "mouseMoved"},
            {kCGEventLeftMouseDown, "mouseDown"},
            {kCGEventLeftMouseUp, "mouseUp"},
            {kCGEventLeftMouseDragged, "mouseDragged"},
            {kCGEventRightMouseDown, "rightMouseDown"},
            {kCGEventRightMouseUp, "rightMouseUp"},
        };
        auto name = names.count(e.type) ? names.at(e.type) : "other";
        if (e.type == kCGEventKeyDown || e.type == kCGEventKeyUp) {
            posted.push_back({{"type", name}, {"key", e.keyCode}, {"flags", e.flags}});
        } else {
            posted.push_back(
                {{"type", name}, {"x", e.location.x}, {"y", e.location.y}, {"flags", e.flags}});
        }
    }
    d["posted"] = posted;
    Point p = desktop_.toWindowServer(desktop_.simEvents().mouseLocation());
    d["pointer"] = {p.x, p.y};
    d["terminated"] = desktop_.simApplication().isTerminated();
    return d;
}

}  // namespace sipo::sim
