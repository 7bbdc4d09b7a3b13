// The program without a display: it says so and plays its tour, one line
// and one picture per step; `--tour` plays another script the same way.
#include <gtest/gtest.h>

#include "support/RunProgram.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct SipoRun {
    int status = -1;
    std::vector<std::string> lines;  // standard output, then standard error
};

SipoRun runSipo(const fs::path& cwd, const std::string& args) {
    sipo::testing::ProgramRun run = sipo::testing::runProgram(args, cwd);
    sipo::testing::ProgramRun err{0, run.err, {}};
    std::vector<std::string> lines = run.outLines();
    for (auto& line : err.outLines())
        lines.push_back(line);
    return {run.status, lines};
}

fs::path freshFolder(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(Tour, WithoutADisplayTheProgramPlaysItsTour) {
    fs::path dir = freshFolder("sipo-tour-test");
    SipoRun run = runSipo(dir, "");
    ASSERT_EQ(run.status, 0);
    ASSERT_GE(run.lines.size(), 3u);
    EXPECT_NE(run.lines[0].find("Kein Bildschirm"), std::string::npos) << run.lines[0];
    // One line per step, each naming its picture, which is there.
    int steps = 0;
    for (const auto& line : run.lines) {
        if (line.rfind("Schritt ", 0) != 0)
            continue;
        ++steps;
        auto open = line.rfind('('), close = line.rfind(')');
        ASSERT_NE(open, std::string::npos) << line;
        fs::path picture = dir / line.substr(open + 1, close - open - 1);
        EXPECT_EQ(picture.parent_path().filename(), "sipo-tour");
        EXPECT_TRUE(fs::file_size(picture) > 10000) << picture;
    }
    EXPECT_GE(steps, 6);
    EXPECT_NE(run.lines.back().find("Rundgang fertig"), std::string::npos);
    fs::remove_all(dir);
}

TEST(Tour, AnotherScriptPlaysAsATourIntoTheNamedFolder) {
    fs::path dir = freshFolder("sipo-tour-own");
    std::ofstream(dir / "mine.jsonl") << "{\"do\":\"start\"}\n"
                                         "{\"do\":\"shot\",\"file\":\"a.png\",\"title\":\"Eins\"}\n"
                                         "{\"do\":\"shot\",\"file\":\"b.png\"}\n";
    SipoRun run = runSipo(dir, "--tour mine.jsonl --tour-dir bilder");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 3u);
    EXPECT_EQ(run.lines[0], "Schritt 1: Eins (bilder/a.png)");
    EXPECT_EQ(run.lines[1], "Schritt 2: b.png (bilder/b.png)");
    EXPECT_TRUE(fs::exists(dir / "bilder" / "b.png"));

    std::ofstream(dir / "bad.jsonl") << "{\"do\":\"shot\"}\n";
    SipoRun bad = runSipo(dir, "--tour bad.jsonl");
    EXPECT_EQ(bad.status, 2);
    ASSERT_EQ(bad.lines.size(), 1u);
    EXPECT_EQ(bad.lines[0].rfind("line 1: ", 0), 0u) << bad.lines[0];
    fs::remove_all(dir);
}

}  // namespace
