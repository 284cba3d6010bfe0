/*
 * Takes a frame from packet building to the screen. Between flushes, writers append to the chain
 * pair chosen by frame_buffer_index and queue uploads; display_chain_flush empties the queue,
 * closes both chains and, when screen_present has set frame_due, draws the in-between chain and
 * moves on to the other pair. The guest tail words are shared with the inline append helpers,
 * while two host flags say whether the recorded backdrop tails may still be written.
 */
#include "game/render/arena.h"

#include <cstdlib>

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/gpu/chain.h"
#include "game/gpu/vram_lib.h"
#include "game/render/screen.h"
#include "game/render/vram_cache.h"
#include "graphics/display_packet.h"
#include "graphics/graphics_guest.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

// Fields of the actor record that the shift reads.
constexpr u32 kActorX = offsetof(actor, x), kActorY = offsetof(actor, y),
              kActorFlags2 = offsetof(actor, flags2);
constexpr u32 kActorLastDrawFrame = offsetof(actor, last_draw_frame), kActorDrawnX = offsetof(actor, drawn_x),
              kActorDrawnY = offsetof(actor, drawn_y);
// Bit 24 of the second flags word: the actor's copies are not shifted.
constexpr u32 kActor2NoInbetweenShift = 0x1000000;

void close_chain(u32 tail) { wr32(tail, rd32(tail) | kChainEnd); }

void arena_module_reset() { g_backdrop_tail_live[0] = g_backdrop_tail_live[1] = false; }
TOV_ON_RESET(arena_module_reset);

}  // namespace

// A backdrop tail may be cut only while no allocation has covered its link word since
// backdrop_draw recorded it; after that it may be a newer packet of another chain.
bool g_backdrop_tail_live[2] = {false, false};

// Tests whether the half-open block [block, end) overlaps a tail's four-byte link word. A block
// that ends exactly at the tail leaves it live.
void backdrop_tails_forget_covered(u32 block, u32 end) {
  const u32 tails[2] = {backdrop_tail_current, backdrop_tail_inbetween};
  for (int i = 0; i < 2; ++i)
    if (g_backdrop_tail_live[i] && tails[i] < end && block < tails[i] + 4) g_backdrop_tail_live[i] = false;
}

u32 packet_arena_bytes() { return packet_arena_end - packet_arena_start; }

inbetween_shift actor_inbetween_shift(u32 actor_address) {
  const u32 a = actor_address;
  // drawn_x and drawn_y describe the previous frame only if the actor was drawn then; otherwise
  // the difference would span several frames.
  if ((rd32(a + kActorFlags2) & kActor2NoInbetweenShift) ||
      rd32(a + kActorLastDrawFrame) != static_cast<u32>(frame_counter.get()) - 1u)
    return {0, 0};
  // Whole pixels of the movement, halved, with negative moves rounded as the game does.
  auto half = [](i32 now, i32 drawn, i16 view_half) {
    const i32 d = static_cast<i32>(static_cast<u32>(now) - static_cast<u32>(drawn));
    // Positions are 16.16, so a shift by 17 drops the fraction and halves. Adding 0x10000 first
    // rounds negative moves toward zero: -3 pixels gives -0x20000 >> 17 = -1, where a plain shift
    // would give -2.
    const i16 moved = static_cast<i16>((d < 0 ? d + 0x10000 : d) >> 17);
    return static_cast<i16>(moved - view_half);
  };
  const i16 sx =
      half(static_cast<i32>(rd32(a + kActorX)), static_cast<i32>(rd32(a + kActorDrawnX)), view_half_step_x);
  const i16 sy =
      half(static_cast<i32>(rd32(a + kActorY)), static_cast<i32>(rd32(a + kActorDrawnY)), view_half_step_y);
  // A jump too long to be ordinary movement gets no in-between position: 60 and 41 give zero,
  // while a sum of exactly 100 is kept.
  if (std::abs(sx) + std::abs(sy) > 100) return {0, 0};
  return {sx, sy};
}

void display_chains_restart(u32 buffer) {
  const u32 current = current_chain_head(buffer), inbetween = inbetween_chain_head(buffer);
  // Each tail starts as its head cell, so the first append writes the link there and needs no
  // special case for an empty chain.
  wr8(current + 3, 0);
  wr8(inbetween + 3, 0);
  current_tail = current;
  inbetween_tail = inbetween;
  draw_mode_cache = 0;
}

void backdrop_tails_record() {
  backdrop_tail_current = current_tail.get();
  backdrop_tail_inbetween = inbetween_tail.get();
  g_backdrop_tail_live[0] = g_backdrop_tail_live[1] = true;
}

void packet_arena_reset() {
  packet_arena_end = packet_block_end;
  packet_arena_start = packet_block_start;
  packet_arena_next = packet_block_start;
  tov_graphics_packet_arena();
  // Tails recorded before lie in storage that is no longer the arena.
  g_backdrop_tail_live[0] = g_backdrop_tail_live[1] = false;
}

void display_chain_reset() {
  frame_buffer_index = 0;
  display_chains_restart(0);
  wr32(upload_queue_head, 0);
  upload_tail = upload_queue_head;
  vram_cache_init();
}

void display_chain_flush(u32 draw) {
  // Ends the list at its last node before the walk. With nothing queued the tail is the head cell
  // itself, so the loop doesn't run.
  wr32(upload_tail, 0);
  chain_bound bound("the upload queue");
  for (u32 node = rd32(upload_queue_head); node != 0; node = rd32(node)) {
    if (!bound.follow(node, sizeof(upload_node))) break;
    vram_upload_rect(node + offsetof(upload_node, x), rd32(node + offsetof(upload_node, pixels)));
  }
  wr32(upload_queue_head, 0);
  upload_tail = upload_queue_head;
  close_chain(current_tail);
  close_chain(inbetween_tail);
  u32 buffer = static_cast<u8>(frame_buffer_index.get()) & 1;
  // Without a present since the last flush, nothing is drawn and the same pair restarts, dropping
  // its packets. Otherwise the flip happens even when draw is 0, and the restart below leaves the
  // finished pair intact.
  if (frame_due != 0) {
    const u32 head = inbetween_chain_head(buffer);
    last_drawn_chain = head;
    if (draw != 0) display_chain_draw(head);
    buffer = 1 - buffer;
    frame_buffer_index = static_cast<i8>(buffer);
  }
  frame_due = 0;
  display_chains_restart(buffer);
}
RECOMP_CDECL(display_chain_flush_address, display_chain_flush);

void screen_present(u32 swap) {
  if (swap != 0) screen_swap();
  frame_due = 1;
}
RECOMP_CDECL(screen_present_address, screen_present);

void screen_swap() {
  const u32 index = 1 - (display_buffer_index & 1);
  display_buffer_index = index;
  display_settings_apply(display_settings_records[index]);
  draw_settings_apply(draw_settings_records[index]);
}

// Drops what was appended after the backdrop by ending each chain at its recorded tail.
void display_chain_cut_at_backdrop() {
  if (g_backdrop_tail_live[0]) close_chain(backdrop_tail_current);
  if (g_backdrop_tail_live[1]) close_chain(backdrop_tail_inbetween);
}
