// A task that counts the seconds it runs, for tests of work tied to a
// view's time on screen: it starts when the view comes on screen and ends
// when the view is cancelled.
#pragma once

#include <chrono>
#include <memory>

#include "platform/Task.h"

namespace sipo::testing {

// `co_await` is kept out of the `if` condition: GCC 12 miscompiles
// `if (co_await ...) co_return;` (the frame resumes at a bad state).
inline Task countWhileOnScreen(std::shared_ptr<int> ticks) {
    for (;;) {
        bool cancelled = co_await isCancelled();
        if (cancelled)
            co_return;
        ++*ticks;
        co_await sleep(std::chrono::seconds{1});
    }
}

}  // namespace sipo::testing
