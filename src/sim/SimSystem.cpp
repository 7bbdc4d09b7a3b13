#include "sim/SimSystem.h"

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

std::optional<std::string> SimLoginItems::registerMainApp() {
    if (failing)
        return std::string("Der Vorgang konnte nicht abgeschlossen werden.");
    status_ = needsApproval ? SMAppServiceStatus::requiresApproval : SMAppServiceStatus::enabled;
    return std::nullopt;
}

std::optional<std::string> SimLoginItems::unregisterMainApp() {
    if (failing)
        return std::string("Der Vorgang konnte nicht abgeschlossen werden.");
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
