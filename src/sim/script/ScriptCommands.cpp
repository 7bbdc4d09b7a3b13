#include "sim/script/ScriptCommands.h"

#include <climits>
#include <cstdint>
#include <ostream>

#include "platform/KeyCodes.h"
#include "sim/Desktop.h"
#include "sim/MenuTracker.h"
#include "sim/ScreenPresets.h"
#include "sim/SimAccessibility.h"
#include "sim/SimApplication.h"
#include "sim/SimEvents.h"
#include "sim/SimUserDefaults.h"
#include "sim/SimWindowServer.h"
#include "sim/SimWorkspace.h"
#include "sim/script/JsonValue.h"
#include "sim/script/Script.h"

namespace sipo::sim {

namespace {

using nlohmann::json;
using Type = FieldType;
using When = ScriptCommandEntry::When;

const Choices<NSEventModifierFlags> modifierKeys{{"command", NSEventModifierFlagCommand},
                                                 {"option", NSEventModifierFlagOption},
                                                 {"control", NSEventModifierFlagControl},
                                                 {"shift", NSEventModifierFlagShift}};
const Choices<SimEvents::Button> mouseButtons{{"left", SimEvents::Button::left},
                                              {"right", SimEvents::Button::right}};
const Choices<ExtrasAnswer> extrasAnswers{{"ok", ExtrasAnswer::ok},
                                          {"unsupported", ExtrasAnswer::unsupported},
                                          {"novalue", ExtrasAnswer::noValue},
                                          {"failure", ExtrasAnswer::failure},
                                          {"hang", ExtrasAnswer::hang}};
const Choices<MenuBar::Placement> placements{{"left", MenuBar::Placement::left},
                                             {"right", MenuBar::Placement::right}};
const Choices<AppItem::MenuKind> itemMenus{{"popup", AppItem::MenuKind::popup},
                                           {"popover", AppItem::MenuKind::popover},
                                           {"none", AppItem::MenuKind::none}};
enum class SettingsAction { close, done };
const Choices<SettingsAction> settingsActions{{"close", SettingsAction::close},
                                              {"done", SettingsAction::done}};

NSEventModifierFlags flagsFrom(const json& names) {
    NSEventModifierFlags flags = 0;
    for (auto& name : names)
        flags |= modifierKeys.of(name.get<std::string>());
    return flags;
}

std::string text(const json& fields, const char* key) {
    return fields[key].get<std::string>();
}

Point point(ScriptRunner& runner, const json& p) {
    return runner.desktop().toGlobal(Point{p[0].get<double>(), p[1].get<double>()});
}

// The handlers, in the order of the table below.

ScriptProblem screen(ScriptRunner& runner, const json& f) {
    runner.desktop().setPreset(*screenPreset(text(f, "preset")));
    return std::nullopt;
}

ScriptProblem checkDefaults(const json& f) {
    if (!f.contains("write") && !f.contains("delete"))
        return "\"defaults\" needs \"write\" or \"delete\"";
    const json writes = f.value("write", json::object());
    for (auto& [key, value] : writes.items()) {
        if (value.is_null())
            return "the value of \"" + key + "\" is null, which the defaults cannot hold";
    }
    return std::nullopt;
}

ScriptProblem defaults(ScriptRunner& runner, const json& f) {
    UserDefaults& store = runner.desktop().userDefaults();
    const json writes = f.value("write", json::object());
    for (auto& [key, value] : writes.items())
        store.setObject(valueFromJson(value), key);
    for (auto& key : f.value("delete", json::array()))
        store.removeObjectForKey(key.get<std::string>());
    return std::nullopt;
}

ScriptProblem permissions(ScriptRunner& runner, const json& f) {
    Desktop& desktop = runner.desktop();
    if (f.contains("accessibility"))
        desktop.simAccessibility().trusted = f["accessibility"].get<bool>();
    if (f.contains("screenCapture"))
        desktop.simWindowServer().screenCaptureAllowed = f["screenCapture"].get<bool>();
    desktop.changed();
    return std::nullopt;
}

ScriptProblem reduceMotion(ScriptRunner& runner, const json& f) {
    runner.desktop().reduceMotion = f["on"].get<bool>();
    runner.desktop().changed();
    return std::nullopt;
}

ScriptProblem checkWait(const json& f) {
    if (f["s"].get<double>() < 0)
        return "\"s\" must not be negative";
    return std::nullopt;
}

ScriptProblem wait(ScriptRunner& runner, const json& f) {
    runner.desktop().loop().advance(fromSeconds(f["s"].get<double>()));
    return std::nullopt;
}

ScriptProblem dump(ScriptRunner& runner, const json&) {
    runner.print(runner.dump());
    return std::nullopt;
}

ScriptProblem discover(ScriptRunner& runner, const json&) {
    if (!runner.program().discover)
        return "the program cannot discover items here";
    SimAccessibility& ax = runner.desktop().simAccessibility();
    ax.requests = 0;
    json result{{"discovered", runner.program().discover()}};
    result["requests"] = ax.requests;
    runner.print(result);
    return std::nullopt;
}

ScriptProblem shot(ScriptRunner& runner, const json& f) {
    if (!runner.program().shot)
        return "pictures of the desktop are not available";
    std::string reason;
    if (!runner.program().shot(text(f, "file"), reason))
        return reason;
    return std::nullopt;
}

ScriptProblem reopen(ScriptRunner& runner, const json&) {
    if (runner.desktop().simApplication().isTerminated())
        return "the program has ended";
    runner.desktop().simApplication().reopen();
    return std::nullopt;
}

ScriptProblem settings(ScriptRunner& runner, const json& f) {
    Desktop& desktop = runner.desktop();
    Window* window = nullptr;
    for (Window* w : desktop.windowList().onScreenProgramWindows()) {
        if (w->styleMask() & NSWindowStyleMaskTitled)
            window = w;
    }
    if (!window)
        return "the settings window is not open";
    if (settingsActions.of(text(f, "action")) == SettingsAction::close) {
        window->performClose();
        return std::nullopt;
    }
    // The finishing button is the window's default button: Return reaches it.
    desktop.windowList().makeKey(*window);
    Event e;
    e.type = NSEventType::keyDown;
    e.keyCode = kVK_Return;
    e.windowNumber = window->windowNumber();
    window->sendEvent(e);
    return std::nullopt;
}

ScriptProblem checkTarget(const json& f) {
    const json& on = f["on"];
    if (on.is_array() && on.size() == 2 && on[0].is_number() && on[1].is_number())
        return std::nullopt;
    if (on.is_string()) {
        auto t = on.get<std::string>();
        if (t == "toggle" || t == "line" || t == "deep" || t == "cover")
            return std::nullopt;
        if ((t.starts_with("item:") && t.size() > 5) || (t.starts_with("drawer:") && t.size() > 7))
            return std::nullopt;
    }
    return "\"on\" must be \"toggle\", \"line\", \"deep\", \"cover\", \"item:ID\", \"drawer:ID\" "
           "or [X, Y]";
}

ScriptProblem click(ScriptRunner& runner, const json& f) {
    Point at;
    if (f["on"].is_array()) {
        at = point(runner, f["on"]);
    } else {
        std::string reason;
        auto centre = runner.target(text(f, "on"), reason);
        if (!centre)
            return reason;
        at = Point{centre->first, centre->second};
    }
    SimEvents& input = runner.desktop().simEvents();
    auto button = mouseButtons.of(f.value("button", std::string("left")));
    NSEventModifierFlags flags = flagsFrom(f.value("mods", json::array()));
    NSEventModifierFlags held = input.modifierFlags();
    input.mouseMoved(at);
    input.mouseDown(at, button, flags | held);
    input.mouseUp(at, button, flags | held);
    input.keysChanged(held);
    return std::nullopt;
}

ScriptProblem move(ScriptRunner& runner, const json& f) {
    runner.desktop().simEvents().mouseMoved(point(runner, f["to"]));
    return std::nullopt;
}

ScriptProblem keys(ScriptRunner& runner, const json& f) {
    runner.desktop().simEvents().keysChanged(flagsFrom(f["held"]));
    return std::nullopt;
}

ScriptProblem cmdDrag(ScriptRunner& runner, const json& f) {
    SimEvents& input = runner.desktop().simEvents();
    Point from = point(runner, f["from"]), to = point(runner, f["to"]);
    NSEventModifierFlags held = input.modifierFlags() | NSEventModifierFlagCommand;
    input.mouseMoved(from);
    input.mouseDown(from, SimEvents::Button::left, held);
    input.mouseDragged(to, held);
    input.mouseUp(to, SimEvents::Button::left, held);
    return std::nullopt;
}

ScriptProblem checkMenu(const json& f) {
    if (f.contains("choose") == f.contains("dismiss"))
        return "\"menu\" needs either \"choose\" or \"dismiss\"";
    return std::nullopt;
}

ScriptProblem menu(ScriptRunner& runner, const json& f) {
    MenuTracker& menus = runner.desktop().menus();
    if (!menus.openMenu())
        return "no menu is open";
    if (f.contains("dismiss")) {
        menus.dismiss();
        return std::nullopt;
    }
    if (!menus.choose(text(f, "choose")))
        return "the open menu has no enabled entry \"" + text(f, "choose") + "\"";
    return std::nullopt;
}

ScriptProblem checkApp(const json& f) {
    if (!f.contains("pid"))
        return std::nullopt;
    const json& pid = f["pid"];
    if (!pid.is_number_integer() || pid.get<long long>() <= 0 || pid.get<long long>() > INT32_MAX)
        return "\"pid\" must be a positive 32-bit integer";
    return std::nullopt;
}

AppItem appItem(const json& i) {
    AppItem item;
    // Anything but text stands for an attribute of another type.
    auto attribute = [&](const char* key) {
        if (!i.contains(key))
            return Value();
        return i[key].is_string() ? valueFromJson(i[key]) : Value(std::int64_t(1));
    };
    item.title = attribute("title");
    item.description = attribute("description");
    item.help = attribute("help");
    item.width = i.value("width", 22.0);
    item.symbol = i.value("symbol", std::string());
    item.colored = i.value("colored", false);
    item.menu = itemMenus.of(i.value("menu", std::string("popup")));
    if (i.contains("actions"))
        item.actions = i["actions"].get<std::vector<std::string>>();
    return item;
}

ScriptProblem app(ScriptRunner& runner, const json& f) {
    SimWorkspace& workspace = runner.desktop().simWorkspace();
    App app;
    app.pid = f.contains("pid") ? pid_t(f["pid"].get<long long>()) : workspace.nextPid();
    if (workspace.app(app.pid) || app.pid == sipoPid)
        return "the process identifier " + std::to_string(app.pid) + " is taken";
    if (f.contains("bundle") && f["bundle"].is_string())
        app.bundle = text(f, "bundle");
    if (f.contains("name") && f["name"].is_string())
        app.name = text(f, "name");
    app.launching = f.value("launching", false);
    app.extras = extrasAnswers.of(f.value("extras", std::string("ok")));
    for (auto& i : f.value("items", json::array()))
        app.items.push_back(appItem(i));
    workspace.launch(std::move(app), placements.of(f.value("at", std::string("left"))));
    return std::nullopt;
}

ScriptProblem quit(ScriptRunner& runner, const json& f) {
    if (!runner.desktop().simWorkspace().quit(text(f, "bundle")))
        return "no running application \"" + text(f, "bundle") + "\"";
    return std::nullopt;
}

ScriptProblem checkWindow(const json& f) {
    if (!f["layer"].is_number_integer())
        return "\"layer\" must be an integer";
    return std::nullopt;
}

ScriptProblem window(ScriptRunner& runner, const json& f) {
    Desktop& desktop = runner.desktop();
    const json& fr = f["frame"];
    Rect frame(fr[0].get<double>(), fr[1].get<double>(), fr[2].get<double>(), fr[3].get<double>());
    desktop.windowList().showApplicationWindow(text(f, "id"), int(f["pid"].get<long long>()),
                                               int(f["layer"].get<long long>()),
                                               desktop.toGlobal(frame));
    return std::nullopt;
}

ScriptProblem closeWindow(ScriptRunner& runner, const json& f) {
    if (!runner.desktop().windowList().closeApplicationWindow(text(f, "id")))
        return "no window \"" + text(f, "id") + "\"";
    return std::nullopt;
}

}  // namespace

std::vector<std::string> itemMenuNames() {
    return itemMenus.names();
}

// Every command of a script, one entry each: its name, its fields (name,
// type, whether required, the allowed texts), when it may be used, an
// optional check beyond the types, and the handler that runs it. To add a
// command, add one entry here and document it in docs/scenario.md; the check
// before the run and the runner both take it from here. Allowed texts come
// from a `Choices` above, so the schema and the handler share them. A dump
// field is one group function in ScriptDump.cpp.
const std::vector<ScriptCommandEntry>& scriptCommands() {
    static const std::vector<ScriptCommandEntry> table{
        {"screen",
         {{"preset", Type::text, true, screenPresetNames()}},
         When::beforeStart,
         {},
         screen},
        {"defaults",
         {{"write", Type::object}, {"delete", Type::texts}},
         When::anytime,
         checkDefaults,
         defaults},
        {"permissions",
         {{"accessibility", Type::boolean}, {"screenCapture", Type::boolean}},
         When::anytime,
         {},
         permissions},
        {"reduceMotion", {{"on", Type::boolean, true}}, When::anytime, {}, reduceMotion},
        {"wait", {{"s", Type::number, true}}, When::anytime, checkWait, wait},
        {"dump", {}, When::anytime, {}, dump},
        {"discover", {}, When::anytime, {}, discover},
        {"shot", {{"file", Type::text, true}, {"title", Type::text}}, When::anytime, {}, shot},
        {"start", {}, When::beforeStart, {}, {}},
        {"reopen", {}, When::afterStart, {}, reopen},
        {"settings",
         {{"action", Type::text, true, settingsActions.names()}},
         When::afterStart,
         {},
         settings},
        {"click",
         {{"on", Type::any, true},
          {"button", Type::text, false, mouseButtons.names()},
          {"mods", Type::texts, false, modifierKeys.names()}},
         When::anytime,
         checkTarget,
         click},
        {"move", {{"to", Type::point, true}}, When::anytime, {}, move},
        {"keys", {{"held", Type::texts, true, modifierKeys.names()}}, When::anytime, {}, keys},
        {"cmdDrag",
         {{"from", Type::point, true}, {"to", Type::point, true}},
         When::anytime,
         {},
         cmdDrag},
        {"menu",
         {{"choose", Type::text}, {"dismiss", Type::boolean}},
         When::afterStart,
         checkMenu,
         menu},
        {"app",
         {{"bundle", Type::textOrNull},
          {"name", Type::textOrNull},
          {"pid", Type::number},
          {"launching", Type::boolean},
          {"extras", Type::text, false, extrasAnswers.names()},
          {"items", Type::items},
          {"at", Type::text, false, placements.names()}},
         When::anytime,
         checkApp,
         app},
        {"quit", {{"bundle", Type::text, true}}, When::anytime, {}, quit},
        {"window",
         {{"id", Type::text, true},
          {"pid", Type::number, true},
          {"layer", Type::number, true},
          {"frame", Type::frame, true}},
         When::anytime,
         checkWindow,
         window},
        {"closeWindow", {{"id", Type::text, true}}, When::anytime, {}, closeWindow},
    };
    return table;
}

const ScriptCommandEntry* findScriptCommand(const std::string& name) {
    for (const ScriptCommandEntry& entry : scriptCommands()) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

}  // namespace sipo::sim
