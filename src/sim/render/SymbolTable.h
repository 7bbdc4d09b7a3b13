// The table from the platform's symbol names to glyphs of the Material Icons
// font. A name not in the table is no symbol, as on a Mac where the name does
// not exist.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace sipo::sim {

std::optional<char32_t> materialIconForSymbol(std::string_view name);
std::vector<std::string_view> symbolNames();

}  // namespace sipo::sim
