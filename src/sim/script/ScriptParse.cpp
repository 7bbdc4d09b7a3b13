#include <istream>
#include <map>
#include <set>

#include "sim/ScreenPresets.h"
#include "sim/script/Script.h"

namespace sipo::sim {

namespace {

using nlohmann::json;

enum class Type { text, number, boolean, object, point, frame, texts, items, any, textOrNull };

struct Field {
    std::string name;
    Type type;
    bool required = false;
    std::set<std::string> choices = {};
};

struct Spec {
    std::vector<Field> fields;
    enum class When { beforeStart, anytime, afterStart } when = When::anytime;
};

const std::map<std::string, Spec>& specs() {
    using W = Spec::When;
    static const std::map<std::string, Spec> table{
        {"screen", {{{"preset", Type::text, true, {"notch", "plain", "dual"}}}, W::beforeStart}},
        {"defaults", {{{"write", Type::object}, {"delete", Type::texts}}}},
        {"permissions", {{{"accessibility", Type::boolean}, {"screenCapture", Type::boolean}}}},
        {"reduceMotion", {{{"on", Type::boolean, true}}}},
        {"wait", {{{"s", Type::number, true}}}},
        {"dump", {}},
        {"discover", {}},
        {"shot", {{{"file", Type::text, true}, {"title", Type::text}}}},
        {"start", {{}, W::beforeStart}},
        {"reopen", {{}, W::afterStart}},
        {"settings", {{{"action", Type::text, true, {"close", "done"}}}, W::afterStart}},
        {"click",
         {{{"on", Type::any, true},
           {"button", Type::text, false, {"left", "right"}},
           {"mods", Type::texts, false, {"command", "option", "control", "shift"}}}}},
        {"move", {{{"to", Type::point, true}}}},
        {"keys", {{{"held", Type::texts, true, {"command", "option", "control", "shift"}}}}},
        {"cmdDrag", {{{"from", Type::point, true}, {"to", Type::point, true}}}},
        {"menu", {{{"choose", Type::text}, {"dismiss", Type::boolean}}, W::afterStart}},
        {"app",
         {{{"bundle", Type::textOrNull},
           {"name", Type::textOrNull},
           {"pid", Type::number},
           {"launching", Type::boolean},
           {"extras", Type::text, false, {"ok", "unsupported", "novalue", "failure", "hang"}},
           {"items", Type::items},
           {"at", Type::text, false, {"left", "right"}}}}},
        {"quit", {{{"bundle", Type::text, true}}}},
        {"window",
         {{{"id", Type::text, true},
           {"pid", Type::number, true},
           {"layer", Type::number, true},
           {"frame", Type::frame, true}}}},
        {"closeWindow", {{{"id", Type::text, true}}}},
    };
    return table;
}

const char* typeName(Type t) {
    switch (t) {
        case Type::text:
            return "a text";
        case Type::number:
            return "a number";
        case Type::boolean:
            return "true or false";
        case Type::object:
            return "an object";
        case Type::point:
            return "[X, Y]";
        case Type::frame:
            return "[X, Y, W, H]";
        case Type::texts:
            return "a list of texts";
        case Type::items:
            return "a list of item objects";
        case Type::any:
            return "a value";
        case Type::textOrNull:
            return "a text or null";
    }
    return "a value";
}

bool numbers(const json& v, std::size_t n) {
    if (!v.is_array() || v.size() != n)
        return false;
    for (auto& e : v) {
        if (!e.is_number())
            return false;
    }
    return true;
}

bool checkItem(const json& item, std::string& reason) {
    static const std::map<std::string, Type> itemFields{
        {"title", Type::any},    {"description", Type::any}, {"help", Type::any},
        {"width", Type::number}, {"symbol", Type::text},     {"colored", Type::boolean},
        {"menu", Type::text},    {"actions", Type::texts},
    };
    if (!item.is_object()) {
        reason = "every item must be an object";
        return false;
    }
    for (auto& [key, value] : item.items()) {
        auto it = itemFields.find(key);
        if (it == itemFields.end()) {
            reason = "unknown item field \"" + key + "\"";
            return false;
        }
        bool ok = it->second == Type::any || (it->second == Type::number && value.is_number()) ||
                  (it->second == Type::text && value.is_string()) ||
                  (it->second == Type::boolean && value.is_boolean());
        if (it->second == Type::texts) {
            ok = value.is_array();
            for (auto& e : value)
                ok = ok && e.is_string();
        }
        if (!ok) {
            reason = "item field \"" + key + "\" must be " + typeName(it->second);
            return false;
        }
    }
    if (item.contains("width") && item["width"].get<double>() < 0) {
        reason = "item field \"width\" must not be negative";
        return false;
    }
    if (item.contains("menu")) {
        auto m = item["menu"].get<std::string>();
        if (m != "popup" && m != "popover" && m != "none") {
            reason = "item field \"menu\" must be \"popup\", \"popover\" or \"none\"";
            return false;
        }
    }
    return true;
}

bool checkField(const Field& field, const json& value, std::string& reason) {
    bool ok = false;
    switch (field.type) {
        case Type::text:
            ok = value.is_string();
            break;
        case Type::textOrNull:
            ok = value.is_string() || value.is_null();
            break;
        case Type::number:
            ok = value.is_number();
            break;
        case Type::boolean:
            ok = value.is_boolean();
            break;
        case Type::object:
            ok = value.is_object();
            break;
        case Type::point:
            ok = numbers(value, 2);
            break;
        case Type::frame:
            ok = numbers(value, 4);
            break;
        case Type::any:
            ok = true;
            break;
        case Type::texts:
            ok = value.is_array();
            for (auto& e : value)
                ok = ok && e.is_string();
            break;
        case Type::items:
            if (!value.is_array())
                break;
            for (auto& item : value) {
                if (!checkItem(item, reason))
                    return false;
            }
            ok = true;
            break;
    }
    if (!ok) {
        reason = "\"" + field.name + "\" must be " + typeName(field.type);
        return false;
    }
    if (!field.choices.empty()) {
        std::vector<std::string> given;
        if (value.is_string())
            given.push_back(value.get<std::string>());
        if (value.is_array()) {
            for (auto& e : value)
                given.push_back(e.get<std::string>());
        }
        for (auto& g : given) {
            if (field.choices.contains(g))
                continue;
            reason = "\"" + field.name + "\" does not know \"" + g + "\"";
            return false;
        }
    }
    return true;
}

bool checkTarget(const json& on, std::string& reason) {
    if (numbers(on, 2))
        return true;
    if (on.is_string()) {
        auto t = on.get<std::string>();
        if (t == "toggle" || t == "line" || t == "deep" || t == "cover")
            return true;
        if ((t.starts_with("item:") && t.size() > 5) || (t.starts_with("drawer:") && t.size() > 7))
            return true;
    }
    reason =
        "\"on\" must be \"toggle\", \"line\", \"deep\", \"cover\", \"item:ID\", \"drawer:ID\" or "
        "[X, Y]";
    return false;
}

bool checkCommand(const ScriptCommand& c, const Spec& spec, std::string& reason) {
    for (auto& [key, value] : c.fields.items()) {
        if (key == "do")
            continue;
        auto known = std::find_if(spec.fields.begin(), spec.fields.end(),
                                  [&name = key](auto& f) { return f.name == name; });
        if (known == spec.fields.end()) {
            reason = "\"" + c.name + "\" has no field \"" + key + "\"";
            return false;
        }
        if (!checkField(*known, value, reason))
            return false;
    }
    for (auto& f : spec.fields) {
        if (f.required && !c.fields.contains(f.name)) {
            reason = "\"" + c.name + "\" needs \"" + f.name + "\"";
            return false;
        }
    }
    if (c.name == "click" && !checkTarget(c.fields["on"], reason))
        return false;
    if (c.name == "wait" && c.fields["s"].get<double>() < 0) {
        reason = "\"s\" must not be negative";
        return false;
    }
    if (c.name == "menu" && c.fields.contains("choose") == c.fields.contains("dismiss")) {
        reason = "\"menu\" needs either \"choose\" or \"dismiss\"";
        return false;
    }
    if (c.name == "defaults") {
        if (!c.fields.contains("write") && !c.fields.contains("delete")) {
            reason = "\"defaults\" needs \"write\" or \"delete\"";
            return false;
        }
        if (c.fields.contains("write")) {
            for (auto& [key, value] : c.fields["write"].items()) {
                if (value.is_null()) {
                    reason = "the value of \"" + key + "\" is null, which the defaults cannot hold";
                    return false;
                }
            }
        }
    }
    if (c.name == "app" && c.fields.contains("pid")) {
        auto& pid = c.fields["pid"];
        if (!pid.is_number_integer() || pid.get<long long>() <= 0 ||
            pid.get<long long>() > INT32_MAX) {
            reason = "\"pid\" must be a positive 32-bit integer";
            return false;
        }
    }
    if (c.name == "window" && !c.fields["layer"].is_number_integer()) {
        reason = "\"layer\" must be an integer";
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::vector<ScriptCommand>> parseScript(std::istream& in, ScriptError& error) {
    std::vector<ScriptCommand> commands;
    std::string text;
    bool started = false;
    for (int line = 1; std::getline(in, text); ++line) {
        auto first = text.find_first_not_of(" \t\r");
        if (first == std::string::npos || text[first] == '#')
            continue;
        ScriptCommand c;
        c.line = line;
        c.fields = json::parse(text, nullptr, false);
        if (c.fields.is_discarded()) {
            error = {line, "not a JSON object"};
            return std::nullopt;
        }
        if (!c.fields.is_object()) {
            error = {line, "not a JSON object"};
            return std::nullopt;
        }
        if (!c.fields.contains("do") || !c.fields["do"].is_string()) {
            error = {line, "needs \"do\" with the command's name"};
            return std::nullopt;
        }
        c.name = c.fields["do"].get<std::string>();
        auto spec = specs().find(c.name);
        if (spec == specs().end()) {
            error = {line, "unknown command \"" + c.name + "\""};
            return std::nullopt;
        }
        std::string reason;
        if (!checkCommand(c, spec->second, reason)) {
            error = {line, reason};
            return std::nullopt;
        }
        if (spec->second.when == Spec::When::beforeStart && started) {
            error = {line, "\"" + c.name + "\" is allowed only before \"start\""};
            return std::nullopt;
        }
        if (spec->second.when == Spec::When::afterStart && !started) {
            error = {line, "\"" + c.name + "\" is allowed only after \"start\""};
            return std::nullopt;
        }
        if (c.name == "start")
            started = true;
        commands.push_back(std::move(c));
    }
    if (in.bad()) {
        error = {0, "the script cannot be read"};
        return std::nullopt;
    }
    return commands;
}

}  // namespace sipo::sim
