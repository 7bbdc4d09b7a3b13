// Property-list files, as the platform stores user defaults: read (XML or
// binary) into a Value, written as XML, atomically (a temporary file in the
// same folder, flushed, then renamed over the old one).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/Value.h"

namespace sipo::sim {

// The file's top-level dictionary. On failure, none and a reason a person can
// read (in German, as everything the program shows).
std::optional<Dictionary> readPropertyListFile(const std::filesystem::path& file,
                                               std::string& reason);
// False with a reason when the file could not be written; the old file is
// then untouched.
bool writePropertyListFile(const std::filesystem::path& file, const Dictionary& dictionary,
                           std::string& reason);

// The same conversions in memory, for tests and tools.
std::optional<Value> parsePropertyList(const std::string& bytes);
std::string serializePropertyList(const Dictionary& dictionary);

}  // namespace sipo::sim
