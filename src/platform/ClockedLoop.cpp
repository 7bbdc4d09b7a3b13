#include "platform/ClockedLoop.h"

#include <thread>

#include "platform/MainLoop.h"

namespace sipo {

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

TimePoint RealClock::now() const {
    auto elapsed = std::chrono::steady_clock::now() - start_;
    return TimePoint(std::chrono::duration_cast<Duration>(elapsed));
}

ClockedLoopImplementation::ClockedLoopImplementation(std::unique_ptr<Clock> clock)
    : clock_(std::move(clock)) {}

void ClockedLoopImplementation::setNow(TimePoint t) {
    if (auto* virtualClock = dynamic_cast<VirtualClock*>(clock_.get())) {
        if (t > virtualClock->now())
            virtualClock->set(t);
    }
}

void ClockedLoopImplementation::runNested(MainLoop& loop, RunLoopMode mode,
                                          const std::function<bool()>& done) {
    modes_.push_back(mode);
    while (!loop.isStopped() && !done()) {
        loop.runUntilIdle();
        if (loop.isStopped() || done())
            break;
        TimePoint deadline = loop.nextDeadline();
        if (input_) {
            if (inputExhausted_)
                break;
            if (!input_->pump(deadline))
                inputExhausted_ = true;
            continue;
        }
        // Without input nothing can change but time: a test drives the
        // virtual clock itself, and the real one waits for the next deadline.
        if (isVirtual() || deadline == MainLoop::distantFuture)
            break;
        std::this_thread::sleep_for(deadline - now());
    }
    modes_.pop_back();
}

}  // namespace sipo
