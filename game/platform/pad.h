// The game's console-style pad: pad slots that give a 32-bit pad word from a reader (the live
// controls) or from a recorded input stream, and the button bytes expanded from it each frame.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

#pragma pack(push, 1)
// The part of a slot that the stream functions receive.
struct pad_stream {
  u32 active;
  u32 command_table;  // guest table of handler addresses, or 0
  u32 position;       // guest address of the next stream byte
  i32 hold;
  u32 word;
  u32 extra;
};
struct pad_slot {
  u32 reader_kind;
  u32 word;
  u32 previous;
  pad_stream stream;
};
struct pad_idle_record {
  u32 idle;
  u32 suppress;
  u32 idle_handler;
  u32 timeout;
  u32 last_input;
  u32 external_handler;
  u32 wake_handler;
};
#pragma pack(pop)
static_assert(sizeof(pad_slot) == 36 && offsetof(pad_slot, stream) == 12);
static_assert(offsetof(pad_stream, hold) == 12 && offsetof(pad_stream, extra) == 20);
static_assert(sizeof(pad_idle_record) == 28 && offsetof(pad_idle_record, wake_handler) == 24);

inline constexpr guest_word<u32> pad_slots{0x4A27DC};
inline constexpr u32 pad_slot_area = 0x4639E0;
inline constexpr u32 pad_idle_watch_record = 0x462C88;

// button_bytes
inline constexpr u32 button_bytes = 0x4A0280;
inline constexpr u32 kButtonHeld = 0, kButtonPressed = 15, kButtonDirection = 32, kButtonWord = 72,
                     kButtonHeld5 = 76;
inline constexpr u32 kButtonBytes = 15;

// Tables of the game data.
inline constexpr u32 pad_direction_table = 0x457C38;
inline constexpr u32 pad_reader_table = 0x457C48;
inline constexpr u32 pad_axis_table = 0x457C64;
inline constexpr u32 pad_mask_table = 0x457C88;
inline constexpr u32 button_map = 0x45A178;

void pad_init_slots();
void pad_slots_setup(u32 count, u32 address);
void pad_update();
u32 pad_slot_update(u32 slot);
u32 pad_read_slot(u32 slot);
u32 pad_slot_edges(u32 slot, u32 word);
void pad_decode_buttons(u32 word, u32 map, u32 out);
void pad_slot_play_stream(u32 slot, u32 bytes, u32 command_table);
void pad_slot_stop_stream(u32 slot);
u32 pad_stream_read(u32 stream);
void pad_stream_step(u32 stream);
u32 pad_axis(u32 slot, u32 axis);
u32 pad_reader_controls(u32 slot);
u32 pad_reader_external(u32 slot);
u32 pad_external_query(u32 slot, u32 value);
u32 pad_from_controls(u32 pad, u32 unused, u32 out);
void pad_idle_watch(u32 input_seen);
