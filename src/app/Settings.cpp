#include "app/Settings.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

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

std::optional<std::set<std::string>> Settings::knownAmong(const std::vector<std::string>& ids) {
    Value value = stored(knownKey);
    const Array* array = value.asArray();
    if (!array)
        return std::nullopt;
    bool sorted = true;
    const std::string* previous = nullptr;
    for (const Value& element : *array) {
        const std::string* text = element.asText();
        if (!text)
            return std::nullopt;
        sorted = sorted && !(previous && *text < *previous);
        previous = text;
    }

    std::set<std::string> found;
    if (sorted) {
        // As `setKnown` stores it.
        auto before = [](const Value& element, const std::string& id) {
            return *element.asText() < id;
        };
        for (const std::string& id : ids) {
            auto at = std::lower_bound(array->begin(), array->end(), id, before);
            if (at != array->end() && *at->asText() == id)
                found.insert(id);
        }
        return found;
    }
    std::unordered_set<std::string_view> wanted(ids.begin(), ids.end());
    for (const Value& element : *array) {
        if (wanted.contains(*element.asText()))
            found.insert(*element.asText());
    }
    return found;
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
