// System symbol images by name (`imageWithSystemSymbolName:accessibilityDescription:`).
#pragma once

#include <optional>
#include <string>

#include "platform/Image.h"

namespace sipo {

class SymbolImages {
  public:
    virtual ~SymbolImages() = default;
    // None for a name the system does not know.
    virtual ImageRef imageWithSystemSymbolName(
        const std::string& name, const std::optional<std::string>& accessibilityDescription) = 0;
};

}  // namespace sipo
