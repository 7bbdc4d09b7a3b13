// Time as the main loop keeps it: whole microseconds on the loop's clock.
//
// Every deadline, timer, delay and sleep inside the program is a `Duration`
// or a `TimePoint`, integers that add without rounding, so ten steps of
// 100 ms land exactly on one second and a re-armed timer always lies after
// the moment it was armed. Seconds as a floating-point number appear only at
// the edges: where a script or a platform call hands a time in or asks for
// one (`fromSeconds`, `toSeconds`). The logic writes its constants as typed
// durations (`constexpr auto captureDelay = 800ms;`).
//
// The clock holds about 292,000 years. Arithmetic that could pass its end
// (a delay read from the user's settings, say) goes through `later`, which
// stops at `TimePoint::max()`, the distant future: a deadline there never
// comes.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>

namespace sipo {

// The loop's clock as a type, so that its time points cannot be mixed with
// another clock's. Its epoch is the start of the loop (a script's 0).
struct LoopClock {
    using duration = std::chrono::microseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<LoopClock, duration>;
    static constexpr bool is_steady = true;
};

using Duration = LoopClock::duration;
using TimePoint = LoopClock::time_point;

// A time in seconds from outside, to the nearest microsecond; beyond the
// clock's range it stops at the largest duration either way, and NaN is none.
inline Duration fromSeconds(double seconds) {
    constexpr double ticksPerSecond = double(std::micro::den);
    double ticks = std::round(seconds * ticksPerSecond);
    if (std::isnan(ticks))
        return Duration::zero();
    // The largest duration is not exactly a double: compare with a bound below.
    constexpr double limit = 9.2e18;
    if (ticks >= limit)
        return Duration::max();
    if (ticks <= -limit)
        return Duration::min();
    return Duration(Duration::rep(ticks));
}

// A moment long before the loop started, yet near enough that the time since
// it still fits a `Duration` for the whole life of the clock.
constexpr TimePoint distantPast = TimePoint(Duration::min() / 2);

inline double toSeconds(Duration d) {
    return std::chrono::duration<double>(d).count();
}

inline double toSeconds(TimePoint t) {
    return toSeconds(t.time_since_epoch());
}

// `t + d` for a `d` that is not negative, stopping at the distant future.
inline TimePoint later(TimePoint t, Duration d) {
    if (d <= Duration::zero())
        return t;
    if (d >= TimePoint::max() - t)
        return TimePoint::max();
    return t + d;
}

}  // namespace sipo
