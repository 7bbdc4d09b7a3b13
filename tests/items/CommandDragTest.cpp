#include <gmock/gmock.h>

#include "items/ItemsFixture.h"
#include "platform/KeyCodes.h"

namespace sipo::testing {
namespace {

Task drag(Point from, Point to) {
    co_await Items::commandDrag(from, to);
}

class CommandDragTest : public ItemsTest {
  protected:
    std::vector<CGEvent>& posted() { return desktop().simWindowServer().posted; }
    Point pointer() { return desktop().toWindowServer(desktop().simEvents().mouseLocation()); }
};

TEST_F(CommandDragTest, PostsTheGestureInOrder) {
    desktop().simEvents().warp(desktop().toGlobal(Point{700, 400}));
    drag({100, 12}, {20, 12});
    advance(1);

    const auto& events = posted();
    ASSERT_EQ(events.size(), 21u);
    EXPECT_EQ(events[0].type, kCGEventKeyDown);
    EXPECT_EQ(events[0].keyCode, kVK_Command);
    EXPECT_EQ(events[1].type, kCGEventMouseMoved);
    EXPECT_EQ(events[1].location, (Point{100, 12}));
    EXPECT_EQ(events[2].type, kCGEventLeftMouseDown);
    EXPECT_EQ(events[2].location, (Point{100, 12}));
    for (int k = 1; k <= 16; ++k) {
        SCOPED_TRACE(k);
        const CGEvent& e = events[2 + k];
        EXPECT_EQ(e.type, kCGEventLeftMouseDragged);
        EXPECT_EQ(e.location, (Point{100 - 5.0 * k, 12}));
    }
    EXPECT_EQ(events[19].type, kCGEventLeftMouseUp);
    EXPECT_EQ(events[19].location, (Point{20, 12}));
    EXPECT_EQ(events[20].type, kCGEventKeyUp);
    EXPECT_EQ(events[20].keyCode, kVK_Command);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(events[i].flags, kCGEventFlagMaskCommand) << i;
        EXPECT_EQ(events[i].button, kCGMouseButtonLeft) << i;
        ASSERT_TRUE(events[i].source) << i;
        EXPECT_EQ(events[i].source->stateID, kCGEventSourceStateHIDSystemState);
    }
    EXPECT_EQ(events[20].flags, 0u);
    // Back where it was, not at the target, and Command no longer held.
    EXPECT_EQ(pointer(), (Point{700, 400}));
    EXPECT_EQ(desktop().simEvents().modifierFlags() & NSEventModifierFlagCommand, 0u);
}

TEST_F(CommandDragTest, PausesBetweenTheEvents) {
    drag({100, 12}, {20, 12});
    // The last millisecond of each pause and its end, with the number of
    // events posted by then; the drag steps come 14 ms apart.
    const std::pair<int, std::size_t> checkpoints[] = {
        {0, 2},    {39, 2},   {40, 3},   {159, 3},  {160, 4},  {173, 4},  {174, 5},
        {369, 18}, {370, 19}, {463, 19}, {464, 20}, {503, 20}, {504, 21},
    };
    runUntilIdle();
    for (auto [ms, count] : checkpoints) {
        loop().advanceTo(TimePoint(std::chrono::milliseconds{ms}));
        EXPECT_EQ(posted().size(), count) << ms << " ms";
    }
    EXPECT_EQ(loop().liveTaskCount(), 0u);
}

TEST_F(CommandDragTest, OnlyXMovesWhileDragging) {
    drag({50, 12}, {50, 30});
    advance(1);
    ASSERT_EQ(posted().size(), 21u);
    for (int k = 1; k <= 16; ++k)
        EXPECT_EQ(posted()[2 + k].location, (Point{50, 12})) << k;
    EXPECT_EQ(posted()[19].location, (Point{50, 30}));
}

TEST_F(CommandDragTest, CancelledGestureStillReleasesCommandAndPutsThePointerBack) {
    desktop().simEvents().warp(desktop().toGlobal(Point{700, 400}));
    Task task = drag({100, 12}, {20, 12});
    advance(0.1);  // Command and the button are down
    ASSERT_EQ(posted().size(), 3u);
    task.cancel();
    runUntilIdle();
    ASSERT_EQ(posted().size(), 21u);
    EXPECT_EQ(posted().back().type, kCGEventKeyUp);
    EXPECT_EQ(pointer(), (Point{700, 400}));
    EXPECT_EQ(desktop().simEvents().modifierFlags() & NSEventModifierFlagCommand, 0u);
}

TEST_F(CommandDragTest, EventsThatCannotBeMadeAreSkipped) {
    desktop().simWindowServer().failEventCreation = true;
    drag({100, 12}, {20, 12});
    advance(1);
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(loop().liveTaskCount(), 0u);
}

TEST_F(CommandDragTest, MovesAnItemLeftOfTheLine) {
    defaults().setObject(false, Settings::autoPackKey);
    start();
    auto a = launchRight("com.example.moved", {item("it")});
    runUntilIdle();
    Rect line = desktop().toWindowServer(frameOf(bar().line));
    auto found = discover(a->pid);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_GT(found[0].frame.minX(), line.maxX());

    Point from{found[0].frame.midX(), found[0].frame.midY()};
    drag(from, {line.minX() - 2, from.y});
    advance(1);

    auto now = Items::frame(found[0].element);
    ASSERT_TRUE(now);
    EXPECT_LE(now->maxX(), desktop().toWindowServer(frameOf(bar().line)).minX());
    EXPECT_TRUE(desktop().menuBar().isOnScreenAndVisible(*a->items[0].bar));
    // A plain move, not a click: the item opened nothing.
    EXPECT_FALSE(desktop().appMenus().anyOpen());
}

}  // namespace
}  // namespace sipo::testing
