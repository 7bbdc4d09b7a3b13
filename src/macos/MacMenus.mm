// Menus and target-action of the boundary on AppKit (NSMenu, NSMenuItem).
#include "macos/Actions.h"

#include "macos/Conversions.h"
#include "platform/Platform.h"

@implementation SipoActionProxy {
    std::weak_ptr<sipo::ActionTarget> _target;
    BOOL _hasTarget;
    std::string _selector;
}

- (instancetype)initWithTarget:(std::weak_ptr<sipo::ActionTarget>)target
                     hasTarget:(BOOL)hasTarget
                      selector:(std::string)selector {
    self = [super init];
    if (self) {
        _target = std::move(target);
        _hasTarget = hasTarget;
        _selector = std::move(selector);
    }
    return self;
}

- (void)setTarget:(std::weak_ptr<sipo::ActionTarget>)target {
    _target = std::move(target);
    _hasTarget = YES;
}

- (void)setSelectorName:(std::string)selector {
    _selector = std::move(selector);
}

- (void)performAction:(id)sender {
    (void)sender;
    if (_selector.empty())
        return;
    if (!_hasTarget) {
        sipo::platform().application().performAction(_selector);
        return;
    }
    // A target that has gone takes nothing, as a released target would.
    if (auto target = _target.lock())
        target->performAction(_selector);
}

- (BOOL)validateMenuItem:(NSMenuItem*)menuItem {
    (void)menuItem;
    if (_selector.empty())
        return NO;
    if (!_hasTarget)
        return sipo::platform().application().respondsToSelector(_selector);
    auto target = _target.lock();
    return target && target->respondsToSelector(_selector);
}

@end

namespace sipo::mac {

namespace {

// The boundary keeps the system's bit values for the modifier keys.
::NSEventModifierFlags modifierMask(sipo::NSEventModifierFlags flags) {
    return ::NSEventModifierFlags(flags);
}

}  // namespace

NSMenu* toNS(const Menu& menu) {
    NSMenu* result = [[NSMenu alloc] initWithTitle:toNS(menu.title)];
    result.autoenablesItems = menu.autoenablesItems;
    for (const MenuEntry& entry : menu.items) {
        if (entry.isSeparator) {
            [result addItem:[NSMenuItem separatorItem]];
            continue;
        }
        NSMenuItem* item = [[NSMenuItem alloc] initWithTitle:toNS(entry.title)
                                                      action:nil
                                               keyEquivalent:toNS(entry.keyEquivalent)];
        item.keyEquivalentModifierMask = modifierMask(entry.keyEquivalentModifierMask);
        item.enabled = entry.enabled;
        item.state = entry.on ? NSControlStateValueOn : NSControlStateValueOff;
        if (!entry.action.empty()) {
            SipoActionProxy* proxy = [[SipoActionProxy alloc] initWithTarget:entry.target
                                                                   hasTarget:entry.hasTarget
                                                                    selector:entry.action];
            item.target = proxy;
            item.action = @selector(performAction:);
            item.representedObject = proxy;  // the item holds its target weakly
        }
        [result addItem:item];
    }
    return result;
}

}  // namespace sipo::mac
