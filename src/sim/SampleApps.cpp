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
    const char* bundle;
    const char* name;
    std::vector<SampleItem> items;
};

}  // namespace

void addSampleApps(Desktop& desktop) {
    using Kind = AppItem::MenuKind;
    // In launch order; each application's items come in at the left end,
    // so the last ones launched stand furthest left, near the housing.
    const std::vector<SampleApp> apps{
        {"com.apple.wifi", "WLAN", {{"WLAN", "wifi", false, Kind::popover}}},
        {"com.apple.battery",
         "Batterie",
         {{"Batterie", "battery.100percent", false, Kind::popover}}},
        {"com.apple.bluetooth", "Bluetooth", {{"Bluetooth", "bluetooth", false, Kind::popover}}},
        {"com.apple.sound", "Ton", {{"Ton", "speaker.wave.2.fill", false, Kind::popover}}},
        {"de.wetterwarte.app", "Wetterwarte", {{"Wetter", "cloud.sun.fill", true, Kind::popover}}},
        {"de.fokus.timer", "Fokus", {{"Fokus-Timer", "timer"}}},
        {"de.diktat.app", "Diktat", {{"Mikrofon", "mic.fill", true}}},
        {"de.wolke.sync", "Wolkensync", {{"Synchronisierung", "cloud.fill"}}},
        {"de.tresor.app", "Tresor", {{"Tresor", "lock.fill"}, {"Schlüssel", "key.fill"}}},
        {"de.werkbank.monitor",
         "Werkbank",
         {{"Prozessor", "cpu", false, Kind::popover},
          {"Speicher", "memorychip"},
          {"Temperatur", "thermometer"}}},
        {"de.notizblock.app", "Notizblock", {{"Notizen", "pencil"}, {"Ablage", "paperclip"}}},
        {"de.kalender.mini", "Kalender", {{"Termine", "calendar", false, Kind::popover}}},
        {"de.musik.leiste",
         "Musikleiste",
         {{"Musik", "music.note", true}, {"Kopfhörer", "headphones"}}},
        {"de.vpn.schild", "Schild VPN", {{"VPN", "shield.fill", true}}},
        {"de.hell.dunkel", "Hell-Dunkel", {{"Erscheinungsbild", "moon.fill"}}},
        {"de.ablage.box",
         "Ablagebox",
         {{"Ablagebox", "folder.fill"}, {"Teilen", "square.and.arrow.up"}}},
        {"de.glocke.app", "Glocke", {{"Mitteilungen", "bell.fill"}}},
        {"de.blitz.start",
         "Blitzstart",
         {{"Blitzstart", "bolt.fill", true}, {"Suche", "magnifyingglass"}}},
        {"de.farbe.pipette", "Pipette", {{"Farbe", "paintbrush.fill", true}}},
        {"de.globus.zeit", "Weltzeit", {{"Weltzeit", "globe"}}},
    };
    for (const auto& sample : apps) {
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
        desktop.simWorkspace().launch(std::move(app), MenuBar::Placement::left);
    }
}

}  // namespace sipo::sim
