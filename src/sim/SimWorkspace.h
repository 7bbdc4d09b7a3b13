// Running applications and the workspace's services on the simulated desktop.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Workspace.h"
#include "sim/Apps.h"
#include "sim/MenuBar.h"

namespace sipo::sim {

class Desktop;

class SimWorkspace : public Workspace {
  public:
    explicit SimWorkspace(Desktop& desktop);

    std::vector<RunningApplication> runningApplications() const override;
    NotificationCenter& notificationCenter() override { return center_; }
    bool accessibilityDisplayShouldReduceMotion() const override;
    bool openURL(const std::string& url) override;
    pid_t processIdentifier() const override { return sipoPid; }

    // An application starts; with the program running, the launch is announced.
    // Its process identifier must be free (see `nextPid`): std::invalid_argument
    // otherwise.
    std::shared_ptr<App> launch(App app, MenuBar::Placement placement);
    // The next free process identifier (from 100 upwards).
    pid_t nextPid();
    bool quit(const std::string& bundle);
    void quit(App& app);
    void programLaunched();
    std::shared_ptr<App> app(pid_t pid) const;
    // An application changes one of its items, named by the program's id
    // (owner "#" index): its width (the menu bar lays out again), title, or
    // what it draws. False when there is no such item.
    struct ItemChange {
        std::optional<double> width = std::nullopt;
        std::optional<std::string> title = std::nullopt;
        std::optional<std::string> symbol = std::nullopt;
        std::optional<bool> colored = std::nullopt;
    };
    bool changeItem(const std::string& id, const ItemChange& change);
    std::shared_ptr<App> appWithBundle(const std::string& bundle) const;
    const std::vector<std::shared_ptr<App>>& apps() const { return apps_; }

  private:
    Desktop& desktop_;
    NotificationCenter center_;
    std::vector<std::shared_ptr<App>> apps_;  // in launch order, Sipo's place included
    pid_t nextPid_ = 100;
    bool programIn_ = false;
    std::size_t programIndex_ = 0;
};

}  // namespace sipo::sim
