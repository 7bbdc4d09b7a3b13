// The system's permission prompts: the dialogs the platform shows when the
// program asks for Accessibility (`AXIsProcessTrustedWithOptions` with the
// prompt option) or for Screen Recording (`CGRequestScreenCaptureAccess`)
// while it does not have it.
//
// Every prompt shown is recorded. What the user answers is set beforehand,
// by a script or a test, for the next prompt of each permission: granted or
// not, some virtual seconds after it was shown. Without an answer the prompt
// is shown and nothing changes, as when the user leaves it standing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Time.h"

namespace sipo::sim {

class Desktop;

class PermissionPrompts {
  public:
    enum class Permission { accessibility, screenCapture };

    explicit PermissionPrompts(Desktop& desktop) : desktop_(desktop) {}

    // The platform shows its prompt for `permission`.
    void show(Permission permission);
    // How the user answers the next prompt for `permission`.
    void answerNext(Permission permission, bool grant, Duration after);

    static const char* name(Permission permission);
    // The prompts shown so far, by permission name, in order.
    const std::vector<std::string>& shown() const { return shown_; }

  private:
    struct Answer {
        bool grant = false;
        Duration after{};
    };
    std::optional<Answer>& answerFor(Permission permission);
    void grant(Permission permission, bool granted);

    Desktop& desktop_;
    std::vector<std::string> shown_;
    std::optional<Answer> accessibility_;
    std::optional<Answer> screenCapture_;
};

}  // namespace sipo::sim
