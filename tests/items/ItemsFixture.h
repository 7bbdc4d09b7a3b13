// The desktop fixture with a few conveniences for menu bar item tests:
// launching an application from a compact description and picking out the
// discovered items of one process.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "items/Items.h"
#include "sim/AppMenus.h"
#include "support/SipoTest.h"

namespace sipo::testing {

class ItemsTest : public SipoTest {
  protected:
    using SipoTest::SipoTest;

    static sim::AppItem item(Value title = Value(), double width = 22) {
        sim::AppItem i;
        i.title = std::move(title);
        i.width = width;
        return i;
    }
    std::shared_ptr<sim::App> launch(sim::App app,
                                     sim::MenuBar::Placement at = sim::MenuBar::Placement::left) {
        if (!app.pid)
            app.pid = desktop().simWorkspace().nextPid();
        return desktop().simWorkspace().launch(std::move(app), at);
    }
    std::shared_ptr<sim::App> launch(std::string bundle, std::vector<sim::AppItem> items,
                                     sim::ExtrasAnswer extras = sim::ExtrasAnswer::ok,
                                     sim::MenuBar::Placement at = sim::MenuBar::Placement::left) {
        sim::App app;
        app.bundle = bundle;
        app.name = bundle;
        app.items = std::move(items);
        app.extras = extras;
        return launch(std::move(app), at);
    }
    // Right of every item but the system's: right of the program's line.
    std::shared_ptr<sim::App> launchRight(std::string bundle, std::vector<sim::AppItem> items) {
        return launch(std::move(bundle), std::move(items), sim::ExtrasAnswer::ok,
                      sim::MenuBar::Placement::right);
    }

    // The discovered items of one process, in discovery order.
    static std::vector<MenuItem> of(pid_t pid, const std::vector<MenuItem>& all) {
        std::vector<MenuItem> mine;
        std::copy_if(all.begin(), all.end(), std::back_inserter(mine),
                     [&](const MenuItem& i) { return i.pid == pid; });
        return mine;
    }
    std::vector<MenuItem> discover(pid_t pid) { return of(pid, Items::all()); }
    static std::vector<std::string> ids(const std::vector<MenuItem>& items) {
        std::vector<std::string> list;
        for (auto& i : items)
            list.push_back(i.id);
        return list;
    }
    int& requests() { return desktop().simAccessibility().requests; }
};

}  // namespace sipo::testing
