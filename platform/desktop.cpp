/*
 * Reads and switches SDL's screen saver setting for the whole program.
 */
#include "platform/desktop.h"

#include <SDL.h>

int tov_screensaver_enabled() { return SDL_IsScreenSaverEnabled() ? 1 : 0; }

void tov_screensaver_enable(int on) {
  if (on)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}
