#include <gtest/gtest.h>

#include "sim/AppMenus.h"
#include "sim/SimWorkspace.h"
#include "support/SipoTest.h"

namespace sipo::testing {
namespace {

using Button = sim::SimEvents::Button;

class ClicksTest : public SipoTest {
  protected:
    void SetUp() override {
        startWelcomed();
        advance(laterStartFold);
        runUntilIdle();
    }
};

struct ClickCase {
    State from;
    bool option;
    bool drawerOption;
    bool trusted;
    State result;
    bool drawer;
};

TEST_F(ClicksTest, ChevronClicks) {
    const ClickCase table[] = {
        // Folded with the drawer available, the click opens the drawer instead.
        {State::collapsed, false, true, true, State::collapsed, true},
        {State::collapsed, true, true, true, State::collapsed, true},
        {State::collapsed, false, false, true, State::expanded, false},
        {State::collapsed, false, true, false, State::expanded, false},
        {State::collapsed, true, false, true, State::all, false},
        {State::expanded, false, true, true, State::collapsed, false},
        {State::expanded, true, true, true, State::all, false},
        {State::all, false, true, true, State::collapsed, false},
        {State::all, true, true, true, State::collapsed, false},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(::testing::Message() << int(c.from) << " option " << c.option << " drawer "
                                          << c.drawerOption << " trusted " << c.trusted);
        defaults().setObject(c.drawerOption, Settings::drawerKey);
        desktop().simAccessibility().trusted = c.trusted;
        runUntilIdle();
        bar().drawer->hide();
        bar().set(c.from);
        click(bar().toggle, Button::left, c.option ? NSEventModifierFlagOption : 0);
        EXPECT_EQ(bar().state, c.result);
        EXPECT_EQ(bar().drawer->model->shown.get(), c.drawer);
    }
}

TEST_F(ClicksTest, OptionClickWithTheAlwaysHiddenAreaOff) {
    defaults().setObject(false, Settings::deepKey);
    defaults().setObject(false, Settings::drawerKey);
    runUntilIdle();
    bar().set(State::expanded);
    click(bar().toggle, Button::left, NSEventModifierFlagOption);
    EXPECT_EQ(bar().state, State::expanded);
    bar().set(State::collapsed);
    click(bar().toggle, Button::left, NSEventModifierFlagOption);
    EXPECT_EQ(bar().state, State::expanded);
}

TEST_F(ClicksTest, RightAndControlClicksOpenTheMenuBuiltAfresh) {
    for (bool deepOn : {false, true}) {
        for (auto [button, flags] : {std::pair{Button::right, NSEventModifierFlags(0)},
                                     std::pair{Button::left, NSEventModifierFlagControl}}) {
            defaults().setObject(deepOn, Settings::deepKey);
            runUntilIdle();
            std::vector<MenuEntry> seen;
            bool firstEnabled = !deepOn, chosen = !deepOn;
            desktop().menus().onOpen = [&](sim::MenuTracker& menus) {
                seen = menus.openMenu()->items;
                // As the platform shows it, which validates entries unless
                // the menu's automatic enabling is off.
                firstEnabled = menus.isEnabled(seen[0]);
                if (!deepOn)
                    chosen = menus.choose(seen[0].title);
                menus.dismiss();
            };
            State before = bar().state;
            click(bar().toggle, button, flags);
            ASSERT_EQ(seen.size(), 5u);
            EXPECT_EQ(seen[0].enabled, deepOn);
            EXPECT_EQ(firstEnabled, deepOn);
            EXPECT_FALSE(chosen && !deepOn) << "a disabled entry cannot be chosen";
            EXPECT_TRUE(seen[1].isSeparator);
            EXPECT_EQ(bar().state, before);
            EXPECT_FALSE(bar().toggle->menu());  // detached again
        }
    }
    desktop().menus().onOpen = nullptr;
    defaults().setObject(false, Settings::drawerKey);
    runUntilIdle();
    click(bar().toggle);
    EXPECT_EQ(bar().state, State::expanded);  // the chevron reacts again
}

TEST_F(ClicksTest, MenuEntries) {
    desktop().menus().onOpen = [](sim::MenuTracker& menus) {
        menus.choose("Auch „immer versteckt“ zeigen");
    };
    click(bar().toggle, Button::right);
    EXPECT_EQ(bar().state, State::all);
    desktop().menus().onOpen = [](sim::MenuTracker& menus) { menus.choose("Einstellungen …"); };
    click(bar().toggle, Button::right);
    ASSERT_TRUE(delegate().window);
    EXPECT_TRUE(delegate().window->isVisible());
    desktop().menus().onOpen = [](sim::MenuTracker& menus) { menus.choose("Sipo beenden"); };
    click(bar().toggle, Button::right);
    EXPECT_TRUE(desktop().simApplication().isTerminated());
}

TEST_F(ClicksTest, TheSeparatorsFoldAndUnfold) {
    // Folded, the long line fills the visible stretch left of the items.
    click(Point{200, 970});
    EXPECT_EQ(bar().state, State::expanded);
    click(bar().line);
    EXPECT_EQ(bar().state, State::collapsed);
    bar().set(State::all);
    click(bar().deep);
    EXPECT_EQ(bar().state, State::collapsed);
    click(Point{200, 970}, Button::right);
    EXPECT_EQ(bar().state, State::collapsed);
}

class CollapseTest : public ClicksTest {
  protected:
    void unfold() {
        bar().set(State::collapsed);
        bar().set(State::expanded);
    }
    void pointerAt(Point p) { desktop().simEvents().mouseMoved(p); }
    // The auto-collapse timer runs out this much later; none: no timer runs.
    void expectCollapseIn(std::optional<Duration> in) {
        if (!in) {
            EXPECT_FALSE(bar().timer && bar().timer->isValid());
            return;
        }
        ASSERT_TRUE(bar().timer && bar().timer->isValid());
        EXPECT_EQ(untilFires(bar().timer), *in);
    }
};

TEST_F(CollapseTest, TheDelayIsReadAfreshAtEachUnfold) {
    struct Case {
        Value delay;
        std::optional<Duration> timer;
    };
    const Case cases[] = {{Value(), 10s},
                          {Value(5), 5s},
                          {Value("x"), 10s},
                          {Value(0), std::nullopt},
                          {Value(-1), std::nullopt},
                          {Value(2.5), 10s}};
    for (const auto& c : cases) {
        defaults().setObject(c.delay, Settings::delayKey);
        runUntilIdle();
        unfold();
        expectCollapseIn(c.timer);
    }
}

// Chosen while the bar is unfolded, a delay counts from the moment it is
// chosen; another setting leaves the running timer alone.
TEST_F(CollapseTest, ANewDelayCountsFromNow) {
    struct Case {
        const char* name;
        Value before, after;
        std::optional<Duration> timer;  // from the change
    };
    const Case cases[] = {
        {"from never", Value(0), Value(5), 5s},
        {"shorter", Value(30), Value(5), 5s},
        {"to never", Value(5), Value(0), std::nullopt},
        {"unchanged", Value(30), Value(30), 27s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults().setObject(c.before, Settings::delayKey);
        runUntilIdle();
        unfold();
        advance(3s);
        defaults().setObject(c.after, Settings::delayKey);
        defaults().setObject(false, Settings::clickAwayKey);
        runUntilIdle();
        expectCollapseIn(c.timer);
    }
    // Folded, the bar starts no timer.
    bar().set(State::collapsed);
    defaults().setObject(10, Settings::delayKey);
    runUntilIdle();
    expectCollapseIn(std::nullopt);
}

TEST_F(CollapseTest, FoldsAfterTheDelay) {
    unfold();
    advance(9999ms);
    EXPECT_EQ(bar().state, State::expanded);
    advance(1ms);
    EXPECT_EQ(bar().state, State::collapsed);
}

TEST_F(CollapseTest, HoldsBackEveryTwoSecondsForEachReason) {
    struct Reason {
        const char* name;
        std::function<void()> on;
        std::function<void()> off;
    };
    const Reason reasons[] = {
        {"settings window", [&] { delegate().showWindow(); },
         [&] { delegate().window->orderOut(); }},
        {"command", [&] { desktop().simEvents().keysChanged(NSEventModifierFlagCommand); },
         [&] { desktop().simEvents().keysChanged(0); }},
        {"pointer beside the housing",
         [&] {
             pointerAt({1000, 960});
         },
         [&] {
             pointerAt({600, 500});
         }},
        {"pointer left of the housing",
         [&] {
             pointerAt({100, 950});
         },
         [&] {
             pointerAt({600, 500});
         }},
        {"a menu",
         [&] {
             desktop().windowList().showApplicationWindow("m", 300, 101, Rect(10, 500, 100, 100));
         },
         [&] { desktop().windowList().closeApplicationWindow("m"); }},
    };
    for (const auto& r : reasons) {
        SCOPED_TRACE(r.name);
        unfold();
        r.on();
        advance(10);
        EXPECT_EQ(bar().state, State::expanded);
        advance(2);
        EXPECT_EQ(bar().state, State::expanded);
        ASSERT_TRUE(bar().timer->isValid());
        EXPECT_EQ(untilFires(bar().timer), 2s);
        r.off();
        advance(2);
        EXPECT_EQ(bar().state, State::collapsed);
    }
}

TEST_F(CollapseTest, AfterAPickItRechecksEveryHalfSecondAndIgnoresTheGuards) {
    unfold();
    std::set<std::int64_t> before;
    Value list = desktop().windowServer().CGWindowListCopyWindowInfo(17, 0);
    for (auto& entry : *list.asArray())
        before.insert(*entry[kCGWindowNumber].asInteger());
    bar().pickSnapshot = before;
    desktop().windowList().showApplicationWindow("popup", 300, 101, Rect(10, 800, 100, 100));
    desktop().simEvents().keysChanged(NSEventModifierFlagCommand);
    bar().scheduleCollapse(1500ms);
    advance(1500ms);
    EXPECT_EQ(bar().state, State::expanded);
    EXPECT_EQ(untilFires(bar().timer), 500ms);
    desktop().windowList().closeApplicationWindow("popup");
    advance(0.5);
    EXPECT_EQ(bar().state, State::collapsed);
    EXPECT_FALSE(bar().pickSnapshot);
}

TEST_F(CollapseTest, TheLastScheduleWins) {
    unfold();
    bar().scheduleCollapse(3s);
    bar().scheduleCollapse(1s);
    advance(1);
    EXPECT_EQ(bar().state, State::collapsed);
    EXPECT_FALSE(bar().timer->isValid());
    EXPECT_EQ(loop().pendingTimerCount(), 1u) << "only the check for new items";
}

TEST_F(CollapseTest, DefaultModeTimersWaitForTheContextMenu) {
    defaults().setObject(1, Settings::delayKey);
    runUntilIdle();
    unfold();
    State whileOpen = State::all;
    desktop().menus().onOpen = [&](sim::MenuTracker& menus) {
        // The user keeps the menu open for a while.
        loop().advance(5s);
        whileOpen = bar().state;
        pointerAt({600, 500});
        menus.dismiss();
    };
    click(bar().toggle, Button::right);
    EXPECT_EQ(whileOpen, State::expanded);
    runUntilIdle();
    EXPECT_EQ(bar().state, State::collapsed)
        << loop().describePending() << " now " << toSeconds(loop().now());
}

struct AwayCase {
    const char* name;
    std::optional<Rect> window;  // another application's window, window-server coordinates
    int layer;
    Point click;  // window-server coordinates
    bool folds;
};

TEST_F(CollapseTest, ClickAway) {
    const AwayCase cases[] = {
        {"on the desktop", std::nullopt, 0, {700, 500}, true},
        {"on the clock in the menu bar", std::nullopt, 0, {1440, 10}, false},
        {"into a popover under the menu bar", Rect(900, 40, 300, 300), 3, {1000, 100}, false},
        {"into a panel 60 points down", Rect(900, 60, 300, 300), 3, {1000, 100}, true},
        {"into a full-width panel", Rect(0, 40, 1512, 300), 3, {1000, 100}, true},
        {"into a normal window", Rect(900, 40, 300, 300), 0, {1000, 100}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unfold();
        if (c.window) {
            desktop().windowList().showApplicationWindow("w", 300, c.layer,
                                                         desktop().toGlobal(*c.window));
        }
        click(desktop().toGlobal(c.click));
        EXPECT_EQ(bar().state == State::collapsed, c.folds);
        desktop().windowList().closeApplicationWindow("w");
    }
}

// The click that closes another application's menu reaches the monitor while
// the menu is still fading out, so click-away holds back for it; the next
// click, with no menu left, folds.
TEST_F(CollapseTest, AClickThatClosesAnotherApplicationsMenuDoesNotFold) {
    sim::App app;
    app.pid = desktop().simWorkspace().nextPid();
    app.bundle = "com.example.menu";
    sim::AppItem item;
    item.title = "Menü";
    app.items = {item};
    auto menuApp = desktop().simWorkspace().launch(app, sim::MenuBar::Placement::right);
    unfold();
    layOut();
    Rect itemFrame = *menuApp->items[0].bar->frame;
    click(Point{itemFrame.midX(), itemFrame.midY()});
    ASSERT_TRUE(desktop().appMenus().isOpen(menuApp->pid, 0));
    click(Point{700, 300});
    EXPECT_FALSE(desktop().appMenus().anyOpen());
    EXPECT_EQ(bar().state, State::expanded) << "the menu was on screen when the click came";
    advance(sim::AppMenus::fade);
    click(Point{700, 300});
    EXPECT_EQ(bar().state, State::collapsed);
}

TEST_F(CollapseTest, ClickAwayHoldsBackAndCanBeSwitchedOff) {
    unfold();
    delegate().showWindow();
    click(Point{700, 300});
    EXPECT_EQ(bar().state, State::expanded);
    delegate().window->orderOut();
    defaults().setObject(false, Settings::clickAwayKey);
    runUntilIdle();
    click(Point{700, 300});
    EXPECT_EQ(bar().state, State::expanded);
    // Clicks in the program's own windows never count as clicks elsewhere.
    defaults().setObject(true, Settings::clickAwayKey);
    runUntilIdle();
    delegate().showWindow();
    Rect w = delegate().window->frame();
    delegate().window->orderOut();
    delegate().window->orderFrontRegardless();
    click(Point{w.midX(), w.midY()});
    EXPECT_EQ(bar().state, State::expanded);
}

}  // namespace
}  // namespace sipo::testing

namespace sipo::testing {
namespace {

// A second screen above the primary one: its top lies 1080 points above the
// primary's in the window server's coordinates.
class SecondScreenTest : public SipoTest {
  protected:
    SecondScreenTest() : SipoTest("dual") {}
    void SetUp() override {
        startWelcomed();
        advance(laterStartFold);
        runUntilIdle();
        bar().set(State::expanded);
    }
};

TEST_F(SecondScreenTest, ClickAwayMeasuresFromTheTopOfTheScreenUnderThePointer) {
    const Screen upper = desktop().preset().screens[1];
    const double upperTop =
        desktop().primaryTop() - upper.frame.maxY();  // window-server y of its top
    struct Case {
        const char* name;
        double topBelowScreenTop;
        bool folds;
    };
    const Case cases[] = {{"a popover hanging from its menu bar", 30, false},
                          {"a panel 60 points down", 60, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bar().set(State::expanded);
        Rect ws(upper.frame.minX() + 300, upperTop + c.topBelowScreenTop, 300, 300);
        desktop().windowList().showApplicationWindow("w", 300, 3, desktop().toGlobal(ws));
        click(desktop().toGlobal(Point{ws.midX(), ws.minY() + 20}));
        EXPECT_EQ(bar().state == State::collapsed, c.folds);
        desktop().windowList().closeApplicationWindow("w");
    }
}

TEST_F(SecondScreenTest, ThePointerInTheUpperMenuBarHoldsTheBarOpen) {
    const Screen upper = desktop().preset().screens[1];
    desktop().simEvents().mouseMoved(Point{upper.frame.midX(), upper.frame.maxY() - 10});
    EXPECT_TRUE(Bar::mouseInMenuBar());
    desktop().simEvents().mouseMoved(Point{upper.frame.midX(), upper.frame.maxY() - 30});
    EXPECT_FALSE(Bar::mouseInMenuBar());
}

}  // namespace
}  // namespace sipo::testing
