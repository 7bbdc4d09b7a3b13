// The host's X display, where the window front's window lives, and the two
// ways it can be lost from outside: another client destroys the window (the
// server then answers the next request about it with BadWindow or
// BadDrawable), or the connection to the server goes. Xlib's own handlers
// print the error and end the process with status 1; these end it as
// closing the window does.
//
//   watchHostDisplay(sdl);    // after SDL's video has started
//   ...                       // a lost window now arrives as SDL_QUIT
//   if (!hostWindowLost())    // and is not taken down again
//       SDL_DestroyWindow(window);
//
// Kept apart from the front because Xlib's header defines names (Window,
// None, Status) that the rest of the program uses for its own. Like SDL,
// Xlib is not linked: its two handler settings are looked up in the copy
// SDL has loaded.
#pragma once

namespace sipo::sim {

struct SdlLibrary;

// Installs the handlers when SDL runs on X11; false otherwise (nothing to do).
bool watchHostDisplay(const SdlLibrary& sdl);
// Whether the window has been destroyed from outside.
bool hostWindowLost();

}  // namespace sipo::sim
