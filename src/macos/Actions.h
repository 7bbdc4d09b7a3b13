// Target and action between AppKit and the boundary: AppKit sends an action
// to an object and a selector; the boundary's targets take actions by name.
// A proxy stands in as AppKit's target and hands the action on, holding the
// boundary's target weakly, as AppKit holds its targets.
//
// Menus of the boundary become `NSMenu`s the same way, each entry with a
// proxy of its own; the menu keeps its proxies alive for its lifetime. A
// menu that enables its entries by itself asks the proxy, which asks the
// boundary's target (or the application) whether it responds.
//
// Objective-C++ only. Main thread only.
#pragma once

#import <AppKit/AppKit.h>

#include <memory>
#include <string>

#include "platform/Menu.h"

NS_ASSUME_NONNULL_BEGIN

@interface SipoActionProxy : NSObject <NSMenuItemValidation>
// Sends `selector` to `target`; with no target, to the application.
- (instancetype)initWithTarget:(std::weak_ptr<sipo::ActionTarget>)target
                     hasTarget:(BOOL)hasTarget
                      selector:(std::string)selector;
- (void)setTarget:(std::weak_ptr<sipo::ActionTarget>)target;
- (void)setSelectorName:(std::string)selector;
// The action AppKit sends: `sender` is the button or menu item.
- (void)performAction:(nullable id)sender;
@end

namespace sipo::mac {

NSMenu* toNS(const Menu& menu);

}  // namespace sipo::mac

NS_ASSUME_NONNULL_END
