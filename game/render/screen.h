// Screen set-up, the backdrop and its static noise: the two display buffers' settings records,
// the clear colour or the static grid every frame starts with.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Display settings records (20 bytes) and draw settings records (92 bytes) of buffers 0 and 1.
inline constexpr u32 display_settings_records[2] = {0x46A560, 0x46A574};
inline constexpr u32 draw_settings_records[2] = {0x46A588, 0x46A5E4};
// Bytes of a draw settings record that only the screen set-up stores: flags at 22..24 and the
// clear colour (red, green, blue) at 25..27.
inline constexpr u32 kDrawSettingsFlags = 22, kDrawSettingsClearColour = 25;

// The static picture: one 64x32 4-bit rectangle whose 1,024 bytes of pixels follow its
// rectangle entry at +28.
inline constexpr u32 static_picture = 0x460258;
inline constexpr u32 kStaticPixels = 28, kStaticWords = 512;
// The noise generator's state; its first value is the executable's.
inline constexpr guest_word<i32> static_noise_state{0x46070C};
// Addresses of palette records (pool byte, slot field, colours), indexed by the level's choice.
inline constexpr u32 static_palette_table = 0x460700;
inline constexpr guest_word<u32> static_palette_index{0x4A2B04};

// The grid of static cells: 5 columns of 8 cells of 64x32.
inline constexpr u32 kStaticColumns = 5, kStaticRows = 8, kStaticCellWidth = 64, kStaticCellHeight = 32;

void screen_init();
void screen_clear_and_show();
void screen_hide();
void screen_show_banner_once();
// Starts a frame's backdrop: a new colour only records itself (and clears the static); the same
// colour again draws the static grid when backdrop_make_static has run since.
void backdrop_draw(u32 colour);
void backdrop_make_static();
