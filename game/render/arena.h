// The game's frame: the packet arena every writer allocates from, the pair of display chains
// (current and in-between) of the two buffers, the queue of video-memory uploads, and the
// flush and present steps that end a frame. The arena's own three words are
// graphics/game_words.h's, since the host moves the arena.
#pragma once

#include <cstring>

#include "graphics/display_packet.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"  // tov_graphics_packet_allocated
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Which pair of head cells is being built (0 or 1).
inline constexpr guest_word<i8> frame_buffer_index{0x467170};
// Four consecutive head cells: current chain of buffer 0 and 1, then in-between of 0 and 1.
inline constexpr u32 chain_head_cells = 0x467178;
inline constexpr u32 current_chain_head(u32 buffer) { return chain_head_cells + 4 * (buffer & 1); }
inline constexpr u32 inbetween_chain_head(u32 buffer) { return chain_head_cells + 8 + 4 * (buffer & 1); }
inline constexpr guest_word<u32> current_tail{0x4A2B18};
inline constexpr guest_word<u32> inbetween_tail{0x4A2B14};
// Page word of the last draw-mode state written into the chains; 0 = unknown.
inline constexpr guest_word<u16> draw_mode_cache{0x4A2B20};
// The upload queue: a head cell whose link is the first node (0 = empty), and its tail.
inline constexpr u32 upload_queue_head = 0x464E48;
inline constexpr guest_word<u32> upload_tail{0x4A2B1C};
// 1 after screen_present: a flush draws only then.
inline constexpr guest_word<u8> frame_due{0x46067C};
// In-between head cell drawn by the last flush (0 before the first).
inline constexpr guest_word<u32> last_drawn_chain{0x460038};
// Current and in-between tail right after the last backdrop.
inline constexpr guest_word<u32> backdrop_tail_current{0x4A2B0C};
inline constexpr guest_word<u32> backdrop_tail_inbetween{0x4A2B10};
// Which display settings record is shown (0 or 1).
inline constexpr guest_word<u32> display_buffer_index{0x4A2B08};

// The two backdrop tails (current, in-between) while no allocation has covered their link
// words since backdrop_tails_record; an allocation over one forgets it.
extern bool g_backdrop_tail_live[2];
void backdrop_tails_forget_covered(u32 block, u32 end);

// Takes n bytes of the arena: at next, or at the start when the block would pass the end (a
// block may end exactly at the end). The host hook sees the new next while the old one is still
// stored. A ring without bookkeeping: a block lives until the arena comes round to it. Inline,
// as every packet writer calls it.
inline u32 packet_alloc(u32 n) {
  u32 block = packet_arena_next;
  u32 end = block + n;
  if (packet_arena_end < end) {
    block = packet_arena_start;
    end = block + n;
  }
  tov_graphics_packet_allocated(end);
  packet_arena_next = end;
  if (g_backdrop_tail_live[0] || g_backdrop_tail_live[1]) backdrop_tails_forget_covered(block, end);
  return block;
}
// Bytes the arena holds (a block larger than this cannot be taken).
u32 packet_arena_bytes();

// Packets written back to back from the arena's next free byte and allocated together when the
// run closes: while no packet passes the arena's end, each lands where packet_alloc of its own
// would put it, and the host hook sees the run as one block (what it records is the same). A
// packet that would pass the end closes the run and is allocated alone, wrapping as packet_alloc
// does. The run opens at the next free byte at its first take; until it is closed nothing else
// may allocate, and the arena's next word lags behind it.
class packet_run {
 public:
  packet_run() = default;
  packet_run(const packet_run&) = delete;
  packet_run& operator=(const packet_run&) = delete;
  ~packet_run() { close(); }
  u32 take(u32 n) {
    if (at_ + n > limit_) return take_slow(n);
    const u32 block = static_cast<u32>(at_);
    at_ += n;
    return block;
  }
  // For a loop that writes many packets in a row: the open run's next byte, the bytes it has
  // left (0 while closed), and what the loop took of them.
  u32 free_at() const { return static_cast<u32>(at_); }
  u64 free_bytes() const { return limit_ - at_; }
  void skip(u32 n) { at_ += n; }
  // Allocates what the run took (at base_, since the run ends by the arena's end).
  void close() {
    if (at_ != base_) packet_alloc(static_cast<u32>(at_ - base_));
    base_ = at_ = limit_ = 0;
  }
  // From here on every packet is allocated as it is taken.
  void allocate_each() {
    close();
    each_ = true;
  }

 private:
  // Everything here is inline, so that a run held in a walk's locals stays in registers.
  u32 take_slow(u32 n) {
    if (limit_ == 0 && !each_) {  // closed: opens at the next free byte
      base_ = at_ = packet_arena_next;
      limit_ = at_ > packet_arena_end ? 0 : static_cast<u64>(packet_arena_end);
      if (at_ + n <= limit_) return take(n);
    }
    close();
    return packet_alloc(n);
  }
  u64 base_ = 0, at_ = 0, limit_ = 0;  // limit_ 0: closed, or allocating each packet
  bool each_ = false;
};

