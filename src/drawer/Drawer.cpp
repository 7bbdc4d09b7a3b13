#include "drawer/Drawer.h"

namespace sipo {

void Drawer::hide() {
    if (!model->shown)
        return;
    onHide();
    model->shown = false;
}

}  // namespace sipo
