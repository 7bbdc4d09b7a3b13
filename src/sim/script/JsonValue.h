// Conversions between the platform's values and JSON, for scripts and dumps.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/Geometry.h"
#include "platform/Value.h"

namespace sipo::sim {

// Integers stay integers, reals reals; null has no value and gives none.
Value valueFromJson(const nlohmann::json& json);
nlohmann::json jsonFromValue(const Value& value);
nlohmann::json jsonFromRect(Rect rect);

}  // namespace sipo::sim
