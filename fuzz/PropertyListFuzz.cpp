// The settings file's reader: any bytes at all, and what it makes of them
// written and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sim/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    auto value = sipo::sim::parsePropertyList(bytes);
    if (!value || !value->asDictionary())
        return 0;
    std::string reason;
    if (auto written = sipo::sim::encodePropertyList(*value->asDictionary(), reason)) {
        if (!sipo::sim::parsePropertyList(*written))
            __builtin_trap();  // what was read and written must read again
    }
    return 0;
}
