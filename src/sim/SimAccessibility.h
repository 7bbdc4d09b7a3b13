// The accessibility interface of the simulated desktop: the permission, and
// the element trees of the running applications (application element, its
// extras menu bar and one child per menu bar item).
#pragma once

#include <vector>

#include "platform/Accessibility.h"

namespace sipo::sim {

class Desktop;

class SimAccessibility : public Accessibility {
  public:
    explicit SimAccessibility(Desktop& desktop) : desktop_(desktop) {}

    bool AXIsProcessTrusted() override { return trusted; }
    bool AXIsProcessTrustedWithOptions(bool prompt) override {
        if (prompt)
            ++prompts;
        return trusted;
    }
    AXUIElementRef AXUIElementCreateApplication(pid_t pid) override;
    AXError AXUIElementSetMessagingTimeout(const AXUIElementRef& element, float seconds) override;
    AXError AXUIElementCopyAttributeValue(const AXUIElementRef& element,
                                          const std::string& attribute, Value& value) override;
    AXError AXUIElementPerformAction(const AXUIElementRef& element,
                                     const std::string& action) override;

    bool trusted = true;
    int prompts = 0;
    // Attribute reads and time-out settings since the count was last reset.
    int requests = 0;
    struct PerformedAction {
        std::string id;
        std::string action;
    };
    std::vector<PerformedAction> actions;

  private:
    Desktop& desktop_;
};

}  // namespace sipo::sim
