// The platform's symbol names and the Material Icons glyphs that stand in
// for them in the simulated desktop.
//
//   if (auto glyph = materialIconForSymbol("wifi")) draw(*glyph);
//
// One table, kept here and nowhere else: the symbol service answers "no
// symbol" for every name it does not hold, and the renderer draws nothing
// for it. The codepoints are those of the Material Icons font shipped in
// fonts-material-design-icons-iconfont, checked against its character map.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace sipo::render {

std::optional<char32_t> materialIconForSymbol(std::string_view name);
// Every name the table holds, in alphabetical order.
std::vector<std::string_view> symbolNames();

}  // namespace sipo::render
