// The workspace and the process: running applications, the launch
// notification, the reduce-motion setting and opening the system settings.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "platform/NotificationCenter.h"

namespace sipo {

using pid_t = std::int32_t;

enum class NSApplicationActivationPolicy { regular = 0, accessory = 1, prohibited = 2 };

struct RunningApplication {
    pid_t processIdentifier = 0;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> localizedName;
    ImageRef icon;
    bool isFinishedLaunching = true;
    NSApplicationActivationPolicy activationPolicy = NSApplicationActivationPolicy::regular;
};

class Workspace {
  public:
    virtual ~Workspace() = default;
    virtual std::vector<RunningApplication> runningApplications() const = 0;
    virtual NotificationCenter& notificationCenter() = 0;
    // `accessibilityDisplayShouldReduceMotion`
    virtual bool accessibilityDisplayShouldReduceMotion() const = 0;
    // `openURL:`; false when nothing could open it.
    virtual bool openURL(const std::string& url) = 0;
    // `[NSProcessInfo processInfo].processIdentifier`
    virtual pid_t processIdentifier() const = 0;
};

}  // namespace sipo
