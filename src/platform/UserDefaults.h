// The application's standard user defaults: values by key. Every change
// posts `NSUserDefaultsDidChangeNotification` on the default notification
// centre.
#pragma once

#include <string>

#include "platform/Value.h"

namespace sipo {

class UserDefaults {
  public:
    virtual ~UserDefaults() = default;
    // None when the key holds nothing.
    virtual Value objectForKey(const std::string& key) const = 0;
    virtual void setObject(const Value& value, const std::string& key) = 0;
    virtual void removeObjectForKey(const std::string& key) = 0;
    virtual Dictionary dictionaryRepresentation() const = 0;
};

}  // namespace sipo
