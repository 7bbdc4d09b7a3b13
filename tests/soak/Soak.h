// Random use of the whole program on the simulated desktop, with the
// program's promises checked after every step.
//
//   sipo::testing::SoakOptions options;
//   options.seed = 7;
//   options.actions = 100000;
//   SoakResult result = runSoak(options);          // or replaySoak(lines, preset)
//   if (result.failure) ... shrinkSoak(result) ... // a short script that still fails
//
// Each step is one script command (the same JSON the `--script` interface
// reads) drawn from the `soakActions()` table by weight, fed to the program
// through the script's own command handlers, then checked by every entry of
// `soakInvariants()`. Faults the script interface has no words for (event
// creation failing, a window vanishing between the list and its use, an
// application quitting during discovery) are commands `{"do":"fault",...}`
// that only the soak understands. Everything runs on the virtual clock, so a
// seed gives the same run every time, and the commands of a run replay it.
// A run ends early when the person quits Sipo; a long soak is many runs.
//
// New actions and invariants are one entry each in the tables in Soak.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sipo::testing {

struct SoakOptions {
    std::uint64_t seed = 1;
    std::size_t actions = 1000;
    std::string preset = "notch";
    // Resident memory after the first fifth of the actions is the baseline;
    // the run fails when it grows by more than this share of it (0: not
    // checked, as in short runs, where warm-up never ends).
    double memoryGrowth = 0;
    // A fault command given right after the start (none when null).
    nlohmann::json faults;
    // A long run keeps none: they would weigh in its memory, and its seed
    // gives them again.
    bool keepCommands = true;
};

// The one promise broken by a whole run rather than by one step.
inline constexpr const char* soakMemoryInvariant = "resident memory is flat after warm-up";

struct SoakFailure {
    std::size_t step = 0;  // index into the commands
    std::string invariant;
    std::string reason;
};

struct SoakResult {
    std::vector<nlohmann::json> commands;  // every command given, in order, when kept
    std::size_t given = 0;
    std::optional<SoakFailure> failure;
    bool quit = false;  // the person quit Sipo, which ended the run early
    std::size_t invariantsChecked = 0;
    double simulatedSeconds = 0;
    long residentStartKb = 0, residentEndKb = 0;
};

SoakResult runSoak(const SoakOptions& options);
// Runs exactly these commands, as a run that produced them did.
SoakResult replaySoak(const std::vector<nlohmann::json>& commands, const std::string& preset);
// The fewest commands (found by removing pieces while the run still fails
// the same way) that still break the same invariant.
std::vector<nlohmann::json> shrinkSoak(const SoakResult& failed, const std::string& preset);

}  // namespace sipo::testing
