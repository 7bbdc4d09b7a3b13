#include "settings/SipoView.h"

#include "platform/KeyCodes.h"

namespace sipo {

void SipoView::keyDown(const Event& event) {
    if (event.keyCode == kVK_Return)
        pressDone();
}

}  // namespace sipo
