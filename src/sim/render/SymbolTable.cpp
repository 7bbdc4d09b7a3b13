#include "sim/render/SymbolTable.h"

#include <map>

namespace sipo::sim {

namespace {
const std::map<std::string_view, char32_t>& table() {
    static const std::map<std::string_view, char32_t> symbols{
        {"chevron.left", 0xe5cb},
        {"chevron.right", 0xe5cc},
        {"chevron.right.2", 0xeac9},
        {"command", 0xeae7},
        {"option", 0xe8ba},
        {"checkmark.circle.fill", 0xe86c},
        {"wifi", 0xe63e},
        {"battery.100percent", 0xe1a4},
    };
    return symbols;
}
}  // namespace

std::optional<char32_t> materialIconForSymbol(std::string_view name) {
    auto it = table().find(name);
    if (it == table().end())
        return std::nullopt;
    return it->second;
}

std::vector<std::string_view> symbolNames() {
    std::vector<std::string_view> names;
    for (auto& [name, glyph] : table())
        names.push_back(name);
    return names;
}

}  // namespace sipo::sim
