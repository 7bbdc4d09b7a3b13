#include "sim/SampleApps.h"

#include "sim/Desktop.h"
#include "sim/SimWorkspace.h"

namespace sipo::sim {

namespace {

struct SampleItem {
    const char* title;
    const char* symbol;
    bool colored = false;
    AppItem::MenuKind menu = AppItem::MenuKind::popup;
};

struct SampleApp {
    bool right;  // next to the system's items, right of Sipo's
    const char* bundle;
    const char* name;
    std::vector<SampleItem> items;
};

// Started by hand, in this order.
const std::vector<SampleApp>& laterApps() {
    static const std::vector<SampleApp> apps{
        {true, "de.spielkiste.app", "Spielkiste", {{"Spiele", "gamecontroller.fill", true}}},
        {true, "de.lesezeichen.app", "Lesezeichen", {{"Leseliste", "bookmark.fill"}}},
        {true, "de.drucker.status", "Druckerstatus", {{"Drucker", "printer.fill"}}},
        {true, "de.blattgruen.app", "Blattgrün", {{"Energie", "leaf.fill", true}}},
    };
    return apps;
}

std::shared_ptr<App> launch(Desktop& desktop, const SampleApp& sample) {
    App app;
    app.pid = desktop.simWorkspace().nextPid();
    app.bundle = sample.bundle;
    app.name = sample.name;
    for (const auto& i : sample.items) {
        AppItem item;
        item.title = Value(std::string(i.title));
        item.symbol = i.symbol;
        item.colored = i.colored;
        item.menu = i.menu;
        item.width = 30;
        app.items.push_back(std::move(item));
    }
    return desktop.simWorkspace().launch(
        std::move(app), sample.right ? MenuBar::Placement::right : MenuBar::Placement::left);
}

}  // namespace

void addSampleApps(Desktop& desktop) {
    using Kind = AppItem::MenuKind;
    // In launch order. The system's own kind stand at the right end, where
    // folding leaves them; every other application's items come in at the
    // left end, so the last ones launched stand furthest left, behind the
    // housing and beyond.
    const std::vector<SampleApp> apps{
        {true, "com.apple.wifi", "WLAN", {{"WLAN", "wifi", false, Kind::popover}}},
        {true,
         "com.apple.battery",
         "Batterie",
         {{"Batterie", "battery.100percent", false, Kind::popover}}},
        {true,
         "com.apple.bluetooth",
         "Bluetooth",
         {{"Bluetooth", "bluetooth", false, Kind::popover}}},
        {true, "com.apple.sound", "Ton", {{"Ton", "speaker.wave.2.fill", false, Kind::popover}}},
        {false,
         "de.wetterwarte.app",
         "Wetterwarte",
         {{"Wetter", "cloud.sun.fill", true, Kind::popover}}},
        {false, "de.fokus.timer", "Fokus", {{"Fokus-Timer", "timer"}}},
        {false, "de.diktat.app", "Diktat", {{"Mikrofon", "mic.fill", true}}},
        {false, "de.wolke.sync", "Wolkensync", {{"Synchronisierung", "cloud.fill"}}},
        {false, "de.tresor.app", "Tresor", {{"Tresor", "lock.fill"}, {"Schlüssel", "key.fill"}}},
        {false,
         "de.werkbank.monitor",
         "Werkbank",
         {{"Prozessor", "cpu", false, Kind::popover},
          {"Speicher", "memorychip"},
          {"Temperatur", "thermometer"}}},
        {false,
         "de.notizblock.app",
         "Notizblock",
         {{"Notizen", "pencil"}, {"Ablage", "paperclip"}}},
        {false, "de.kalender.mini", "Kalender", {{"Termine", "calendar", false, Kind::popover}}},
        {false,
         "de.musik.leiste",
         "Musikleiste",
         {{"Musik", "music.note", true}, {"Kopfhörer", "headphones"}}},
        {false, "de.vpn.schild", "Schild VPN", {{"VPN", "shield.fill", true}}},
        {false, "de.hell.dunkel", "Hell-Dunkel", {{"Erscheinungsbild", "moon.fill"}}},
        {false,
         "de.ablage.box",
         "Ablagebox",
         {{"Ablagebox", "folder.fill"}, {"Teilen", "square.and.arrow.up"}}},
        {false, "de.glocke.app", "Glocke", {{"Mitteilungen", "bell.fill"}}},
        {false,
         "de.blitz.start",
         "Blitzstart",
         {{"Blitzstart", "bolt.fill", true}, {"Suche", "magnifyingglass"}}},
        {false, "de.farbe.pipette", "Pipette", {{"Farbe", "paintbrush.fill", true}}},
        {false, "de.globus.zeit", "Weltzeit", {{"Weltzeit", "globe"}}},
    };
    for (const auto& sample : apps)
        launch(desktop, sample);
}

std::shared_ptr<App> startSampleApp(Desktop& desktop) {
    for (const auto& sample : laterApps()) {
        if (!desktop.simWorkspace().appWithBundle(sample.bundle))
            return launch(desktop, sample);
    }
    return nullptr;
}

std::shared_ptr<App> quitSampleApp(Desktop& desktop) {
    const auto& apps = laterApps();
    for (auto sample = apps.rbegin(); sample != apps.rend(); ++sample) {
        if (auto app = desktop.simWorkspace().appWithBundle(sample->bundle)) {
            desktop.simWorkspace().quit(*app);
            return app;
        }
    }
    return nullptr;
}

}  // namespace sipo::sim
