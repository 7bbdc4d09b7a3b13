#include "platform/Value.h"

#include <cmath>

namespace sipo {

std::optional<bool> Value::asBool() const {
    if (auto* b = std::get_if<bool>(&v_))
        return *b;
    return std::nullopt;
}

std::optional<std::int64_t> Value::asInteger() const {
    if (auto* i = std::get_if<std::int64_t>(&v_))
        return *i;
    return std::nullopt;
}

std::optional<double> Value::asReal() const {
    if (auto* d = std::get_if<double>(&v_))
        return *d;
    return std::nullopt;
}

std::optional<double> Value::asNumber() const {
    if (auto i = asInteger())
        return double(*i);
    return asReal();
}

const std::string* Value::asText() const {
    return std::get_if<std::string>(&v_);
}

const Array* Value::asArray() const {
    auto* a = std::get_if<std::shared_ptr<Array>>(&v_);
    return a ? a->get() : nullptr;
}

const Dictionary* Value::asDictionary() const {
    auto* d = std::get_if<std::shared_ptr<Dictionary>>(&v_);
    return d ? d->get() : nullptr;
}

const Data* Value::asData() const {
    auto* d = std::get_if<std::shared_ptr<Data>>(&v_);
    return d ? d->get() : nullptr;
}

std::optional<Date> Value::asDate() const {
    if (auto* d = std::get_if<Date>(&v_))
        return *d;
    return std::nullopt;
}

AXUIElementRef Value::asElement() const {
    if (auto* e = std::get_if<AXUIElementRef>(&v_))
        return *e;
    return nullptr;
}

std::optional<Point> Value::asPoint() const {
    if (auto* p = std::get_if<Point>(&v_))
        return *p;
    return std::nullopt;
}

std::optional<Size> Value::asSize() const {
    if (auto* s = std::get_if<Size>(&v_))
        return *s;
    return std::nullopt;
}

std::optional<Rect> Value::asRect() const {
    if (auto* r = std::get_if<Rect>(&v_))
        return *r;
    return std::nullopt;
}

std::optional<std::int64_t> Value::asExactInteger() const {
    if (auto i = asInteger())
        return i;
    auto d = asReal();
    if (!d || !std::isfinite(*d) || std::trunc(*d) != *d)
        return std::nullopt;
    // 2^63 itself does not fit; everything below it does.
    if (*d < -9223372036854775808.0 || *d >= 9223372036854775808.0)
        return std::nullopt;
    return std::int64_t(*d);
}

std::optional<std::int32_t> Value::asInt32() const {
    auto i = asInteger();
    if (!i || *i < INT32_MIN || *i > INT32_MAX)
        return std::nullopt;
    return std::int32_t(*i);
}

std::optional<bool> Value::asBoolLike() const {
    if (auto b = asBool())
        return b;
    auto n = asNumber();
    if (n && *n == 0)
        return false;
    if (n && *n == 1)
        return true;
    return std::nullopt;
}

const Value& Value::operator[](const std::string& key) const {
    static const Value none;
    auto* d = asDictionary();
    if (!d)
        return none;
    auto it = d->find(key);
    return it == d->end() ? none : it->second;
}

bool operator==(const Value& a, const Value& b) {
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
        case Value::Kind::array:
            return *a.asArray() == *b.asArray();
        case Value::Kind::dictionary:
            return *a.asDictionary() == *b.asDictionary();
        case Value::Kind::data:
            return *a.asData() == *b.asData();
        default:
            return a.v_ == b.v_;
    }
}

std::optional<Rect> CGRectMakeWithDictionaryRepresentation(const Value& value) {
    auto x = value["X"].asNumber();
    auto y = value["Y"].asNumber();
    auto w = value["Width"].asNumber();
    auto h = value["Height"].asNumber();
    if (!x || !y || !w || !h)
        return std::nullopt;
    return Rect(*x, *y, *w, *h);
}

Value CGRectCreateDictionaryRepresentation(Rect rect) {
    return Dictionary{{"X", rect.origin.x},
                      {"Y", rect.origin.y},
                      {"Width", rect.size.width},
                      {"Height", rect.size.height}};
}

}  // namespace sipo
