// The graphics library's chain walker: one finished display chain is drawn by offering every
// packet to the host first and drawing the declined ones with the game's own rasterizers.
#pragma once

#include "graphics/display_packet.h"
#include "graphics/game_words.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Entry addresses of the software dispatcher's handlers, as the executable's tables hold them.
inline constexpr u32 kHandlerQuad = 0x444DF3;
inline constexpr u32 kHandlerQuad4 = 0x444E3D;
inline constexpr u32 kHandlerQuad8 = 0x444E4C;
inline constexpr u32 kHandlerQuad15 = 0x444E5B;
inline constexpr u32 kHandlerQuadNone = 0x444E6A;
inline constexpr u32 kHandlerRect = 0x444E70;
inline constexpr u32 kHandlerSprite = 0x444EC1;
inline constexpr u32 kHandlerSquare1 = 0x444EF2;
inline constexpr u32 kHandlerSquare8 = 0x444F3D;
inline constexpr u32 kHandlerSquare16 = 0x444F88;
inline constexpr u32 kHandlerDrawMode = 0x444FD3;
inline constexpr u32 kHandlerNone = 0x44501D;

// Tables of the executable: handler index bytes by code (at table + code, codes 0x2C..0xE1),
// the handler addresses they index, the quad handlers by depth and the sprite rasterizers by
// depth (opaque, semi-transparent).
inline constexpr u32 packet_handler_table = 0x445044;
inline constexpr u32 packet_handler_addresses = 0x445024;
inline constexpr u32 quad_depth_table = 0x445128;
inline constexpr u32 sprite_raster_table_opaque = 0x4610D8;
inline constexpr u32 sprite_raster_table_semi = 0x4610E8;
inline constexpr u32 kFirstPacketCode = 0x2C, kLastPacketCode = 0xE1;

void display_chain_draw(u32 head);
void packet_draw(u32 packet);
void packet_draw_software(u32 packet);

// The bound every walk of packets and upload nodes keeps: a link is followed only into the
// game's packet block or the host's packet storage, whole records only, and at most as many
// steps as records of 8 bytes fit there. A stray link or a cycle ends the walk with one line.
class chain_bound {
 public:
  explicit chain_bound(const char* walker);
  // True when the record of `bytes` at `address` may be visited.
  bool follow(u32 address, u32 bytes) {
    if (!inside(address, bytes) || !readable(address, bytes)) return stray(address);
    if (steps_left_ == 0) return cycle();
    --steps_left_;
    return true;
  }
  // The same for a display packet, its size taken from its code.
  bool follow_packet(u32 address);

 private:
  static bool within(u32 address, u32 bytes, u32 start, u32 size) {
    return size >= bytes && address - start <= size - bytes;  // unsigned: below start wraps high
  }
  // Whether the address lies in the packet block or the host storage.
  bool inside(u32 address, u32 bytes) const {
    return within(address, bytes, packet_block_start, packet_block_end - packet_block_start) ||
           (storage_bytes_ && within(address, bytes, storage_, storage_bytes_));
  }
  // Whether the record may be read: inside a region found committed when the walk began, or
  // committed itself.
  bool readable(u32 address, u32 bytes) const {
    if (block_committed_ && within(address, bytes, packet_block_start, packet_block_end - packet_block_start))
      return true;
    if (storage_committed_ && within(address, bytes, storage_, storage_bytes_)) return true;
    return guest_span_ok(address, bytes);
  }
  // The two ends of a walk, each said in one line.
  bool stray(u32 address) const;
  bool cycle() const;

  const char* walker_;
  u32 storage_, storage_bytes_;
  u64 steps_left_;
  bool block_committed_, storage_committed_;
};

// Bytes of the packet record at address (by its code byte), at least its 8-byte head.
inline u32 packet_record_bytes(u32 packet) {
  const u8 code = rd8(packet + 7);
  switch (packet_kind(code)) {
    case kPacketQuad:
      return sizeof(quad_packet);
    case kPacketSprite:
      return sizeof(sprite_packet);
    case kPacketRect:
      return sizeof(rect_packet);
    case kPacketSquare1:
    case kPacketSquare8:
    case kPacketSquare16:
      return sizeof(square_packet);
    default:
      return code == kPacketDrawMode ? sizeof(draw_mode_packet) : sizeof(display_packet);
  }
}

inline bool chain_bound::follow_packet(u32 address) {
  // Most packets lie in the game's block, found committed when the walk began: one test each.
  constexpr u32 kBlockBytes = packet_block_end - packet_block_start;
  if (block_committed_ && within(address, sizeof(display_packet), packet_block_start, kBlockBytes) &&
      within(address, packet_record_bytes(address), packet_block_start, kBlockBytes)) {
    if (steps_left_ == 0) return cycle();
    --steps_left_;
    return true;
  }
  if (!readable(address, sizeof(display_packet))) return follow(address, sizeof(display_packet));
  return follow(address, packet_record_bytes(address));
}
