#include "sim/PermissionPrompts.h"

#include <utility>

#include "sim/Desktop.h"
#include "sim/SimAccessibility.h"
#include "sim/SimWindowServer.h"

namespace sipo::sim {

const char* PermissionPrompts::name(Permission permission) {
    return permission == Permission::accessibility ? "accessibility" : "screenCapture";
}

std::optional<PermissionPrompts::Answer>& PermissionPrompts::answerFor(Permission permission) {
    return permission == Permission::accessibility ? accessibility_ : screenCapture_;
}

void PermissionPrompts::show(Permission permission) {
    shown_.push_back(name(permission));
    desktop_.changed();
    auto answer = std::exchange(answerFor(permission), std::nullopt);
    if (!answer)
        return;
    // The desktop outlives its loop's work; the answer comes like the
    // user's click in the dialog.
    desktop_.loop().asyncAfter(
        answer->after, [this, permission, granted = answer->grant] { grant(permission, granted); });
}

void PermissionPrompts::answerNext(Permission permission, bool grant, Duration after) {
    answerFor(permission) = Answer{grant, after};
}

void PermissionPrompts::grant(Permission permission, bool granted) {
    if (permission == Permission::accessibility)
        desktop_.simAccessibility().trusted = granted;
    else
        desktop_.simWindowServer().screenCaptureAllowed = granted;
    desktop_.changed();
}

}  // namespace sipo::sim
