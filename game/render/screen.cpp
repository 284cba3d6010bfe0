/*
 * Sets up the two display buffers and supplies what a frame starts with: a clear colour, or a grid
 * of noise cells. backdrop_make_static fills the picture and marks it valid, and backdrop_draw
 * then draws the grid for as long as its colour stays the same. A new colour drops the grid, so
 * backdrop_make_static has to run after the draw that brought the colour in. The two share
 * g_backdrop, which a reset puts back to its defaults.
 */
#include "game/render/screen.h"

#include <cstring>

#include "game/gpu/vram_lib.h"
#include "game/platform/display.h"
#include "game/render/arena.h"
#include "game/render/fade.h"
#include "game/render/vram_cache.h"
#include "graphics/display_packet.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "runtime/memory.h"
#include "runtime/reset.h"

namespace {

constexpr i32 kNoiseFactor = 125, kNoiseModulus = 2796203;

// The backdrop's state of the game's data that no other routine reads.
struct backdrop_state {
  u32 last_colour = 0;
  bool static_valid = false;
  u32 static_palette = 0;  // palette_handle of the grid
};
backdrop_state g_backdrop;

void screen_module_reset() { g_backdrop = {}; }
TOV_ON_RESET(screen_module_reset);

void draw_static_grid() {
  const u32 slot = vram_cache_fetch_picture(static_picture);
  const u32 palette = vram_cache_fetch_palette(g_backdrop.static_palette) & 0xFFFF;
  if (slot == 0 || palette == 0) return;  // reported by the fetch
  const vram_slot s = guest_read<vram_slot>(slot);
  // The page column is x in steps of 64 and the page row is bit 8 of y: x 640, y 256 gives 10 | 16
  // | 0x20 = 0x3A.
  const u32 page = ((s.x >> 6) & 15) | ((s.y >> 4) & 0x10) | 0x20;
  const u32 mode = packet_alloc(2 * sizeof(draw_mode_packet));
  packet_set_draw_mode(mode, 0, 1, page);
  guest_write(mode + sizeof(draw_mode_packet), guest_read<draw_mode_packet>(mode));
  chain_append_pair(mode, mode + sizeof(draw_mode_packet));
  sprite_packet cell{};
  const u32 colour = packet_colour_word(screen_tint_red, screen_tint_green, screen_tint_blue, kPacketSprite);
  std::memcpy(&cell.head.red, &colour, 4);
  // x counts 16-bit words of four texels, and the cast leaves the offset inside the page: x 650
  // gives 2600, cut to 40.
  cell.u = static_cast<u8>(s.x * 4);
  cell.v = static_cast<u8>(s.y);
  cell.palette = static_cast<u16>(palette);
  cell.width = kStaticCellWidth;
  cell.height = kStaticCellHeight;
  // Five columns of 64 make 320 pixels; eight rows of 32 make 256, so the last row hangs 16 lines
  // below a 240-line screen.
  for (u32 col = 0; col < kStaticColumns; ++col)
    for (u32 row = 0; row < kStaticRows; ++row) {
      cell.x = static_cast<i16>(col * kStaticCellWidth);
      cell.y = static_cast<i16>(row * kStaticCellHeight);
      const u32 block = packet_alloc(2 * sizeof(sprite_packet));
      guest_write(block, cell);
      guest_write(block + sizeof(sprite_packet), cell);
      chain_append_pair(block, block + sizeof(sprite_packet));
    }
}

}  // namespace

void screen_init() {
  vram_reset(0);
  graphics_lib_init(0);
  display_settings_init(display_settings_records[0], 0, 0, 320, 240);
  display_settings_init(display_settings_records[1], 0, 240, 320, 240);
  // The draw areas are crossed with the display areas: record 0 shows the lines from 0 and draws
  // to those from 240, so drawing never lands in the shown half.
  draw_settings_init(draw_settings_records[0], 0, 240, 320, 240);
  draw_settings_init(draw_settings_records[1], 0, 0, 320, 240);
  for (u32 record : draw_settings_records) {
    wr8(record + kDrawSettingsFlags, 0);
    wr8(record + kDrawSettingsFlags + 1, 1);
    wr8(record + kDrawSettingsFlags + 2, 1);
  }
  display_buffer_index = 0;
}

void screen_clear_and_show() {
  // A display settings record starts with its rectangle.
  vram_fill_rect(display_settings_records[0], 0, 0, 0);
  vram_fill_rect(display_settings_records[1], 0, 0, 0);
  // The fills have to be finished before the screen is made visible, or the old contents could
  // show.
  vram_wait_idle(0);
  screen_set_visible(1);
}

void screen_hide() { screen_set_visible(0); }

void screen_show_banner_once() {
  if (banner_on_screen != 0) return;
  display_draw_banner();
  display_flush();
  banner_on_screen = 1;  // until the frame is cleared; a paused repaint draws it again
}

void backdrop_draw(u32 colour) {
  tov_graphics_backdrop_begin();
  if (colour != g_backdrop.last_colour) {
    g_backdrop.last_colour = colour;
    g_backdrop.static_valid = false;
    for (u32 record : draw_settings_records) {
      // Five bits a channel, red on top, widened to eight with the low three 0: 0x7C1F gives 0xF8,
      // 0, 0xF8.
      wr8(record + kDrawSettingsClearColour, static_cast<u8>((colour >> 7) & 0xF8));
      wr8(record + kDrawSettingsClearColour + 1, static_cast<u8>((colour >> 2) & 0xF8));
      wr8(record + kDrawSettingsClearColour + 2, static_cast<u8>(colour << 3));
    }
  } else if (g_backdrop.static_valid) {
    draw_static_grid();
  }
  backdrop_tails_record();
  tov_graphics_backdrop_end();
}

void backdrop_make_static() {
  i32 state = static_noise_state;
  const u32 pixels = static_picture + kStaticPixels;
  for (u32 i = 0; i < kStaticWords; ++i) {
    wr16(pixels + 2 * i, static_cast<u16>(state));
    // The game's 32-bit product, wrapping; the remainder takes its sign.
    const i32 product = static_cast<i32>(static_cast<u32>(state) * static_cast<u32>(kNoiseFactor));
    state = product % kNoiseModulus;
  }
  static_noise_state = state;
  g_backdrop.static_valid = true;
  // The pixels have just changed, so a slot number kept from the old noise would no longer match
  // them.
  guest_rec<sprite_picture>(static_picture)->slot = -1;
  const u32 entry = static_palette_table + 4 * static_palette_index;
  // A palette record is its pool byte and slot field, then the colours the handle points at.
  g_backdrop.static_palette = guest_span_ok(entry, 4) ? rd32(entry) + 4 : 0;
}
