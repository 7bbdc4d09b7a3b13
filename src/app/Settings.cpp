#include "app/Settings.h"

#include "platform/Platform.h"

namespace sipo {

namespace {
Value stored(const char* key) {
    return platform().userDefaults().objectForKey(key);
}
}  // namespace

std::int64_t Settings::delay() {
    return stored(delayKey).asExactInteger().value_or(defaultDelay);
}

bool Settings::boolean(const char* key, bool fallback) {
    return stored(key).asBoolLike().value_or(fallback);
}

bool Settings::clickAway() {
    return boolean(clickAwayKey, true);
}
bool Settings::deepEnabled() {
    return boolean(deepKey, true);
}
bool Settings::drawer() {
    return boolean(drawerKey, true);
}
bool Settings::autoPack() {
    return boolean(autoPackKey, true);
}

std::optional<std::set<std::string>> Settings::known() {
    Value value = stored(knownKey);
    auto* array = value.asArray();
    if (!array)
        return std::nullopt;
    std::set<std::string> ids;
    for (auto& element : *array) {
        auto* text = element.asText();
        if (!text)
            return std::nullopt;
        ids.insert(*text);
    }
    return ids;
}

void Settings::setKnown(const std::optional<std::set<std::string>>& ids) {
    if (!ids) {
        platform().userDefaults().removeObjectForKey(knownKey);
        return;
    }
    // A set iterates in ascending order: the stored array is sorted.
    Array array(ids->begin(), ids->end());
    platform().userDefaults().setObject(array, knownKey);
}

}  // namespace sipo
