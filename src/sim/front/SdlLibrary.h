// SDL2, loaded when the window front first needs it and not before: a
// script or the tour opens no window, so the process never maps SDL with
// its X11, Wayland, D-Bus and audio libraries.
//
//   std::string reason;
//   const SdlLibrary* sdl = SdlLibrary::load(reason);   // none, with reason, without SDL
//   sdl->InitSubSystem(SDL_INIT_VIDEO);
//
// The entry points carry SDL's own names without the prefix and its own
// signatures (SDL.h supplies the types and macros at compile time only).
// Loaded once for the process and never unloaded; main thread only, like
// the front.
#pragma once

#include <SDL.h>

#include <string>

namespace sipo::sim {

struct SdlLibrary {
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_WasInit) WasInit;
    decltype(&SDL_Quit) Quit;
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_GetDisplayUsableBounds) GetDisplayUsableBounds;
    decltype(&SDL_CreateWindow) CreateWindow;
    decltype(&SDL_DestroyWindow) DestroyWindow;
    decltype(&SDL_GetWindowSurface) GetWindowSurface;
    decltype(&SDL_LockSurface) LockSurface;
    decltype(&SDL_UnlockSurface) UnlockSurface;
    decltype(&SDL_UpdateWindowSurface) UpdateWindowSurface;
    decltype(&SDL_UpdateWindowSurfaceRects) UpdateWindowSurfaceRects;
    decltype(&SDL_GetModState) GetModState;
    decltype(&SDL_WaitEvent) WaitEvent;
    decltype(&SDL_WaitEventTimeout) WaitEventTimeout;
    decltype(&SDL_PollEvent) PollEvent;
    decltype(&SDL_PushEvent) PushEvent;
    decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver;

    // The library, loaded at the first call; none, with `reason`, when it
    // is missing or lacks one of the entry points.
    static const SdlLibrary* load(std::string& reason);
};

}  // namespace sipo::sim
