// The platform shims: single Windows functions of several libraries that the game imports,
// served by one small extra shim table, and the one-shot sound of sndPlaySoundA that the pump
// keeps fed.
#pragma once

#include "runtime/types.h"

// Registers the shim table (after the library tables, before the movie player).
void tov_register_platform_shims();
// Feeds the playing sndPlaySoundA sound into its stream slot; closes the slot once it has
// played out. Called by the pump hook (inside the machine).
void tov_platform_pump();
// 1 while a sndPlaySoundA sound holds a stream slot (tests).
int tov_platform_sound_playing();

// The shims (arguments as in Windows).
u32 shim_obsolete_directdraw(u32 guid, u32 out, u32 outer);
u32 shim_reg_flush(u32 key);
u32 shim_system_parameters(u32 action, u32 param, u32 pv, u32 win_ini);
u32 shim_is_iconic(u32 hwnd);
u32 shim_get_window_placement(u32 hwnd, u32 placement);
u32 shim_set_window_placement(u32 hwnd, u32 placement);
u32 shim_check_radio_button(u32 dialog, u32 first, u32 last, u32 check);
u32 shim_set_map_mode(u32 hdc, u32 mode);
u32 shim_gdi_flush();
u32 shim_stretch_mode(u32 hdc, u32 mode);
u32 shim_create_dibitmap(u32 hdc, u32 header, u32 init, u32 bits, u32 info, u32 usage);
u32 shim_play_sound(u32 name, u32 flags);
u32 shim_terminate_thread(u32 thread, u32 code);
i32 shim_property_sheet(u32 header);
