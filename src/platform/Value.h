// The platform's dynamic value: what attribute reads, window-list entries and
// user defaults hand back.
//
// A Value is none, a Boolean, an integer, a real, a text, an array, a
// dictionary, data, a date, an accessibility element, or a point, size or
// rectangle (the packed geometry of the accessibility interface). The logic
// makes exactly the type checks it needs through the `as...` accessors, each
// of which answers none when the value is of another kind; nothing converts
// silently except where a named accessor says so.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/Geometry.h"

namespace sipo {

// An accessibility element: opaque to the logic, meaningful only to the
// accessibility service that made it.
class AXUIElement {
  public:
    virtual ~AXUIElement() = default;
};
using AXUIElementRef = std::shared_ptr<AXUIElement>;

class Value;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value>;
using Data = std::vector<std::uint8_t>;

struct Date {
    double secondsSinceReferenceDate = 0;  // 2001-01-01 00:00:00 UTC
    friend bool operator==(const Date&, const Date&) = default;
};

class Value {
  public:
    enum class Kind {
        none,
        boolean,
        integer,
        real,
        text,
        array,
        dictionary,
        data,
        date,
        element,
        point,
        size,
        rect
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(std::int64_t(i)) {}
    Value(std::int64_t i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    // Any other pointer would otherwise convert to a Boolean: a text must be
    // given as text (`*value.asText()`), never as its address.
    template <class T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char>) Value(T*)
    = delete;
    Value(std::string s) : v_(std::move(s)) {}
    Value(Array a) : v_(std::make_shared<Array>(std::move(a))) {}
    Value(Dictionary d) : v_(std::make_shared<Dictionary>(std::move(d))) {}
    Value(Data d) : v_(std::make_shared<Data>(std::move(d))) {}
    Value(Date d) : v_(d) {}
    Value(AXUIElementRef e) : v_(std::move(e)) {}
    Value(Point p) : v_(p) {}
    Value(Size s) : v_(s) {}
    Value(Rect r) : v_(r) {}

    Kind kind() const { return Kind(v_.index()); }
    bool isNone() const { return kind() == Kind::none; }

    std::optional<bool> asBool() const;
    std::optional<std::int64_t> asInteger() const;  // stored as an integer
    std::optional<double> asReal() const;           // stored as a real
    std::optional<double> asNumber() const;         // an integer or a real
    const std::string* asText() const;
    const Array* asArray() const;
    const Dictionary* asDictionary() const;
    const Data* asData() const;
    std::optional<Date> asDate() const;
    AXUIElementRef asElement() const;
    std::optional<Point> asPoint() const;
    std::optional<Size> asSize() const;
    std::optional<Rect> asRect() const;

    // A number whose value is exactly an integer: an integer, or a real with no
    // fractional part inside the 64-bit range.
    std::optional<std::int64_t> asExactInteger() const;
    // An integer that fits 32 bits, as `kCGWindowOwnerPID` must.
    std::optional<std::int32_t> asInt32() const;
    // A Boolean, or a number that is exactly 0 or 1, as the platform's number
    // objects bridge to Booleans.
    std::optional<bool> asBoolLike() const;

    const Value& operator[](const std::string& key) const;  // none when absent or not a dictionary

    friend bool operator==(const Value& a, const Value& b);

  private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, std::shared_ptr<Array>,
                 std::shared_ptr<Dictionary>, std::shared_ptr<Data>, Date, AXUIElementRef, Point,
                 Size, Rect>
        v_;
};

// The dictionary form of a rectangle in window-list entries (keys X, Y,
// Width, Height), read as `CGRectMakeWithDictionaryRepresentation` does: every
// key must be present and a number.
std::optional<Rect> CGRectMakeWithDictionaryRepresentation(const Value& value);
Value CGRectCreateDictionaryRepresentation(Rect rect);

}  // namespace sipo
