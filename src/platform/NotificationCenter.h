// Notification centres (the default one and the workspace's), as the platform
// offers them: observers register for a name and are delivered on the main
// queue, on a later turn of the loop than the post.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sipo {

class MainLoop;

inline constexpr const char* NSUserDefaultsDidChangeNotification =
    "NSUserDefaultsDidChangeNotification";
inline constexpr const char* NSWorkspaceDidLaunchApplicationNotification =
    "NSWorkspaceDidLaunchApplicationNotification";

struct Notification {
    std::string name;
    // The process identifier of the application a workspace notification is about.
    int processIdentifier = 0;
};

class NotificationCenter {
  public:
    using Block = std::function<void(const Notification&)>;
    // Keeps the observer registered for as long as it lives; the system often
    // drops it and never unregisters, which the centre allows.
    using Token = std::shared_ptr<void>;

    explicit NotificationCenter(MainLoop& loop) : loop_(loop) {}

    // `addObserverForName:object:queue:usingBlock:` with the main queue and any sender.
    Token addObserverForName(const std::string& name, Block block);
    void removeObserver(const Token& token);
    void postNotification(const Notification& notification);
    std::size_t observerCount(const std::string& name) const;

  private:
    struct Observer {
        std::string name;
        Block block;
    };
    MainLoop& loop_;
    std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace sipo
