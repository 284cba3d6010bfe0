// Script-driven and gliding actors beside plain loops over the same data: a frame of 100
// script actors through the interpreter beside a switch over the same bytes, 100 actors
// gliding along byte paths beside a loop adding the same steps, and the longest frames one
// actor's scripts can make: toggling tile switches on maps up to the largest the format
// holds, and a loop of each command, beside a frame of the same count spent on jumps.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_world.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/anim_script.h"
#include "game/actors/path.h"
#include "game/actors/pool.h"
#include "game/actors/script_actor.h"
#include "game/actors/script_commands.h"
#include "game/collision/camera.h"
#include "game/collision/tile_map.h"
#include "graphics/game_words.h"
#include "quiet_stderr.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x100000;
constexpr u32 kActors = 100;

// The opcode bytes of the benchmark's table.
constexpr u8 kLoadField = 0x81, kAdd = 0x82, kStoreField = 0x83, kJump = 0x84;
constexpr u32 kBodyLoadField = 0x4361AF, kBodyAdd = 0x436303, kBodyStoreField = 0x436715,
              kBodyJump = 0x435E65;

// One frame of the script: count in field 0, step right and down and back, yield; then jump
// back.
const std::vector<u8> kScript = {kLoadField, 0,    kAdd, 1,    0,    0,     0,    kStoreField,
                                 0,          0x01, 0x81, 0x7F, 0x7F, kJump, 0xF2, 0xFF};

class bench_world {
 public:
  bench_world() : guest_(kData, kDataBytes) {
    camera_position_x = 0;
    camera_position_y = 0;
    guest_write(actor_type_table, actor_type_entry{0, 0, 0, 0, 0, 1});
    for (u32 i = 0; i < kActors; ++i) {
      actors.push_back(actor_spawn(0, static_cast<i32>(i) << 16, 0, 0));
      actor_at(actors.back())->cull_margin = 0x1000000;
    }
  }
  std::vector<u32> actors;

 private:
  bench_guest guest_;
};

void BM_ScriptFrame100(benchmark::State& state) {
  bench_world w;
  wr32(anim_opcode_table + 0, kBodyLoadField);
  wr32(anim_opcode_table + 4, kBodyAdd);
  wr32(anim_opcode_table + 8, kBodyStoreField);
  wr32(anim_opcode_table + 12, kBodyJump);
  guest_copy_in(kData, kScript.data(), kScript.size());
  for (u32 a : w.actors) actor_at(a)->script_main.pc = kData;
  for (auto _ : state) {
    script_frame_begin();
    for (u32 a : w.actors) actor_script_step(a);
  }
  if (actor_at(w.actors[0])->flags & kActorRemoved) state.SkipWithError("the actors were culled");
  state.counters["frames"] = static_cast<double>(script_field(w.actors[0], 0));
}
BENCHMARK(BM_ScriptFrame100);

// The same bytes through a plain switch, on host copies of the words it touches.
void BM_ScriptFramePlainSwitch100(benchmark::State& state) {
  struct plain_actor {
    u32 pc;
    i32 x, y, field0;
  };
  std::vector<plain_actor> actors(kActors, {0, 0, 0, 0});
  const u8* code = kScript.data();
  i32 r = 0;
  for (auto _ : state) {
    for (plain_actor& a : actors) {
      for (bool running = true; running;) {
        const u8 b = code[a.pc];
        switch (b) {
          case kLoadField:
            r = a.field0, a.pc += 2;
            break;
          case kAdd:
            r += static_cast<i32>(code[a.pc + 1]), a.pc += 5;
            break;
          case kStoreField:
            a.field0 = r, a.pc += 2;
            break;
          case kJump:
            a.pc = a.pc + 1 + static_cast<u32>(static_cast<i16>(code[a.pc + 1] | code[a.pc + 2] << 8));
            break;
          default:
            a.x += static_cast<i32>(static_cast<i8>(b << 1) >> 1) << 16;
            a.y += static_cast<i32>(static_cast<i8>(code[a.pc + 1] << 1) >> 1) << 16;
            running = (code[a.pc + 1] & 0x80) != 0;
            a.pc += 2;
        }
      }
    }
    benchmark::DoNotOptimize(actors.data());
  }
}
BENCHMARK(BM_ScriptFramePlainSwitch100);

