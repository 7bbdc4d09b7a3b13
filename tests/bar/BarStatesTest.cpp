#include <gtest/gtest.h>

#include "support/SipoTest.h"

namespace sipo::testing {
namespace {

class BarStatesTest : public SipoTest {
  protected:
    void SetUp() override {
        startWelcomed();
        // The start-up fold has not happened yet: the bar is unfolded.
    }
    std::string lineImage() { return markOf(bar().line); }
    std::string deepImage() { return markOf(bar().deep); }
    std::string markOf(const std::shared_ptr<StatusItem>& item) {
        auto image = item->button()->image();
        if (!image)
            return "none";
        struct Count : GraphicsContext {
            int fills = 0;
            void fillRoundedRect(Rect, double, double, Color) override { ++fills; }
            void drawImage(const PlatformImage&, Rect) override {}
        } count;
        image->draw(count, Rect(0, 0, 14, 18));
        return count.fills == 1 ? "solid" : count.fills == 4 ? "dashed" : "other";
    }
};

struct Transition {
    State from;
    State request;
    bool deepOn;
    State result;
    double line;
    double deep;
    const char* lineMark;
    const char* deepMark;
    const char* chevron;
};

TEST_F(BarStatesTest, StateTable) {
    const Transition table[] = {
        {State::collapsed, State::expanded, true, State::expanded, 14, 10000, "solid", "none",
         "chevron.right"},
        {State::collapsed, State::all, true, State::all, 14, 14, "solid", "dashed",
         "chevron.right.2"},
        {State::expanded, State::all, true, State::all, 14, 14, "solid", "dashed",
         "chevron.right.2"},
        {State::collapsed, State::all, false, State::expanded, 14, 10000, "solid", "none",
         "chevron.right"},
        {State::expanded, State::all, false, State::expanded, 14, 10000, "solid", "none",
         "chevron.right"},
        {State::all, State::expanded, true, State::expanded, 14, 10000, "solid", "none",
         "chevron.right"},
        {State::expanded, State::collapsed, true, State::collapsed, 10000, 10000, "none", "none",
         "chevron.left"},
        {State::all, State::collapsed, true, State::collapsed, 10000, 10000, "none", "none",
         "chevron.left"},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(::testing::Message()
                     << int(t.from) << " -> " << int(t.request) << " deep " << t.deepOn);
        defaults().setObject(true, Settings::deepKey);
        runUntilIdle();
        bar().set(t.from);
        defaults().setObject(t.deepOn, Settings::deepKey);
        runUntilIdle();
        bar().set(t.request);
        EXPECT_EQ(bar().state, t.result);
        EXPECT_EQ(bar().line->length(), t.line);
        EXPECT_EQ(bar().deep->length(), t.deep);
        EXPECT_EQ(lineImage(), t.lineMark);
        EXPECT_EQ(deepImage(), t.deepMark);
        ASSERT_TRUE(chevronSymbol());
        EXPECT_EQ(*chevronSymbol(), t.chevron);
        EXPECT_EQ(bar().deep->isVisible(), t.deepOn);
    }
}

TEST_F(BarStatesTest, TheSameStateChangesNothing) {
    bar().set(State::expanded);
    auto timers = loop().pendingTimerCount();
    auto transitions = bar().chevron->transitionCount();
    defaults().setObject(false, Settings::deepKey);
    runUntilIdle();
    std::string pending = loop().describePending();
    bar().set(State::all);  // becomes expanded, which it already is
    EXPECT_EQ(bar().chevron->transitionCount(), transitions);
    EXPECT_EQ(loop().pendingTimerCount(), timers);
    EXPECT_EQ(loop().describePending(), pending);  // no capture task either
}

TEST_F(BarStatesTest, FoldingLeavesOnlyTheSeparatorsOnScreenToTheLeft) {
    bar().set(State::collapsed);
    layOut();
    Rect line = frameOf(bar().line);
    EXPECT_LT(line.minX(), -8000);
    EXPECT_EQ(bar().pickSnapshot, std::nullopt);
    EXPECT_FALSE(bar().timer && bar().timer->isValid());
}

TEST_F(BarStatesTest, TheChevronAnimatesOnlyThroughSetAndNeverWithReduceMotion) {
    auto before = bar().chevron->transitionCount();
    bar().set(State::collapsed);
    EXPECT_EQ(bar().chevron->transitionCount(), before + 1);
    EXPECT_EQ(bar().chevron->lastTransition(), ImageView::ContentTransition::replaceDownUp);
    // A settings change re-applies without animation.
    defaults().setObject(false, Settings::deepKey);
    runUntilIdle();
    EXPECT_EQ(bar().chevron->transitionCount(), before + 1);
    desktop().reduceMotion = true;
    bar().set(State::expanded);
    EXPECT_EQ(bar().chevron->transitionCount(), before + 1);
    EXPECT_EQ(*chevronSymbol(), "chevron.right");
}

TEST_F(BarStatesTest, TheDashedSeparatorRightOfTheLineHidesNothing) {
    // The user drags the dashed separator between the chevron and the line.
    Rect line = frameOf(bar().line);
    cmdDrag(middleOf(bar().deep), Point{line.maxX() + 1, line.midY()});
    runUntilIdle();
    EXPECT_GT(frameOf(bar().deep).minX(), frameOf(bar().line).minX());
    EXPECT_EQ(bar().deep->length(), 14);
    EXPECT_EQ(deepImage(), "none");
    bar().set(State::collapsed);
    EXPECT_EQ(bar().deep->length(), 14);
    EXPECT_EQ(deepImage(), "none");
    // The bar stored where it now stands, as the system does.
    auto stored = defaults().objectForKey("NSStatusItem Preferred Position sipo.deep").asNumber();
    ASSERT_TRUE(stored);
    EXPECT_GT(*stored, 0.0);
    EXPECT_LT(*stored, 1.0);
}

TEST_F(BarStatesTest, SwitchingTheAlwaysHiddenAreaOffAndOn) {
    defaults().setObject(false, Settings::deepKey);
    layOut();
    EXPECT_FALSE(bar().deep->isVisible());
    EXPECT_FALSE(barItem(bar().deep).frame);
    defaults().setObject(true, Settings::deepKey);
    runUntilIdle();
    EXPECT_TRUE(bar().deep->isVisible());
    EXPECT_EQ(bar().deep->length(), 10000);
}

TEST_F(BarStatesTest, AFoldIsRefusedWhileTheChevronStandsLeftOfTheLine) {
    Rect line = frameOf(bar().line);
    cmdDrag(middleOf(bar().toggle), Point{line.minX() - 2, line.midY()});
    ASSERT_LT(frameOf(bar().toggle).minX(), frameOf(bar().line).minX());
    for (State from : {State::expanded, State::collapsed}) {
        SCOPED_TRACE(int(from));
        bar().state = from;
        int beeps = desktop().beeps;
        bar().set(State::collapsed);
        EXPECT_EQ(bar().state, from);
        EXPECT_EQ(desktop().beeps, beeps + 1);
        ASSERT_TRUE(delegate().window);
        EXPECT_TRUE(delegate().window->isVisible());
    }
}

TEST(BarMarks, SolidAndDashed) {
    struct Record : GraphicsContext {
        std::vector<Rect> rects;
        void fillRoundedRect(Rect r, double rx, double ry, Color) override {
            EXPECT_EQ(rx, 1);
            EXPECT_EQ(ry, 1);
            rects.push_back(r);
        }
        void drawImage(const PlatformImage&, Rect) override {}
    };
    Record solid, dashed;
    auto s = Bar::mark(false), d = Bar::mark(true);
    EXPECT_TRUE(s->isTemplate());
    EXPECT_EQ(s->size(), (Size{14, 18}));
    EXPECT_TRUE(s->draw(solid, Rect(0, 0, 14, 18)));
    EXPECT_TRUE(d->draw(dashed, Rect(0, 0, 14, 18)));
    EXPECT_EQ(solid.rects, (std::vector<Rect>{Rect(6, 2, 2, 14)}));
    EXPECT_EQ(dashed.rects, (std::vector<Rect>{Rect(6, 2, 2, 2), Rect(6, 6, 2, 2),
                                               Rect(6, 10, 2, 2), Rect(6, 14, 2, 2)}));
}

}  // namespace
}  // namespace sipo::testing
