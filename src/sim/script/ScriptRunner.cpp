#include <algorithm>
#include <ostream>

#include "sim/AppMenus.h"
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
#include "sim/script/ScriptCommands.h"

namespace sipo::sim {

using nlohmann::json;

SimStatusItem* programItem(Desktop& desktop, const std::string& name) {
    for (auto* item : desktop.simStatusBar().items()) {
        if (item->autosaveName() == "sipo." + name)
            return item;
    }
    return nullptr;
}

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

bool ScriptRunner::pump(TimePoint) {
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
                if (itemId(*app, int(i)) != id)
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
        reason = "the open drawer shows no item \"" + on.substr(7) + "\"";
        return program_.drawerItemCentre ? program_.drawerItemCentre(on.substr(7), reason)
                                         : std::nullopt;
    }
    auto centre = program_.coverCentre ? program_.coverCentre() : std::nullopt;
    if (!centre)
        reason = "the cover is not up";
    return centre;
}

bool ScriptRunner::execute(const ScriptCommand& c) {
    const ScriptCommandEntry* entry = findScriptCommand(c.name);
    if (entry && entry->run) {
        if (ScriptProblem problem = entry->run(*this, c.parsedFields()))
            return fail(c, *problem);
    }
    if (afterEach) {
        if (auto problem = afterEach(c))
            return fail(c, *problem);
    }
    return true;
}

void ScriptRunner::print(const json& line) {
    // Texts from outside are made printable before they get here; should one
    // slip through, it is written with U+FFFD rather than end the run.
    out_ << line.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
    out_.flush();
}

json ScriptRunner::dump() {
    json d;
    for (const DumpGroup& group : dumpGroups())
        group(*this, d);
    return d;
}

}  // namespace sipo::sim