// One actor's frame of a loop that toggles tile switch group 1 and jumps back, on a map of
// side x side blocks (1024: the format's 0x100000), every block present and every cell one
// that switches: the frame's count of work stops it, whatever the map.
constexpr u32 kMapTable = 0x30000000;
constexpr u8 kLoadImmediate = 0x85, kCommand = 0x86;
constexpr u32 kBodyLoadImmediate = 0x4361E3, kBodyCommand = 0x435EF8;
constexpr u32 kToggleTileSwitch = 0x418550;

void BM_ScriptFrameToggleLoop(benchmark::State& state) {
  bench_world w;
  const u32 side = static_cast<u32>(state.range(0)), blocks = side * side;
  hle_vm_reserve(kMapTable, 44 + 4 * blocks);
  wr32(anim_opcode_table + 12, kBodyJump);
  wr32(anim_opcode_table + 16, kBodyLoadImmediate);
  wr32(anim_opcode_table + 20, kBodyCommand);
  wr32(script_command_table, kToggleTileSwitch);
  // Cell records 0 and 1 name group 1 and each other.
  const u32 records = kData + 0x1000, groups = kData + 0x1100, block = kData + 0x1200, level = kData + 0x1300;
  wr16(records + 6, 10), wr16(records + 10, 1), wr16(records + 16 + 6, 10), wr16(records + 16 + 10, 0);
  wr32(tile_attribute_table + 32 * 10, 1u << 20);
  wr32(groups, records);
  for (u32 i = 0; i < 64; ++i) wr16(block + 8 + 2 * i, static_cast<u16>(i & 1));
  wr32(kMapTable + 12, side), wr32(kMapTable + 16, side);
  for (u32 b = 0; b < blocks; ++b) wr32(kMapTable + 44 + 4 * b, block);
  wr32(level + 4, kMapTable), wr32(level + 20, groups);
  level_record = level;
  const std::vector<u8> loop = {kLoadImmediate, 1, 0, 0, 0, kCommand, 0, 0, kJump, 0xFC, 0xFF};
  guest_copy_in(kData, loop.data(), loop.size());
  const u32 a = w.actors[0];
  const u32 count = tile_switch_count_words[0];
  wr32(count, 0);
  {
    const quiet_stderr quiet;  // the frame's line, once an iteration
    for (auto _ : state) {
      script_frame_begin();
      actor_at(a)->script_main.pc = kData;
      actor_script_step(a);
    }
  }
  state.counters["toggles"] = benchmark::Counter(rd32(count), benchmark::Counter::kAvgIterations);
  state.counters["cells"] =
      benchmark::Counter(static_cast<double>(rd32(count)) * 64 * blocks, benchmark::Counter::kAvgIterations);
  level_record = 0;
  hle_vm_release(kMapTable);
}
BENCHMARK(BM_ScriptFrameToggleLoop)->Arg(16)->Arg(127)->Arg(1024)->Unit(benchmark::kMillisecond);

// The baseline: one actor's frame spending the same count on a jump to itself.
void BM_ScriptFrameJumpLoop(benchmark::State& state) {
  bench_world w;
  wr32(anim_opcode_table + 12, kBodyJump);
  const std::vector<u8> loop = {kJump, 0xFF, 0xFF};
  guest_copy_in(kData, loop.data(), loop.size());
  const u32 a = w.actors[0];
  const quiet_stderr quiet;
  for (auto _ : state) {
    script_frame_begin();
    actor_at(a)->script_main.pc = kData;
    actor_script_step(a);
  }
}
BENCHMARK(BM_ScriptFrameJumpLoop)->Unit(benchmark::kMillisecond);

