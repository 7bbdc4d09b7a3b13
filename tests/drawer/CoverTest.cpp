// The cover: a picture laid exactly over the menu bar, reused panel, clicks.
#include <gtest/gtest.h>

#include "drawer/Cover.h"
#include "support/SipoTest.h"

namespace sipo::testing {
namespace {

using Button = sim::SimEvents::Button;

class CoverTest : public SipoTest {
  protected:
    void SetUp() override {
        cover->onClick = [this] { ++clicks; };
    }
    static ImageRef picture(Size size) {
        return PlatformImage::imageWithBitmap(
            std::make_shared<Bitmap>(int(size.width), int(size.height)), size);
    }
    CoverView& view() { return dynamic_cast<CoverView&>(*cover->panel->contentView()); }

    std::shared_ptr<Cover> cover = Cover::make();
    int clicks = 0;
};

struct Recorder : GraphicsContext {
    void fillRoundedRect(Rect, double, double, Color) override {}
    void drawImage(const PlatformImage& image, Rect rect) override {
        drawn.push_back({&image, rect});
    }
    std::vector<std::pair<const PlatformImage*, Rect>> drawn;
};

TEST_F(CoverTest, LiesExactlyOverTheMenuBar) {
    // The left part of the notch screen's menu bar, 37 high.
    Rect bar(0, 945, 1100, 37);
    auto first = picture(Size{2200, 74});
    cover->show(first, bar);
    ASSERT_TRUE(cover->panel);
    EXPECT_EQ(cover->panel->frame(), bar);
    EXPECT_TRUE(cover->panel->isVisible());
    EXPECT_EQ(cover->panel->level, 26);
    EXPECT_TRUE(cover->panel->opaque);
    EXPECT_EQ(cover->panel->animationBehavior, NSWindowAnimationBehavior::none);
    EXPECT_EQ(cover->panel->collectionBehavior, 337u);
    EXPECT_EQ(cover->panel->styleMask(), NSWindowStyleMaskNonactivatingPanel);
    Screen screen = desktop().primaryScreen();
    EXPECT_EQ(cover->panel->constrainFrameRect(Rect(0, 960, 300, 40), &screen),
              Rect(0, 960, 300, 40))
        << "also above the visible frame";

    // A 2x capture fills the 1x frame exactly once.
    Recorder recorder;
    view().draw(recorder, Rect(0, 0, 10, 10));
    ASSERT_EQ(recorder.drawn.size(), 1u);
    EXPECT_EQ(recorder.drawn[0].first, first.get());
    EXPECT_EQ(recorder.drawn[0].second, Rect(0, 0, 1100, 37));

    // The next picture replaces the first in the same panel.
    Window* panel = cover->panel.get();
    auto second = picture(Size{900, 37});
    cover->show(second, Rect(0, 945, 900, 37));
    EXPECT_EQ(cover->panel.get(), panel);
    EXPECT_EQ(view().image, second);
    EXPECT_EQ(view().frame(), Rect(0, 0, 900, 37));
    EXPECT_EQ(cover->panel->frame(), Rect(0, 945, 900, 37));

    cover->panel->orderOut();
    cover->show(first, bar);
    EXPECT_EQ(cover->panel.get(), panel);
    EXPECT_TRUE(cover->panel->isVisible());
}

TEST_F(CoverTest, LeftAndRightClicksReportOnce) {
    cover->show(picture(Size{1100, 37}), Rect(0, 945, 1100, 37));
    click(Point{500, 960});
    EXPECT_EQ(clicks, 1);
    click(Point{500, 960}, Button::right);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(CoverView().image == nullptr);

    // The picture's view calls the cover's callback, not a copy of it.
    cover->onClick = [this] { clicks += 10; };
    click(Point{500, 960});
    EXPECT_EQ(clicks, 12);
}

}  // namespace
}  // namespace sipo::testing
