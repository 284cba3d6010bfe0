// Map probes, ground snapping and landing, the motion integrators, the random words, the
// 16.16 product and the sounds placed by the view.
#include "game/actors/map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "actor_fixture.h"
#include "game/actors/random.h"
#include "game/actors/sfx.h"
#include "game/collision/camera.h"
#include "graphics/game_words.h"
#include "runtime/memory.h"

// The sound layer's effect call, recorded (the link wraps it for this program).
namespace {
std::vector<std::vector<i32>> g_effects;
}
extern "C" void __wrap__Z17sound_play_effectjijijj(u32 id, i32 pan, u32 third, i32 volume, u32 fifth,
                                                   u32 sixth) {
  g_effects.push_back({static_cast<i32>(id), pan, static_cast<i32>(third), volume, static_cast<i32>(fifth),
                       static_cast<i32>(sixth)});
}

namespace actor_test {
namespace {

constexpr i32 px(i32 p) { return static_cast<i32>(static_cast<u32>(p) << 16); }

class Map : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    level_ = world().level(2, 2);  // 512 x 512 px, cells of 32 px
    std::vector<u8> ramp(32);
    for (u32 c = 0; c < 32; ++c) ramp[c] = static_cast<u8>(c + 1);
    world().shape(1, std::vector<u8>(32, 9));   // flat, surface row 8
    world().shape(2, ramp);                     // column c: row c
    world().shape(3, std::vector<u8>(32, 7));   // flat, surface row 6
    world().shape(4, std::vector<u8>(32, 17));  // flat, surface row 16
    world().type(1, 0);
    a_ = actor_spawn(1, 0, 0, 0);
    g_effects.clear();
  }
  i32 ground_at(i32 x, i32 y) {
    actor_at(a_)->x = x, actor_at(a_)->y = y;
    return actor_ground_distance(level_, a_);
  }
  u32 level_, a_;
};

TEST_F(Map, ProbesAnswerAsTheMapSays) {
  world().cell(1, 3, 1, 33);
  world().cell(2, 3, 1 | kShapeFlip, 0);
  world().cell(4, 0, 0, 0);  // no shape: empty
  world().cell(4, 1, 3, 0);
  world().cell(6, 0, 4, 0), world().cell(6, 1, 4, 0);
  struct row {
    const char* what;
    i32 value, want;
  };
  const row rows[] = {
      {"attribute left and above: the x test first", static_cast<i32>(map_cell_attribute(level_, -1, px(-1))),
       1},
      {"attribute above", static_cast<i32>(map_cell_attribute(level_, px(512), px(-1))), 0},
      {"attribute right", static_cast<i32>(map_cell_attribute(level_, px(512), px(5))), 1},
      {"attribute below", static_cast<i32>(map_cell_attribute(level_, px(5), px(512))), 4},
      {"attribute of a cell", static_cast<i32>(map_cell_attribute(level_, px(40), px(100))), 33},
      {"5 px above byte 9 from cell row 3", map_surface_distance(level_, px(40), px(99)), 0x50000},
      {"flipped: 9 reads as 24", map_surface_distance(level_, px(70), px(99)), px(20)},
      {"inside the ground", map_surface_distance(level_, px(40), px(96 + 12)), px(-4)},
      {"fraction of y ignored", map_surface_distance(level_, px(40), px(99) + 0xFFFF), 0x50000},
      {"mirror reads 31 - c", tile_shape_height(level_, 2 | kShapeMirror, px(2)), px(30)},
      {"no mirror", tile_shape_height(level_, 2, px(2)), px(3)},
      {"flip", tile_shape_height(level_, 1 | kShapeFlip, 0), px(24)},
      {"shape past the table's end", tile_shape_height(level_, 1000, 0), 0},
      {"outside the map", map_surface_distance(level_, px(-1), 0), kNoSurface},
      {"empty own cell, ground 32 px lower", ground_at(px(130), px(20)), px(18)},
      {"ties keep the earlier probe", ground_at(px(200), px(32)), px(16)},
      {"nothing anywhere: the lower probe's huge value", ground_at(px(300), px(300)), kNoSurface + px(32)},
  };
  for (const row& r : rows) EXPECT_EQ(r.value, r.want) << r.what;
  // Outside the map, map_cell answers the default record, as a missing block does.
  EXPECT_EQ(map_cell(level_, px(-5), 0), rd32(rd32(level_ + kLevelGroups)));
  EXPECT_EQ(map_cell(level_, px(40), px(100)), map_cell(level_, px(41), px(101)));
}