// One actor's frame of a loop of one command and a jump back, for every command: the frame's
// count stops it, and the command's charge keeps the frame near a frame of jumps. The actor
// stands in a small world where each command does its work: a parent, a spawner, a partner and
// the player (each a pool actor), a frame with hot spots, a level with a map of one block, a
// text in field 2; the other actors fill the pool, so that spawns fail after the first frame.
struct command_case {
  const char* name;
  u32 entry;
  std::vector<u8> operands;
  u32 parts = 0;  // children under the actor
};

// A sprite set of one frame whose hot spot sets 0-3 each hold one point.
u32 hot_spot_set(u32 at) {
  const u32 points = at, sets = at + 0x20, table = at + 0x40, frame = at + 0x60;
  const u32 slots = at + 0xA0, anims = at + 0xB0, set = at + 0xC0;
  wr32(points, 1), wr32(points + 4, 10 << 16), wr32(points + 8, 3 << 16);
  for (u32 k = 0; k < 4; ++k) wr32(sets + 4 * k, points);
  wr32(table, 0), wr32(table + 4, sets), wr32(table + 8, sets + 4), wr32(table + 12, sets + 8),
      wr32(table + 16, sets + 12);
  wr32(frame + kFrameHotSpots, table);
  wr32(slots, frame), wr32(anims, slots);
  guest_write(set, sprite_set{anims, 0, 0, 1, 0});
  return set;
}

void BM_ScriptFrameCommandLoop(benchmark::State& state, const command_case& k) {
  bench_guest guest(kData, kDataBytes);
  camera_position_x = 0;
  camera_position_y = 0;
  guest_write(actor_type_table, actor_type_entry{0, 0, 0, 0, 0, 1});
  guest_write(actor_type_table + 24, actor_type_entry{0, 0, 0, 0, 0, 1});
  const u32 set = hot_spot_set(kData + 0x4000);
  auto make = [&](u32 type) {
    const u32 a = actor_spawn(type, 100 << 16, 100 << 16, set);
    actor_at(a)->cull_margin = 0x1000000;
    return a;
  };
  const u32 a = make(0), parent = make(0), spawner = make(0), partner = make(0), player = make(1);
  actor_at(a)->parent = parent;
  actor_at(parent)->first_child = a;
  actor_at(partner)->flags |= 5u << 8;
  actor_at(a)->partner = partner;
  script_spawner = spawner;
  player_actor = player;
  u32 last = 0;
  for (u32 i = 0; i < k.parts; ++i) {
    const u32 c = make(0);
    actor_at(c)->parent = a;
    (last == 0 ? actor_at(a)->first_child : actor_at(last)->next_sibling) = c;
    last = c;
  }
  // One block of 64 cells of shape 1 over a level record; a text and a field of 7.
  const u32 level = kData + 0x5000, map = kData + 0x5100, groups = kData + 0x5200, records = kData + 0x5300,
            block = kData + 0x5600, shapes = kData + 0x5700, heights = kData + 0x5800;
  wr32(map + 4, 256u << 16), wr32(map + 8, 256u << 16), wr32(map + 12, 1), wr32(map + 16, 1);
  wr32(map + 44, block);
  for (u32 r = 0; r < 32; ++r) wr16(records + 16 * r + 2, 1);
  wr32(groups, records);
  for (u32 c = 0; c < 32; ++c) wr8(heights + c, static_cast<u8>(8 + c % 8));
  wr32(shapes + 4, heights);
  wr32(level + 4, map), wr32(level + 12, shapes), wr32(level + 20, groups);
  level_record = level;
  const u32 text = kData + 0x5900;
  guest_copy_in(text, "A", 2);
  script_set_field(a, 1, 7);
  script_set_field(a, 2, static_cast<i32>(text));
  script_set_field(a, 3, static_cast<i32>(partner));
  wr32(script_variable_table, kData + 0x5A00);
  const u32 contact = kData + 0x5B00;
  wr32(contact, 1);
  script_contact_record = contact;
  // The rest of the pool, so that spawns fail as they would after a frame of them.
  while (actor_spawn(0, 0, 0, 0) != 0) {
  }
  wr32(anim_opcode_table + 12, kBodyJump);
  wr32(anim_opcode_table + 20, kBodyCommand);
  wr32(script_command_table, k.entry);
  std::vector<u8> loop = {kCommand, 0, 0};
  loop.insert(loop.end(), k.operands.begin(), k.operands.end());
  const i32 back = -static_cast<i32>(loop.size() + 1);
  loop.push_back(kJump), loop.push_back(static_cast<u8>(back & 0xFF)),
      loop.push_back(static_cast<u8>(back >> 8));
  guest_copy_in(kData, loop.data(), loop.size());
  {
    const quiet_stderr quiet;
    for (auto _ : state) {
      script_frame_begin();
      actor_at(a)->script_main.pc = kData;
      actor_script_step(a);
    }
  }
  level_record = 0;
  player_actor = 0;
  script_contact_record = 0;
}

