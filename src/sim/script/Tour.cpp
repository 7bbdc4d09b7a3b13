#include "sim/script/Tour.h"

#include <unistd.h>

#include <fstream>
#include <ostream>
#include <vector>

#include "platform/Platform.h"
#include "sim/Desktop.h"

namespace sipo::sim {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> executableFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::nullopt;
    return self.parent_path();
}

}  // namespace

std::optional<fs::path> shippedTour() {
    std::vector<fs::path> candidates;
    if (auto folder = executableFolder()) {
        candidates.push_back(*folder / "share" / "tour.jsonl");
        candidates.push_back(*folder / ".." / "share" / "sipo" / "tour.jsonl");
    }
#ifdef SIPO_SOURCE_DIR
    candidates.push_back(fs::path(SIPO_SOURCE_DIR) / "share" / "tour.jsonl");
#endif
    for (const auto& c : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(c, ec))
            return c.lexically_normal();
    }
    return std::nullopt;
}

int runTour(const ScriptProgram& program, const TourOptions& options, std::ostream& out,
            std::ostream& err) {
    std::optional<fs::path> file = options.file ? options.file : shippedTour();
    if (!file) {
        err << "line 0: der Rundgang (share/tour.jsonl) ist nicht zu finden; --tour DATEI nennt "
               "einen\n";
        return 2;
    }
    std::ifstream in(*file);
    if (!in) {
        err << "line 0: der Rundgang " << file->string() << " lässt sich nicht öffnen\n";
        return 2;
    }
    ScriptError error;
    auto commands = parseScript(in, error);
    if (!commands) {
        err << "line " << error.line << ": " << error.reason << "\n";
        return 2;
    }
    std::error_code ec;
    fs::create_directories(options.folder, ec);
    if (ec) {
        err << "line 0: der Ordner " << options.folder.string()
            << " lässt sich nicht anlegen: " << ec.message() << "\n";
        return 2;
    }

    // Every picture is one step: its file goes into the tour's folder and
    // its title is the line printed for it.
    struct Step {
        std::string file;
        std::string title;
    };
    auto steps = std::make_shared<std::vector<Step>>();
    for (auto& c : *commands) {
        if (c.name != "shot")
            continue;
        c.fields = c.parsedFields();
        fs::path shot = c.fields["file"].get<std::string>();
        if (shot.is_relative())
            shot = options.folder / shot;
        c.fields["file"] = shot.string();
        // A picture of a part of the screen goes with the step before it.
        if (c.fields.contains("frame"))
            continue;
        steps->push_back({shot.string(), c.fields.value("title", shot.filename().string())});
    }
    ScriptProgram tour = program;
    auto taken = std::make_shared<std::size_t>(0);
    tour.shot = [steps, taken, shot = program.shot, &out](const std::string& path,
                                                          std::string& reason) {
        if (!shot) {
            reason = "pictures of the desktop are not available";
            return false;
        }
        if (!shot(path, reason))
            return false;
        std::size_t n = ++*taken;
        const std::string& title = n <= steps->size() ? (*steps)[n - 1].title : path;
        out << "Schritt " << n << ": " << title << " (" << path << ")" << std::endl;
        return true;
    };

    Desktop desktop;
    desktop.setTextMetrics(options.textMetrics);
    PlatformInstallation installed(desktop);
    ScriptRunner runner(desktop, tour, std::move(*commands), out, err);
    int status = runner.run();
    desktop.shutdownProgram();
    if (status == 0) {
        out << "Rundgang fertig: " << *taken << " Bilder in " << options.folder.string() << "/"
            << std::endl;
    }
    return status;
}

}  // namespace sipo::sim
