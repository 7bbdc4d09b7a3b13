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

    // What the service does with every request, as a test sets it.
    bool failing = false;
    bool needsApproval = false;
    // What it does with the next request only, as a script sets it.
    enum class Outcome { ok, fail, pending };
    void setNext(Outcome outcome) { next_ = outcome; }
    void setStatus(SMAppServiceStatus status) { status_ = status; }

  private:
    Outcome take();

    SMAppServiceStatus status_ = SMAppServiceStatus::notRegistered;
    std::optional<Outcome> next_;
};

class SimSymbolImages : public SymbolImages {
  public:
    ImageRef imageWithSystemSymbolName(
        const std::string& name,
        const std::optional<std::string>& accessibilityDescription) override;
};

}  // namespace sipo::sim
