/*
 * Produces a 32-bit pad word for a slot and expands it into button bytes. pad_update takes slot 0
 * through pad_slot_update, which follows the recorded stream while one is active and otherwise
 * calls the slot's reader through a guest table. The word is decoded twice: whole for the held
 * buttons, and reduced to its newly set bits for the pressed ones. The slots must be set up before
 * the first update, since they are found through pad_slots.
 */
#include "game/platform/pad.h"

#include "game/platform/display.h"
#include "game/platform/input.h"
#include "game/platform/ui_strings.h"
#include "game/routine_addresses.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"

namespace {

constexpr u32 kMaskEnd = 0xFFFFFFFFu;
constexpr u32 kMaxMasks = 64;  // the mask table ends long before this
// A stream step reads at most this many records before it gives up on the stream.
constexpr u32 kMaxRecordsPerStep = 1u << 16;

u32 slot_at(u32 n) { return pad_slots + static_cast<u32>(sizeof(pad_slot)) * n; }
pad_slot* slot_rec(u32 n) { return guest_rec<pad_slot>(slot_at(n)); }

// control_mask bit -> pad word bit, for everything but the four directions.
struct button_bit {
  u32 control, pad;
};
constexpr button_bit kButtonBits[] = {
    {0x0001, 0x00040000}, {0x0002, 0x00080000}, {0x0010, 0x00100000}, {0x0004, 0x00200000},
    {0x0008, 0x00400000}, {0x0100, 0x00800000}, {0x0800, 0x01000000}, {0x0020, 0x02000000},
    {0x0040, 0x04000000}, {0x0080, 0x08000000},
};

u32 read_be32(u32 a) {
  return static_cast<u32>(rd8(a)) << 24 | static_cast<u32>(rd8(a + 1)) << 16 |
         static_cast<u32>(rd8(a + 2)) << 8 | rd8(a + 3);
}

// The readers that answer 0, each with its message for the empty debug routine.
constexpr u32 kIdleReaderText[9] = {0,        0x457CC8, 0x457CFC, 0x457D30, 0x457D68,
                                    0x457DA0, 0x457DD8, 0x457E0C, 0x457E44};
template <u32 N>
u32 pad_reader_idle(u32) {
  app_debug_stub(kIdleReaderText[N]);
  return 0;
}
RECOMP_CDECL(routine_address::pad_reader_idle(1), pad_reader_idle<1>);
RECOMP_CDECL(routine_address::pad_reader_idle(2), pad_reader_idle<2>);
RECOMP_CDECL(routine_address::pad_reader_idle(3), pad_reader_idle<3>);
RECOMP_CDECL(routine_address::pad_reader_idle(4), pad_reader_idle<4>);
RECOMP_CDECL(routine_address::pad_reader_idle(5), pad_reader_idle<5>);
RECOMP_CDECL(routine_address::pad_reader_idle(6), pad_reader_idle<6>);
RECOMP_CDECL(routine_address::pad_reader_idle(7), pad_reader_idle<7>);
RECOMP_CDECL(routine_address::pad_reader_idle(8), pad_reader_idle<8>);

// The external input handler with its seven arguments; the value it leaves.
u32 call_external(std::initializer_list<u32> head, bool value_fourth) {
  const u32 handler = guest_rec<pad_idle_record>(pad_idle_watch_record)->external_handler;
  if (handler == 0) return 0;
  const u32 mark = hle_scratch_mark();
  const u32 value = hle_scratch(4);
  u32 a[7] = {};
  u32 i = 0;
  for (const u32 v : head) a[i++] = v;
  // The result address goes in as the fourth or fifth argument: the reader passes n, 0, 0, address
  // and the query n, 1, v, 0, address. The remaining arguments stay 0.
  a[value_fourth ? 3 : 4] = value;
  recomp_icall(handler, {a[0], a[1], a[2], a[3], a[4], a[5], a[6]});
  const u32 out = rd32(value);
  hle_scratch_release(mark);
  return out;
}

}  // namespace

void pad_init_slots() { pad_slots_setup(2, pad_slot_area); }

