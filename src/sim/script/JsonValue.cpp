#include "sim/script/JsonValue.h"

#include <cmath>
#include <cstdint>

#include "sim/Utf8.h"

namespace sipo::sim {

using nlohmann::json;

Value valueFromJson(const json& j) {
    if (j.is_boolean())
        return Value(j.get<bool>());
    // An integer beyond the signed 64-bit range does not bridge to one on
    // the platform: it stays the number it is, never wraps to another.
    if (j.is_number_unsigned() && j.get<std::uint64_t>() > std::uint64_t(INT64_MAX))
        return Value(double(j.get<std::uint64_t>()));
    if (j.is_number_integer())
        return Value(std::int64_t(j.get<long long>()));
    if (j.is_number())
        return Value(j.get<double>());
    if (j.is_string())
        return Value(j.get<std::string>());
    if (j.is_array()) {
        Array a;
        for (auto& e : j)
            a.push_back(valueFromJson(e));
        return Value(std::move(a));
    }
    if (j.is_object()) {
        Dictionary d;
        for (auto& [k, v] : j.items())
            d.emplace(k, valueFromJson(v));
        return Value(std::move(d));
    }
    return Value();
}

namespace {

// Text from outside (a settings file) need not be UTF-8, which JSON must be:
// each byte that does not belong to a valid sequence is written as \xHH.
std::string printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = utf8SequenceAt(text, i);
        if (length == 0) {
            auto c = std::uint8_t(text[i]);
            static const char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
            ++i;
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
    return out;
}

json number(double d) {
    // Whole numbers print without a fraction, as a person writes them.
    if (std::isfinite(d) && std::trunc(d) == d && std::abs(d) < 1e15)
        return json(std::int64_t(d));
    return json(d);
}
}  // namespace

json jsonFromRect(Rect r) {
    return json::array(
        {number(r.origin.x), number(r.origin.y), number(r.size.width), number(r.size.height)});
}

json jsonFromValue(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::none:
            return nullptr;
        case Value::Kind::boolean:
            return *v.asBool();
        case Value::Kind::integer:
            return *v.asInteger();
        case Value::Kind::real:
            return *v.asReal();
        case Value::Kind::text:
            return printable(*v.asText());
        case Value::Kind::array: {
            json a = json::array();
            for (auto& e : *v.asArray())
                a.push_back(jsonFromValue(e));
            return a;
        }
        case Value::Kind::dictionary: {
            json o = json::object();
            for (auto& [k, e] : *v.asDictionary())
                o[printable(k)] = jsonFromValue(e);
            return o;
        }
        case Value::Kind::data:
            return json{{"data", v.asData()->size()}};
        case Value::Kind::date:
            return json{{"date", v.asDate()->secondsSinceReferenceDate}};
        case Value::Kind::element:
            return "element";
        case Value::Kind::point:
            return json::array({number(v.asPoint()->x), number(v.asPoint()->y)});
        case Value::Kind::size:
            return json::array({number(v.asSize()->width), number(v.asSize()->height)});
        case Value::Kind::rect:
            return jsonFromRect(*v.asRect());
    }
    return nullptr;
}

}  // namespace sipo::sim
