#include "sim/SimSystem.h"

#include <utility>

#include "sim/Desktop.h"
#include "sim/render/SymbolTable.h"

namespace sipo::sim {

std::vector<Screen> SimScreens::screens() const {
    return desktop_.preset().screens;
}

std::optional<Screen> SimScreens::mainScreen() const {
    if (Window* key = desktop_.windowList().keyWindow()) {
        if (auto s = desktop_.windowList().screenOf(*key))
            return s;
    }
    return desktop_.primaryScreen();
}

void SimSound::beep() {
    ++desktop_.beeps;
    desktop_.changed();
}

namespace {
const char* const failure = "Der Vorgang konnte nicht abgeschlossen werden.";
}  // namespace

SimLoginItems::Outcome SimLoginItems::take() {
    if (next_)
        return *std::exchange(next_, std::nullopt);
    return failing ? Outcome::fail : needsApproval ? Outcome::pending : Outcome::ok;
}

std::optional<std::string> SimLoginItems::registerMainApp() {
    Outcome outcome = take();
    if (outcome == Outcome::fail)
        return std::string(failure);
    status_ = outcome == Outcome::pending ? SMAppServiceStatus::requiresApproval
                                          : SMAppServiceStatus::enabled;
    return std::nullopt;
}

std::optional<std::string> SimLoginItems::unregisterMainApp() {
    if (take() == Outcome::fail)
        return std::string(failure);
    status_ = SMAppServiceStatus::notRegistered;
    return std::nullopt;
}

ImageRef SimSymbolImages::imageWithSystemSymbolName(const std::string& name,
                                                    const std::optional<std::string>&) {
    if (!render::materialIconForSymbol(name))
        return nullptr;
    // The system's symbols come at the body size, about 13 points, in a box a
    // little taller than wide.
    return PlatformImage::makeSymbol(PlatformImage::Symbol{name, 13, FontWeight::regular},
                                     Size{16, 16});
}

}  // namespace sipo::sim
