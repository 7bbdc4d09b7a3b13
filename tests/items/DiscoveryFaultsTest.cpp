// Faults of the desktop during discovery: an application that quits while
// its items are read, and one whose elements die between the list of its
// children and their frames. Discovery gives what it still can and no more.
#include <gtest/gtest.h>

#include "items/ItemsFixture.h"

namespace sipo::testing {
namespace {

TEST_F(ItemsTest, AnApplicationQuittingDuringDiscoveryLeavesTheOthersWhole) {
    auto first = launch("com.example.first", {item("A"), item("B")});
    auto second = launch("com.example.second", {item("C")});
    desktop().simAccessibility().tamper = [&](const std::string& attribute, AXError&, Value&) {
        // Its children are listed; then it is gone before their frames are read.
        if (attribute == "AXChildren" && first->running)
            desktop().simWorkspace().quit(*first);
    };
    std::vector<MenuItem> all = Items::all();
    desktop().simAccessibility().tamper = nullptr;
    EXPECT_TRUE(discover(first->pid).empty());
    EXPECT_TRUE(of(first->pid, all).empty());
    EXPECT_EQ(ids(of(second->pid, all)), (std::vector<std::string>{"com.example.second#0"}));
}

TEST_F(ItemsTest, AnswersOfTheWrongKindOrErrorsMidwaySkipOnlyThatItem) {
    // The system's own items are read first; the application's come after them.
    const int before = int(Items::all().size());
    auto app = launch("com.example.app", {item("A"), item("B"), item("C")});
    int sizes = -before;
    desktop().simAccessibility().tamper = [&](const std::string& attribute, AXError& error,
                                              Value& value) {
        if (attribute != "AXSize")
            return;
        ++sizes;
        if (sizes == 1)
            value = Value("22");  // text where a size belongs
        if (sizes == 2)
            error = kAXErrorInvalidUIElement;  // the element died in between
    };
    std::vector<MenuItem> mine = discover(app->pid);
    desktop().simAccessibility().tamper = nullptr;
    EXPECT_EQ(ids(mine), (std::vector<std::string>{"com.example.app#2"}));
}

}  // namespace
}  // namespace sipo::testing
