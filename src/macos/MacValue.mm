// The system's dynamic values and the boundary's `Value`, both ways, and the
// accessibility element that carries a system element through the logic.
#include "macos/Conversions.h"

namespace sipo::mac {

namespace {

class MacElement : public sipo::AXUIElement {
  public:
    explicit MacElement(::AXUIElementRef element) : element_(element) { CFRetain(element_); }
    ~MacElement() override { CFRelease(element_); }
    MacElement(const MacElement&) = delete;
    MacElement& operator=(const MacElement&) = delete;
    ::AXUIElementRef element() const { return element_; }

  private:
    ::AXUIElementRef element_;
};

// A number keeps whether it was stored as an integer: the logic tells
// "an integer" from "a real" (window numbers, layers, process identifiers).
Value numberValue(CFNumberRef number) {
    if (CFNumberIsFloatType(number)) {
        double real = 0;
        CFNumberGetValue(number, kCFNumberDoubleType, &real);
        return Value(real);
    }
    std::int64_t integer = 0;
    CFNumberGetValue(number, kCFNumberSInt64Type, &integer);
    return Value(integer);
}

Value packedValue(AXValueRef packed) {
    switch (AXValueGetType(packed)) {
        case kAXValueTypeCGPoint: {
            CGPoint point;
            if (::AXValueGetValue(packed, kAXValueTypeCGPoint, &point))
                return Value(fromCG(point));
            break;
        }
        case kAXValueTypeCGSize: {
            CGSize size;
            if (::AXValueGetValue(packed, kAXValueTypeCGSize, &size))
                return Value(fromCG(size));
            break;
        }
        case kAXValueTypeCGRect: {
            CGRect rect;
            if (::AXValueGetValue(packed, kAXValueTypeCGRect, &rect))
                return Value(fromCG(rect));
            break;
        }
        default:
            break;
    }
    return Value();
}

Value arrayValue(NSArray* array) {
    Array values;
    values.reserve(array.count);
    for (id element in array)
        values.push_back(valueFromCF((__bridge CFTypeRef)element));
    return Value(std::move(values));
}

// Only text keys reach the logic; the window list and the defaults use no
// others.
Value dictionaryValue(NSDictionary* dictionary) {
    Dictionary values;
    for (id key in dictionary) {
        if (![key isKindOfClass:[NSString class]])
            continue;
        values[fromNS((NSString*)key)] = valueFromCF((__bridge CFTypeRef)dictionary[key]);
    }
    return Value(std::move(values));
}

Value dataValue(NSData* data) {
    const auto* bytes = static_cast<const std::uint8_t*>(data.bytes);
    return Value(Data(bytes, bytes + data.length));
}

}  // namespace

Value valueFromCF(CFTypeRef object) {
    if (!object)
        return Value();
    CFTypeID type = CFGetTypeID(object);
    if (type == CFBooleanGetTypeID())
        return Value(bool(CFBooleanGetValue((CFBooleanRef)object)));
    if (type == CFNumberGetTypeID())
        return numberValue((CFNumberRef)object);
    if (type == CFStringGetTypeID())
        return Value(fromNS((__bridge NSString*)object));
    if (type == CFArrayGetTypeID())
        return arrayValue((__bridge NSArray*)object);
    if (type == CFDictionaryGetTypeID())
        return dictionaryValue((__bridge NSDictionary*)object);
    if (type == CFDataGetTypeID())
        return dataValue((__bridge NSData*)object);
    if (type == CFDateGetTypeID())
        return Value(Date{CFDateGetAbsoluteTime((CFDateRef)object)});
    if (type == AXUIElementGetTypeID())
        return Value(wrapElement((::AXUIElementRef)object));
    if (type == AXValueGetTypeID())
        return packedValue((AXValueRef)object);
    return Value();
}

id objectFromValue(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::boolean:
            return [NSNumber numberWithBool:*value.asBool()];
        case Value::Kind::integer:
            return [NSNumber numberWithLongLong:*value.asInteger()];
        case Value::Kind::real:
            return [NSNumber numberWithDouble:*value.asReal()];
        case Value::Kind::text:
            return toNS(*value.asText());
        case Value::Kind::array: {
            NSMutableArray* array = [NSMutableArray array];
            for (const Value& element : *value.asArray()) {
                id object = objectFromValue(element);
                if (!object)
                    return nil;
                [array addObject:object];
            }
            return array;
        }
        case Value::Kind::dictionary: {
            NSMutableDictionary* dictionary = [NSMutableDictionary dictionary];
            for (const auto& [key, element] : *value.asDictionary()) {
                id object = objectFromValue(element);
                if (!object)
                    return nil;
                dictionary[toNS(key)] = object;
            }
            return dictionary;
        }
        case Value::Kind::data: {
            const Data& data = *value.asData();
            return [NSData dataWithBytes:data.data() length:data.size()];
        }
        case Value::Kind::date:
            return [NSDate
                dateWithTimeIntervalSinceReferenceDate:value.asDate()->secondsSinceReferenceDate];
        default:
            return nil;
    }
}

sipo::AXUIElementRef wrapElement(::AXUIElementRef element) {
    return std::make_shared<MacElement>(element);
}

::AXUIElementRef unwrapElement(const sipo::AXUIElementRef& element) {
    auto* mac = dynamic_cast<const MacElement*>(element.get());
    return mac ? mac->element() : nullptr;
}

}  // namespace sipo::mac
