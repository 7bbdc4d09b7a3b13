#include "items/Items.h"

#include "platform/Platform.h"

namespace sipo {

namespace {
ProcessLocal<std::map<std::string, ImageRef>> pictures;
}  // namespace

std::map<std::string, ImageRef>& Items::images() {
    return pictures.get();
}

// Not built yet: no pictures are taken, so the map stays as it is and the
// drawer shows each item's symbol, title or application icon instead.
Async<void> Items::captureVisible() {
    co_return;
}

// Not built yet: there is no snapshot of the menu bar.
Async<ImageRef> Items::snapshotMenuBar(double, double) {
    co_return nullptr;
}

}  // namespace sipo
