// Runs the program's binary as a user would, and hands back what it printed.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace sipo::testing {

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;

    std::vector<std::string> outLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

// `arguments` go to the binary as a shell would split them; `directory`, when
// given, is the working directory. The display is taken away unless asked
// for, so that the program never opens a window in a test; the leak checker
// of a sanitized build knows what the libraries keep for good.
inline ProgramRun runProgram(const std::string& arguments,
                             const std::filesystem::path& directory = {}) {
    namespace fs = std::filesystem;
    fs::path err = fs::temp_directory_path() / ("sipo-run-" + std::to_string(::getpid()) + ".err");
    std::string command;
    if (!directory.empty())
        command = "cd '" + directory.string() + "' && ";
    command += "env -u DISPLAY -u WAYLAND_DISPLAY LSAN_OPTIONS=suppressions=" SIPO_SOURCE_DIR
               "/tests/lsan.supp:print_suppressions=0 " +
               std::string(SIPO_BINARY) + " " + arguments + " 2>'" + err.string() + "'";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        run.out.append(buffer.data(), n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(err);
    run.err.assign(std::istreambuf_iterator<char>(e), {});
    fs::remove(err);
    return run;
}

}  // namespace sipo::testing
