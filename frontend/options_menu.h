// The host's Options menu over the game's title screen: control bindings, volumes with a music
// test, and the video choices. It runs inside the save menu's modal loop and draws with the
// game's own title font, TV-static backdrop and HUD hand, through the game's routines.
#pragma once

#include "runtime/types.h"

// Set while the menu captures a gamepad button for a binding: newly pressed, unblocked buttons
// go here first; non-zero means they were taken.
extern int (*tov_binding_pad_filter)(u32 buttons);

// The title screen's hook: canonical game keys, the game's sound switches and levels, and the
// title item that gets the text "Options".
void tov_options_title_init();
// The game's text routine asks this: set while the menu draws its text scaled.
int tov_options_scaled_text();
void tov_options_begin();
// Non-zero closes the menu; vk 0xFFFFFFFF is a window close.
int tov_options_key(u32 vk);
// x, y in the 320x240 menu; buttons > 0 press, 0 release, < 0 motion with the button held.
// Non-zero closes the menu.
int tov_options_pointer_event(int x, int y, int buttons);
void tov_options_render();
void tov_options_end();