const std::vector<command_case>& command_cases() {
  static const std::vector<command_case> cases = {
      {"add_field", 0x418C50, {0}},
      {"sub_field", 0x418C80, {0}},
      {"field_difference", 0x418990, {0, 1}},
      {"modulo_field", 0x418C20, {1}},
      {"shift_right", 0x418A80, {1}},
      {"random_below", 0x418270, {10, 0, 0, 0}},
      {"variable_array", 0x418EE0, {0, 0}},
      {"get_sprite_set", 0x418CB0, {}},
      {"set_sprite_set", 0x418020, {}},
      {"definition_sprite_set", 0x418080, {}},
      {"set_anim", 0x418F10, {}},
      {"set_frame", 0x418F30, {}},
      {"x_motion", 0x418770, {}},
      {"store_spawner", 0x418BB0, {4}},
      {"get_linked_field", 0x418FA0, {3, 0}},
      {"set_linked_field", 0x418FD0, {3, 0}},
      {"set_linked_field_immediate", 0x418F50, {3, 0, 1, 0, 0, 0}},
      {"parent_field", 0x418040, {0}},
      {"parent_anim", 0x4193B0, {}},
      {"parent_frame", 0x4193E0, {}},
      {"partner_type", 0x418790, {}},
      {"partner_field", 0x4187C0, {0}},
      {"copy_field_to_parent", 0x4183D0, {0}},
      {"copy_field_to_root", 0x418390, {0}},
      {"copy_field_to_children", 0x4182F0, {0}},
      {"player_dx", 0x418220, {}},
      {"player_dy", 0x4182A0, {}},
      {"attach_to_spawner", 0x418320, {}},
      {"detach", 0x418400, {}},
      {"detach_and_remove", 0x4180C0, {}},
      {"move_to_list", 0x418720, {3}},
      {"place_before_parent", 0x4187F0, {}},
      {"set_update", 0x4184F0, {0}},
      {"set_contact", 0x418510, {0}},
      {"set_draw", 0x418530, {0}},
      {"set_collision_handler", 0x4188E0, {0}},
      {"set_collision_class", 0x418740, {0}},
      {"notify_spawned", 0x4180A0, {}},
      {"move_by_hot_spot", 0x417FC0, {0, 0}},
      {"to_hot_spot", 0x418180, {0, 0}},
      {"snap_to_ground", 0x418900, {}},
      {"tile_flags_at_fields", 0x417F60, {0, 1}},
      {"cell_attribute_at", 0x418AA0, {1, 0, 0, 0, 1, 0, 0, 0}},
      {"solid_at", 0x419410, {1, 0, 0, 0, 1, 0, 0, 0}},
      {"shatter_tiles", 0x4189E0, {}},
      {"player_diagonal", 0x418680, {}},
      {"player_die", 0x419040, {}},
      {"player_splash", 0x418B10, {}},
      {"proximity_voice", 0x418D70, {0}},
      {"draw_now", 0x418BD0, {}},
      {"draw_warped", 0x419200, {0,    0, 0, 0,    0,    0x80, 0, 0, 0, 0x80, 0xFF,
                                 0xFF, 0, 0, 0xFF, 0x7F, 0,    0, 0, 1, 2,    3}},
      {"tint_palette", 0x418A00, {30, 0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0}},
      {"static_draw", 0x4188C0, {}},
      {"static_vanish", 0x4184D0, {}},
      {"static_vanish_95_parts", 0x4184D0, {}, 95},
      {"path_restart", 0x4188A0, {}},
      {"arc_volley_step", 0x4189C0, {}},
      {"contact_effect", 0x418C00, {}},
      {"fade", 0x418E30, {8, 0, 0, 255, 0, 255, 0, 255}},
      {"spell_field_text", 0x419000, {0, 2}},
      {"spell_number", 0x419140, {0}},
      {"sound_at_actor", 0x418B30, {1, 0}},
      {"sound_at_actor_level", 0x418B50, {1, 0, 200}},
      {"sound", 0x418B80, {1, 0, 200}},
      {"voice_queue", 0x418CF0, {1}},
      {"voice_play", 0x418D10, {1}},
      {"voice_set_group", 0x418D30, {1}},
      {"voice_group_loaded", 0x418D50, {}},
      {"voice_idle", 0x418D60, {}},
      {"voice_clear", 0x418E20, {}},
      {"award_points", 0x418860, {}},
      {"award_type_points", 0x418880, {}},
      {"level_progress", 0x418AF0, {1}},
      {"collectible_status", 0x4191E0, {}},
      {"collectible_pending", 0x419060, {}},
      {"restart_point_clear", 0x418E10, {}},
      {"clear_pad", 0x419080, {0}},
      {"debug_value", 0x418830, {}},
      {"debug_message", 0x418CD0, {}},
  };
  return cases;
}