// The probes keep what they checked of a map from call to call: a header rewritten, or a
// block's memory given back, is seen at the next probe.
TEST_F(Map, ProbesSeeTheMapChange) {
  world().cell(9, 0, 1, 0);  // block column 1, surface at row 8
  const u32 map = rd32(level_ + kLevelMap);
  const i32 here = px(9 * 32 + 5), none = kNoSurface + px(32);
  EXPECT_EQ(ground_at(here, px(2)), px(6));
  wr32(map + 12, 1);  // one block across: column 1 has no block
  EXPECT_EQ(ground_at(here, px(2)), none);
  wr32(map + 12, 2);
  EXPECT_EQ(ground_at(here, px(2)), px(6));

  const u32 block = 0x30000000, old_block = rd32(map + 44 + 4);
  ASSERT_EQ(hle_vm_reserve(block, 0x10000), block);
  guest_copy_in(block, g_mem_base + old_block, 8 + 128);
  wr32(map + 44 + 4, block);
  EXPECT_EQ(ground_at(here, px(2)), px(6));
  hle_vm_release(block);
  EXPECT_EQ(ground_at(here, px(2)), none);
  wr32(map + 44 + 4, old_block);
}

// An empty cell reads as the group table's first record: one naming memory that is not there
// reads as no record at all. (This program probes cells through a plain double of
// tile_attribute_at; the probes below read the map themselves.)
TEST_F(Map, AnUnreadableFirstRecordIsNoRecord) {
  const u32 groups = rd32(level_ + kLevelGroups), first = rd32(groups);
  wr32(groups, 0xFFFFFFF8);  // its record would pass the end of guest memory
  EXPECT_EQ(map_cell(level_, px(-1), px(5)), 0u);
  EXPECT_EQ(map_surface_distance(level_, px(40), px(100)), kNoSurface);
  EXPECT_EQ(ground_at(px(40), px(100)), kNoSurface + px(32));  // no probe finds ground
  wr32(groups, first);
  EXPECT_EQ(map_cell(level_, px(-1), px(5)), first);
}

// A level word naming no record, or a record whose map word names no header, is followed
// nowhere: every probe answers as for a point outside a map of no blocks.
TEST_F(Map, ALevelOrMapWordNamingNothingReadsAsOutside) {
  constexpr u32 kNowhere = 0x70000000;
  ASSERT_FALSE(guest_span_ok(kNowhere, 4));
  const u32 map = rd32(level_ + kLevelMap);
  const u32 no_map = world().alloc(24);
  const u32 map_nowhere = world().alloc(24);
  wr32(map_nowhere + kLevelMap, kNowhere);
  wr32(map_nowhere + kLevelGroups, rd32(level_ + kLevelGroups));
  for (const u32 level : {0u, kNowhere, no_map, map_nowhere}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(map_cell_attribute(level, px(-1), px(-1)), 1u);
    EXPECT_EQ(map_cell_attribute(level, px(5), px(-1)), 0u);
    EXPECT_EQ(map_cell_attribute(level, px(5), px(5)), 1u);
    EXPECT_EQ(map_cell(level, px(5), px(5)), 0u);
    EXPECT_EQ(map_surface_distance(level, px(40), px(99)), kNoSurface);
    EXPECT_EQ(tile_shape_height(level, 1, 0), 0);
    EXPECT_EQ(actor_ground_distance(level, a_), kNoSurface + px(32));
    // The current level word too: the bounds map_cell takes are the current level's.
    level_record = level;
    EXPECT_EQ(map_cell(level_, px(40), px(100)), rd32(rd32(level_ + kLevelGroups)));
    EXPECT_EQ(actor_snap_to_ground(a_), 0u);
  }
  level_record = level_;
  EXPECT_EQ(rd32(level_ + kLevelMap), map);
}