// Appends one packet to a chain: its address into the tail's link word; it becomes the tail.
inline void chain_append(guest_word<u32> tail, u32 packet) {
  wr32(tail.get(), packet);
  tail = packet;
}
// Appends the first copy of a pair to the current chain and the second to the in-between one.
inline void chain_append_pair(u32 first, u32 second) {
  chain_append(current_tail, first);
  chain_append(inbetween_tail, second);
}
// Appends a draw-mode packet followed by the packet it precedes (the tail becomes the packet).
inline void chain_append_after_mode(guest_word<u32> tail, u32 mode_packet, u32 packet) {
  wr32(mode_packet, packet);
  wr32(tail.get(), mode_packet);
  tail = packet;
}

// One quad of axis-aligned texels: corners 0 and 1 on the texels' top row, 2 and 3 on the bottom.
struct quad_shape {
  u32 colour;  // the colour word, command byte included
  u16 palette, page;
  i16 x[4], y[4];
  u8 u_left, u_right, v_top, v_bottom;
};
// A quad's four corners as lanes, in packet order: each lane a corner's x | y << 16, or its
// texel u | v << 8 and the half-word after them << 16.
using quad_lanes = u32 __attribute__((vector_size(16)));
using quad_half_lanes = u16 __attribute__((vector_size(16)));
inline quad_lanes quad_corner_lanes(const quad_shape& q, i16 dx, i16 dy) {
  auto xy = [&](int i) {
    return static_cast<u32>(static_cast<u16>(q.x[i] + dx)) | static_cast<u32>(static_cast<u16>(q.y[i] + dy))
                                                                 << 16;
  };
  return quad_lanes{xy(0), xy(1), xy(2), xy(3)};
}
inline quad_lanes quad_texel_lanes(u8 u_left, u8 u_right, u8 v_top, u8 v_bottom, u16 palette, u16 page) {
  const u32 top = static_cast<u32>(v_top) << 8, bottom = static_cast<u32>(v_bottom) << 8;
  return quad_lanes{u_left | top | static_cast<u32>(palette) << 16,
                    u_right | top | static_cast<u32>(page) << 16, u_left | bottom, u_right | bottom};
}
// One copy: the colour word (the link 0 until the chain's next packet), then the corners, each
// its position beside its texel: 8 bytes and two 16-byte words built in registers.
inline void quad_lanes_store(u8* at, u32 colour, quad_lanes xy, quad_lanes texels) {
  const u64 head = static_cast<u64>(colour) << 32;
  const quad_lanes first = __builtin_shufflevector(xy, texels, 0, 4, 1, 5);
  const quad_lanes second = __builtin_shufflevector(xy, texels, 2, 6, 3, 7);
  std::memcpy(at, &head, 8);
  std::memcpy(at + 8, &first, 16);
  std::memcpy(at + 24, &second, 16);
}
static_assert(sizeof(quad_packet) == 40);
inline void quad_copy_store(u8* at, const quad_shape& q, i16 dx, i16 dy) {
  quad_lanes_store(at, q.colour, quad_corner_lanes(q, dx, dy),
                   quad_texel_lanes(q.u_left, q.u_right, q.v_top, q.v_bottom, q.palette, q.page));
}

// The shift of a pair's second copy as lanes: (u16) x | (u16) y << 16 in each.
inline quad_lanes quad_shift_lanes(i16 shift_x, i16 shift_y) {
  const u32 lane = static_cast<u32>(static_cast<u16>(shift_x)) | static_cast<u32>(static_cast<u16>(shift_y))
                                                                     << 16;
  return quad_lanes{lane, lane, lane, lane};
}
// Appends a quad's pair: the first copy to the current chain, the second moved back by the shift
// (each 16-bit coordinate wrapping on its own) to the in-between one. Each copy is stored before
// its chain's link points to it.
inline void quad_pair_append(u32 colour, quad_lanes xy, quad_lanes texels, quad_lanes shift) {
  const u32 block = packet_alloc(2 * sizeof(quad_packet));
  quad_lanes_store(guest_host(block), colour, xy, texels);
  chain_append(current_tail, block);
  const quad_lanes moved = reinterpret_cast<quad_lanes>(reinterpret_cast<quad_half_lanes>(xy) -
                                                        reinterpret_cast<quad_half_lanes>(shift));
  quad_lanes_store(guest_host(block + sizeof(quad_packet)), colour, moved, texels);
  chain_append(inbetween_tail, block + sizeof(quad_packet));
}
inline void quad_pair_append(const quad_shape& q, i16 shift_x, i16 shift_y) {
  quad_pair_append(q.colour, quad_corner_lanes(q, 0, 0),
                   quad_texel_lanes(q.u_left, q.u_right, q.v_top, q.v_bottom, q.palette, q.page),
                   quad_shift_lanes(shift_x, shift_y));
}

// The in-between shift of an actor's second copies, in pixels: about half-way between where the
// actor was drawn last frame and where it is now, on the half-moved view.
struct inbetween_shift {
  i16 x, y;
};
inbetween_shift actor_inbetween_shift(u32 actor);

// Both chains of a buffer start again at their head cells; draw-mode cache 0.
void display_chains_restart(u32 buffer);
// Records the two tails as the backdrop's end (backdrop_draw).
void backdrop_tails_record();

void packet_arena_reset();
void display_chain_reset();
void display_chain_flush(u32 draw);
void screen_present(u32 swap);
inline constexpr u32 display_chain_flush_address = 0x43DB70;
inline constexpr u32 screen_present_address = 0x43F2D0;
void screen_swap();
void display_chain_cut_at_backdrop();
