#include <gtest/gtest.h>

#include "platform/Task.h"
#include "support/SipoTest.h"

namespace sipo::testing {
namespace {

class MainLoopTest : public SipoTest {};

TEST_F(MainLoopTest, RunsWhatFallsDueInTimeOrderTiesInSchedulingOrder) {
    std::vector<std::string> ran;
    loop().asyncAfter(1.0, [&] { ran.push_back("b at 1"); });
    loop().scheduledTimer(0.5, false, [&](Timer&) { ran.push_back("timer at 0.5"); });
    loop().asyncAfter(1.0, [&] { ran.push_back("c at 1"); });
    loop().async([&] { ran.push_back("next turn"); });
    advance(0.999);
    EXPECT_EQ(ran, (std::vector<std::string>{"next turn", "timer at 0.5"}));
    advance(0.001);
    EXPECT_EQ(ran.size(), 4u);
    EXPECT_EQ(ran[2], "b at 1");
    EXPECT_EQ(ran[3], "c at 1");
}

TEST_F(MainLoopTest, RepeatingTimersRepeatUntilInvalidated) {
    int fired = 0;
    TimerRef timer = loop().scheduledTimer(30, true, [&](Timer&) { ++fired; });
    advance(90);
    EXPECT_EQ(fired, 3);
    EXPECT_DOUBLE_EQ(timer->fireDate(), 120);
    timer->invalidate();
    advance(60);
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(loop().pendingTimerCount(), 0u);
}

TEST_F(MainLoopTest, DefaultModeTimersWaitWhileAMenuIsTracked) {
    int fired = 0;
    loop().scheduledTimer(1, false, [&](Timer&) { ++fired; });
    int blocks = 0;
    loop().asyncAfter(1, [&] { ++blocks; });
    // A nested loop in the tracking mode, as a menu runs: only common-mode work runs.
    bool open = true;
    loop().asyncAfter(0.1, [&] {
        loop().runNested(RunLoopMode::eventTracking, [&] {
            if (loop().now() < 2)
                loop().advanceTo(2);
            return !open || loop().now() >= 2;
        });
    });
    advance(0.1);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(blocks, 1);
    open = false;
    runUntilIdle();
    EXPECT_EQ(fired, 1);
}

Task sleeper(std::vector<std::string>& log, double seconds) {
    log.push_back("started");
    bool full = co_await sleep(seconds);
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
    sleeper(log, 1.0);
    EXPECT_TRUE(log.empty());
    runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"started"}));
    advance(0.999);
    EXPECT_EQ(log.size(), 1u);
    advance(0.001);
    EXPECT_EQ(log, (std::vector<std::string>{"started", "slept", "goes on"}));
    EXPECT_EQ(loop().liveTaskCount(), 0u);
}

TEST_F(MainLoopTest, ACancelledSleepReturnsEarly) {
    std::vector<std::string> log;
    Task task = sleeper(log, 100);
    advance(1);
    task.cancel();
    runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"started", "woken", "ends"}));
    EXPECT_DOUBLE_EQ(loop().now(), 1);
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
        co_await sleep(1000);
        (void)h;
    }(held);
    runUntilIdle();
    EXPECT_EQ(held.use_count(), 2);
    loop().clear();
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace sipo::testing
