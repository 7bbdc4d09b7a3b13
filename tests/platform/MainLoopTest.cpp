#include <gtest/gtest.h>

#include "platform/Task.h"
#include "support/SipoTest.h"

namespace sipo::testing {
namespace {

class MainLoopTest : public SipoTest {};

TEST_F(MainLoopTest, RunsWhatFallsDueInTimeOrderTiesInSchedulingOrder) {
    std::vector<std::string> ran;
    loop().asyncAfter(1s, [&] { ran.push_back("b at 1"); });
    loop().scheduledTimer(500ms, false, [&](Timer&) { ran.push_back("timer at 0.5"); });
    loop().asyncAfter(1s, [&] { ran.push_back("c at 1"); });
    loop().async([&] { ran.push_back("next turn"); });
    advance(999ms);
    EXPECT_EQ(ran, (std::vector<std::string>{"next turn", "timer at 0.5"}));
    advance(1ms);
    EXPECT_EQ(ran.size(), 4u);
    EXPECT_EQ(ran[2], "b at 1");
    EXPECT_EQ(ran[3], "c at 1");
}

TEST_F(MainLoopTest, RepeatingTimersRepeatUntilInvalidated) {
    int fired = 0;
    TimerRef timer = loop().scheduledTimer(30s, true, [&](Timer&) { ++fired; });
    advance(90s);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(timer->fireDate(), TimePoint(120s));
    timer->invalidate();
    advance(60s);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(loop().pendingTimerCount(), 0u);
}

TEST_F(MainLoopTest, DefaultModeTimersWaitWhileAMenuIsTracked) {
    int fired = 0;
    loop().scheduledTimer(1s, false, [&](Timer&) { ++fired; });
    int blocks = 0;
    loop().asyncAfter(1s, [&] { ++blocks; });
    // A nested loop in the tracking mode, as a menu runs: only common-mode work runs.
    bool open = true;
    const TimePoint closes{2s};
    loop().asyncAfter(100ms, [&] {
        loop().runNested(RunLoopMode::eventTracking, [&] {
            if (loop().now() < closes)
                loop().advanceTo(closes);
            return !open || loop().now() >= closes;
        });
    });
    advance(100ms);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(blocks, 1);
    open = false;
    runUntilIdle();
    EXPECT_EQ(fired, 1);
}

TEST_F(MainLoopTest, TenStepsOfATenthLandExactlyOnTheSecond) {
    int fired = 0;
    loop().scheduledTimer(1s, false, [&](Timer&) { ++fired; });
    for (int i = 0; i < 9; ++i)
        advance(0.1);
    EXPECT_EQ(fired, 0);
    advance(0.1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(loop().now(), TimePoint(1s));
}

TEST_F(MainLoopTest, NoDeadlineIsItsOwnStart) {
    // The platform's shortest timer still lies after the moment it is armed.
    int fired = 0;
    TimerRef now = loop().scheduledTimer(0s, true, [&](Timer&) { ++fired; });
    EXPECT_EQ(untilFires(now), 100us);
    advance(1ms);
    EXPECT_EQ(fired, 10);
    now->invalidate();
    // At the end of the clock a re-arming timer goes to the distant future
    // instead of coming due again and again at the same moment.
    loop().advanceTo(MainLoop::distantFuture - 1s);
    TimerRef late = loop().scheduledTimer(2s, true, [&](Timer&) { ++fired; });
    EXPECT_EQ(late->fireDate(), MainLoop::distantFuture);
    advance(10s);
    EXPECT_EQ(fired, 10);
    EXPECT_EQ(loop().now(), MainLoop::distantFuture);
}

Task sleeper(std::vector<std::string>& log, Duration duration) {
    log.push_back("started");
    bool full = co_await sleep(duration);
    log.push_back(full ? "slept" : "woken");
    bool cancelled = co_await isCancelled();
    if (cancelled) {
        log.push_back("ends");
        co_return;
    }
    log.push_back("goes on");
}

TEST_F(MainLoopTest, TasksStartOnTheNextTurnAndSleepOnTheClock) {
    std::vector<std::string> log;
    sleeper(log, 1s);
    EXPECT_TRUE(log.empty());
    runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"started"}));
    advance(999ms);
    EXPECT_EQ(log.size(), 1u);
    advance(1ms);
    EXPECT_EQ(log, (std::vector<std::string>{"started", "slept", "goes on"}));
    EXPECT_EQ(loop().liveTaskCount(), 0u);
}

TEST_F(MainLoopTest, ACancelledSleepReturnsEarly) {
    std::vector<std::string> log;
    Task task = sleeper(log, 100s);
    advance(1s);
    task.cancel();
    runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"started", "woken", "ends"}));
    EXPECT_EQ(loop().now(), TimePoint(1s));
}

Async<int> answerLater(std::function<void(int)>& deliver) {
    int v = co_await awaitCompletion<int>([&](std::function<void(int)> done) { deliver = done; });
    co_return v * 2;
}

Task waiter(std::function<void(int)>& deliver, int& result) {
    result = co_await answerLater(deliver);
}

TEST_F(MainLoopTest, TasksAwaitCompletionsOnTheMainQueue) {
    std::function<void(int)> deliver;
    int result = 0;
    waiter(deliver, result);
    runUntilIdle();
    ASSERT_TRUE(deliver);
    deliver(21);
    EXPECT_EQ(result, 0);  // resumed on a later turn, not inside the callback
    runUntilIdle();
    EXPECT_EQ(result, 42);
}

TEST_F(MainLoopTest, UnfinishedTasksAreDestroyedWithTheLoop) {
    std::vector<std::string> log;
    auto held = std::make_shared<int>(1);
    [](std::shared_ptr<int> h) -> Task {
        co_await sleep(1000s);
        (void)h;
    }(held);
    runUntilIdle();
    EXPECT_EQ(held.use_count(), 2);
    loop().clear();
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace sipo::testing
