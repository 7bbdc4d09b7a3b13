#include "platform/NotificationCenter.h"

#include <algorithm>

#include "platform/MainLoop.h"

namespace sipo {

NotificationCenter::Token NotificationCenter::addObserverForName(const std::string& name,
                                                                 Block block) {
    auto observer = std::make_shared<Observer>(Observer{name, std::move(block)});
    observers_.push_back(observer);
    return observer;
}

void NotificationCenter::removeObserver(const Token& token) {
    std::erase_if(observers_, [&](const auto& o) { return o == token; });
}

void NotificationCenter::postNotification(const Notification& notification) {
    for (auto& observer : observers_) {
        if (observer->name != notification.name)
            continue;
        std::weak_ptr<Observer> weak = observer;
        loop_.async([weak, notification] {
            if (auto o = weak.lock())
                o->block(notification);
        });
    }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    return std::count_if(observers_.begin(), observers_.end(),
                         [&](const auto& o) { return o->name == name; });
}

}  // namespace sipo
