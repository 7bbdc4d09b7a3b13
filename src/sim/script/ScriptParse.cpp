#include <algorithm>
#include <cctype>
#include <istream>
#include <map>
#include <set>

#include "sim/Apps.h"
#include "sim/script/Script.h"
#include "sim/script/ScriptCommands.h"

namespace sipo::sim {

namespace {

using nlohmann::json;

// The longest a script's clock may run, in seconds (about 31,700 years): far
// inside what the loop's clock holds, so that whatever the program schedules
// from there still has a moment of its own.
constexpr double longestScript = 1e12;

// Far deeper than any script needs, and shallow enough for every recursive
// step after the check (the conversion into Values, the dump, freeing).
constexpr int deepestNesting = 100;

using Type = FieldType;
using When = ScriptCommandEntry::When;

// Looks at a line's text before it is parsed, in one pass without recursion:
// nesting deeper than the program takes, and the words some languages write
// for numbers that JSON has not.
ScriptProblem checkText(const std::string& text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > deepestNesting)
                return "nested deeper than " + std::to_string(deepestNesting) + " levels";
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            std::size_t end = i;
            while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])))
                ++end;
            std::string word = text.substr(i, end - i);
            if (word == "NaN" || word == "Infinity")
                return word + " is not a number in JSON; write the number itself";
            i = end - 1;
        }
    }
    return std::nullopt;
}

// The line as a JSON object, or the reason it is none.
ScriptProblem parseLine(const std::string& text, json& fields) {
    if (ScriptProblem problem = checkText(text))
        return problem;
    try {
        fields = json::parse(text);
    } catch (const json::out_of_range&) {
        // The parser's only range error: a number beyond what a double holds.
        return "a number is too large (at most about 1.8e308)";
    } catch (const json::exception&) {
        return "not a JSON object";
    }
    if (!fields.is_object())
        return "not a JSON object";
    return std::nullopt;
}

// The process identifiers the script's applications will have, given out as
// the desktop gives them (from 100 upwards, the system's own and Sipo's
// skipped), so that a taken one is found before anything runs.
class ProcessIdentifiers {
  public:
    ScriptProblem take(const json& fields) {
        if (!fields.contains("pid")) {
            while (taken_.contains(next_))
                ++next_;
            taken_.insert(next_++);
            return std::nullopt;
        }
        long long pid = fields["pid"].get<long long>();
        if (!taken_.insert(pid).second)
            return "the process identifier " + std::to_string(pid) + " is taken";
        return std::nullopt;
    }

  private:
    std::set<long long> taken_{sipoPid, controlCenterPid, windowServerPid};
    long long next_ = 100;
};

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

// "a", "b" or "c", each in quotes.
std::string alternatives(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += i + 1 == names.size() ? " or " : ", ";
        out += "\"" + names[i] + "\"";
    }
    return out;
}

bool checkItem(const json& item, std::string& reason) {
    static const std::map<std::string, Type> itemFields{
        {"title", Type::any},      {"description", Type::any}, {"help", Type::any},
        {"width", Type::number},   {"symbol", Type::text},     {"colored", Type::boolean},
        {"menu", Type::text},      {"actions", Type::texts},   {"faults", Type::object},
        {"position", Type::point},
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
                  (it->second == Type::boolean && value.is_boolean()) ||
                  (it->second == Type::object && value.is_object()) ||
                  (it->second == Type::point && numbers(value, 2));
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
    if (item.contains("faults")) {
        if (auto problem = checkFaults(item["faults"])) {
            reason = "item field " + *problem;
            return false;
        }
    }
    if (item.contains("menu")) {
        auto names = itemMenuNames();
        if (std::find(names.begin(), names.end(), item["menu"].get<std::string>()) == names.end()) {
            reason = "item field \"menu\" must be " + alternatives(names);
            return false;
        }
    }
    return true;
}

bool checkField(const ScriptField& field, const json& value, std::string& reason) {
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
            if (std::find(field.choices.begin(), field.choices.end(), g) != field.choices.end())
                continue;
            reason = "\"" + field.name + "\" does not know \"" + g + "\"";
            return false;
        }
    }
    return true;
}

bool checkCommand(const ScriptCommand& c, const ScriptCommandEntry& spec, std::string& reason) {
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
    if (!spec.check)
        return true;
    ScriptProblem problem = spec.check(c.fields);
    if (problem)
        reason = *problem;
    return !problem;
}

}  // namespace

std::optional<std::vector<ScriptCommand>> parseScript(std::istream& in, ScriptError& error) {
    std::vector<ScriptCommand> commands;
    std::string text;
    bool started = false;
    double waited = 0;
    ProcessIdentifiers pids;
    for (int line = 1; std::getline(in, text); ++line) {
        auto first = text.find_first_not_of(" \t\r");
        if (first == std::string::npos || text[first] == '#')
            continue;
        ScriptCommand c;
        c.line = line;
        if (ScriptProblem problem = parseLine(text, c.fields)) {
            error = {line, *problem};
            return std::nullopt;
        }
        if (!c.fields.contains("do") || !c.fields["do"].is_string()) {
            error = {line, "needs \"do\" with the command's name"};
            return std::nullopt;
        }
        c.name = c.fields["do"].get<std::string>();
        const ScriptCommandEntry* spec = findScriptCommand(c.name);
        if (!spec) {
            error = {line, "unknown command \"" + c.name + "\""};
            return std::nullopt;
        }
        std::string reason;
        if (!checkCommand(c, *spec, reason)) {
            error = {line, reason};
            return std::nullopt;
        }
        if (spec->when == When::beforeStart && started) {
            error = {line, "\"" + c.name + "\" is allowed only before \"start\""};
            return std::nullopt;
        }
        if (spec->when == When::afterStart && !started) {
            error = {line, "\"" + c.name + "\" is allowed only after \"start\""};
            return std::nullopt;
        }
        if (c.name == "app") {
            if (ScriptProblem problem = pids.take(c.fields)) {
                error = {line, *problem};
                return std::nullopt;
            }
        }
        if (c.name == "start")
            started = true;
        if (c.name == "wait")
            waited += c.fields["s"].get<double>();
        if (waited > longestScript) {
            error = {line, "the script waits longer than the clock holds (at most 1e12 s in all)"};
            return std::nullopt;
        }
        c.text = std::move(text);
        c.fields = nullptr;
        commands.push_back(std::move(c));
    }
    if (in.bad()) {
        error = {0, "the script cannot be read"};
        return std::nullopt;
    }
    return commands;
}

}  // namespace sipo::sim
