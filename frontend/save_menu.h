// The Video Deck save menu: the host's modal menu over the game that uses, erases and copies
// the three password decks, its one-message notice, and the modal loop the Options menu runs
// in. The game's title and password screens reach it through the hooks below.
#pragma once

#include "frontend/save_store.h"
#include "runtime/types.h"

inline constexpr u32 kMenuWidth = 320;
inline constexpr u32 kMenuHeight = 240;

// The deck file beside the settings file; the pump function runs every round of a menu. 0, or
// -1 after a "[saves]" line. Installs the menu's key and pointer filters.
int tov_save_init(const char* settings_path, void (*pump)());
void tov_save_shutdown();
// The store the menu keeps (tests and the harness read it).
tov_deck_store* tov_save_store();

// Game hooks. How to start: 0 cancel, 1 the chosen deck's nine bytes are in the game's
// password buffer (an empty deck gives an empty password), 2 type a password by hand.
int tov_save_choose();
// The Options menu; a window close while it runs ends the process with status 0.
void tov_save_options();
// A password the game earned (guest address of nine bytes), kept in the active deck.
void tov_save_checkpoint(u32 password);

int tov_save_menu_open();   // a Video Deck menu or notice is interactive
int tov_save_modal_open();  // any host menu is open, fading included
int tov_save_take_close_request();
// The host key filter: 1 consumes the key. vk 0xFFFFFFFF is a window close request.
int tov_save_key(int down, u32 vk, u32 scan);

// The deck that the current game belongs to (-1 none).
int tov_save_active_deck();

// The menu's clock (tests drive a virtual one): milliseconds, and a delay run with the machine
// released. Null restores the host clock.
void tov_save_set_clock(u32 (*now_ms)(), void (*delay_ms)(u32 ms));

// The menu picture into the host framebuffer: nearest-neighbour into the largest centred
// rectangle of its aspect, the rest cleared, at brightness 0..255; then committed.
void tov_save_present_picture(const u16* pixels, u32 brightness);
// The embedded art (tests compare against it).
const u8* tov_save_art(u32* size);
