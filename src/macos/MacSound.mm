// The system beep (`NSBeep`).
#import <AppKit/AppKit.h>

#include "macos/MacPlatform.h"

namespace sipo {

namespace {

class MacSound : public Sound {
  public:
    void beep() override { NSBeep(); }
};

}  // namespace

std::unique_ptr<Sound> makeMacSound() {
    return std::make_unique<MacSound>();
}

}  // namespace sipo
