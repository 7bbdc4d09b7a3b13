// Platform values drawn from a fuzzer's bytes: every kind a Value can hold,
// nested a few levels, with the numbers and texts that trip readers most
// (huge, negative, not finite, empty, with U+0000).
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/Value.h"

namespace sipo::fuzz {

struct OpaqueElement : AXUIElement {};

inline double fuzzNumber(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0:
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return in.ConsumeBool() ? INFINITY : -INFINITY;
        case 2:
            return double(in.ConsumeIntegralInRange(-3000, 3000));
        default:
            return in.ConsumeFloatingPoint<double>();
    }
}

inline Value fuzzValue(FuzzedDataProvider& in, int depth = 3) {
    switch (in.ConsumeIntegralInRange(0, depth > 0 ? 13 : 10)) {
        case 0:
            return Value();
        case 1:
            return Value(in.ConsumeBool());
        case 2:
            return Value(in.ConsumeIntegral<std::int64_t>());
        case 3:
            return Value(fuzzNumber(in));
        case 4:
            return Value(in.ConsumeRandomLengthString(64));
        case 5:
            return Value(Date{fuzzNumber(in)});
        case 6:
            return Value(AXUIElementRef(std::make_shared<OpaqueElement>()));
        case 7:
            return Value(Point{fuzzNumber(in), fuzzNumber(in)});
        case 8:
            return Value(Size{fuzzNumber(in), fuzzNumber(in)});
        case 9:
            return Value(Rect(fuzzNumber(in), fuzzNumber(in), fuzzNumber(in), fuzzNumber(in)));
        case 10: {
            auto bytes = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange(0, 16));
            return Value(Data(bytes.begin(), bytes.end()));
        }
        case 11: {
            Array array;
            for (int n = in.ConsumeIntegralInRange(0, 4); n > 0; --n)
                array.push_back(fuzzValue(in, depth - 1));
            return Value(std::move(array));
        }
        default: {
            // Window-list keys and geometry keys turn up more often than chance.
            static const char* const keys[] = {"kCGWindowNumber",
                                               "kCGWindowLayer",
                                               "kCGWindowOwnerPID",
                                               "kCGWindowBounds",
                                               "X",
                                               "Y",
                                               "Width",
                                               "Height"};
            Dictionary dict;
            for (int n = in.ConsumeIntegralInRange(0, 6); n > 0; --n) {
                std::string key = in.ConsumeBool() ? keys[in.ConsumeIntegralInRange(0, 7)]
                                                   : in.ConsumeRandomLengthString(12);
                dict[key] = fuzzValue(in, depth - 1);
            }
            return Value(std::move(dict));
        }
    }
}

}  // namespace sipo::fuzz
