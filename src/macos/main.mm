// The process on a Mac: the boundary served by macOS itself, the system's
// own logic on top, and AppKit's run loop until the application terminates.
#import <AppKit/AppKit.h>

#include "app/AppDelegate.h"
#include "macos/MacPlatform.h"

int main() {
    @autoreleasepool {
        [NSApplication sharedApplication];
        sipo::MacPlatform mac;
        sipo::PlatformInstallation installed(mac);
        return sipo::runApplication();
    }
}
