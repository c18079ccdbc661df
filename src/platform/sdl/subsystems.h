#pragma once
// SDL's parts are started by the device that needs them and stopped with it.
#include <SDL.h>

namespace platform::sdl {

// Stops `flags`; once no part of SDL is left running, shuts SDL down entirely (its D-Bus link included),
// so that one process can open and close the game many times.
inline void QuitSubSystem(Uint32 flags) {
    SDL_QuitSubSystem(flags);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

} // namespace platform::sdl
