// The script interface of the pictures and the peek, through the binary:
// an application changing its item, the capture's cost and failures, and
// the dump's pictures, cover size, drawer looks and screenshot count.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/RunProgram.h"

namespace {

using nlohmann::json;

struct ScriptResult {
    int status = -1;
    std::vector<json> dumps;
    std::string err;
};

ScriptResult run(const std::string& script) {
    namespace fs = std::filesystem;
    fs::path file =
        fs::temp_directory_path() / ("sipo-pictures-" + std::to_string(::getpid()) + ".jsonl");
    std::ofstream(file) << script;
    sipo::testing::ProgramRun program = sipo::testing::runProgram("--script " + file.string());
    fs::remove(file);
    ScriptResult result{program.status, {}, program.err};
    for (const std::string& line : program.outLines())
        result.dumps.push_back(json::parse(line));
    return result;
}

const char* const setup =
    R"({"do":"app","bundle":"com.example.w","name":"W","items":[{"title":"Wetter","symbol":"cloud.sun.fill"},{"title":"Herz","symbol":"heart.fill","colored":true},{"title":"Leer"}]}
{"do":"item","id":"com.example.w#2","set":{"symbol":"nichts.bekanntes"}}
{"do":"defaults","write":{"sipo.welcomed":true}}
{"do":"start"}
{"do":"wait","s":1.5}
)";

TEST(PictureScript, ThePeekShowsPicturesAndTheDumpTellsOfThem) {
    ScriptResult r = run(std::string(setup) + R"({"do":"dump"}
{"do":"capture","cost":0.1}
{"do":"click","on":"toggle"}
{"do":"wait","s":0.1}
{"do":"dump"}
{"do":"wait","s":1}
{"do":"dump"}
)");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u);
    // Taken at the start, before the bar folded: 22 + 4 points by the band of
    // 37, at scale 2.
    const json& started = r.dumps[0];
    EXPECT_EQ(started["captures"], 1);
    EXPECT_EQ(started["images"]["com.example.w#0"], json({{"template", true}, {"size", {52, 74}}}));
    EXPECT_EQ(started["images"]["com.example.w#1"]["template"], false);
    EXPECT_FALSE(started["images"].contains("com.example.w#2")) << "it draws nothing";

    // The snapshot took 0.1 s: the cover is up with the strip up to the line.
    const json& covered = r.dumps[1];
    EXPECT_EQ(covered["captures"], 2);
    ASSERT_TRUE(covered["cover"].is_object());
    EXPECT_EQ(covered["cover"]["up"], true);
    double width = covered["cover"]["frame"][2].get<double>();
    EXPECT_EQ(covered["cover"]["size"], json({int(width * 2), 74}));
    EXPECT_EQ(covered["drawer"]["looks"], json({{"com.example.w#0", "picture"},
                                                {"com.example.w#1", "picture"},
                                                {"com.example.w#2", "icon"}}));

    const json& peeking = r.dumps[2];
    EXPECT_EQ(peeking["peek"], "expanded");
    EXPECT_EQ(peeking["chevron"], "chevron.left");
    EXPECT_EQ(peeking["captures"], 3) << "the first refresh";
}

TEST(PictureScript, AFailingCaptureKeepsTheOldPicturesAndAChangedItemIsTakenAgain) {
    ScriptResult r = run(std::string(setup) + R"({"do":"click","on":"toggle"}
{"do":"wait","s":1}
{"do":"capture","fail":true}
{"do":"item","id":"com.example.w#0","set":{"width":40,"title":"Neu"}}
{"do":"wait","s":2.1}
{"do":"dump"}
{"do":"capture","fail":false}
{"do":"wait","s":1.1}
{"do":"dump"}
)");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(r.dumps[0]["images"]["com.example.w#0"]["size"], json({52, 74}));
    EXPECT_EQ(r.dumps[0]["drawer"]["shown"], true) << "nothing shown to the user";
    EXPECT_EQ(r.dumps[1]["images"]["com.example.w#0"]["size"], json({88, 74}));
}

TEST(PictureScript, BadPictureCommandsStopBeforeAnythingRuns) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"do":"item","id":"B#0"})", "line 1: "},
        {R"({"do":"item","id":"B#0","set":{"width":-1}})", "\"width\" in \"set\""},
        {R"({"do":"item","id":"B#0","set":{"colour":true}})", "\"set\" has no field \"colour\""},
        {R"({"do":"capture"})", "needs \"cost\" or \"fail\""},
        {R"({"do":"capture","cost":-0.1})", "\"cost\" must be"},
    };
    for (const auto& [script, message] : cases) {
        ScriptResult r = run(std::string(script) + "\n");
        EXPECT_EQ(r.status, 2) << script;
        EXPECT_NE(r.err.find(message), std::string::npos) << script << ": " << r.err;
    }
    ScriptResult missing = run("{\"do\":\"start\"}\n{\"do\":\"item\",\"id\":\"B#9\",\"set\":{}}\n");
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.err.find("line 2: no running application has the item \"B#9\""),
              std::string::npos)
        << missing.err;
}

}  // namespace
