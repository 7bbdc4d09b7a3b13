#include "sim/SimAccessibility.h"

#include <algorithm>
#include <memory>

#include "sim/AppMenus.h"
#include "sim/Desktop.h"
#include "sim/SimWorkspace.h"

namespace sipo::sim {

namespace {

struct ApplicationElement : AXUIElement {
    explicit ApplicationElement(pid_t p) : pid(p) {}
    pid_t pid;
    float messagingTimeout = 0;
};

// Of another application, or of the program itself (no App then).
struct ExtrasElement : AXUIElement {
    pid_t pid = 0;
    std::weak_ptr<App> app;
};

struct ItemElement : AXUIElement {
    pid_t pid = 0;
    std::weak_ptr<App> app;
    int index = 0;
    std::weak_ptr<BarItem> own;  // one of the program's status items
};

}  // namespace

bool SimAccessibility::AXIsProcessTrustedWithOptions(bool prompt) {
    if (prompt && !trusted)
        desktop_.prompts().show(PermissionPrompts::Permission::accessibility);
    return trusted;
}

AXUIElementRef SimAccessibility::AXUIElementCreateApplication(pid_t pid) {
    // As on a Mac, any number makes an element; whether a process answers
    // shows only when it is asked.
    return std::make_shared<ApplicationElement>(pid);
}

AXError SimAccessibility::AXUIElementSetMessagingTimeout(const AXUIElementRef& element,
                                                         float seconds) {
    ++requests;
    if (!element || seconds < 0)
        return kAXErrorIllegalArgument;
    if (!trusted)
        return kAXErrorAPIDisabled;
    auto* application = dynamic_cast<ApplicationElement*>(element.get());
    if (!application)
        return kAXErrorIllegalArgument;
    application->messagingTimeout = seconds;
    if (auto app = desktop_.simWorkspace().app(application->pid))
        app->messagingTimeout = seconds;
    return kAXErrorSuccess;
}

AXError SimAccessibility::AXUIElementCopyAttributeValue(const AXUIElementRef& element,
                                                        const std::string& attribute,
                                                        Value& value) {
    ++requests;
    AXError error = answer(element, attribute, value);
    if (tamper)
        tamper(attribute, error, value);
    return error;
}

AXError SimAccessibility::answer(const AXUIElementRef& element, const std::string& attribute,
                                 Value& value) {
    value = Value();
    if (!element)
        return kAXErrorIllegalArgument;
    if (!trusted)
        return kAXErrorAPIDisabled;
    MenuBar& bar = desktop_.menuBar();
    auto ownItems = [&] {
        std::vector<std::shared_ptr<BarItem>> list;
        for (auto& item : bar.items()) {
            if (item->owner == sipoPid)
                list.push_back(item);
        }
        return list;
    };

    if (auto* application = dynamic_cast<ApplicationElement*>(element.get())) {
        bool isProgram = application->pid == sipoPid && desktop_.programStarted();
        auto app = desktop_.simWorkspace().app(application->pid);
        if (!isProgram && (!app || !app->running))
            return kAXErrorInvalidUIElement;
        if (attribute != "AXExtrasMenuBar")
            return kAXErrorAttributeUnsupported;
        auto extras = std::make_shared<ExtrasElement>();
        extras->pid = application->pid;
        if (isProgram) {
            value = AXUIElementRef(extras);
            return kAXErrorSuccess;
        }
        switch (app->extras) {
            case ExtrasAnswer::ok:
                extras->app = app;
                value = AXUIElementRef(extras);
                return kAXErrorSuccess;
            case ExtrasAnswer::unsupported:
                return kAXErrorAttributeUnsupported;
            case ExtrasAnswer::noValue:
                return kAXErrorNoValue;
            case ExtrasAnswer::failure:
                return kAXErrorFailure;
            case ExtrasAnswer::hang: {
                float timeout = application->messagingTimeout > 0 ? application->messagingTimeout
                                                                  : defaultMessagingTimeout;
                desktop_.blockMainThread(fromSeconds(timeout));
                return kAXErrorCannotComplete;
            }
        }
        return kAXErrorFailure;
    }

    if (auto* extras = dynamic_cast<ExtrasElement*>(element.get())) {
        Array children;
        if (extras->pid == sipoPid) {
            if (!desktop_.programStarted())
                return kAXErrorInvalidUIElement;
            int index = 0;
            for (auto& own : ownItems()) {
                auto child = std::make_shared<ItemElement>();
                child->pid = sipoPid;
                child->index = index++;
                child->own = own;
                children.push_back(AXUIElementRef(child));
            }
        } else {
            auto app = extras->app.lock();
            if (!app || !app->running)
                return kAXErrorInvalidUIElement;
            for (std::size_t i = 0; i < app->items.size(); ++i) {
                auto child = std::make_shared<ItemElement>();
                child->pid = app->pid;
                child->app = app;
                child->index = int(i);
                children.push_back(AXUIElementRef(child));
            }
        }
        if (attribute == "AXChildren") {
            value = Value(std::move(children));
            return kAXErrorSuccess;
        }
        if (attribute == "AXRole") {
            value = "AXMenuBar";
            return kAXErrorSuccess;
        }
        return kAXErrorAttributeUnsupported;
    }

    auto* item = dynamic_cast<ItemElement*>(element.get());
    if (!item)
        return kAXErrorIllegalArgument;
    // The item's place in the bar, none for a zero-width child, and its
    // title attributes (the program's own items have none here).
    std::shared_ptr<BarItem> placed;
    const AppItem* appItem = nullptr;
    std::shared_ptr<App> app;
    if (item->pid == sipoPid && item->app.expired()) {
        placed = item->own.lock();
        auto own = ownItems();
        if (!placed || std::find(own.begin(), own.end(), placed) == own.end())
            return kAXErrorInvalidUIElement;
    } else {
        app = item->app.lock();
        if (!app || !app->running || std::size_t(item->index) >= app->items.size())
            return kAXErrorInvalidUIElement;
        appItem = &app->items[std::size_t(item->index)];
        placed = appItem->bar;
    }

    Rect frame(0, 0, 0, bar.height());
    if (placed && placed->frame)
        frame = bar.windowServerFrame(*placed);
    if (attribute == "AXPosition") {
        value = frame.origin;
        return kAXErrorSuccess;
    }
    if (attribute == "AXSize") {
        value = frame.size;
        return kAXErrorSuccess;
    }
    if (attribute == "AXRole") {
        value = "AXMenuBarItem";
        return kAXErrorSuccess;
    }
    const Value* given = nullptr;
    if (attribute == "AXTitle")
        given = appItem ? &appItem->title : nullptr;
    else if (attribute == "AXDescription")
        given = appItem ? &appItem->description : nullptr;
    else if (attribute == "AXHelp")
        given = appItem ? &appItem->help : nullptr;
    else
        return kAXErrorAttributeUnsupported;
    if (!given || given->isNone())
        return kAXErrorNoValue;
    value = *given;
    return kAXErrorSuccess;
}

AXError SimAccessibility::AXUIElementPerformAction(const AXUIElementRef& element,
                                                   const std::string& action) {
    if (!element)
        return kAXErrorIllegalArgument;
    if (!trusted)
        return kAXErrorAPIDisabled;
    auto* item = dynamic_cast<ItemElement*>(element.get());
    if (!item) {
        bool known = dynamic_cast<ApplicationElement*>(element.get()) ||
                     dynamic_cast<ExtrasElement*>(element.get());
        return known ? kAXErrorActionUnsupported : kAXErrorIllegalArgument;
    }
    auto app = item->app.lock();
    if (!app) {
        // The program's own items: pressing them goes through their buttons,
        // which this desktop does not offer to the accessibility interface.
        return item->own.expired() ? kAXErrorInvalidUIElement : kAXErrorActionUnsupported;
    }
    if (!app->running || std::size_t(item->index) >= app->items.size())
        return kAXErrorInvalidUIElement;
    const AppItem& appItem = app->items[std::size_t(item->index)];
    if (std::find(appItem.actions.begin(), appItem.actions.end(), action) == appItem.actions.end())
        return kAXErrorActionUnsupported;
    if (auto failure = appItem.failing.find(action); failure != appItem.failing.end())
        return failure->second;
    actions.push_back({itemId(*app, item->index), action});
    if (action == "AXPress" || action == "AXShowMenu")
        desktop_.appMenus().open(*app, item->index);
    return kAXErrorSuccess;
}

}  // namespace sipo::sim
