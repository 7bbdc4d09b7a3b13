// The drawer's placement under the chevron, its refreshes, its opening and
// closing on the main queue, and the panel's routing of clicks.
#include <gtest/gtest.h>

#include "drawer/DrawerFixture.h"

namespace sipo::testing {
namespace {

using Button = sim::SimEvents::Button;

class DrawerTest : public DrawerFixture {};

Screen makeScreen(Rect frame, double visibleTopInset, double safeTop = 0) {
    Screen s;
    s.frame = frame;
    s.visibleFrame =
        Rect(frame.minX(), frame.minY(), frame.width(), frame.height() - visibleTopInset);
    s.safeAreaInsets.top = safeTop;
    return s;
}

TEST_F(DrawerTest, TheCardHangsUnderTheMenuBarRightOfTheChevron) {
    struct Case {
        const char* name;
        Screen screen;
        Rect anchor;
        int items;
        double cardRight, cardTop;
        std::optional<double> cardLeft;
    };
    // Five icons make a card 5 + 5 * 32 + 4 + 5 = 174 wide.
    const Case cases[] = {
        {"under the chevron",
         makeScreen(Rect(0, 0, 1920, 1080), 24),
         Rect(1300, 1056, 26, 24),
         2,
         1328,
         1052,
         {}},
        {"taller bar beside a camera housing",
         makeScreen(Rect(0, 0, 1512, 982), 37, 32),
         Rect(1300, 945, 26, 37),
         2,
         1328,
         941,
         {}},
        {"safe area taller than the visible frame says",
         makeScreen(Rect(0, 0, 1512, 982), 24, 32),
         Rect(1300, 950, 26, 32),
         1,
         1328,
         946,
         {}},
        {"4 points inside the right edge",
         makeScreen(Rect(0, 0, 1920, 1080), 24),
         Rect(1900, 1056, 26, 24),
         2,
         1916,
         1052,
         {}},
        {"secondary screen above",
         makeScreen(Rect(-204, 982, 1920, 1080), 24),
         Rect(500, 2038, 26, 24),
         2,
         528,
         2034,
         {}},
        {"wider than the screen: the left edge wins", makeScreen(Rect(100, 0, 120, 800), 24),
         Rect(150, 776, 26, 24), 5, 278, 772, 104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawer->show(items(c.items), c.anchor, c.screen);
        runUntilIdle();
        EXPECT_DOUBLE_EQ(card().maxY(), c.cardTop);
        EXPECT_DOUBLE_EQ(card().height(), 36);
        if (c.cardLeft) {
            EXPECT_DOUBLE_EQ(card().minX(), *c.cardLeft);
        } else {
            EXPECT_DOUBLE_EQ(card().maxX(), c.cardRight);
        }
        EXPECT_EQ(panelFrame().size, drawer->panel()->contentView()->fittingSize());
        EXPECT_TRUE(panelVisible());
        EXPECT_TRUE(drawer->model->shown.get());
    }
}

TEST_F(DrawerTest, ShowFillsTheModelAndOpensOnTheNextTurn) {
    auto picture = PlatformImage::imageWithSize(Size{20, 18}, false, nullptr);
    Items::images()["app#1"] = picture;
    drawer->show(items(2), Rect(1300, 945, 26, 37), screen());
    EXPECT_EQ(ids(drawer->model->items.get()), (std::vector<std::string>{"app#0", "app#1"}));
    EXPECT_EQ(drawer->model->images.get().at("app#1"), picture);
    EXPECT_FALSE(drawer->model->shown.get());
    EXPECT_TRUE(panelVisible()) << "the panel is on screen at once";
    runUntilIdle();
    EXPECT_TRUE(drawer->model->shown.get());

    // Shown again while open: back to the hidden look first, moved at once.
    drawer->show(items(2), Rect(800, 945, 26, 37), screen());
    EXPECT_FALSE(drawer->model->shown.get());
    EXPECT_DOUBLE_EQ(card().maxX(), 828);
    const ui::SceneNode* first = scene().find("app#0");
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->presentedOpacity, 0) << "no closing animation in between";
    runUntilIdle();
    EXPECT_TRUE(drawer->model->shown.get());
}

TEST_F(DrawerTest, UpdateKeepsTheRightEdgeAndItemsWithTheSameIds) {
    open(items(2));
    Rect before = panelFrame();

    std::vector<MenuItem> moved = items(2);
    for (auto& i : moved)
        i.frame.origin.x = 1200;
    auto picture = PlatformImage::imageWithSize(Size{20, 18}, false, nullptr);
    drawer->update(moved, {{"app#0", picture}});
    EXPECT_DOUBLE_EQ(drawer->model->items.get()[0].frame.minX(), -500)
        << "the frames the drawer was filled with stay";
    EXPECT_EQ(drawer->model->images.get().at("app#0"), picture);

    std::vector<MenuItem> reordered{item("app#1"), item("app#0")};
    drawer->update(reordered, {});
    EXPECT_EQ(ids(drawer->model->items.get()), (std::vector<std::string>{"app#1", "app#0"}));

    for (int count : {5, 1}) {
        SCOPED_TRACE(count);
        drawer->update(items(count), {});
        EXPECT_DOUBLE_EQ(panelFrame().maxX(), before.maxX());
        EXPECT_DOUBLE_EQ(panelFrame().minY(), before.minY());
        EXPECT_DOUBLE_EQ(panelFrame().height(), before.height());
        EXPECT_DOUBLE_EQ(panelFrame().width(), drawer->panel()->contentView()->fittingSize().width);
    }

    // Pictures only.
    drawer->update(std::nullopt, {{"app#0", picture}});
    EXPECT_EQ(drawer->model->items.get().size(), 1u);
    EXPECT_EQ(drawer->model->images.get().size(), 1u);
}

TEST_F(DrawerTest, UpdateWhileHiddenChangesNothing) {
    open(items(2));
    drawer->hide();
    Rect frame = panelFrame();
    auto picture = PlatformImage::imageWithSize(Size{20, 18}, false, nullptr);
    drawer->update(items(4), {{"app#0", picture}});
    EXPECT_EQ(drawer->model->items.get().size(), 2u);
    EXPECT_TRUE(drawer->model->images.get().empty());
    EXPECT_EQ(panelFrame(), frame);
}

TEST_F(DrawerTest, HideAnimatesOutThenOrdersThePanelOut) {
    drawer->hide();
    EXPECT_EQ(hides, 0) << "nothing to hide";

    open(items(2));
    drawer->hide();
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(drawer->model->shown.get());
    advance(0.259);
    EXPECT_TRUE(panelVisible()) << "still animating away";
    advance(0.001);
    EXPECT_FALSE(panelVisible());
    drawer->hide();
    EXPECT_EQ(hides, 1);
}

TEST_F(DrawerTest, ItsViewIsOnScreenWhileThePanelIs) {
    open(items(2));
    EXPECT_TRUE(drawer->hostingView().isOnScreen());
    drawer->hide();
    advance(0.26);
    ASSERT_FALSE(panelVisible());
    EXPECT_FALSE(drawer->hostingView().isOnScreen());
}

TEST_F(DrawerTest, ShowWithinTheClosingTimeKeepsThePanel) {
    open(items(2));
    drawer->hide();
    advance(0.1);
    open(items(2));
    advance(0.3);
    EXPECT_TRUE(panelVisible());
    EXPECT_TRUE(drawer->model->shown.get());
}

TEST_F(DrawerTest, HideBeforeTheNextTurnDoesNothing) {
    drawer->show(items(2), Rect(1300, 945, 26, 37), screen());
    drawer->hide();
    EXPECT_EQ(hides, 0);
    advance(0.3);
    EXPECT_TRUE(drawer->model->shown.get()) << "the drawer opens all the same";
    EXPECT_TRUE(panelVisible());
}

// Clicks go by where the drawer is going, not by what it shows on the way:
// a closing drawer takes no second click, an opening one takes the first.
TEST_F(DrawerTest, ClicksFollowTheTargetOfItsAnimation) {
    open(items(2));
    runUntilIdle();  // shown: the buttons start fading in
    // A moment in, when the panel's pixels are no longer fully transparent.
    advance(30ms);
    const ui::SceneNode* fading = scene().find("app#0");
    ASSERT_NE(fading, nullptr);
    ASSERT_LT(fading->presentedOpacity, 1);
    Point first = centreOf("app#0");
    click(first);
    EXPECT_EQ(picks, (std::vector<Pick>{{"app#0", false}})) << "fading in";

    advance(1);
    drawer->hide();
    runUntilIdle();
    ASSERT_TRUE(panelVisible());
    ASSERT_GT(scene().find("app#0")->presentedOpacity, 0) << "still fading out";
    click(first);
    EXPECT_EQ(picks.size(), 1u) << "a second click on the closing drawer presses nothing";
}

// Two processes of one bundle give their items the same id: each button
// still shows in its own place and presses its own item.
TEST_F(DrawerTest, ItemsWithTheSameIdEachKeepTheirButton) {
    std::vector<MenuItem> twins{item("com.example.twin#0"), item("com.example.twin#0")};
    twins[0].pid = 201;
    twins[1].pid = 202;
    twins[1].title = "Zweiter";
    std::vector<pid_t> picked;
    drawer->onPick = [&](const MenuItem& i, bool) { picked.push_back(i.pid); };
    open(twins);
    advance(1);

    std::vector<const ui::SceneNode*> buttons = scene().findAll([](const ui::SceneNode& n) {
        return n.interaction && n.interaction->isButton && !n.removing;
    });
    ASSERT_EQ(buttons.size(), 2u) << scene().describe();
    EXPECT_NE(buttons[0]->visualFrame.midX(), buttons[1]->visualFrame.midX());
    EXPECT_NE(buttons[0]->id, buttons[1]->id);
    for (const ui::SceneNode* button : buttons) {
        // Left to right in the drawer, as listed.
        click(Point{panelFrame().minX() + button->visualFrame.midX(),
                    panelFrame().maxY() - button->visualFrame.midY()});
    }
    EXPECT_EQ(picked, (std::vector<pid_t>{201, 202}));
}

TEST_F(DrawerTest, ClicksInThePanel) {
    open(items(3));
    advance(1);
    auto& input = desktop().simEvents();

    // A right click with nothing under the pointer picks nothing.
    click(Point{card().minX() + 2, card().midY()}, Button::right);
    EXPECT_TRUE(picks.empty());

    // Left clicks reach the view and pick the item under the pointer.
    Point second = centreOf("app#1");
    input.mouseMoved(second);
    click(second);
    EXPECT_EQ(picks, (std::vector<Pick>{{"app#1", false}}));

    // A right click never reaches the view: it picks the hovered item.
    Point third = centreOf("app#2");
    input.mouseMoved(third);
    click(third, Button::right);
    EXPECT_EQ(picks.back(), (Pick{"app#2", true}));
    EXPECT_EQ(picks.size(), 2u);

    // The pointer leaving the panel clears the hover, and a stale id picks nothing.
    input.mouseMoved(Point{100, 100});
    runUntilIdle();
    EXPECT_EQ(drawer->model->hovered.get(), std::nullopt);
    drawer->model->hovered.set("gone#0");
    click(third, Button::right);
    EXPECT_EQ(picks.size(), 2u);
}

}  // namespace
}  // namespace sipo::testing
