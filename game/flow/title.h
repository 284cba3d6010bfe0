// The title screen's menu and the password entry it opens: a rising logo, a sliding picture,
// then a ring of three text actors (start, Options, quit) driven by the pad and the Enter key;
// 900 idle frames start a demo. Password entry edits password_buffer in place.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Pointer words of the title items' texts (UI strings 27, 28, 29) are ui_strings' own.
inline constexpr u32 kTitleStartText = 27, kTitleOptionsText = 28, kTitleQuitText = 29;
// Title item ids: the start item, the quit item, the Options item, and the password help.
inline constexpr u32 kItemStart = 1, kItemQuit = 2, kItemOptions = 3, kItemHelp = 4;
// Levels the demos play, by demo_index (game data).
inline constexpr u32 demo_level_table = 0x456340;
inline constexpr u32 kDemoLevels = 3;
inline constexpr u32 kTitleIdleFrames = 900;
// Typed words the title answers, and the value a handled one is set to.
inline constexpr u8 kTypedOpenAll = 9, kTypedEnding = 10;
// Levels typed word 9 marks completed.
inline constexpr u32 kTypedOpenLevels[8] = {28, 29, 30, 31, 62, 136, 137, 138};

// Title state (host words: nothing outside the front end reads them by address).
extern u32 g_title_idle_frames;
extern u8 g_title_items_shown;
extern u8 g_title_password_mode;
extern i32 g_title_glint_timer;  // 16.16
extern u32 g_title_code_flag;    // set by typed word 10: button 7 ends the game
// Password entry state.
extern u32 g_password_cursor;       // 0-7
extern i32 g_password_input_frame;  // input is taken on later frames only
extern u32 g_password_error_shown;
extern u32 g_password_screen_active;

// The title controller's set-up and its update handler.
void menu_title_init(u32 controller);
void menu_title_step(u32 controller);
// Applies flag bits to text actor (123, id): 1 show, 2 wave, 4 stop waving, 8 restart the wave
// phase; answers the id above (0x10) or below (0x20), else 0.
u32 menu_item_apply(u32 id, u32 flags);
void title_stir_random();

// Draw handlers of the password entry: the whole screen (input, then letters), the letters
// alone, and the help lines.
void menu_password_screen(u32 actor);
void menu_password_letters(u32 actor);
void menu_password_help(u32 actor);
