// The bar's side of the drawer: which items count as hidden, opening the
// drawer under the chevron and hiding it after a while, and opening the item
// the user picks in it, up to the bar folding back once its menu has closed.
#include <gtest/gtest.h>

#include "drawer/Cover.h"
#include "items/ItemsFixture.h"
#include "sim/WindowList.h"

namespace sipo::testing {
namespace {

using Button = sim::SimEvents::Button;

class DrawerControlTest : public ItemsTest {
  protected:
    void SetUp() override {
        // Launched before the start: between the dashed separator and the line.
        hidden = launch("com.example.hidden", {item("Versteckt"), item("Auch versteckt")});
        startWelcomed();
        advance(laterStartFold);
        runUntilIdle();
        ASSERT_EQ(bar().state, State::collapsed);
        // Launched later, it appears at the left end: left of the dashed separator.
        deep = launch("com.example.deep", {item("Immer versteckt")});
        shown = launchRight("com.example.shown", {item("Sichtbar")});
        runUntilIdle();
    }

    std::vector<std::string> hiddenIds(bool all) { return ids(bar().hiddenItems(all)); }
    MenuItem discovered(const std::string& id) {
        for (MenuItem& i : Items::all()) {
            if (i.id == id)
                return i;
        }
        ADD_FAILURE() << "no item " << id;
        return {};
    }
    Drawer& drawer() { return *bar().drawer; }
    bool drawerShown() { return drawer().model->shown.get(); }
    Rect card() { return CGRectInset(drawer().panel()->frame(), Drawer::margin, Drawer::margin); }
    std::vector<std::string> performed() {
        std::vector<std::string> list;
        for (auto& a : desktop().simAccessibility().actions)
            list.push_back(a.id + " " + a.action);
        return list;
    }
    void pointerAt(Point p) { desktop().simEvents().mouseMoved(p); }