TEST_F(Map, SnapLandAndIntegrate) {
  world().image().u32_at(ground_snap_limit.addr, static_cast<u32>(px(-3)));
  world().cell(0, 0, 1, 0);  // surface at row 8
  struct snap {
    const char* what;
    i32 y_px, previous, support;
    u32 result;
    i32 y_after_px, distance;
  };
  const snap snaps[] = {
      {"2 px above: no snap", 6, 0, 0, 0, 6, px(2)},
      {"1 px above snaps", 7, 0, 0, 1, 8, 0},
      {"3 px inside, at the limit, snaps", 11, 0, 0, 1, 8, 0},
      {"4 px inside: past the limit", 12, 0, 0, 0, 12, px(-4)},
      {"deep in the ground before: no snap", 7, px(-3), 0, 0, 7, px(1)},
      {"no surface before: snaps", 7, kNoSurface, 0, 1, 8, 0},
      {"supported: 1 without a snap", 6, 0, 0x12345, 1, 6, px(2)},
  };
  for (const snap& s : snaps) {
    actor* r = actor_at(a_);
    r->x = px(5), r->y = px(s.y_px), r->ground_distance = s.previous, r->support = s.support, r->support2 = 0;
    EXPECT_EQ(actor_snap_to_ground(a_), s.result) << s.what;
    EXPECT_EQ(r->y, px(s.y_after_px)) << s.what;
    EXPECT_EQ(r->ground_distance, s.distance) << s.what;
  }
  // The offset moves the probe, not the actor.
  actor_at(a_)->y = px(4), actor_at(a_)->ground_distance = 0;
  EXPECT_EQ(actor_snap_to_ground_offset(a_, px(3)), 1u);
  EXPECT_EQ(actor_at(a_)->y, px(5));

  // Landing: a supported actor stays at its previous height until it reaches the ground from
  // above; an unsupported one lands within 16 px.
  actor* r = actor_at(a_);
  r->support = 0x777, r->support2 = 0, r->prev_y = px(2), r->y = px(3), r->ground_distance = 0;
  EXPECT_EQ(actor_land_on_ground(level_, a_), 1u);
  EXPECT_EQ(r->y, px(2));
  EXPECT_EQ(r->snapshot[kSnapshotY], px(3));
  EXPECT_EQ(r->support, 0x777u);
  r->y = px(10), r->ground_distance = 0x10000;
  EXPECT_EQ(actor_land_on_ground(level_, a_), 1u);
  EXPECT_EQ(r->y, px(8));
  EXPECT_EQ(r->support, 0u);
  EXPECT_EQ(r->support2, -1);
  EXPECT_EQ(r->snapshot[kSnapshotY], px(8));
  r->y = px(300);
  EXPECT_EQ(actor_land_on_ground(level_, a_), 0u);
  EXPECT_EQ(r->ground_distance, kNoSurface + px(32));

  struct motion {
    i32 v, a, limit, v_after;
  };
  const motion motions[] = {
      {px(5), px(1), px(4), px(4)}, {px(-5), 0, px(4), px(-4)}, {px(1), px(1), px(4), px(2)}};
  for (const motion& m : motions) {
    r->x = px(100), r->vx = m.v, r->ax = m.a, r->vx_limit = m.limit;
    r->y = px(100), r->vy = m.v, r->ay = m.a, r->vy_limit = m.limit;
    actor_integrate_x(a_);
    actor_integrate_y(a_);
    EXPECT_EQ(r->vx, m.v_after);
    EXPECT_EQ(r->x, px(100) + m.v_after);
    EXPECT_EQ(r->vy, m.v_after);
    EXPECT_EQ(r->y, px(100) + m.v_after);
  }
}

