#include "sim/front/HostDisplay.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include "sim/front/SdlLibrary.h"

namespace sipo::sim {

namespace {

void sayWindowClosedFromOutside() {
    static const char said[] = "sipo: Das Fenster wurde von außen geschlossen; Sipo endet.\n";
    static bool once = false;
    if (!once)
        (void)!::write(STDERR_FILENO, said, sizeof said - 1);
    once = true;
}

// Only errors about a window are ours to take as its loss (BadDrawable when
// it goes while being drawn); every other error keeps Xlib's handling, which
// ends the process as before.
XErrorHandler previousErrorHandler = nullptr;
bool windowLost = false;
decltype(&SDL_PushEvent) pushEvent = nullptr;

int onError(Display* display, XErrorEvent* error) {
    if (error->error_code != BadWindow && error->error_code != BadDrawable)
        return previousErrorHandler ? previousErrorHandler(display, error) : 0;
    windowLost = true;
    sayWindowClosedFromOutside();
    SDL_Event quit;
    std::memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    pushEvent(&quit);
    return 0;
}

// Xlib may not return to the program once the connection is gone. Every
// change of the settings is already in their file, so nothing is lost.
int onConnectionLost(Display*) {
    sayWindowClosedFromOutside();
    ::_exit(0);
}

}  // namespace

bool watchHostDisplay(const SdlLibrary& sdl) {
    const char* driver = sdl.GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return false;
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11)
        return false;
    auto setErrorHandler =
        reinterpret_cast<decltype(&XSetErrorHandler)>(dlsym(x11, "XSetErrorHandler"));
    auto setIOErrorHandler =
        reinterpret_cast<decltype(&XSetIOErrorHandler)>(dlsym(x11, "XSetIOErrorHandler"));
    dlclose(x11);  // SDL keeps it loaded
    if (!setErrorHandler || !setIOErrorHandler)
        return false;
    pushEvent = sdl.PushEvent;
    previousErrorHandler = setErrorHandler(onError);
    setIOErrorHandler(onConnectionLost);
    return true;
}

bool hostWindowLost() {
    return windowLost;
}

}  // namespace sipo::sim
