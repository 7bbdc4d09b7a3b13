// The cover: a still picture of part of the menu bar, laid exactly over it in
// a panel of its own, so the status items can move beneath it unseen.
#pragma once

#include <functional>
#include <memory>

#include "platform/View.h"

namespace sipo {

class Cover : public std::enable_shared_from_this<Cover> {
  public:
    static std::shared_ptr<Cover> make() { return std::shared_ptr<Cover>(new Cover); }

    std::shared_ptr<Window> panel;
    std::function<void()> onClick = [] {};

  private:
    Cover() = default;
};

}  // namespace sipo
