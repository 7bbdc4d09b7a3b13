// The program's status items on the simulated desktop: each is an item of the
// menu bar model, with a button that takes clicks through target and action
// and a window whose frame follows the bar's layout.
#pragma once

#include <memory>
#include <string>

#include "platform/StatusBar.h"
#include "sim/MenuBar.h"

namespace sipo::sim {

class Desktop;
class SimStatusItem;

class SimStatusItemWindow : public StatusItemWindow {
  public:
    SimStatusItemWindow(Desktop& desktop, BarItem& item) : desktop_(desktop), item_(item) {}
    Rect frame() const override;
    std::optional<Screen> screen() const override;
    int windowNumber() const override;

  private:
    Desktop& desktop_;
    BarItem& item_;
};

class SimButton : public StatusBarButton {
  public:
    SimButton(Desktop& desktop, SimStatusItem& item);

    void setTarget(std::weak_ptr<ActionTarget> target) override { target_ = std::move(target); }
    void setAction(std::string selector) override { action_ = std::move(selector); }
    void sendActionOn(NSEventMask mask) override { mask_ = mask; }
    void setImage(ImageRef image) override;
    ImageRef image() const override { return image_; }
    void setAccessibilityLabel(std::string label) override { label_ = std::move(label); }
    std::string accessibilityLabel() const override { return label_; }
    void performClick() override;
    PlatformView& view() override { return *view_; }
    StatusItemWindow* window() override;

    // A mouse event on the button's window, as the desktop routes it.
    void handle(const Event& event);
    const std::string& action() const { return action_; }
    NSEventMask actionMask() const { return mask_; }
    bool isHighlighted() const { return highlighted_; }

  private:
    void sendAction();

    Desktop& desktop_;
    SimStatusItem& item_;
    std::weak_ptr<ActionTarget> target_;
    std::string action_;
    NSEventMask mask_ = NSEventMaskLeftMouseUp;
    ImageRef image_;
    std::string label_;
    std::shared_ptr<PlatformView> view_;
    SimStatusItemWindow window_;
    bool highlighted_ = false;
};

class SimStatusItem : public StatusItem {
  public:
    SimStatusItem(Desktop& desktop, std::shared_ptr<BarItem> bar);
    ~SimStatusItem() override;

    double length() const override { return bar_->length; }
    void setLength(double length) override;
    bool isVisible() const override { return bar_->visible; }
    void setVisible(bool visible) override;
    std::string autosaveName() const override { return bar_->autosaveName; }
    void setAutosaveName(std::string name) override;
    StatusBarButton* button() override { return &button_; }
    void setMenu(std::shared_ptr<Menu> menu) override { menu_ = std::move(menu); }
    std::shared_ptr<Menu> menu() const override { return menu_; }

    BarItem& bar() { return *bar_; }
    SimButton& simButton() { return button_; }

  private:
    Desktop& desktop_;
    std::shared_ptr<BarItem> bar_;
    SimButton button_;
    std::shared_ptr<Menu> menu_;
};

class SimStatusBar : public StatusBar {
  public:
    explicit SimStatusBar(Desktop& desktop) : desktop_(desktop) {}
    double thickness() const override;
    std::shared_ptr<StatusItem> statusItemWithLength(double length) override;

    // The program's status item that a bar item stands for, if any.
    SimStatusItem* itemFor(const BarItem& bar) const;
    std::vector<SimStatusItem*> items() const { return items_; }

  private:
    friend class SimStatusItem;
    Desktop& desktop_;
    std::vector<SimStatusItem*> items_;
};

}  // namespace sipo::sim
