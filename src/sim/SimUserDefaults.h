// The program's standard user defaults on the simulated desktop: in memory,
// or kept in a property-list file that is rewritten atomically after every
// change. A file that cannot be read is moved aside under a name a person
// finds next to it, never overwritten, and the program starts with an empty
// store and says so once on standard error. While writes fail the values
// hold until the program ends; that is said when it begins, and the end of
// it too.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/UserDefaults.h"

namespace sipo::sim {

class Desktop;

class SimUserDefaults : public UserDefaults {
  public:
    SimUserDefaults(Desktop& desktop, std::optional<std::filesystem::path> file);

    Value objectForKey(const std::string& key) const override;
    void setObject(const Value& value, const std::string& key) override;
    void removeObjectForKey(const std::string& key) override;
    Dictionary dictionaryRepresentation() const override { return values_; }

    const std::optional<std::filesystem::path>& file() const { return file_; }
    // Where an unreadable file was moved to, if that happened.
    const std::optional<std::filesystem::path>& movedAside() const { return movedAside_; }

  private:
    void load();
    void changed();
    void save();

    Desktop& desktop_;
    std::optional<std::filesystem::path> file_;
    std::optional<std::filesystem::path> movedAside_;
    Dictionary values_;
    bool reportedWriteFailure_ = false;
};

// Where the interactive program keeps its defaults: the user's configuration
// folder (XDG_CONFIG_HOME, else ~/.config), sipo/defaults.plist.
std::filesystem::path standardDefaultsFile();

}  // namespace sipo::sim