void pad_slots_setup(u32 count, u32 address) {
  // Zeroing gives each slot reader kind 0, an inactive stream and no previous buttons.
  guest_fill(address, 0, static_cast<size_t>(count) * sizeof(pad_slot));
  pad_slots = address;
}

void pad_update() {
  const u32 word = pad_slot_update(0);
  wr32(button_bytes + kButtonWord, word);
  pad_decode_buttons(word, button_map, button_bytes + kButtonHeld);
  wr32(button_bytes + kButtonDirection, rd8(pad_direction_table + (word & 0xF)));
  // Taken once per update, because the call also stores the word for the next comparison; a second
  // call with the same word would return 0.
  const u32 pressed = pad_slot_edges(0, word);
  pad_decode_buttons(pressed, button_map, button_bytes + kButtonPressed);
  wr32(button_bytes + kButtonHeld5, rd8(button_bytes + kButtonHeld + 5));
}

u32 pad_slot_update(u32 n) {
  const u32 word = slot_rec(n)->stream.active ? pad_stream_read(slot_at(n) + offsetof(pad_slot, stream))
                                              : pad_read_slot(n);
  slot_rec(n)->word = word;
  return word;
}

u32 pad_read_slot(u32 n) {
  const u32 reader = rd32(pad_reader_table + 4 * slot_rec(n)->reader_kind);
  const u32 word = recomp_icall(reader, {n});
  // Reached only for readers, so a playing stream neither counts as input nor advances the idle
  // check.
  pad_idle_watch(word != 0 ? 1 : 0);
  return word;
}

u32 pad_slot_edges(u32 n, u32 word) {
  pad_slot* s = slot_rec(n);
  // Bits on now that were off before: previous 0x00040001 and word 0x000C0001 give 0x00080000.
  const u32 on = word & ~s->previous;
  s->previous = word;
  return on;
}

void pad_decode_buttons(u32 word, u32 map, u32 out) {
  for (u32 i = 0; i < kMaxMasks; ++i) {
    const u32 mask = rd32(pad_mask_table + 4 * i);
    if (mask == kMaskEnd) break;
    const u8 index = rd8(map + i);
    // An index of 15 or more is dropped: counted from kButtonHeld, it would land in the pressed
    // bytes, which start at 15.
    if (index < kButtonBytes) wr8(out + index, (word & mask) ? 1 : 0);
  }
}

// The stream's old word is left in place, so the slot goes on reporting it until the first type 1
// record is read.
void pad_slot_play_stream(u32 n, u32 bytes, u32 command_table) {
  pad_stream& s = slot_rec(n)->stream;
  s.position = bytes;
  s.command_table = command_table;
  s.hold = 0;
  s.active = 1;
}

void pad_slot_stop_stream(u32 n) { slot_rec(n)->stream.active = 0; }

u32 pad_stream_read(u32 stream) {
  pad_stream_step(stream);
  return guest_rec<pad_stream>(stream)->word;
}

void pad_stream_step(u32 stream) {
  pad_stream* s = guest_rec<pad_stream>(stream);
  // A hold of 3 keeps the word for three steps in all: the one that read the record and two that
  // count it down to 1. Holds of 0 and 1 both last a single step.
  if (s->hold > 1) {
    --s->hold;
    return;
  }
  for (u32 records = 0; records < kMaxRecordsPerStep; ++records) {
    const u32 at = s->position;
    if (!guest_span_ok(at, 1)) break;
    const u8 b = rd8(at);
    if (b >= 0x80) {
      // A command without a handler (no table) ends the stream.
      const u32 handler = s->command_table ? rd32(s->command_table + 4 * (b - 0x80u)) : 0;
      if (handler == 0) break;
      // The handler receives the address after the command byte and returns where reading goes on,
      // so it can consume operands or jump.
      s->position = recomp_icall(handler, {at + 1});
      s = guest_rec<pad_stream>(stream);
      continue;
    }
    // Type 1 sets hold and word: the bytes 01 03 00 04 00 01 give the word 0x00040001 for three
    // steps.
    if (b == 1) {
      if (!guest_span_ok(at, 6)) break;
      s->hold = rd8(at + 1);
      s->word = read_be32(at + 2);
      s->position = at + 6;
      return;
    }
    // Type 2 sets hold and extra and leaves the word unchanged.
    if (b == 2) {
      if (!guest_span_ok(at, 3)) break;
      s->hold = rd8(at + 1);
      s->extra = rd8(at + 2);
      s->position = at + 3;
      return;
    }
    if (b == 3) {
      // The last word is still returned for this step; the slot's reader takes over at the next
      // update.
      s->active = 0;
      s->position = at + 1;
      return;
    }
    s->position = at + 1;  // skipped
  }
  s->active = 0;  // ran off the stream's memory or never stopped
}

