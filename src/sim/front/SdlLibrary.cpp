#include "sim/front/SdlLibrary.h"

#include <dlfcn.h>

#include <optional>

namespace sipo::sim {

namespace {

// The name the runtime package installs (libsdl2-2.0-0), not the
// development link, which only the -dev package has.
constexpr const char* libraryName = "libSDL2-2.0.so.0";

template <typename Function>
bool resolve(void* handle, const char* name, Function& slot, std::string& missing) {
    slot = reinterpret_cast<Function>(dlsym(handle, name));
    if (!slot && missing.empty())
        missing = name;
    return slot != nullptr;
}

std::optional<SdlLibrary> open(std::string& reason) {
    void* handle = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        reason = std::string("SDL lässt sich nicht laden: ") + (error ? error : libraryName);
        return std::nullopt;
    }
    SdlLibrary sdl{};
    std::string missing;
#define SIPO_RESOLVE(name) resolve(handle, "SDL_" #name, sdl.name, missing)
    SIPO_RESOLVE(SetHint);
    SIPO_RESOLVE(InitSubSystem);
    SIPO_RESOLVE(WasInit);
    SIPO_RESOLVE(Quit);
    SIPO_RESOLVE(GetError);
    SIPO_RESOLVE(GetDisplayUsableBounds);
    SIPO_RESOLVE(CreateWindow);
    SIPO_RESOLVE(DestroyWindow);
    SIPO_RESOLVE(GetWindowSurface);
    SIPO_RESOLVE(LockSurface);
    SIPO_RESOLVE(UnlockSurface);
    SIPO_RESOLVE(UpdateWindowSurface);
    SIPO_RESOLVE(UpdateWindowSurfaceRects);
    SIPO_RESOLVE(GetModState);
    SIPO_RESOLVE(WaitEvent);
    SIPO_RESOLVE(WaitEventTimeout);
    SIPO_RESOLVE(PollEvent);
    SIPO_RESOLVE(PushEvent);
    SIPO_RESOLVE(GetCurrentVideoDriver);
#undef SIPO_RESOLVE
    if (!missing.empty()) {
        reason = std::string("SDL ist zu alt: ") + missing + " fehlt in " + libraryName;
        dlclose(handle);
        return std::nullopt;
    }
    return sdl;
}

}  // namespace

const SdlLibrary* SdlLibrary::load(std::string& reason) {
    static std::string failure;
    static const std::optional<SdlLibrary> loaded = open(failure);
    if (!loaded)
        reason = failure;
    return loaded ? &*loaded : nullptr;
}

}  // namespace sipo::sim
