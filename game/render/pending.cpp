// Routines of the host's graphics hooks and of the graphics library that the renderer calls
// but that are not built yet: named stand-ins, each saying so once.
#include "game/gpu/chain.h"
#include "game/gpu/vram_lib.h"
#include "game/platform/stand_in.h"
#include "graphics/graphics_guest.h"
#include "runtime/guest_mem.h"

void tov_graphics_packet_allocated(u32) {
  GAME_STAND_IN("the host's packet ranges (tov_graphics_packet_allocated)");
}
void tov_graphics_packet_arena() { GAME_STAND_IN("the host's packet storage (tov_graphics_packet_arena)"); }
void tov_graphics_backdrop_begin() {
  GAME_STAND_IN("the host's backdrop ranges (tov_graphics_backdrop_begin)");
}
void tov_graphics_backdrop_end() { GAME_STAND_IN("the host's backdrop ranges (tov_graphics_backdrop_end)"); }

void display_chain_draw(u32) { GAME_STAND_IN("the chain walker (display_chain_draw)"); }
// Without the walker's bound a walk only stays inside guest memory.
chain_bound::chain_bound(const char* walker)
    : walker_(walker), storage_(0), storage_bytes_(0), steps_left_(0) {
  GAME_STAND_IN("the chain walker's bound (chain_bound)");
}
bool chain_bound::follow(u32 address, u32 bytes) { return guest_span_ok(address, bytes); }
u32 packet_record_bytes(u32) {
  GAME_STAND_IN("the chain walker's record sizes (packet_record_bytes)");
  return 8;
}

u32 vram_upload_rect(u32, u32) {
  GAME_STAND_IN("the video-memory library (vram_upload_rect)");
  return 0;
}
u32 packet_set_draw_mode(u32, u32, u32, u32) {
  GAME_STAND_IN("the video-memory library (packet_set_draw_mode)");
  return 0;
}
u32 display_settings_apply(u32) {
  GAME_STAND_IN("the video-memory library (display_settings_apply)");
  return 0;
}
u32 draw_settings_apply(u32) {
  GAME_STAND_IN("the video-memory library (draw_settings_apply)");
  return 0;
}
