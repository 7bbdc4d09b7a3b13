#include "drawer/Cover.h"

#include "platform/BindWeak.h"

namespace sipo {

namespace {

// One above the system's status windows, below the drawer (28).
constexpr int coverLevel = 26;
// Can join all spaces, stationary, ignores the window cycle, full-screen auxiliary.
constexpr NSWindowCollectionBehavior everywhere = 1 | 16 | 64 | 256;

}  // namespace

Rect CoverPanel::constrainFrameRect(Rect frame, const Screen*) {
    // The picture must lie exactly where the menu bar is.
    return frame;
}

void CoverView::draw(GraphicsContext& context, Rect) {
    if (image)
        context.drawImage(*image, bounds());
}

void CoverView::mouseDown(const Event&) {
    onClick();
}

void CoverView::rightMouseDown(const Event&) {
    onClick();
}

void Cover::show(ImageRef image, Rect frame) {
    if (!panel) {
        panel = std::make_shared<CoverPanel>(frame, NSWindowStyleMaskNonactivatingPanel,
                                             NSBackingStoreType::buffered, false);
    }
    panel->setLevel(coverLevel);
    panel->opaque = true;
    panel->hasShadow = false;
    panel->animationBehavior = NSWindowAnimationBehavior::none;
    panel->hidesOnDeactivate = false;
    panel->collectionBehavior = everywhere;

    auto view = std::make_shared<CoverView>(Rect(0, 0, frame.width(), frame.height()));
    view->image = std::move(image);
    view->onClick = bindWeak(&Cover::onClick, weak_from_this());
    panel->setContentView(view);
    panel->setFrame(frame, true);
    panel->orderFrontRegardless();
}

}  // namespace sipo
