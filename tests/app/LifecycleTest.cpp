#include <gtest/gtest.h>

#include "support/SipoTest.h"

namespace sipo::testing {
namespace {

class LifecycleTest : public SipoTest {
  protected:
    void pressDone() {
        delegate().hostingView()->performDefaultAction();
        runUntilIdle();
    }
};

TEST_F(LifecycleTest, FirstStartGreetsWithTheSettingsWindow) {
    start();
    EXPECT_EQ(desktop().application().activationPolicy(), NSApplicationActivationPolicy::accessory);
    EXPECT_EQ(bar().state, State::expanded);
    ASSERT_TRUE(delegate().window);
    EXPECT_TRUE(delegate().window->isVisible());
    EXPECT_TRUE(delegate().window->isKeyWindow());
    EXPECT_EQ(delegate().window->title, "Sipo");
    EXPECT_EQ(defaults().objectForKey("NSStatusItem Preferred Position sipo.toggle"), Value(0.0));
    EXPECT_EQ(defaults().objectForKey("NSStatusItem Preferred Position sipo.line"), Value(1.0));
    EXPECT_TRUE(defaults().objectForKey("NSStatusItem Preferred Position sipo.deep").isNone());
    EXPECT_FALSE(bar().timer);
    advance(60);
    EXPECT_EQ(bar().state, State::expanded);
}

TEST_F(LifecycleTest, PositionsTheUserMadeAreLeftAlone) {
    defaults().setObject(7.5, "NSStatusItem Preferred Position sipo.line");
    start();
    EXPECT_EQ(defaults().objectForKey("NSStatusItem Preferred Position sipo.line"), Value(7.5));
    EXPECT_EQ(defaults().objectForKey("NSStatusItem Preferred Position sipo.toggle"), Value(0.0));
}

TEST_F(LifecycleTest, ALaterStartFoldsAfterTheShortPause) {
    startWelcomed();
    EXPECT_FALSE(delegate().window);
    advance(laterStartFold - std::chrono::milliseconds{1});
    EXPECT_EQ(bar().state, State::expanded);
    advance(0.001);
    runUntilIdle();
    EXPECT_EQ(bar().state, State::collapsed);
    EXPECT_EQ(*chevronSymbol(), "chevron.left");
    EXPECT_EQ(bar().line->length(), 10000);
    EXPECT_FALSE(bar().line->button()->image());
}

TEST_F(LifecycleTest, AnIdleFoldedBarRunsOnlyTheCheckForNewItems) {
    startWelcomed();
    advance(2);
    ASSERT_EQ(bar().state, State::collapsed);
    EXPECT_EQ(loop().pendingTimerCount(), 1u) << loop().describePending();
    ASSERT_TRUE(bar().packTimer && bar().packTimer->isValid());
    EXPECT_EQ(bar().packTimer->timeInterval(), 30s);
    EXPECT_EQ(loop().nextDeadline(), TimePoint(laterStartFold + 30s)) << loop().describePending();
}

TEST_F(LifecycleTest, TheFinishingButtonFoldsAndWelcomes) {
    start();
    pressDone();
    EXPECT_EQ(bar().state, State::collapsed);
    EXPECT_EQ(defaults().objectForKey(Settings::welcomedKey), Value(true));
    EXPECT_FALSE(delegate().window);
    EXPECT_FALSE(bar().holdOpen());
}

TEST_F(LifecycleTest, TheTitleBarCloseOnlyWelcomes) {
    start();
    delegate().window->performClose();
    runUntilIdle();
    EXPECT_EQ(bar().state, State::expanded);
    EXPECT_EQ(defaults().objectForKey(Settings::welcomedKey), Value(true));
    EXPECT_FALSE(delegate().window);
}

TEST_F(LifecycleTest, ReopeningShowsTheSameWindow) {
    start();
    Window* first = delegate().window.get();
    delegate().showWindow();
    EXPECT_FALSE(desktop().application().delegate()->applicationShouldHandleReopen(true));
    EXPECT_EQ(delegate().window.get(), first);
    EXPECT_EQ(desktop().windowList().onScreenProgramWindows().size(), 1u);
    // After a close, the next opening builds a fresh window.
    first->performClose();
    runUntilIdle();
    delegate().showWindow();
    EXPECT_TRUE(delegate().window->isVisible());
    EXPECT_TRUE(delegate().window->contentViewController());
}

TEST_F(LifecycleTest, ARefusedFoldRightAfterTheFinishingButtonShowsAWindowWithContent) {
    start();
    Rect line = frameOf(bar().line);
    cmdDrag(middleOf(bar().toggle), Point{line.minX() - 2, line.midY()});
    delegate()
        .hostingView()
        ->performDefaultAction();  // closes, then the fold is refused and asks for the window again
    EXPECT_EQ(desktop().beeps, 1);
    runUntilIdle();
    ASSERT_TRUE(delegate().window);
    EXPECT_TRUE(delegate().window->isVisible());
    EXPECT_TRUE(delegate().window->contentViewController());
    EXPECT_TRUE(delegate().window->contentView());
}

}  // namespace
}  // namespace sipo::testing
