// The drawer: a strip under the menu bar that shows the hidden items. The
// `Bar` decides when it opens and closes; `model.shown` tells everyone
// whether it is open.
#pragma once

#include <functional>
#include <memory>

#include "drawer/DrawerModel.h"
#include "platform/Screens.h"

namespace sipo {

class Drawer : public std::enable_shared_from_this<Drawer> {
  public:
    static std::shared_ptr<Drawer> make() { return std::shared_ptr<Drawer>(new Drawer); }

    std::shared_ptr<DrawerModel> model = std::make_shared<DrawerModel>();
    std::function<void(const MenuItem&, bool)> onPick = [](const MenuItem&, bool) {};
    std::function<void()> onHide = [] {};

    void hide();

  private:
    Drawer() = default;
};

}  // namespace sipo
