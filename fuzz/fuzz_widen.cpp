// The camera widening over random activation tracks, keys and parameter lists: it reads only
// committed guest memory (anything else faults), every walk ends, and the camera words come
// back after the scene.
// Rate: each input makes a renderer of its own size (up to 1084 x 558 px) and clears its frame.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "graphics/renderer.h"
#include "runtime/memory.h"
#include "runtime/reset.h"
#include "tests/support/quiet_renderer.h"

namespace {

constexpr u32 kImage = 0x400000, kImageBytes = 0xC0000;
constexpr u32 kBlock = 0x2000;  // the fuzzed level data

void no_sprite(u32) {}
void no_block(u32, u32, u32, u32) {}
constexpr tov_graphics_game_routines kRoutines = {no_sprite, no_block};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size < 16) return 0;
  hle_mem_init();
  tov_reset_all();
  if (hle_vm_reserve(kImage, kImageBytes) != kImage) std::abort();
  if (tov_renderer_init(&kQuietRenderer, 1) != 0) std::abort();
  tov_graphics_set_game_routines(&kRoutines);
  if (tov_graphics_set_render_size(64 + data[0] * 4, 48 + data[1] * 2) != 0) std::abort();
  // The level data: the rest of the input in a block at the end of committed memory's first
  // heap block; words with the top byte 0x80 point into it.
  const u32 block = hle_alloc_guest(kBlock);
  const size_t n = std::min<size_t>(size - 16, kBlock);
  guest_copy_in(block, data + 16, n);
  for (u32 at = 0; at + 4 <= kBlock; at += 4) {
    const u32 w = rd32(block + at);
    if ((w >> 24) == 0x80) wr32(block + at, block + (w & (kBlock - 1)));
  }
  const u32 scene = block, map = rd32(block + 4);
  level_record = scene;
  level_id = 1;
  activation_track_table = block + (data[2] | data[3] << 8) % kBlock;
  activation_track_count = data[4] | data[5] << 8;
  object_definitions = block + (data[6] | data[7] << 8) % kBlock;
  for (u32 t = 0; t < 8; ++t)
    if (data[8] & (1 << t)) wr32(actor_type_table + 24 * (data[9 + t % 7] & 0x3F), screen_lock_barrier_entry);
  view_origin_x = rd32(block + 8);
  view_origin_y = rd32(block + 12);
  view_half_step_x = static_cast<i16>(rd16(block + 16));
  const u32 saved_x = view_origin_x, saved_y = view_origin_y;
  tov_graphics_camera_begin();
  for (u32 i = 0; i < 4; ++i) {
    const u32 actor = rd32(block + 20 + 4 * i);
    if (actor) tov_graphics_camera_barrier(actor);
  }
  tov_graphics_scene_begin();
  tov_graphics_draw_player_sprite(0);
  if (map) tov_graphics_draw_tiles(map, 0, view_origin_x, view_origin_y);
  tov_graphics_scene_end();
  if (view_origin_x != saved_x || view_origin_y != saved_y) std::abort();
  tov_graphics_shutdown();
  tov_renderer_shutdown();
  return 0;
}
