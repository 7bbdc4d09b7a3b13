// The drawer's whole road through the program's binary, from the example
// script: folded, the drawer under the chevron, the pick, the item's menu,
// the fold once it has closed.
#include <gtest/gtest.h>

#include "support/RunProgram.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

std::vector<json> dumpsOf(const std::string& script, int& status) {
    sipo::testing::ProgramRun run = sipo::testing::runProgram("--script " + script);
    status = run.status;
    std::vector<json> dumps;
    for (const std::string& line : run.outLines()) {
        auto parsed = json::parse(line, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << line;
        dumps.push_back(parsed);
    }
    return dumps;
}

bool onScreen(const json& dump, const std::string& id) {
    for (auto& item : dump["menubar"]) {
        if (item["id"] == id)
            return item["visible"].get<bool>();
    }
    ADD_FAILURE() << "no item " << id;
    return false;
}

TEST(DrawerScript, TheWholeRoad) {
    int status = -1;
    auto dumps = dumpsOf(std::string(SIPO_SOURCE_DIR) + "/examples/drawer.jsonl", status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(dumps.size(), 5u);
    const std::string vpn = "com.example.vpn#0";

    const json& folded = dumps[0];
    EXPECT_EQ(folded["state"], "collapsed");
    EXPECT_TRUE(folded["drawer"].is_null());
    EXPECT_FALSE(onScreen(folded, vpn));

    const json& open = dumps[1];
    EXPECT_EQ(open["state"], "collapsed");
    ASSERT_TRUE(open["drawer"].is_object());
    EXPECT_EQ(open["drawer"]["shown"], true);
    EXPECT_EQ(open["drawer"]["items"], json({vpn, "com.example.weather#0"}));
    // The card (the panel less 22 points) 4 below the 37-point menu bar,
    // 2 right of the chevron.
    auto frame = open["drawer"]["frame"];
    EXPECT_EQ(frame[1].get<double>() + 22, 37 + 4);
    auto toggle = open["status"]["toggle"]["frame"];
    EXPECT_EQ(frame[0].get<double>() + frame[2].get<double>() - 22,
              toggle[0].get<double>() + toggle[2].get<double>() + 2);
    EXPECT_EQ(open["timers"]["drawer"], 4.5);

    const json& picked = dumps[2];
    EXPECT_EQ(picked["state"], "expanded");
    EXPECT_EQ(picked["drawer"]["shown"], false) << "closing";
    EXPECT_TRUE(onScreen(picked, vpn));
    EXPECT_EQ(picked["actions"], json::parse(R"([{"id":"com.example.vpn#0","action":"AXPress"}])"));
    ASSERT_EQ(picked["windows"].size(), 1u);
    EXPECT_EQ(picked["windows"][0]["layer"], 101);

    const json& held = dumps[3];
    EXPECT_EQ(held["state"], "expanded") << "the item's menu is still open";
    EXPECT_TRUE(held["drawer"].is_null());

    const json& back = dumps[4];
    EXPECT_EQ(back["state"], "collapsed");
    EXPECT_TRUE(back["windows"].empty());
    EXPECT_FALSE(onScreen(back, vpn));
}

// Found by random use: with two applications that hang, each item lookup
// blocks the main thread longer than the closing spring, so the hide's
// ordering-out and the new opening fall due together.
TEST(DrawerScript, AnOpeningSoonAfterAHideStaysOnScreen) {
    namespace fs = std::filesystem;
    fs::path script =
        fs::temp_directory_path() / ("sipo-drawer-reopen-" + std::to_string(::getpid()) + ".jsonl");
    std::ofstream(script) << R"({"do":"defaults","write":{"sipo.welcomed":true}}
{"do":"app","bundle":"com.example.slow1","extras":"hang"}
{"do":"app","bundle":"com.example.slow2","extras":"hang"}
{"do":"app","bundle":"com.example.vpn","items":[{"title":"VPN"}]}
{"do":"start"}
{"do":"wait","s":3}
{"do":"click","on":"toggle"}
{"do":"wait","s":0.5}
{"do":"click","on":"toggle"}
{"do":"click","on":"toggle"}
{"do":"wait","s":1}
{"do":"dump"}
)";
    int status = -1;
    auto dumps = dumpsOf(script.string(), status);
    fs::remove(script);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(dumps.size(), 1u);
    ASSERT_TRUE(dumps[0]["drawer"].is_object()) << "the panel went off screen";
    EXPECT_EQ(dumps[0]["drawer"]["shown"], true);
    EXPECT_EQ(dumps[0]["drawer"]["items"], json({"com.example.vpn#0"}));
}

}  // namespace