TEST_F(Map, RandomWordsAndTheProduct) {
  random_state_first = 0x40000000;
  EXPECT_EQ(static_cast<u32>(random_bit()), 0x80000000u);
  EXPECT_EQ(static_cast<u32>(random_bit()), 0x1D872B41u);
  EXPECT_EQ(static_cast<u32>(random_state_first.get()), 0x1D872B41u);
  // Steps of random_below: one per significant bit of the low 16 bits.
  const std::pair<u32, u32> steps[] = {{1, 1}, {0, 0}, {7, 3}, {0x10000, 0}};
  for (const auto& [n, count] : steps) {
    random_state_second = 0;
    i32 want = 0;
    for (u32 i = 0; i < count; ++i)
      want = static_cast<i32>(static_cast<u32>(want) << 1 ^ (want <= 0 ? 0x1D872B41u : 0));
    const u32 got = random_below(n);
    EXPECT_EQ(random_state_second.get(), want) << n;
    EXPECT_LT(got, n == 0 ? 1u : n) << n;
  }
  EXPECT_EQ(fixed_mul(0x18000, 0x20000), 0x30000);
  EXPECT_EQ(fixed_mul(0xFFFF, 0xFFFF), -2);

  // 10,000 seeded pairs against a Python model of the formula.
  std::mt19937 gen(20261231);
  const std::string in = std::string(TOV_TEST_BINARY_DIR) + "/fixed_mul_pairs.txt";
  const std::string out = in + ".out";
  std::vector<std::pair<i32, i32>> pairs;
  {
    std::ofstream f(in);
    for (int i = 0; i < 10000; ++i) {
      const i32 a = static_cast<i32>(gen()), b = static_cast<i32>(i % 4 == 0 ? gen() & 0x3FFFF : gen());
      pairs.push_back({a, b});
      f << a << ' ' << b << '\n';
    }
  }
  const std::string model =
      "import sys\n"
      "def s32(v):\n"
      "    v &= 0xFFFFFFFF\n"
      "    return v - (1 << 32) if v & 0x80000000 else v\n"
      "out = open(sys.argv[2], 'w')\n"
      "for line in open(sys.argv[1]):\n"
      "    a, b = map(int, line.split())\n"
      "    ah, bh, al, bl = a >> 16, b >> 16, a & 0xFFFF, b & 0xFFFF\n"
      "    out.write('%d\\n' % s32(ah * b + bh * al + (s32(al * bl) >> 16)))\n";
  const std::string script = in + ".py";
  std::ofstream(script) << model;
  ASSERT_EQ(std::system(("python3 " + script + " " + in + " " + out).c_str()), 0);
  std::ifstream results(out);
  i32 want = 0;
  size_t checked = 0, wrong = 0;
  for (const auto& [a, b] : pairs) {
    ASSERT_TRUE(results >> want);
    if (fixed_mul(a, b) != want && ++wrong < 5) ADD_FAILURE() << a << " x " << b << ": " << want;
    ++checked;
  }
  EXPECT_EQ(checked, 10000u);
  EXPECT_EQ(wrong, 0u);
}

TEST_F(Map, SoundsArePlacedByTheView) {
  camera_position_x = px(1000), camera_position_y = px(500);
  struct row {
    const char* what;
    i32 dx_px, dy_px;  // from the view's top-left corner
    bool plays;
    i32 volume, pan;
  };
  const row rows[] = {
      {"96 px left of the view", -96, 100, false, 0, 0},
      {"95 px left", -95, 100, true, 100 - 95, -127},
      {"100 px right of centre", 260, 100, true, 100, 0},
      {"200 px right of centre", 360, 100, true, 100 - 40, 72},
      {"129 px left of centre", 31, 100, true, 100, -1},
      {"64 px above", 160, -64, false, 0, 0},
      {"63 px above", 160, -63, true, 100, 0},
      {"96 px below", 160, 336, false, 0, 0},
      {"416 px right", 416, 100, false, 0, 0},
  };
  for (const row& r : rows) {
    g_effects.clear();
    actor_at(a_)->x = px(1000 + r.dx_px), actor_at(a_)->y = px(500 + r.dy_px);
    sfx_play_at_actor(a_, 120, 100, 50);
    if (!r.plays) {
      EXPECT_TRUE(g_effects.empty()) << r.what;
      continue;
    }
    ASSERT_EQ(g_effects.size(), 1u) << r.what;
    EXPECT_EQ(g_effects[0], (std::vector<i32>{120, r.pan, 0, r.volume, 50, 0})) << r.what;
  }
  // The level runs out far to the right: silent; the wrappers' levels and words.
  g_effects.clear();
  actor_at(a_)->x = px(1000 + 160 + 200);
  sfx_play_at_actor(a_, 70, 30, 64);
  EXPECT_TRUE(g_effects.empty());
  actor_at(a_)->x = px(1000 + 160);
  sfx_play_at_actor_half(a_, 71, 201);
  sfx_play_at_actor_fixed(a_, 72);
  sfx_play(73, 255);
  EXPECT_EQ(g_effects, (std::vector<std::vector<i32>>{
                           {71, 0, 0, 100, 64, 0}, {72, 0, 0, 96, 64, 0}, {73, 0, 0, 127, 64, 1000}}));

  box_draw_filled(1, 2, 3, 4, 0x7FFF, 0x80);
  const auto boxes = tov_test::neighbour_calls("packet_fill_rect");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].args, (std::vector<u32>{box_rect_record, 1, 2, 3, 4, 0x7FFF, 0x80}));
}

}  // namespace
}  // namespace actor_test
