#include "platform/Platform.h"

#include <cstdio>
#include <cstdlib>

namespace sipo {

namespace {
Platform* installed = nullptr;
}

Platform& platform() {
    if (!installed) {
        std::fputs("sipo: no platform installed\n", stderr);
        std::abort();
    }
    return *installed;
}

bool hasPlatform() {
    return installed != nullptr;
}

MainLoop& mainLoop() {
    return platform().loop();
}

PlatformInstallation::PlatformInstallation(Platform& platform) : previous_(installed) {
    installed = &platform;
}

PlatformInstallation::~PlatformInstallation() {
    installed->processLocals().clear();
    installed = previous_;
}

}  // namespace sipo
