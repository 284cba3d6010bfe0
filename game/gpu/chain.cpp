// The chain walker and the software dispatcher: every packet is offered to the host first; the
// declined ones are drawn by the game's own rasterizers through the executable's tables.
#include "game/gpu/chain.h"

#include <cstdio>

#include "game/gpu/quad_raster.h"
#include "game/gpu/sprite_raster.h"
#include "graphics/display_packet.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "graphics/video_memory.h"
#include "runtime/guest_mem.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"

chain_bound::chain_bound(const char* walker) : walker_(walker) {
  tov_graphics_packet_storage(&storage_, &storage_bytes_);
  steps_left_ = (static_cast<u64>(packet_block_end - packet_block_start) + storage_bytes_) / 8;
  // Both regions are checked once a walk, so that a packet inside them needs no check of its own:
  // nothing is released while a walk runs on the machine's thread.
  block_committed_ = guest_span_ok(packet_block_start, packet_block_end - packet_block_start);
  storage_committed_ = storage_bytes_ != 0 && guest_span_ok(storage_, storage_bytes_);
}

bool chain_bound::stray(u32 address) const {
  std::fprintf(stderr, "[gpu] %s: stray link to 0x%08X ends the chain\n", walker_, address);
  return false;
}

bool chain_bound::cycle() const {
  std::fprintf(stderr, "[gpu] %s: the chain runs in a cycle; it ends here\n", walker_);
  return false;
}

void display_chain_draw(u32 head) {
  tov_graphics_begin_frame();
  chain_bound bound("display_chain_draw");
  u32 p = head;
  // The head cell lives in the game's data and is drawn like a packet (its code is 0).
  bool ok = guest_span_ok(p, sizeof(display_packet));
  while (ok && !chain_link_is_end(p)) {
    packet_draw(p);
    p = rd32(p);
    if (chain_link_is_end(p)) break;
    ok = bound.follow_packet(p);
    recomp_backedge();
  }
  tov_graphics_end_frame();
}

void packet_draw(u32 packet) {
  if (tov_graphics_draw_packet(packet) != 0) return;
  packet_draw_software(packet);
}

namespace {

void set_texture_page(u32 word) {
  raster_page_base = video_memory_pointer + vram_page_offset(word);
  raster_page_depth = static_cast<u8>(vram_page_depth(word));
}

i32 s16(u32 p) { return static_cast<i16>(rd16(p)); }

void fill(u32 p, i32 width, i32 height, u32 semi) {
  raster_fill_rect(s16(p + 8), s16(p + 10), width, height,
                   vram_flat_colour(rd8(p + 4), rd8(p + 5), rd8(p + 6)), semi);
}

void quad_depth_handler(u32 p, u32 semi) {
  const u32 handler = rd32(quad_depth_table + 4 * raster_page_depth);
  switch (handler) {
    case kHandlerQuad4:
      quad_raster_4bit(p, semi);
      return;
    case kHandlerQuad8:
      quad_raster_8bit(p, semi);
      return;
    case kHandlerQuad15:
      quad_raster_15bit(p, semi);
      return;
    case kHandlerQuadNone:
      return;
    default:
      recomp_icall(handler, {p, semi});
      return;
  }
}

// The rasterizers of the sprite tables, by depth: opaque, then semi-transparent.
void (*const kSpriteRasterizers[2][3])(u32) = {
    {raster_sprite_4bit, raster_sprite_8bit, raster_sprite_15bit},
    {raster_sprite_4bit_semi, raster_sprite_8bit_semi, raster_sprite_15bit_semi},
};

// Where the image's sprite tables place each rasterizer: an address inside the booted image.
template <u32 Table, u32 Depth>
u32 sprite_entry() {
  const u32 at = Table + 4 * Depth;
  if (!guest_span_ok(at, 4)) return 0;
  const u32 va = rd32(at);
  return pe_image_holds(va) ? va : 0;
}

void sprite_handler(u32 p, u32 semi) {
  const u32 depth = raster_page_depth;
  if (depth >= 3) return;  // no rasterizer draws depth 3
  kSpriteRasterizers[semi ? 1 : 0][depth](p);
}

}  // namespace

RECOMP_CDECL_AT_BOOT((sprite_entry<sprite_raster_table_opaque, 0>), raster_sprite_4bit);
RECOMP_CDECL_AT_BOOT((sprite_entry<sprite_raster_table_opaque, 1>), raster_sprite_8bit);
RECOMP_CDECL_AT_BOOT((sprite_entry<sprite_raster_table_opaque, 2>), raster_sprite_15bit);
RECOMP_CDECL_AT_BOOT((sprite_entry<sprite_raster_table_semi, 0>), raster_sprite_4bit_semi);
RECOMP_CDECL_AT_BOOT((sprite_entry<sprite_raster_table_semi, 1>), raster_sprite_8bit_semi);
RECOMP_CDECL_AT_BOOT((sprite_entry<sprite_raster_table_semi, 2>), raster_sprite_15bit_semi);

void packet_draw_software(u32 p) {
  const u32 code = rd8(p + 7);
  const u32 semi = code & kPacketSemi;
  if (code - kFirstPacketCode > kLastPacketCode - kFirstPacketCode) return;
  const u32 handler = rd32(packet_handler_addresses + 4 * rd8(packet_handler_table + code));
  switch (handler) {
    case kHandlerQuad:
      set_texture_page(rd16(p + 22));
      quad_depth_handler(p, semi);
      return;
    case kHandlerQuad4:
    case kHandlerQuad8:
    case kHandlerQuad15:
    case kHandlerQuadNone:
      quad_depth_handler(p, semi);
      return;
    case kHandlerRect:
      raster_fill_rect(s16(p + 8), s16(p + 10), s16(p + 12), s16(p + 14),
                       vram_flat_colour(rd8(p + 4), rd8(p + 5), rd8(p + 6)), semi);
      return;
    case kHandlerSprite:
      sprite_handler(p, semi);
      return;
    case kHandlerSquare1:
      fill(p, 1, 1, semi);
      return;
    case kHandlerSquare8:
      fill(p, 8, 8, semi);
      return;
    case kHandlerSquare16:
      fill(p, 16, 16, semi);
      return;
    case kHandlerDrawMode:
      set_texture_page(rd32(p + 4) & 0x1FF);
      return;
    case kHandlerNone:
      return;
    default:
      recomp_icall(handler, {p});
      return;
  }
}
