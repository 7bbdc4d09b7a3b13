// The process: Sipo on the simulated desktop, interactive on the real clock
// or headless from a scenario script on the virtual clock.
//
//   sipo                         the interactive program in a window; without a
//                                display, the built-in tour headless
//   sipo --script FILE           a scenario ("-" reads standard input)
//        [--defaults FILE]       user defaults kept in that property list
//   sipo --tour [FILE]           the tour (or another script played as one)
//        [--tour-dir DIR]        where its pictures go (default sipo-tour/)
#include <cstring>
#include <fstream>
#include <iostream>

#include "app/AppDelegate.h"
#include "items/Items.h"
#include "platform/Platform.h"
#include "platform/ui/HostingView.h"
#include "sim/Desktop.h"
#include "sim/SampleApps.h"
#include "sim/SimApplication.h"
#include "sim/SimUserDefaults.h"
#include "sim/front/WindowFront.h"
#include "sim/render/Compositor.h"
#include "sim/render/Renderer.h"
#include "sim/script/JsonValue.h"
#include "sim/script/Script.h"
#include "sim/script/Tour.h"

namespace {

using nlohmann::json;
using namespace sipo;

const char* stateName(State s) {
    switch (s) {
        case State::collapsed:
            return "collapsed";
        case State::expanded:
            return "expanded";
        case State::all:
            return "all";
    }
    return "expanded";
}

std::shared_ptr<AppDelegate> programDelegate() {
    return std::dynamic_pointer_cast<AppDelegate>(platform().application().delegate());
}

json secondsUntil(const TimerRef& timer) {
    if (!timer || !timer->isValid())
        return nullptr;
    return toSeconds(timer->fireDate() - platform().loop().now());
}

// What a status item's button shows: the bar gives the line only its solid
// mark and the dashed separator only its dashed one.
json markOf(const std::shared_ptr<StatusItem>& item, const char* mark) {
    StatusBarButton* button = item ? item->button() : nullptr;
    if (!button || !button->image())
        return nullptr;
    return mark ? json(mark) : json("image");
}

json describeProgram() {
    auto delegate = programDelegate();
    if (!delegate || !delegate->bar)
        return json::object();
    Bar& bar = *delegate->bar;
    json d;
    d["state"] = stateName(bar.state);
    d["peek"] = bar.peek ? json(stateName(*bar.peek)) : json(nullptr);
    auto chevron = bar.chevron->image();
    d["chevron"] = chevron && chevron->kind() == PlatformImage::Kind::symbol
                       ? json(chevron->symbol().name)
                       : json(nullptr);
    d["marks"] = {{"toggle", markOf(bar.toggle, nullptr)},
                  {"line", markOf(bar.line, "solid")},
                  {"deep", markOf(bar.deep, "dashed")}};
    d["timers"] = {{"collapse", secondsUntil(bar.timer)},
                   {"drawer", secondsUntil(bar.drawerTimer)},
                   {"pack", secondsUntil(bar.packTimer)}};
    auto& desktop = dynamic_cast<sim::Desktop&>(platform());
    d["drawer"] = nullptr;
    Drawer& drawer = *bar.drawer;
    if (drawer.hasPanel() && drawer.panel()->isVisible()) {
        json ids = json::array();
        for (const MenuItem& item : drawer.model->items.peek())
            ids.push_back(item.id);
        const auto& hovered = drawer.model->hovered.peek();
        d["drawer"] = {
            {"shown", drawer.model->shown.peek()},
            {"frame", sim::jsonFromRect(desktop.toWindowServer(drawer.panel()->frame()))},
            {"items", ids},
            {"hovered", hovered ? json(*hovered) : json(nullptr)}};
    }
    d["cover"] = nullptr;
    if (auto& panel = bar.cover->panel) {
        d["cover"] = {{"up", panel->isVisible()},
                      {"frame", sim::jsonFromRect(desktop.toWindowServer(panel->frame()))}};
    }
    return d;
}

// The middle of the item's button in the open drawer, global coordinates.
std::optional<std::pair<double, double>> drawerItemCentre(const std::string& id) {
    auto delegate = programDelegate();
    if (!delegate || !delegate->bar)
        return std::nullopt;
    Drawer& drawer = *delegate->bar->drawer;
    if (!drawer.model->shown.peek() || !drawer.hasPanel() || !drawer.panel()->isVisible())
        return std::nullopt;
    const ui::SceneNode* button = drawer.hostingView().scene().find(id);
    // Still fully transparent at the very start of the opening, it takes no click.
    if (!button || button->presentedOpacity <= 0)
        return std::nullopt;
    // The host's scene runs from the panel's top left, y downwards.
    Rect panel = drawer.panel()->frame();
    return std::pair{panel.minX() + button->visualFrame.midX(),
                     panel.maxY() - button->visualFrame.midY()};
}

std::optional<std::pair<double, double>> coverCentre() {
    auto delegate = programDelegate();
    if (!delegate || !delegate->bar)
        return std::nullopt;
    auto& panel = delegate->bar->cover->panel;
    if (!panel || !panel->isVisible())
        return std::nullopt;
    return std::pair{panel->frame().midX(), panel->frame().midY()};
}

json discoverItems() {
    json list = json::array();
    for (const MenuItem& item : Items::all()) {
        list.push_back({{"id", item.id},
                        {"pid", item.pid},
                        {"frame", sim::jsonFromRect(item.frame)},
                        {"title", item.title},
                        {"appName", item.appName}});
    }
    return list;
}

sim::ScriptProgram program() {
    sim::ScriptProgram p;
    p.entryPoint = runApplication;
    p.describe = describeProgram;
    p.discover = discoverItems;
    p.shot = [](const std::string& file, std::string& reason) {
        render::Compositor compositor(dynamic_cast<sim::Desktop&>(platform()));
        return compositor.writePng(file, reason);
    };
    p.drawerItemCentre = drawerItemCentre;
    p.coverCentre = coverCentre;
    return p;
}

int usage(const char* reason) {
    if (reason)
        std::cerr << "sipo: " << reason << "\n";
    std::cerr << "Aufruf: sipo                              Sipo auf dem simulierten Schreibtisch\n"
                 "        sipo --script DATEI [--defaults DATEI]   ein Szenario ohne Fenster "
                 "(DATEI - liest "
                 "die Standardeingabe)\n"
                 "        sipo --tour [DATEI] [--tour-dir ORDNER]  der Rundgang ohne Fenster, "
                 "Bilder nach ORDNER (sipo-tour)\n";
    return 2;
}

int runScript(const std::string& file, const std::optional<std::string>& defaultsFile) {
    std::ifstream stream;
    std::istream* in = &std::cin;
    if (file != "-") {
        stream.open(file);
        if (!stream) {
            std::cerr << "line 0: the script " << file << " cannot be opened\n";
            return 2;
        }
        in = &stream;
    }
    sim::ScriptError error;
    auto commands = sim::parseScript(*in, error);
    if (!commands) {
        std::cerr << "line " << error.line << ": " << error.reason << "\n";
        return 2;
    }
    sim::DesktopOptions options;
    if (defaultsFile)
        options.defaultsFile = *defaultsFile;
    sim::Desktop desktop(options);
    PlatformInstallation installed(desktop);
    sim::ScriptRunner runner(desktop, program(), std::move(*commands), std::cout, std::cerr);
    int status = runner.run();
    desktop.shutdownProgram();
    return status;
}

std::string summary(sim::Desktop& desktop) {
    auto delegate = programDelegate();
    if (!delegate || !delegate->bar)
        return {};
    Bar& bar = *delegate->bar;
    std::string line = std::string("Zustand ") + stateName(bar.state);
    line += ", Strich " + std::to_string(int(bar.line->length()));
    line += ", Punkte " +
            std::string(bar.deep->isVisible() ? std::to_string(int(bar.deep->length())) : "aus");
    auto image = bar.chevron->image();
    line += ", Pfeil " + (image ? image->symbol().name : std::string("keiner"));
    bool window = delegate->window && delegate->window->isVisible();
    line += std::string(", Einstellungsfenster ") + (window ? "offen" : "zu");
    if (desktop.beeps)
        line += ", Signaltöne " + std::to_string(desktop.beeps);
    return line;
}

int runTour(const sim::TourOptions& options) {
    auto metrics = render::PangoTextMetrics::install();
    return sim::runTour(program(), options, std::cout, std::cerr);
}

// With a display, Sipo runs in a window of the desktop on the real clock;
// without one, it says so and plays its tour.
int runInteractive(const sim::TourOptions& tour) {
    std::string reason;
    if (!sim::WindowFront::displayAvailable(reason)) {
        std::cout << "Kein Bildschirm (" << reason
                  << "): Sipo spielt seinen Rundgang ohne Fenster, die Bilder kommen nach "
                  << tour.folder.string() << "/." << std::endl;
        return runTour(tour);
    }
    sim::DesktopOptions options;
    options.virtualClock = false;
    options.defaultsFile = sim::standardDefaultsFile();
    sim::Desktop desktop(options);
    PlatformInstallation installed(desktop);
    auto metrics = render::PangoTextMetrics::install();
    auto front = sim::WindowFront::open(desktop, reason);
    if (!front) {
        std::cerr << "sipo: " << reason << std::endl;
        return 1;
    }
    sim::addSampleApps(desktop);
    std::string last;
    front->onPump = [&] {
        std::string now = summary(desktop);
        if (now.empty() || now == last)
            return;
        last = now;
        std::cout << now << std::endl;
    };
    desktop.setInputSource(front.get());
    std::cout << "Sipo läuft auf dem simulierten Schreibtisch; Schließen des Fensters beendet."
              << std::endl;
    desktop.startProgram(runApplication);
    desktop.setInputSource(nullptr);
    desktop.shutdownProgram();
    front.reset();
    std::cout << "Sipo beendet." << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> script, defaults;
    bool tour = false;
    sim::TourOptions tourOptions;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--script" || arg == "--defaults") {
            if (i + 1 >= argc)
                return usage((arg + " braucht eine DATEI").c_str());
            (arg == "--script" ? script : defaults) = argv[++i];
        } else if (arg == "--tour") {
            tour = true;
            if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
                tourOptions.file = argv[++i];
        } else if (arg == "--tour-dir" && i + 1 < argc) {
            tourOptions.folder = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            usage(nullptr);
            return 0;
        } else {
            return usage(("unbekanntes Argument " + arg).c_str());
        }
    }
    if (defaults && !script)
        return usage("--defaults gilt nur mit --script");
    if (script && tour)
        return usage("--script und --tour schließen sich aus");
    if (script)
        return runScript(*script, defaults);
    if (tour)
        return runTour(tourOptions);
    return runInteractive(tourOptions);
}
