// The world the script fuzz targets share: the fake image's tables filled with the engine's
// own entry addresses chosen by the input, a data area holding the input, and a few actors.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_world.h"
#include "game/actors/actor.h"
#include "game/actors/anim_script.h"
#include "game/actors/pool.h"
#include "game/actors/script_actor.h"
#include "game/collision/camera.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace script_fuzz {

inline constexpr u32 kData = 0x20000000;
inline constexpr u32 kDataBytes = 0x10000;
inline constexpr u32 kCondition = 0x0E300000;  // the fuzzers' own condition routine
inline constexpr u32 kCommandEntries = 86;
// A cull margin that keeps an actor anywhere in the 24-bit positions below in view of the
// camera at 0, 0 (the cull adds it to the view's corners with wrapping sums).
inline constexpr i32 kNeverCulled = 0x40000000;

// Every interpreter body but the fatal one (which ends the process).
inline constexpr u32 kBodies[] = {
    0x435E16, 0x435E21, 0x435E33, 0x435E4E, 0x4367B8, 0x4367C8, 0x435F82, 0x435FE0, 0x435E65,
    0x435E9B, 0x435EDC, 0x435EEC, 0x4367D4, 0x4360F1, 0x436B84, 0x436AE1, 0x4361E3, 0x4360F9,
    0x4366FC, 0x436132, 0x436180, 0x4361AF, 0x436715, 0x436818, 0x436229, 0x436296, 0x436A74,
    0x436427, 0x436303, 0x43639D, 0x436729, 0x436481, 0x436833, 0x4366B0, 0x436518, 0x43655C,
    0x4365E4, 0x4365A0, 0x436628, 0x43666C, 0x43689A, 0x4368F0, 0x436939, 0x436982, 0x4369D4,
    0x436A26, 0x435EF8, 0x43603E, 0x436B7E, 0x436B0A, 0x436B1F, 0x436B6F};
// Commands on fields, relations, lists, the map and the neighbours' stand-ins.
inline constexpr u32 kCommands[] = {
    0x418C50, 0x418C80, 0x418990, 0x418C20, 0x418A80, 0x418270, 0x418EE0, 0x418CB0, 0x418020,
    0x418080, 0x418F10, 0x418F30, 0x418770, 0x418BB0, 0x418FA0, 0x418FD0, 0x418F50, 0x418040,
    0x4193B0, 0x4193E0, 0x418790, 0x4187C0, 0x4183D0, 0x418390, 0x4182F0, 0x418220, 0x4182A0,
    0x418320, 0x418400, 0x4180C0, 0x418720, 0x4187F0, 0x4184F0, 0x418510, 0x418530, 0x4188E0,
    0x417FC0, 0x418180, 0x418900, 0x417F60, 0x418AA0, 0x419410, 0x418550, 0x418680, 0x418D70,
    0x419200, 0x418A00, 0x419000, 0x419140, 0x418AF0, 0x419080, 0x418830};

struct reader {
  const u8* p;
  size_t n, at = 0;
  u8 byte() { return at < n ? p[at++] : 0; }
  u32 word() {
    u32 w = 0;
    for (int i = 0; i < 4; ++i) w |= static_cast<u32>(byte()) << (8 * i);
    return w;
  }
};

// Words whose top byte is 0xDD point into the data (at their low 16 bits).
inline u32 relocate(u32 w) { return (w >> 24) == 0xDD ? kData + (w & 0xFFFF) : w; }

// A fresh machine with the image and the data area; the input copied into the data.
inline void begin(const u8* data, size_t size) {
  fuzz_world_begin(kData, kDataBytes);
  guest_copy_in(kData, data, size);
  camera_position_x = 0;
  camera_position_y = 0;
}

// The opcode, command, variable, handler and condition tables chosen by the input.
inline void tables(reader& in) {
  for (u32 i = 0; i < kAnimOpcodes; ++i)
    wr32(anim_opcode_table + 4 * i, kBodies[in.byte() % (sizeof kBodies / sizeof kBodies[0])]);
  const u32 seed = in.word();
  // As many commands as the game's table holds; the words after it are other data.
  for (u32 k = 0; k < kCommandEntries; ++k)
    wr32(script_command_table + 4 * k, kCommands[(k * 2654435761u + seed) % (sizeof kCommands / 4)]);
  for (u32 v = 0; v < 256; ++v)
    wr32(script_variable_table + 4 * v, relocate(0xDD000000 | (v * 97 + seed) % kDataBytes));
  for (u32 e = 0; e < 256; ++e) wr32(script_condition_table + 4 * e, (e + seed) % 3 == 0 ? kCondition : 0);
}

// Every record is in exactly one list or the free list; then the world is torn down.
inline void end() {
  fuzz_check_pool_whole();
  actor_remove_all();
  mach_leave();
}

}  // namespace script_fuzz
