#include <gtest/gtest.h>

#include <type_traits>

#include "platform/Value.h"

namespace sipo {
namespace {

// A pointer is no Boolean: copying a text through its address must not compile.
static_assert(!std::is_constructible_v<Value, const std::string*>);
static_assert(!std::is_constructible_v<Value, const Value*>);
static_assert(!std::is_constructible_v<Value, const Array*>);
static_assert(!std::is_constructible_v<Value, void (*)()>);
static_assert(std::is_constructible_v<Value, const char*>);
static_assert(std::is_constructible_v<Value, std::nullptr_t>);

TEST(ValueTest, TextIsCopiedAsText) {
    Value text("sipo.delay");
    Value copy = *text.asText();
    EXPECT_EQ(copy.kind(), Value::Kind::text);
    EXPECT_EQ(copy, text);
    EXPECT_FALSE(copy.asBool());
}

}  // namespace
}  // namespace sipo
