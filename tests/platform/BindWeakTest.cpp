// A weakly bound member: called while its object lives, with the bound
// arguments before the call's; silent once the object is gone, and never the
// one that keeps it alive.
#include "platform/BindWeak.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sipo {
namespace {

struct Target {
    std::vector<std::string> calls;
    void record(const std::string& bound, int given) {
        calls.push_back(bound + " " + std::to_string(given));
    }
};

TEST(BindWeakTest, CallsWhileTheTargetLivesAndNotAfter) {
    auto target = std::make_shared<Target>();
    auto callback = bindWeak(&Target::record, std::weak_ptr<Target>(target), std::string("erst"));
    callback(1);
    callback(2);
    EXPECT_EQ(target->calls, (std::vector<std::string>{"erst 1", "erst 2"}));

    std::weak_ptr<Target> gone = target;
    target.reset();
    EXPECT_TRUE(gone.expired()) << "the callback must not hold its target";
    callback(3);  // nothing to call, and no fault
}

}  // namespace
}  // namespace sipo