    std::shared_ptr<sim::App> hidden, deep, shown;
};

TEST_F(DrawerControlTest, HiddenItemsStandLeftOfTheLine) {
    // An application's later items stand further left.
    const std::vector<std::string> between{"com.example.hidden#1", "com.example.hidden#0"};
    const std::vector<std::string> everything{"com.example.deep#0", "com.example.hidden#1",
                                              "com.example.hidden#0"};
    EXPECT_EQ(hiddenIds(false), between);
    EXPECT_EQ(hiddenIds(true), everything);
    defaults().setObject(false, Settings::deepKey);
    runUntilIdle();
    EXPECT_EQ(hiddenIds(false), everything);
    EXPECT_EQ(hiddenIds(true), everything);
}

TEST_F(DrawerControlTest, HiddenItemsAtTheSeparatorsExactEdges) {
    // Unfolded with separators and chevron of no length, the item right of
    // the dashed separator starts at its min x and the one right of the
    // chevron at the line's.
    bar().set(State::expanded);
    bar().deep->setLength(0);
    bar().line->setLength(0);
    bar().toggle->setLength(0);
    layOut();
    ASSERT_DOUBLE_EQ(discovered("com.example.hidden#1").frame.minX(), frameOf(bar().deep).minX());
    ASSERT_DOUBLE_EQ(discovered("com.example.shown#0").frame.minX(), frameOf(bar().line).minX());
    EXPECT_EQ(hiddenIds(false),
              (std::vector<std::string>{"com.example.hidden#1", "com.example.hidden#0"}));
}

TEST_F(DrawerControlTest, TheFoldedChevronOpensTheDrawerUnderIt) {
    click(bar().toggle);
    EXPECT_TRUE(drawerShown());
    EXPECT_EQ(bar().state, State::collapsed) << "the bar stays folded";
    EXPECT_EQ(ids(drawer().model->items.get()),
              (std::vector<std::string>{"com.example.hidden#1", "com.example.hidden#0"}));
    EXPECT_DOUBLE_EQ(card().maxX(), frameOf(bar().toggle).maxX() + 2);
    EXPECT_DOUBLE_EQ(card().maxY(), 982 - 37 - 4);
    ASSERT_TRUE(bar().drawerTimer && bar().drawerTimer->isValid());
    EXPECT_EQ(untilFires(bar().drawerTimer), 10s);

    click(bar().toggle);
    EXPECT_FALSE(drawerShown()) << "a second click closes it";

    click(bar().toggle, Button::left, NSEventModifierFlagOption);
    EXPECT_EQ(ids(drawer().model->items.get()),
              (std::vector<std::string>{"com.example.deep#0", "com.example.hidden#1",
                                        "com.example.hidden#0"}));

    // A click on the cover closes the drawer too.
    bar().cover->show(PlatformImage::imageWithSize(Size{10, 37}, false, nullptr),
                      Rect(0, 945, 500, 37));
    click(Point{100, 960});
    EXPECT_FALSE(drawerShown());
}

TEST_F(DrawerControlTest, ClicksElsewhere) {
    click(bar().toggle);
    advance(0.5);  // faded in
    // In the drawer itself: no click elsewhere, but another application's
    // open menu ends, as on a Mac.
    ASSERT_TRUE(desktop().appMenus().open(*shown, 0));
    click(Point{card().minX() + 1, card().midY()});
    EXPECT_TRUE(drawerShown());
    EXPECT_FALSE(desktop().appMenus().anyOpen());

    // In the menu bar, on another application's item: the drawer stays.
    click(Point{frameOf(bar().toggle).maxX() + 5, 960});
    EXPECT_TRUE(drawerShown());

    click(Point{700, 500});
    EXPECT_FALSE(drawerShown());
    EXPECT_EQ(bar().state, State::collapsed);
}

// The panel's clear margin reaches up into the menu bar: a click there, on
// the chevron's lower half, goes through to the chevron and hides the drawer.
TEST_F(DrawerControlTest, AClickOnTheClearMarginReachesTheChevronBelow) {
    click(bar().toggle);
    advance(0.5);
    ASSERT_TRUE(drawerShown());
    Rect chevron = frameOf(bar().toggle);
    Point lowerHalf{chevron.midX(), desktop().toGlobal(Point{0, 30}).y};
    ASSERT_TRUE(NSMouseInRect(lowerHalf, drawer().panel()->frame(), false)) << "in the panel";
    ASSERT_TRUE(NSMouseInRect(lowerHalf, chevron, false));
    click(lowerHalf);
    EXPECT_FALSE(drawerShown());
    EXPECT_EQ(bar().state, State::collapsed);
}

TEST_F(DrawerControlTest, TheTimerSparesTheCardButNotItsMargin) {
    click(bar().toggle);
    pointerAt(Point{card().midX(), card().midY()});
    advance(10);
    EXPECT_TRUE(drawerShown());
    EXPECT_EQ(untilFires(bar().drawerTimer), 2s);
    advance(2);
    EXPECT_TRUE(drawerShown()) << "again and again while the pointer rests on it";

    // On the transparent margin, just off the card.
    pointerAt(Point{card().minX() - 1, card().midY()});
    advance(1999ms);
    EXPECT_TRUE(drawerShown());
    advance(1ms);
    EXPECT_FALSE(drawerShown());
}

TEST_F(DrawerControlTest, WithADelayOf0TheDrawerStaysOpen) {
    defaults().setObject(0, Settings::delayKey);
    runUntilIdle();
    click(bar().toggle);
    EXPECT_FALSE(bar().drawerTimer && bar().drawerTimer->isValid());
    pointerAt(Point{100, 100});
    advance(600);
    EXPECT_TRUE(drawerShown());
}

TEST_F(DrawerControlTest, APickUnfoldsPressesOnceOnScreenAndFoldsBackAfterTheMenu) {
    click(bar().toggle);
    MenuItem picked = drawer().model->items.get()[0];
    ASSERT_EQ(picked.id, "com.example.hidden#1");
    drawer().onPick(picked, false);
    EXPECT_EQ(bar().state, State::expanded);
    EXPECT_FALSE(drawerShown());
    ASSERT_TRUE(bar().pickSnapshot);
    EXPECT_FALSE(bar().pickSnapshot->empty());

    // The bar lays out a moment later: until then the item is where folding
    // put it, and pressing it there would open its menu off screen.
    runUntilIdle();
    advance(desktop().menuBar().layoutLatency - 1ms);
    EXPECT_TRUE(performed().empty()) << "not yet laid out";
    advance(1ms);
    EXPECT_EQ(performed(), (std::vector<std::string>{"com.example.hidden#1 AXPress"}))
        << "the unfolded item has moved on screen: pressed at once";
    EXPECT_TRUE(desktop().appMenus().isOpen(hidden->pid, 1));
    const sim::WindowEntry* menu =
        desktop().windowList().applicationWindow("appmenu:" + std::to_string(hidden->pid) + ":1");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->frame.minX(), hidden->items[1].bar->frame->minX());
    EXPECT_GE(menu->frame.minX(), 0);
    ASSERT_TRUE(bar().timer && bar().timer->isValid());
    EXPECT_EQ(untilFires(bar().timer), 1500ms);

