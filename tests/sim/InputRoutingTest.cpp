#include <gtest/gtest.h>

#include "platform/KeyCodes.h"
#include "sim/WindowChrome.h"
#include "support/SipoTest.h"

namespace sipo::testing {
namespace {

using Button = sim::SimEvents::Button;

class InputRoutingTest : public SipoTest {
  protected:
    Point insideSettingsWindow() {
        Rect f = delegate().window->frame();
        return {f.midX(), f.midY()};
    }
};

// The window that took the press may go away before the release: the
// release and the drags find nothing to reach, and nothing else happens.
TEST_F(InputRoutingTest, APressedWindowThatClosesTakesNoMoreEvents) {
    start();
    ASSERT_TRUE(delegate().window);
    Point p = insideSettingsWindow();
    auto& input = desktop().simEvents();
    input.mouseDown(p, Button::left, 0);
    input.keyDown(kVK_Return, "\r", 0);
    runUntilIdle();
    ASSERT_FALSE(delegate().window);
    input.mouseDragged(p, 0);
    input.mouseUp(p, Button::left, 0);
    runUntilIdle();
    EXPECT_EQ(desktop().windowList().onScreenProgramWindows().size(), 0u);
}

TEST_F(InputRoutingTest, ACloseButtonWhoseWindowWentAwayClosesNothing) {
    start();
    Point close = sim::titleBarButtonCentre(delegate().window->frame(), 0);
    auto& input = desktop().simEvents();
    input.mouseDown(close, Button::left, 0);
    input.keyDown(kVK_Return, "\r", 0);
    runUntilIdle();
    ASSERT_FALSE(delegate().window);
    input.mouseUp(close, Button::left, 0);
    runUntilIdle();
    EXPECT_EQ(desktop().beeps, 0);
}

// The pointer stays within the screens whatever the hands ask: a click
// beyond the right edge lands on the edge, not on a window further out.
TEST_F(InputRoutingTest, ThePointerStaysOnTheScreens) {
    struct Case {
        const char* preset;
        Point asked, lands;  // global coordinates
    };
    const Case cases[] = {
        {"notch", {2302, 500}, {1511, 500}},
        {"notch", {-40, 1200}, {0, 982}},
        {"notch", {700, -3}, {700, 1}},
        {"notch", {700, 500}, {700, 500}},
        // The plain screen above the notch screen reaches further right.
        {"dual", {1700, 1500}, {1700, 1500}},
        {"dual", {1800, 1500}, {1715, 1500}},
        {"dual", {1600, 990}, {1600, 990}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " " + std::to_string(c.asked.x));
        sim::DesktopOptions options;
        options.preset = c.preset;
        sim::Desktop desktop(options);
        auto& input = desktop.simEvents();
        input.mouseMoved(c.asked);
        EXPECT_EQ(input.mouseLocation(), c.lands);
        input.mouseDown(Point{c.asked.x, c.asked.y}, Button::left, 0);
        EXPECT_EQ(input.mouseLocation(), c.lands);
        input.mouseUp(c.asked, Button::left, 0);
        input.warp(c.asked);
        EXPECT_EQ(input.mouseLocation(), c.lands);
    }
}

}  // namespace
}  // namespace sipo::testing
