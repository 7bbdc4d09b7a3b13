// The small services of the simulated desktop: screens, the beep, the login
// item service and symbol images.
#pragma once

#include <optional>
#include <string>

#include "platform/LoginItems.h"
#include "platform/Screens.h"
#include "platform/Sound.h"
#include "platform/SymbolImages.h"

namespace sipo::sim {

class Desktop;

class SimScreens : public Screens {
  public:
    explicit SimScreens(Desktop& desktop) : desktop_(desktop) {}
    std::vector<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;

  private:
    Desktop& desktop_;
};

class SimSound : public Sound {
  public:
    explicit SimSound(Desktop& desktop) : desktop_(desktop) {}
    void beep() override;

  private:
    Desktop& desktop_;
};

class SimLoginItems : public LoginItems {
  public:
    std::optional<std::string> registerMainApp() override;
    std::optional<std::string> unregisterMainApp() override;
    SMAppServiceStatus status() const override { return status_; }

    // What the service does with the next requests, as a script sets it.
    bool failing = false;
    bool needsApproval = false;
    void setStatus(SMAppServiceStatus status) { status_ = status; }

  private:
    SMAppServiceStatus status_ = SMAppServiceStatus::notRegistered;
};

class SimSymbolImages : public SymbolImages {
  public:
    ImageRef imageWithSystemSymbolName(
        const std::string& name,
        const std::optional<std::string>& accessibilityDescription) override;
};

}  // namespace sipo::sim
