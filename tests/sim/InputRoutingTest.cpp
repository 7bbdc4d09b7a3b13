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

}  // namespace
}  // namespace sipo::testing