[[maybe_unused]] const bool g_command_loops_registered = [] {
  for (const command_case& k : command_cases())
    benchmark::RegisterBenchmark((std::string("BM_ScriptFrameCommandLoop/") + k.name).c_str(),
                                 [&k](benchmark::State& st) { BM_ScriptFrameCommandLoop(st, k); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.1);
  return true;
}();

// A closed path of 64 steps, walked at 1.5 steps a frame.
std::vector<u8> glide_path() {
  std::vector<u8> p = {2 + 2 * 64, 0, kPathMark, 0};
  for (u32 i = 0; i < 64; ++i)
    p.push_back(static_cast<u8>(i % 3)), p.push_back(static_cast<u8>((i % 5) & 0x7F));
  p.push_back(kPathMark), p.push_back(0);
  return p;
}

void BM_PathGlide100(benchmark::State& state) {
  bench_world w;
  const std::vector<u8> path = glide_path();
  guest_copy_in(kData, path.data(), path.size());
  for (u32 a : w.actors) {
    actor* r = actor_at(a);
    r->path_start = kData;
    r->path_pos = kData + 4;
    r->path_accum = 0x18000;
  }
  for (auto _ : state)
    for (u32 a : w.actors) actor_path_glide(a);
}
BENCHMARK(BM_PathGlide100);

// The same steps added plainly: position, fraction and the wrap at the marks.
void BM_PathPlainSteps100(benchmark::State& state) {
  const std::vector<u8> path = glide_path();
  struct plain_glider {
    u32 pos;
    i32 x, y, frac;
  };
  std::vector<plain_glider> gliders(kActors, {4, 0, 0, 0});
  for (auto _ : state) {
    for (plain_glider& g : gliders) {
      const i32 t = g.frac + 0x18000;
      g.frac = t & 0xFFFF;
      for (i32 steps = t >> 16; steps > 0; --steps) {
        if (path[g.pos] == kPathMark) g.pos = 4;
        g.x += static_cast<i32>(static_cast<u32>(path[g.pos]) << 25) >> 9;
        g.y += static_cast<i32>(static_cast<u32>(path[g.pos + 1]) << 25) >> 9;
        g.pos += 2;
      }
    }
    benchmark::DoNotOptimize(gliders.data());
  }
}
BENCHMARK(BM_PathPlainSteps100);

}  // namespace
