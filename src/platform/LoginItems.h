// The login item service (`SMAppService mainAppService`) for the program itself.
#pragma once

#include <optional>
#include <string>

namespace sipo {

enum class SMAppServiceStatus {
    notRegistered = 0,
    enabled = 1,
    requiresApproval = 2,
    notFound = 3
};

class LoginItems {
  public:
    virtual ~LoginItems() = default;
    // `registerAndReturnError:`, `unregisterAndReturnError:`: the error's
    // description on failure, none on success.
    virtual std::optional<std::string> registerMainApp() = 0;
    virtual std::optional<std::string> unregisterMainApp() = 0;
    virtual SMAppServiceStatus status() const = 0;
};

}  // namespace sipo
