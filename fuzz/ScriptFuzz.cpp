// The script reader and its checks: any bytes as a script.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "sim/script/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    sipo::sim::ScriptError error;
    auto commands = sipo::sim::parseScript(in, error);
    if (!commands && error.reason.empty())
        __builtin_trap();  // a refusal always says why
    return 0;
}
