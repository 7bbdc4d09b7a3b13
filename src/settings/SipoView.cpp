#include "settings/SipoView.h"

namespace sipo {

namespace {
constexpr std::uint16_t returnKey = 36;
}  // namespace

void SipoView::keyDown(const Event& event) {
    if (event.keyCode == returnKey)
        pressDone();
}

}  // namespace sipo
