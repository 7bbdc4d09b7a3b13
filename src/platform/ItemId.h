// The identity of another application's menu bar item: the owner (its bundle
// identifier, else its localized name, else "?"), "#", and the item's index
// among the children of the owner's extras menu bar, as in "com.example#0".
//
// The program names items so in discovery; the simulated desktop names them
// the same way in what it records and reports, so both sides form the id
// here and nowhere else.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace sipo {

inline std::string menuBarItemId(const std::optional<std::string>& bundleIdentifier,
                                 const std::optional<std::string>& localizedName,
                                 std::size_t index) {
    std::string owner = bundleIdentifier.value_or(localizedName.value_or("?"));
    return owner + "#" + std::to_string(index);
}

}  // namespace sipo
