#include "sim/SimUserDefaults.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "sim/Desktop.h"
#include "sim/PropertyList.h"

namespace sipo::sim {

namespace {

std::filesystem::path asideName(const std::filesystem::path& file) {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::filesystem::path base = file;
    base += std::string(".unlesbar-") + stamp;
    std::filesystem::path candidate = base;
    for (int n = 2; std::filesystem::exists(candidate); ++n) {
        candidate = base;
        candidate += "-" + std::to_string(n);
    }
    return candidate;
}

}  // namespace

std::filesystem::path standardDefaultsFile() {
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        config = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        config = std::filesystem::path(home) / ".config";
    } else {
        config = std::filesystem::current_path();
    }
    return config / "sipo" / "defaults.plist";
}

SimUserDefaults::SimUserDefaults(Desktop& desktop, std::optional<std::filesystem::path> file)
    : desktop_(desktop), file_(std::move(file)) {
    load();
}

void SimUserDefaults::load() {
    if (!file_)
        return;
    std::error_code ec;
    if (!std::filesystem::exists(*file_, ec)) {
        std::filesystem::create_directories(file_->parent_path(), ec);
        save();
        return;
    }
    std::string reason;
    if (auto values = readPropertyListFile(*file_, reason)) {
        values_ = std::move(*values);
        return;
    }
    // Keep what the person had: move it aside, never write over it.
    std::filesystem::path aside = asideName(*file_);
    std::filesystem::rename(*file_, aside, ec);
    if (ec) {
        std::cerr << "sipo: Die Einstellungen in " << file_->string() << " sind unlesbar ("
                  << reason << ") und lassen sich nicht beiseitelegen (" << ec.message()
                  << "). Sipo beginnt mit leeren Einstellungen und lässt die Datei unangetastet.\n";
        file_.reset();
        return;
    }
    movedAside_ = aside;
    std::cerr << "sipo: Die Einstellungen in " << file_->string() << " sind unlesbar (" << reason
              << "). Die Datei liegt jetzt unter " << aside.string()
              << "; Sipo beginnt mit leeren Einstellungen.\n";
}

Value SimUserDefaults::objectForKey(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? Value() : it->second;
}

void SimUserDefaults::setObject(const Value& value, const std::string& key) {
    if (value.isNone()) {
        removeObjectForKey(key);
        return;
    }
    values_[key] = value;
    changed();
}

void SimUserDefaults::removeObjectForKey(const std::string& key) {
    values_.erase(key);
    changed();
}

// Said once when writes begin to fail, and once when they work again, so
// that the last word on standard error is always true.
void SimUserDefaults::save() {
    std::string reason;
    bool saved = writePropertyListFile(*file_, values_, reason);
    if (!saved && !reportedWriteFailure_) {
        std::cerr << "sipo: Die Einstellungen können nicht in " << file_->string()
                  << " gespeichert werden (" << reason << "); sie gelten nur bis zum Beenden.\n";
    } else if (saved && reportedWriteFailure_) {
        std::cerr << "sipo: Die Einstellungen werden wieder in " << file_->string()
                  << " gespeichert.\n";
    }
    reportedWriteFailure_ = !saved;
}

void SimUserDefaults::changed() {
    if (file_)
        save();
    desktop_.notificationCenter().postNotification(
        Notification{NSUserDefaultsDidChangeNotification, 0});
    desktop_.changed();
}

}  // namespace sipo::sim
