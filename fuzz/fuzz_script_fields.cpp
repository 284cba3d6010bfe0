// Script-driven actors whose scripts store any field a script may write (0 to 102) with
// addresses of live and free actors, of records that are no actors, of memory that is not
// there, and numbers; then run the commands that follow those fields: relations, attachment,
// removal, lists, handlers, frames, hot spots and collision classes. Half the types fire their
// trigger links when removed, which run the actor's script again inside the removal. 40 frames
// of six actors with the real collision registry stay inside guest memory, end, and leave the
// pool and the registry whole.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_world.h"
#include "fuzz/script_world.h"
#include "game/actors/actor_words.h"
#include "game/actors/frames.h"
#include "game/collision/collision.h"
#include "game/flow/sprite_set.h"
#include "graphics/game_words.h"

namespace {

using namespace script_fuzz;

// Opcode bytes of the fixed opcode table this target writes its scripts with.
enum : u8 {
  kOpEnd = 0x81,
  kOpWait,
  kOpLoadImmediate,
  kOpStoreField,
  kOpLoadField,
  kOpCommand,
  kOpSelectSpawner,
  kOpSetFrame,
  kOpJump,
};
struct opcode_body {
  u8 opcode;
  u32 body;
};
constexpr opcode_body kOpcodes[] = {
    {kOpEnd, 0x435E16},           {kOpWait, 0x435E21},      {kOpLoadImmediate, 0x4361E3},
    {kOpStoreField, 0x436715},    {kOpLoadField, 0x4361AF}, {kOpCommand, 0x435EF8},
    {kOpSelectSpawner, 0x436B7E}, {kOpSetFrame, 0x435E4E},  {kOpJump, 0x435E65},
};
constexpr u32 kNop = 0x436B84;
constexpr u32 kStartOrTrigger = 0x4335F0;  // actor_script_start_or_trigger

// The commands and their operand bytes.
struct command {
  u32 entry;
  u8 operands;
};
constexpr command kFieldCommands[] = {
    {0x418C50, 1}, {0x418C80, 1}, {0x418990, 2}, {0x418C20, 1}, {0x418A80, 1}, {0x418270, 4}, {0x418EE0, 2},
    {0x418CB0, 0}, {0x418020, 0}, {0x418080, 0}, {0x418F10, 0}, {0x418F30, 0}, {0x418770, 0}, {0x418BB0, 1},
    {0x418FA0, 2}, {0x418FD0, 2}, {0x418F50, 6}, {0x418040, 1}, {0x4193B0, 0}, {0x4193E0, 0}, {0x418790, 0},
    {0x4187C0, 1}, {0x4183D0, 1}, {0x418390, 1}, {0x4182F0, 1}, {0x418220, 0}, {0x4182A0, 0}, {0x418320, 0},
    {0x418400, 0}, {0x4180C0, 0}, {0x418720, 1}, {0x4187F0, 0}, {0x4184F0, 1}, {0x418510, 1}, {0x418530, 1},
    {0x4188E0, 1}, {0x418740, 1}, {0x4180A0, 0}, {0x417FC0, 2}, {0x418180, 2},
};
constexpr u32 kCommandCount = sizeof kFieldCommands / sizeof kFieldCommands[0];

constexpr u32 kLevel = 0x22000000, kLevelBytes = 0x20000;
constexpr u32 kActors = 6;
constexpr u32 kFrames = 40;
constexpr u32 kScriptBytes = 0x400;

u32 g_actors[kActors];

// A value a script stores: mostly addresses a field may come to hold, right or wrong.
u32 stored_value(fuzz_reader& in, u32 data) {
  const u8 kind = in.byte();
  const u32 pick = in.byte();
  switch (kind % 12) {
    case 0:
      return g_actors[pick % kActors];
    case 1:
      return g_actors[pick % kActors] + 4 * (1 + pick % 64);  // inside a record, not at its start
    case 2:
      return actor_pool.get() + kActorBytes * (pick % kActorPoolSize);  // any record, free or not
    case 3:
      return data + 4 * pick;  // committed, no actor
    case 4:
      return 0x6F000000 + pick;  // nothing there
    case 5:
      return 0;
    case 6:
      return 0xFFFFFF00u + pick;  // the top of guest memory
    case 7:
      return 0x400000 + (in.word() % 0xB0000);  // the image
    case 8:
      return static_cast<u32>(-1 - static_cast<i32>(pick & 3));
    case 9:
      return pick;
    default:
      return in.word();
  }
}

// One script from the input: stores, loads and commands, then a yield and a jump back.
void write_script(fuzz_reader& in, u32 at, u32 data) {
  u32 p = at;
  const u32 end = at + kScriptBytes - 16;
  for (u32 n = in.byte() % 24; n > 0 && p < end; --n) {
    const u8 op = in.byte();
    switch (op % 5) {
      case 0:
      case 1: {
        wr8(p, kOpLoadImmediate), wr32(p + 1, stored_value(in, data));
        wr8(p + 5, kOpStoreField), wr8(p + 6, in.byte() % (kTypeFieldLast + 1));
        p += 7;
        break;
      }
      case 2:
        wr8(p, kOpLoadField), wr8(p + 1, in.byte() % (kTypeFieldLast + 1));
        p += 2;
        break;
      case 3: {
        const command& c = kFieldCommands[in.byte() % kCommandCount];
        wr8(p, kOpCommand), wr16(p + 1, static_cast<u16>(&c - kFieldCommands));
        p += 3;
        // Field numbers mostly inside the record, now and then just past it.
        for (u32 k = 0; k < c.operands; ++k, ++p) wr8(p, in.byte() % (kTypeFieldLast + 8));
        break;
      }
      default:
        if (op & 8) {
          wr8(p, kOpSelectSpawner);
          p += 1;
        } else {
          wr8(p, kOpSetFrame), wr8(p + 1, in.byte() % 3), wr8(p + 2, in.byte() % 3);
          p += 3;
        }
        break;
    }
  }
  wr8(p, kOpWait), wr8(p + 1, 0);
  wr8(p + 2, kOpJump), wr16(p + 3, static_cast<u16>(at - (p + 3)));
}

// Every record is in one actor list or the free list, every collision node in use or free.
void check_whole() {
  fuzz_check_pool_whole();
  u32 free_nodes = 0;
  for (u32 n = rd32(collision_free_list); rd32(n) != 0; n = rd32(n))
    if (++free_nodes > kCollisionNodes) std::abort();
  if (static_cast<i32>(kCollisionNodes - free_nodes) != collision_node_count) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  begin(data, 0);
  fuzz_reader in{data, size};
  fuzz_arena arena{kData};

  for (u32 i = 0; i < kAnimOpcodes; ++i) wr32(anim_opcode_table + 4 * i, kNop);
  for (const opcode_body& o : kOpcodes) wr32(anim_opcode_table + 4 * ((o.opcode & 0x7Fu) - 1), o.body);
  for (u32 k = 0; k < kCommandCount; ++k) wr32(script_command_table + 4 * k, kFieldCommands[k].entry);
  const u32 variables = arena.take(256 * 4);
  for (u32 v = 0; v < 256; ++v) wr32(script_variable_table + 4 * v, variables + 4 * (v % 64));

  // One sprite set of 3 animations of 3 frames, each frame with two hot-spot sets of two
  // points; its range check on or off.
  const u32 set = arena.take(sizeof(sprite_set)), anims = arena.take(4 * 4), counts = arena.take(4 * 3);
  for (u32 an = 0; an < 3; ++an) {
    const u32 slots = arena.take(4 * 4);
    wr32(anims + 4 * an, slots), wr32(counts + 4 * an, 3);
    for (u32 f = 0; f < 3; ++f) {
      const u32 frame = arena.take(sizeof(sprite_frame)), table = arena.take(8), sets = arena.take(8);
      for (u32 w = 0; w < 4; ++w) wr32(frame + 4 * w, static_cast<u32>(static_cast<int8_t>(in.byte())) << 16);
      wr32(frame + kFrameHotSpots, table), wr32(table, 1), wr32(table + 4, sets);
      for (u32 m = 0; m < 2; ++m) {
        const u32 points = arena.take(4 + 8 * 2);
        wr32(sets + 4 * m, points), wr32(points, 2);
        for (u32 w = 0; w < 4; ++w)
          wr32(points + 4 + 4 * w, static_cast<u32>(static_cast<int8_t>(in.byte())) << 16);
      }
      wr32(slots + 4 * f, frame);
    }
  }
  guest_write(set, sprite_set{anims, 0, in.byte() & 1u, 3, counts});

  // Script-driven types in three lists, registered with collision masks and classes.
  for (u32 t = 0; t < 16; ++t)
    guest_write(actor_type_table + 24 * t, actor_type_entry{t % 2 != 0 ? kStartOrTrigger : 0, 0, 0, 0, 0,
                                                            t % 3 | (t % 4) << 4 | (t % 5) << 8 |
                                                                (t % 2 != 0 ? kActorNotifyOnRemoval : 0)});
  // A level is always loaded while scripts run: a map of absent blocks (every cell the
  // default record), so the map-bound motion a stored flag may turn on has a level to probe.
  hle_vm_reserve(kLevel, kLevelBytes);
  fuzz_arena level_arena{kLevel};
  fuzz_reader no_input{nullptr, 0};
  level_record = fuzz_tile_map_build(level_arena, no_input, 2, 2, [](u32) { return 0u; }).level;
  actor_pool_init();
  collision_init();
  const u32 scripts = arena.take(kActors * kScriptBytes);
  for (u32 i = 0; i < kActors; ++i) {
    const u32 type = in.byte() % 16;
    const i32 x = static_cast<i32>(in.byte()) << 16;
    const i32 y = static_cast<i32>(in.byte()) << 16;
    g_actors[i] = actor_spawn(type, x, y, set);
    if (g_actors[i] == 0) std::abort();
    actor* r = actor_at(g_actors[i]);
    r->cull_margin = kNeverCulled;
    r->anim = 0, r->frame = 0;
  }
  for (u32 i = 0; i < kActors; ++i) {
    write_script(in, scripts + kScriptBytes * i, kData + 0x8000);
    actor_at(g_actors[i])->script_main.pc = scripts + kScriptBytes * i;
    actor_at(g_actors[i])->links[0] = {kEventTrigger, scripts + kScriptBytes * i};
  }
  script_spawner = g_actors[0];
  player_actor = in.byte() & 1 ? g_actors[1] : 0;

  for (u32 frame = 0; frame < kFrames; ++frame) {
    for (u32 n = 0; n < kActorLists; ++n) {
      u32 node = actor_lists.get(n).head;
      for (u32 i = 0; rd32(node) != 0 && i < kActorPoolSize; ++i, node = rd32(node)) {
        if (actor_at(node)->flags & kActorRemoved) continue;
        actor_script_update(node);
      }
    }
    collision_pass();
    actor_free_removed();
    check_whole();
  }
  end();
  return 0;
}
