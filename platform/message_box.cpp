/*
 * Shows messages through SDL's modal boxes and prints title and text to standard error when SDL
 * reports a failure.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>

void tov_message_box_error(const char* title, const char* text) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) != 0)
    std::fprintf(stderr, "[MessageBox] %s: %s\n", title, text);
}

int tov_message_box_ok_cancel(const char* title, const char* text) {
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"},
  };
  const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, title, text, 2, buttons, nullptr};
  int chosen = 0;
  if (SDL_ShowMessageBox(&box, &chosen) != 0) {
    std::fprintf(stderr, "[MessageBox] %s: %s\n", title, text);
    return 1;
  }
  // Closing the box without a button gives -1 from SDL, which counts as Cancel just like button 0.
  return chosen == 1 ? 1 : 0;
}
