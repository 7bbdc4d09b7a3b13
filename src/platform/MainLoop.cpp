#include "platform/MainLoop.h"

#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

namespace sipo {

RealClock::RealClock()
    : startNanoseconds_(std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count()) {}

double RealClock::now() const {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    return double(ns - startNanoseconds_) / 1e9;
}

void Timer::invalidate() {
    if (!valid_)
        return;
    valid_ = false;
    if (loop_)
        loop_->removeTimer(*this);
    block_ = nullptr;
}

MainLoop::MainLoop(std::unique_ptr<Clock> clock) : clock_(std::move(clock)) {}

MainLoop::~MainLoop() {
    clear();
}

void MainLoop::clear() {
    // Timers may outlive the loop as handles; they must not reach back into it.
    for (auto& [key, entry] : queue_) {
        if (entry.timer) {
            entry.timer->loop_ = nullptr;
            entry.timer->valid_ = false;
        }
    }
    queue_.clear();
    keys_.clear();
    auto tasks = std::move(tasks_);
    tasks_.clear();
    for (void* address : tasks)
        std::coroutine_handle<>::from_address(address).destroy();
}

std::uint64_t MainLoop::insert(double at, Entry entry) {
    std::uint64_t seq = nextSeq_++;
    Key key{at, seq};
    queue_.emplace(key, std::move(entry));
    keys_.emplace(seq, key);
    return seq;
}

TimerRef MainLoop::scheduledTimer(double interval, bool repeats, Timer::Block block) {
    auto timer = std::make_shared<Timer>();
    timer->loop_ = this;
    timer->block_ = std::move(block);
    // The platform never lets a timer fire sooner than a tenth of a millisecond.
    timer->interval_ = std::max(interval, 0.0001);
    timer->repeats_ = repeats;
    timer->fireDate_ = now() + timer->interval_;
    Entry entry{Entry::Kind::timer, true, nullptr, timer, nullptr, "timer"};
    timer->key_ = insert(timer->fireDate_, std::move(entry));
    return timer;
}

void MainLoop::removeTimer(Timer& timer) {
    cancelEntry(timer.key_);
}

void MainLoop::async(std::function<void()> block) {
    insert(now(), Entry{Entry::Kind::block, false, std::move(block), nullptr, nullptr, "block"});
}

void MainLoop::asyncAfter(double seconds, std::function<void()> block) {
    insert(now() + std::max(seconds, 0.0),
           Entry{Entry::Kind::block, false, std::move(block), nullptr, nullptr, "delayed block"});
}

std::uint64_t MainLoop::scheduleResume(double at, std::coroutine_handle<> handle) {
    return insert(at, Entry{Entry::Kind::resume, false, nullptr, nullptr, handle, "task step"});
}

void MainLoop::cancelEntry(std::uint64_t seq) {
    auto it = keys_.find(seq);
    if (it == keys_.end())
        return;
    queue_.erase(it->second);
    keys_.erase(it);
}

void MainLoop::adoptTask(std::coroutine_handle<> root) {
    tasks_.insert(root.address());
}
void MainLoop::releaseTask(std::coroutine_handle<> root) {
    tasks_.erase(root.address());
}

bool MainLoop::mayRun(const Entry& entry) const {
    return !(entry.defaultModeOnly && currentMode() != RunLoopMode::defaultMode);
}

void MainLoop::setNow(double t) {
    if (auto* virtualClock = dynamic_cast<VirtualClock*>(clock_.get())) {
        if (t > virtualClock->now())
            virtualClock->set(t);
    }
}

bool MainLoop::runOne(double t) {
    for (auto it = queue_.begin(); it != queue_.end() && it->first.first <= t; ++it) {
        if (!mayRun(it->second))
            continue;
        Entry entry = std::move(it->second);
        double due = it->first.first;
        keys_.erase(it->first.second);
        queue_.erase(it);
        setNow(due);
        switch (entry.kind) {
            case Entry::Kind::block:
                entry.block();
                break;
            case Entry::Kind::resume:
                entry.handle.resume();
                break;
            case Entry::Kind::timer: {
                TimerRef timer = entry.timer;
                if (!timer->valid_)
                    break;
                if (timer->repeats_) {
                    // A repeating timer that fell behind skips the firings it
                    // missed, as the platform's does.
                    double next = timer->fireDate_ + timer->interval_;
                    double current = now();
                    if (next <= current) {
                        next += std::ceil((current - next) / timer->interval_ + 1e-9) *
                                timer->interval_;
                    }
                    timer->fireDate_ = next;
                    entry.label = "timer";
                    timer->key_ = insert(next, std::move(entry));
                } else {
                    timer->valid_ = false;
                }
                auto block = timer->block_;
                if (!timer->repeats_)
                    timer->block_ = nullptr;
                if (block)
                    block(*timer);
                break;
            }
        }
        return true;
    }
    return false;
}

void MainLoop::runDue() {
    while (!stopped_ && runOne(now())) {
    }
}

void MainLoop::runUntilIdle() {
    runDue();
}

void MainLoop::advanceTo(double t) {
    while (!stopped_ && runOne(t)) {
    }
    setNow(t);
}

void MainLoop::advance(double seconds) {
    advanceTo(now() + seconds);
}

double MainLoop::nextDeadline() const {
    for (auto& [key, entry] : queue_) {
        if (mayRun(entry))
            return key.first;
    }
    return distantFuture;
}

std::string MainLoop::describePending() const {
    std::ostringstream out;
    for (auto& [key, entry] : queue_) {
        out << key.first << ": " << entry.label << (entry.defaultModeOnly ? " (default mode)" : "")
            << "\n";
    }
    return out.str();
}

std::size_t MainLoop::pendingTimerCount() const {
    std::size_t n = 0;
    for (auto& [key, entry] : queue_)
        n += entry.kind == Entry::Kind::timer ? 1 : 0;
    return n;
}

void MainLoop::run() {
    runNested(RunLoopMode::defaultMode, [] { return false; });
}

void MainLoop::runNested(RunLoopMode mode, const std::function<bool()>& done) {
    modes_.push_back(mode);
    while (!stopped_ && !done()) {
        runDue();
        if (stopped_ || done())
            break;
        double deadline = nextDeadline();
        if (input_) {
            if (inputExhausted_)
                break;
            if (!input_->pump(deadline))
                inputExhausted_ = true;
            continue;
        }
        // Without input nothing can change but time: a test drives the
        // virtual clock itself, and the real one waits for the next deadline.
        if (isVirtual() || deadline == distantFuture)
            break;
        std::this_thread::sleep_for(std::chrono::duration<double>(deadline - now()));
    }
    modes_.pop_back();
}

}  // namespace sipo
