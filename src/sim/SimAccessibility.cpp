#include "sim/SimAccessibility.h"

#include "sim/Desktop.h"

namespace sipo::sim {

namespace {
struct ApplicationElement : AXUIElement {
    explicit ApplicationElement(pid_t p) : pid(p) {}
    pid_t pid;
};
}  // namespace

AXUIElementRef SimAccessibility::AXUIElementCreateApplication(pid_t pid) {
    return std::make_shared<ApplicationElement>(pid);
}

AXError SimAccessibility::AXUIElementSetMessagingTimeout(const AXUIElementRef& element, float) {
    ++requests;
    return element ? kAXErrorSuccess : kAXErrorIllegalArgument;
}

AXError SimAccessibility::AXUIElementCopyAttributeValue(const AXUIElementRef& element,
                                                        const std::string&, Value& value) {
    ++requests;
    value = Value();
    if (!trusted)
        return kAXErrorAPIDisabled;
    return element ? kAXErrorAttributeUnsupported : kAXErrorIllegalArgument;
}

AXError SimAccessibility::AXUIElementPerformAction(const AXUIElementRef& element,
                                                   const std::string&) {
    if (!trusted)
        return kAXErrorAPIDisabled;
    return element ? kAXErrorActionUnsupported : kAXErrorIllegalArgument;
}

}  // namespace sipo::sim
