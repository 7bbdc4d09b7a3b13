// The main run loop: the one thread everything in Sipo runs on.
//
// The loop owns four kinds of pending work, all kept in one queue ordered by
// due time and, for equal times, by the order in which they were scheduled:
//   - timers (`scheduledTimer`), one-shot or repeating, in the default mode
//     only, so they wait while a menu is tracked and fire after it closes;
//   - blocks for the next turn of the main queue (`async`) and blocks after a
//     delay (`asyncAfter`), which run in every mode;
//   - steps of tasks (see Task.h): a task's start, the end of its sleeps and
//     the arrival of a completion it awaits, also in every mode.
//
// Time comes from the loop's clock, which is either real (a steady clock; the
// loop blocks in its input source until the next deadline or the next input,
// and never polls) or virtual (time moves only when told, by `advance`, and
// everything due in between runs in time order). Times are whole microseconds
// (Time.h), so due times never drift and ties are exact.
//
// Input (clicks, keys, script commands) comes from an `InputSource`. The loop
// asks it for input whenever nothing is due now; a source that has no more
// input ends the outermost `run`.
//
// Lifetime: one loop per platform installation. Destroying it drops pending
// work and destroys the frames of unfinished tasks. Not thread-safe: every call
// is made on the main thread.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Time.h"

namespace sipo {

enum class RunLoopMode { defaultMode, eventTracking };

class Clock {
  public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    virtual bool isVirtual() const = 0;
};

// A steady clock, counted from the program's start.
class RealClock : public Clock {
  public:
    RealClock();
    TimePoint now() const override;
    bool isVirtual() const override { return false; }

  private:
    std::chrono::steady_clock::time_point start_;
};

class VirtualClock : public Clock {
  public:
    TimePoint now() const override { return now_; }
    bool isVirtual() const override { return true; }
    void set(TimePoint t) { now_ = t; }

  private:
    TimePoint now_{};
};

class InputSource {
  public:
    virtual ~InputSource() = default;
    // Delivers the input that arrives before `deadline` (on the loop's clock,
    // `MainLoop::distantFuture` when nothing is due), waiting for it when the
    // clock is real. Answers false when no input will ever come again.
    virtual bool pump(TimePoint deadline) = 0;
};

class MainLoop;

// The platform's timer (NSTimer): a shared handle that the loop keeps while it
// is valid.
class Timer {
  public:
    using Block = std::function<void(Timer&)>;

    void invalidate();
    bool isValid() const { return valid_; }
    TimePoint fireDate() const { return fireDate_; }
    Duration timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }

  private:
    friend class MainLoop;
    MainLoop* loop_ = nullptr;
    Block block_;
    TimePoint fireDate_{};
    Duration interval_{};
    bool repeats_ = false;
    bool valid_ = true;
    std::uint64_t key_ = 0;
};
using TimerRef = std::shared_ptr<Timer>;

class MainLoop {
  public:
    static constexpr TimePoint distantFuture = TimePoint::max();

    explicit MainLoop(std::unique_ptr<Clock> clock);
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    TimePoint now() const { return clock_->now(); }
    bool isVirtual() const { return clock_->isVirtual(); }
    RunLoopMode currentMode() const {
        return modes_.empty() ? RunLoopMode::defaultMode : modes_.back();
    }

    // `scheduledTimerWithTimeInterval:repeats:block:` in the default mode.
    TimerRef scheduledTimer(Duration interval, bool repeats, Timer::Block block);
    // `dispatch_async` to the main queue: runs on a later turn, in every mode.
    void async(std::function<void()> block);
    // `dispatch_after` on the main queue.
    void asyncAfter(Duration delay, std::function<void()> block);

    void setInputSource(InputSource* source) { input_ = source; }

    // Runs until `stop()` or until the input source is exhausted; without an
    // input source on the virtual clock, runs what is due now and returns.
    void run();
    void stop() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    // A nested loop in `mode`, as menu tracking runs one: returns when `done`
    // answers true, or when no input will ever come again.
    void runNested(RunLoopMode mode, const std::function<bool()>& done);

    // Virtual clock: moves time forward by `d`, running everything that falls
    // due in time order, in the current mode.
    void advance(Duration d);
    void advanceTo(TimePoint t);
    // Runs everything that is due now, including what that schedules for now.
    void runUntilIdle();
    // When the next pending work that can run in the current mode falls due;
    // `distantFuture` when there is none.
    TimePoint nextDeadline() const;
    // What is pending, one line each, for failing tests.
    std::string describePending() const;
    // Number of pending timers (valid ones).
    std::size_t pendingTimerCount() const;

    // Used by tasks (Task.h).
    std::uint64_t scheduleResume(TimePoint at, std::coroutine_handle<> handle);
    void cancelEntry(std::uint64_t key);
    void adoptTask(std::coroutine_handle<> root);
    void releaseTask(std::coroutine_handle<> root);
    std::size_t liveTaskCount() const { return tasks_.size(); }
    // Drops every pending step and destroys the frames of unfinished tasks,
    // as the end of the process does.
    void clear();

  private:
    struct Entry {
        enum class Kind { block, timer, resume } kind;
        bool defaultModeOnly = false;
        std::function<void()> block;
        TimerRef timer;
        std::coroutine_handle<> handle;
        std::string label;
    };
    using Key = std::pair<TimePoint, std::uint64_t>;

    friend class Timer;
    std::uint64_t insert(TimePoint at, Entry entry);
    void removeTimer(Timer& timer);
    // Runs the earliest entry due at or before `t` that may run in the current
    // mode; false when there is none.
    bool runOne(TimePoint t);
    void runDue();
    bool mayRun(const Entry& entry) const;
    void setNow(TimePoint t);

    std::unique_ptr<Clock> clock_;
    std::map<Key, Entry> queue_;
    std::map<std::uint64_t, Key> keys_;
    std::uint64_t nextSeq_ = 1;
    std::vector<RunLoopMode> modes_;
    InputSource* input_ = nullptr;
    bool stopped_ = false;
    bool inputExhausted_ = false;
    std::set<void*> tasks_;
};

}  // namespace sipo
