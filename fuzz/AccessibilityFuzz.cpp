// Item discovery and an item's frame, fed whatever the accessibility
// interface could answer: any error, any value of any kind, and
// applications that quit while they are asked.
#include <cstddef>
#include <cstdint>

#include "FuzzValue.h"
#include "items/Items.h"
#include "platform/Platform.h"
#include "sim/Desktop.h"
#include "sim/SimAccessibility.h"
#include "sim/SimWorkspace.h"

using namespace sipo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    sim::Desktop desktop;
    PlatformInstallation installed(desktop);
    for (int n = in.ConsumeIntegralInRange(1, 3); n > 0; --n) {
        sim::App app;
        app.pid = desktop.simWorkspace().nextPid();
        if (in.ConsumeBool())
            app.bundle = in.ConsumeRandomLengthString(16);
        if (in.ConsumeBool())
            app.name = in.ConsumeRandomLengthString(16);
        app.launching = in.ConsumeBool();
        for (int k = in.ConsumeIntegralInRange(0, 3); k > 0; --k) {
            sim::AppItem item;
            item.title = fuzz::fuzzValue(in, 1);
            item.description = fuzz::fuzzValue(in, 1);
            item.width = in.ConsumeIntegralInRange(0, 40);
            app.items.push_back(item);
        }
        desktop.simWorkspace().launch(std::move(app), sim::MenuBar::Placement::left);
    }

    static const AXError errors[] = {
        kAXErrorSuccess,           kAXErrorFailure,        kAXErrorIllegalArgument,
        kAXErrorInvalidUIElement,  kAXErrorCannotComplete, kAXErrorAttributeUnsupported,
        kAXErrorActionUnsupported, kAXErrorAPIDisabled,    kAXErrorNoValue};
    desktop.simAccessibility().tamper = [&](const std::string&, AXError& error, Value& value) {
        if (in.remaining_bytes() == 0 || in.ConsumeBool())
            return;
        error = errors[in.ConsumeIntegralInRange<std::size_t>(0, std::size(errors) - 1)];
        value = fuzz::fuzzValue(in);
        auto& apps = desktop.simWorkspace().apps();
        if (!apps.empty() && in.ConsumeIntegralInRange(0, 15) == 0)
            desktop.simWorkspace().quit(
                *apps[in.ConsumeIntegralInRange<std::size_t>(0, apps.size() - 1)]);
    };
    for (int round = 0; round < 2; ++round) {
        for (const MenuItem& item : Items::all())
            Items::frame(item.element);
    }
    desktop.simAccessibility().tamper = nullptr;
    return 0;
}
