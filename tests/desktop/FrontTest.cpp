// The window front on a real X server (Xvfb, skipped where there is none):
// a window destroyed by another client ends the program cleanly, as closing
// it does, instead of Xlib's "BadWindow" and status 1.
#include <gtest/gtest.h>

// After gtest, whose names Xlib's macros (None) would take.
#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A real server answers on its own time; these bound how long a broken
// program can hold the suite, they are not timings under test.
constexpr auto patience = std::chrono::seconds(30);

bool haveXvfb() {
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

// Xvfb on the first free display, which it names on a pipe.
pid_t startXvfb(int& display) {
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        std::string fd = std::to_string(out[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24",
                 "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string number;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(out[0]);
    display = number.empty() ? -1 : std::atoi(number.c_str());
    return pid;
}

::Window findWindowNamed(Display* display, const std::string& prefix) {
    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    ::Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (std::string(name).rfind(prefix, 0) == 0)
                found = children[i];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

bool waitForExit(pid_t pid, int& status) {
    for (auto end = Clock::now() + patience; Clock::now() < end;) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(Front, AWindowDestroyedFromOutsideEndsTheProgramCleanly) {
    if (!haveXvfb())
        GTEST_SKIP() << "no Xvfb";
    int number = -1;
    pid_t server = startXvfb(number);
    ASSERT_GT(number, -1);
    std::string name = ":" + std::to_string(number);
    fs::path folder = fs::temp_directory_path() / ("sipo-front-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::path err = folder / "err";

    pid_t program = ::fork();
    if (program == 0) {
        ::setenv("DISPLAY", name.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        ::setenv("LSAN_OPTIONS",
                 "suppressions=" SIPO_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0", 1);
        ::freopen(err.c_str(), "w", stderr);
        ::freopen("/dev/null", "w", stdout);
        ::execl(SIPO_BINARY, SIPO_BINARY, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    Display* display = XOpenDisplay(name.c_str());
    ASSERT_TRUE(display);
    ::Window window = 0;
    for (auto end = Clock::now() + patience; !window && Clock::now() < end;) {
        window = findWindowNamed(display, "Sipo");
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(window, 0u) << "the window never came";
    if (window) {
        XDestroyWindow(display, window);
        XSync(display, False);
    }
    int status = 0;
    bool ended = waitForExit(program, status);
    if (!ended) {
        ::kill(program, SIGKILL);
        ::waitpid(program, &status, 0);
    }
    XCloseDisplay(display);
    ::kill(server, SIGTERM);
    ::waitpid(server, nullptr, 0);

    std::ifstream in(err);
    std::string said{std::istreambuf_iterator<char>(in), {}};
    fs::remove_all(folder);
    ASSERT_TRUE(ended) << said;
    ASSERT_TRUE(WIFEXITED(status)) << said;
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    EXPECT_NE(said.find("von außen geschlossen"), std::string::npos) << said;
    EXPECT_EQ(said.find("X Error"), std::string::npos) << said;
}

}  // namespace
