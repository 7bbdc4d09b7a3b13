// The content of the settings window, which is also the welcome window.
//
// It holds the finishing button "Fertig", the window's default button:
// Return activates it and it runs `done`. The form, the hints and the
// demonstration are drawn by the view layer once it hosts this content.
#pragma once

#include <functional>
#include <memory>

#include "platform/View.h"

namespace sipo {

class SipoView : public PlatformView {
  public:
    explicit SipoView(std::function<void()> done) : done_(std::move(done)) {}

    static constexpr double width = 460;

    Size fittingSize() const override { return {width, 640}; }
    void keyDown(const Event& event) override;
    // The finishing button.
    void pressDone() { done_(); }

  private:
    std::function<void()> done_;
};

// A view controller that only shows the root view it is made with; its
// preferred content size is the root's fitting size.
class PlainViewController : public ViewController {
  public:
    explicit PlainViewController(std::shared_ptr<PlatformView> root) { setView(std::move(root)); }
};

}  // namespace sipo
