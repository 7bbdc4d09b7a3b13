#include "items/Items.h"

#include "platform/Platform.h"

namespace sipo {

namespace {
ProcessLocal<std::map<std::string, ImageRef>> pictures;
}  // namespace

std::map<std::string, ImageRef>& Items::images() {
    return pictures.get();
}

// Taking the pictures needs the screen capture of the menu bar item windows,
// which the desktop does not draw yet; until it does, there is nothing to take.
Async<void> Items::captureVisible() {
    co_return;
}

Async<ImageRef> Items::snapshotMenuBar(double, double) {
    co_return nullptr;
}

}  // namespace sipo
