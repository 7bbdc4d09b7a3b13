// The drawer's whole road through the program's binary, from the example
// script: folded, the drawer under the chevron, the pick, the item's menu,
// the fold once it has closed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

std::vector<json> dumpsOf(const std::string& script, int& status) {
    std::string command = std::string(SIPO_BINARY) + " --script " + script + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        out.append(buffer.data(), n);
    int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::vector<json> dumps;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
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

}  // namespace
