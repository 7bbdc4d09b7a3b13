// The bar's side of the drawer: which items count as hidden, opening the
// drawer under the chevron, hiding it after a while, and opening the real item
// the user picks in it.
#include <cmath>

#include "app/Settings.h"
#include "bar/Bar.h"
#include "items/Items.h"
#include "platform/Platform.h"

namespace sipo {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

Array onScreenWindows() {
    Value list = platform().windowServer().CGWindowListCopyWindowInfo(
        kCGWindowListOptionOnScreenOnly | kCGWindowListExcludeDesktopElements, kCGNullWindowID);
    auto* array = list.asArray();
    return array ? *array : Array{};
}

// A status item's window: on the status level and no taller than the bar.
constexpr double barSizedHeight = 40;

}  // namespace

std::vector<MenuItem> Bar::hiddenItems(bool all) const {
    double lineX = minX(line, infinity);
    double deepX = -infinity;
    if (Settings::deepEnabled() && !all)
        deepX = minX(deep, -infinity);
    std::vector<MenuItem> hidden;
    for (MenuItem& item : Items::all()) {
        double x = item.frame.minX();
        if (x < lineX && x >= deepX)
            hidden.push_back(std::move(item));
    }
    return hidden;
}

void Bar::openDrawer(bool) {
    // The drawer's panel and view come with the drawer itself; until then a
    // click on the folded chevron opens nothing.
}

void Bar::scheduleDrawerHide(std::optional<double>) {}

void Bar::pick(const MenuItem&, bool) {}

bool Bar::pickPopupOpen() const {
    if (!pickSnapshot)
        return false;
    Platform& p = platform();
    pid_t me = p.workspace().processIdentifier();
    for (const Value& entry : onScreenWindows()) {
        std::int64_t number = entry[kCGWindowNumber].asInteger().value_or(0);
        if (pickSnapshot->contains(number))
            continue;
        std::int64_t layer = entry[kCGWindowLayer].asInteger().value_or(0);
        if (layer < 1)
            continue;
        std::int32_t statusLevel = p.windowServer().CGWindowLevelForKey(kCGStatusWindowLevelKey);
        auto bounds = entry[kCGWindowBounds].asDictionary()
                          ? CGRectMakeWithDictionaryRepresentation(entry[kCGWindowBounds])
                          : std::nullopt;
        bool barSized = !bounds || bounds->height() <= barSizedHeight;
        if (layer == statusLevel && barSized)
            continue;
        auto owner = entry[kCGWindowOwnerPID].asInt32();
        if (owner && *owner == me)
            continue;
        return true;
    }
    return false;
}

}  // namespace sipo
