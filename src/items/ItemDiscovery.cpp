#include "items/Items.h"

namespace sipo {

std::vector<MenuItem> Items::all() {
    return {};
}

std::optional<Rect> Items::frame(const AXUIElementRef&) {
    return std::nullopt;
}

}  // namespace sipo