    // The pointer in the menu bar would hold an ordinary fold back, not this one.
    pointerAt(Point{1000, 960});
    advance(1.5);
    EXPECT_EQ(bar().state, State::expanded) << "its menu is open";
    advance(2);
    EXPECT_EQ(bar().state, State::expanded);
    desktop().appMenus().closeAll();
    advance(0.5);
    EXPECT_EQ(bar().state, State::collapsed);
    EXPECT_FALSE(bar().pickSnapshot);
}

TEST_F(DrawerControlTest, AnItemThatNeverMovesIsPressedAfterAboutASecond) {
    bar().set(State::expanded);
    runUntilIdle();
    MenuItem onScreen = discovered("com.example.shown#0");
    bar().pick(onScreen, false);
    advance(0.999);
    EXPECT_TRUE(performed().empty());
    advance(1ms);
    EXPECT_EQ(performed(), (std::vector<std::string>{"com.example.shown#0 AXPress"}));
}

TEST_F(DrawerControlTest, AnAlwaysHiddenPickShowsTheAlwaysHiddenArea) {
    bar().pick(discovered("com.example.deep#0"), false);
    EXPECT_EQ(bar().state, State::all);
    layOut();
    EXPECT_EQ(performed(), (std::vector<std::string>{"com.example.deep#0 AXPress"}));
}

TEST_F(DrawerControlTest, ARightClickAsksForTheMenuAndPressesOnlyWhenThatIsNotSupported) {
    struct Case {
        const char* name;
        std::vector<std::string> actions;
        sim::AXFaults faults;
        std::vector<std::string> performed;
    };
    const Case cases[] = {
        {"shows its menu", {"AXPress", "AXShowMenu"}, {}, {"AXShowMenu"}},
        {"unsupported", {"AXPress"}, {}, {"AXPress"}},
        {"failure", {"AXPress", "AXShowMenu"}, {{"AXShowMenu", {kAXErrorFailure}}}, {"AXPress"}},
        {"another error",
         {"AXPress", "AXShowMenu"},
         {{"AXShowMenu", {kAXErrorCannotComplete}}},
         {}},
        {"an invalid element",
         {"AXPress", "AXShowMenu"},
         {{"AXShowMenu", {kAXErrorInvalidUIElement}}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar().set(State::collapsed);
        layOut();
        desktop().simAccessibility().actions.clear();
        auto& appItem = hidden->items[0];
        appItem.actions = c.actions;
        appItem.faults = c.faults;
        bar().pick(discovered("com.example.hidden#0"), true);
        layOut();
        std::vector<std::string> expected;
        for (auto& a : c.performed)
            expected.push_back("com.example.hidden#0 " + a);
        EXPECT_EQ(performed(), expected);
    }
}

TEST_F(DrawerControlTest, OnlyANewFloatingWindowOfAnotherProcessCountsAsThePicksPopup) {
    EXPECT_FALSE(bar().pickPopupOpen()) << "no pick yet";
    auto& windows = desktop().windowList();
    windows.showApplicationWindow("before", 300, 101, Rect(100, 500, 200, 150));
    hidden->items[0].menu = sim::AppItem::MenuKind::none;
    bar().pick(discovered("com.example.hidden#0"), false);
    runUntilIdle();
    EXPECT_FALSE(bar().pickPopupOpen()) << "a menu that was open before";

    struct Case {
        const char* name;
        std::function<void()> show;
        std::function<void()> hide;
        bool counts;
    };
    const Case cases[] = {
        {"a new menu",
         [&] { windows.showApplicationWindow("m", 300, 101, Rect(0, 700, 200, 150)); },
         [&] { windows.closeApplicationWindow("m"); }, true},
        {"a popover", [&] { windows.showApplicationWindow("p", 300, 3, Rect(0, 700, 300, 200)); },
         [&] { windows.closeApplicationWindow("p"); }, true},
        {"a normal window",
         [&] { windows.showApplicationWindow("w", 300, 0, Rect(0, 0, 500, 500)); },
         [&] { windows.closeApplicationWindow("w"); }, false},
        {"a new status item", [&] { launchRight("com.example.late", {item("Neu")}); },
         [&] { desktop().simWorkspace().quit("com.example.late"); }, false},
        {"a status-level panel taller than the bar",
         [&] { windows.showApplicationWindow("s", 300, 25, Rect(0, 700, 300, 41)); },
         [&] { windows.closeApplicationWindow("s"); }, true},
        {"Sipo's own cover",
         [&] {
             bar().cover->show(PlatformImage::imageWithSize(Size{10, 37}, false, nullptr),
                               Rect(0, 945, 500, 37));
         },
         [&] { bar().cover->panel->orderOut(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        runUntilIdle();
        EXPECT_EQ(bar().pickPopupOpen(), c.counts);
        c.hide();
        runUntilIdle();
        EXPECT_FALSE(bar().pickPopupOpen());
    }
}

}  // namespace
}  // namespace sipo::testing
