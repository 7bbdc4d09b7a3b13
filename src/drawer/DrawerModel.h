// The drawer's observed state: the hidden items it shows, the one under the
// pointer, their pictures, and whether the drawer is meant to be visible.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "items/MenuItem.h"

namespace sipo {

class DrawerModel {
  public:
    std::vector<MenuItem> items;
    std::optional<std::string> hovered;
    std::map<std::string, ImageRef> images;
    bool shown = false;
};

}  // namespace sipo
