// Script-driven and gliding actors beside plain loops over the same data: a frame of 100
// script actors through the interpreter beside a switch over the same bytes, 100 actors
// gliding along byte paths beside a loop adding the same steps, and the longest frame one
// actor's scripts can make: toggling tile switches on maps up to the largest the format
// holds, beside a frame of the same count spent on jumps.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_world.h"
#include "game/actors/actor.h"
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