u32 pad_axis(u32 n, u32 axis) {
  const u32 w = slot_rec(n)->word;
  i32 d;
  if (axis == 0)
    d = static_cast<i32>((w >> 1) & 1) - static_cast<i32>(w & 1);
  else if (axis == 1)
    d = static_cast<i32>((w >> 3) & 1) - static_cast<i32>((w >> 2) & 1);
  else
    return 0;
  // d is -1, 0 or 1, and the unsigned offset wraps, so the table address is the middle of three
  // words: -1 reads the word 4 bytes below it. Opposite directions held together cancel to 0.
  return rd32(pad_axis_table + static_cast<u32>(4 * d));
}

u32 pad_reader_controls(u32 n) {
  const u32 mark = hle_scratch_mark();
  const u32 out = hle_scratch(4);
  // Slot 0 asks for pad 1 and gets the controls; slot 1 asks for pad 2, for which
  // pad_from_controls writes 0.
  pad_from_controls(n + 1, 0, out);
  const u32 w = rd32(out);
  hle_scratch_release(mark);
  // The directions arrive in the top four bits. The shift copies them to bits 0 to 3, where
  // pad_axis and the direction table expect them, and the mask drops the originals: up,
  // 0x40000000, becomes 4.
  return (w | (w >> 28)) & 0x0FFC000F;
}
RECOMP_CDECL(routine_address::pad_reader_controls, pad_reader_controls);
// The image's reader table names the live reader's true address as kind 0: it is placed there
// at boot, so the slots' indirect calls find it.
namespace {
u32 pad_reader_controls_entry() {
  // A table or an entry outside the image yields 0 instead of an address.
  const u32 va = pe_image_holds(pad_reader_table, 4) ? rd32(pad_reader_table) : 0;
  return pe_image_holds(va) ? va : 0;
}
}  // namespace
RECOMP_CDECL_AT_BOOT(pad_reader_controls_entry, pad_reader_controls);

u32 pad_reader_external(u32 n) { return call_external({n, 0, 0}, true); }
RECOMP_CDECL(routine_address::pad_reader_external, pad_reader_external);

u32 pad_external_query(u32 n, u32 v) { return call_external({n, 1, v, 0}, false); }

u32 pad_from_controls(u32 pad, u32, u32 out) {
  const u32 mask = input_read_controls(0);
  u32 w = 0;
  if (mask & kControlUp) w |= 0x40000000;
  if (mask & kControlDown) w |= 0x80000000;
  if (mask & kControlLeft) w |= 0x10000000;
  if (mask & kControlRight) w |= 0x20000000;
  for (const button_bit& b : kButtonBits)
    if (mask & b.control) w |= b.pad;
  wr32(out, static_cast<i32>(pad) <= 1 ? w : 0);
  return 1;
}

void pad_idle_watch(u32 input_seen) {
  pad_idle_record* r = guest_rec<pad_idle_record>(pad_idle_watch_record);
  if (input_seen) {
    r->last_input = timer_get_ticks();
    if (r->idle) {
      // The wake handler runs while idle is still set; the flag is cleared only afterwards.
      if (r->wake_handler) recomp_icall(r->wake_handler);
      r = guest_rec<pad_idle_record>(pad_idle_watch_record);
      r->idle = 0;
    }
    return;
  }
  if (r->idle == 0) return;
  if (timer_get_ticks() - r->last_input <= r->timeout) return;
  if (r->idle_handler && r->suppress == 0) recomp_icall(r->idle_handler);
  guest_rec<pad_idle_record>(pad_idle_watch_record)->idle = 1;
}
