// The login item service for the program itself (`SMAppService mainAppService`).
#import <ServiceManagement/ServiceManagement.h>

#include "macos/Conversions.h"
#include "macos/MacPlatform.h"

namespace sipo {

namespace {

std::optional<std::string> failure(BOOL succeeded, NSError* _Nullable error) {
    if (succeeded)
        return std::nullopt;
    return error ? mac::fromNS(error.localizedDescription) : std::string("unbekannter Fehler");
}

class MacLoginItems : public LoginItems {
  public:
    std::optional<std::string> registerMainApp() override {
        NSError* error = nil;
        BOOL succeeded = [[SMAppService mainAppService] registerAndReturnError:&error];
        return failure(succeeded, error);
    }

    std::optional<std::string> unregisterMainApp() override {
        NSError* error = nil;
        BOOL succeeded = [[SMAppService mainAppService] unregisterAndReturnError:&error];
        return failure(succeeded, error);
    }

    SMAppServiceStatus status() const override {
        switch ([SMAppService mainAppService].status) {
            case ::SMAppServiceStatusEnabled:
                return SMAppServiceStatus::enabled;
            case ::SMAppServiceStatusRequiresApproval:
                return SMAppServiceStatus::requiresApproval;
            case ::SMAppServiceStatusNotFound:
                return SMAppServiceStatus::notFound;
            default:
                return SMAppServiceStatus::notRegistered;
        }
    }
};

}  // namespace

std::unique_ptr<LoginItems> makeMacLoginItems() {
    return std::make_unique<MacLoginItems>();
}

}  // namespace sipo
