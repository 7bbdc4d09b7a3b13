// The system status bar (NSStatusBar, NSStatusItem, NSStatusBarButton),
// passed through. The button's target is a proxy that hands its action to
// the boundary's target; the button's platform view (where the bar centres
// its chevron) is shown by a bridge view inside the button.
#include "macos/Actions.h"
#include "macos/Conversions.h"
#include "macos/Drawing.h"
#include "macos/MacPlatform.h"

namespace sipo {

namespace {

class MacStatusItemWindow : public StatusItemWindow {
  public:
    explicit MacStatusItemWindow(NSStatusBarButton* button) : button_(button) {}
    Rect frame() const override {
        NSWindow* window = button_.window;
        return window ? mac::fromCG(window.frame) : Rect();
    }
    std::optional<Screen> screen() const override {
        NSScreen* screen = button_.window.screen;
        if (!screen)
            return std::nullopt;
        return mac::screenFromNS(screen);
    }
    int windowNumber() const override { return int(button_.window.windowNumber); }

  private:
    __weak NSStatusBarButton* button_;
};

class MacStatusBarButton : public StatusBarButton {
  public:
    explicit MacStatusBarButton(NSStatusBarButton* button)
        : button_(button),
          proxy_([[SipoActionProxy alloc] initWithTarget:{} hasTarget:YES selector:{}]),
          root_(std::make_shared<PlatformView>(mac::fromCG(button.bounds))),
          bridge_([[SipoViewBridge alloc] initWithView:root_]),
          window_(button) {
        button_.target = proxy_;
        button_.action = @selector(performAction:);
        bridge_.frame = button.bounds;
        bridge_.interactive = NO;
        bridge_.autoresizingMask = NSViewWidthSizable | NSViewHeightSizable;
        [button_ addSubview:bridge_];
    }

    void setTarget(std::weak_ptr<ActionTarget> target) override { [proxy_ setTarget:target]; }
    void setAction(std::string selector) override { [proxy_ setSelectorName:selector]; }
    void sendActionOn(NSEventMask mask) override {
        [button_ sendActionOn:static_cast<::NSEventMask>(mask)];
    }

    void setImage(ImageRef image) override {
        image_ = std::move(image);
        button_.image = image_ ? mac::toNS(*image_) : nil;
    }
    ImageRef image() const override { return image_; }

    void setAccessibilityLabel(std::string label) override {
        [button_ setAccessibilityLabel:mac::toNS(label)];
    }
    std::string accessibilityLabel() const override {
        return mac::fromNS([button_ accessibilityLabel]);
    }

    void performClick() override { [button_ performClick:nil]; }
    PlatformView& view() override { return *root_; }
    StatusItemWindow* window() override { return button_.window ? &window_ : nullptr; }

    // The item's length changed: the platform view follows the button.
    void layout() {
        root_->setFrame(mac::fromCG(button_.bounds));
        [bridge_ refreshIfChanged];
    }

  private:
    NSStatusBarButton* button_;
    SipoActionProxy* proxy_;
    ImageRef image_;
    std::shared_ptr<PlatformView> root_;
    SipoViewBridge* bridge_;
    MacStatusItemWindow window_;
};

class MacStatusItem : public StatusItem {
  public:
    explicit MacStatusItem(NSStatusItem* item) : item_(item) {
        if (item.button)
            button_ = std::make_unique<MacStatusBarButton>(item.button);
    }
    ~MacStatusItem() override { [[NSStatusBar systemStatusBar] removeStatusItem:item_]; }

    double length() const override { return item_.length; }
    void setLength(double length) override {
        item_.length = length;
        if (button_)
            button_->layout();
    }
    bool isVisible() const override { return item_.visible; }
    void setVisible(bool visible) override { item_.visible = visible; }
    std::string autosaveName() const override { return mac::fromNS(item_.autosaveName); }
    void setAutosaveName(std::string name) override { item_.autosaveName = mac::toNS(name); }
    StatusBarButton* button() override { return button_.get(); }

    void setMenu(std::shared_ptr<Menu> menu) override {
        menu_ = std::move(menu);
        item_.menu = menu_ ? mac::toNS(*menu_) : nil;
    }
    std::shared_ptr<Menu> menu() const override { return menu_; }

  private:
    NSStatusItem* item_;
    std::unique_ptr<MacStatusBarButton> button_;
    std::shared_ptr<Menu> menu_;
};

class MacStatusBar : public StatusBar {
  public:
    double thickness() const override { return [NSStatusBar systemStatusBar].thickness; }
    std::shared_ptr<StatusItem> statusItemWithLength(double length) override {
        NSStatusItem* item = [[NSStatusBar systemStatusBar] statusItemWithLength:length];
        return std::make_shared<MacStatusItem>(item);
    }
};

}  // namespace

std::unique_ptr<StatusBar> makeMacStatusBar() {
    return std::make_unique<MacStatusBar>();
}

}  // namespace sipo
