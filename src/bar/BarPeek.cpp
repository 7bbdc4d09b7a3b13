// The peek: while the drawer is open over a folded bar, the bar unfolds
// behind a still picture of its folded self.
#include "bar/Bar.h"
#include "platform/Platform.h"

namespace sipo {

using namespace std::chrono_literals;

namespace {
constexpr Duration coverRemovalDelay = 350ms;
}  // namespace

Task Bar::startPeek(std::weak_ptr<Bar>, State, Screen) {
    // Not built yet: the bar stays folded behind the open drawer.
    co_return;
}

void Bar::endPeek() {
    if (!peek)
        return;
    peek.reset();
    peekEnded = platform().loop().now();
    apply(false);
    if (state != State::collapsed) {
        if (cover->panel)
            cover->panel->orderOut();
        return;
    }
    std::weak_ptr<Bar> weak = weak_from_this();
    platform().loop().asyncAfter(coverRemovalDelay, [weak] {
        auto bar = weak.lock();
        if (!bar || bar->peek)
            return;
        if (bar->cover->panel)
            bar->cover->panel->orderOut();
    });
}

}  // namespace sipo
