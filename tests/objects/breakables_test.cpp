// Shattering blocks, crumbling tiles, map cell replacement and the sprite-set registry.
#include "game/objects/breakables.h"

#include <gtest/gtest.h>

#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/collision/tile_map.h"
#include "game/platform/ui_strings.h"
#include "graphics/game_words.h"
#include "objects_fixture.h"

namespace objects_test {
namespace {

// Successor of the block records set up here and of itself, so a cell that reaches 1 stays at 1.
// Its attribute is 0, which makes it a stand for an already broken or harmless cell.
constexpr u16 kPlain = 1;
// Block positions 0-8 row by row; the centre (4) is kind 72, the others 64-71.
constexpr u16 attribute_of(u32 p) { return static_cast<u16>(p < 4 ? 64 + p : p == 4 ? 72 : 63 + p); }
// Records 10-18 are the nine block positions, kept apart from kPlain so that a test can tell an
// untouched cell from a replaced one.
constexpr u16 record_of(u32 p) { return static_cast<u16>(10 + p); }

// Builds the tables a shatter reads: tile records, attributes, origin offsets and debris settings.
// A record here is given as number, shape, attribute and successor. Crumble derives from this
// fixture and calls its SetUp first.
class Breakables : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    world().record(kPlain, 0, 0, kPlain);
    // Attributes from 64 up start out breakable, so a test that needs an unbreakable one has to
    // clear the bit itself.
    for (u32 n = 64; n < kTileAttributes; ++n) world().attribute(n, kTileBreakable);
    // Origin rows 0-11: from the hit cell to the block's top-left cell.
    for (u32 r = 0; r < kBlockOriginRows; ++r) {
      // Rows follow the attribute minus 64, not the position. Rows 0-3 are positions 0-3, rows 4-7
      // are positions 5-8, and rows 8-11 stand for the centre. Attribute 69 is row 5, so position
      // 6: column 0, row 2, offset (0, -64) pixels.
      const u32 p = r < 4 ? r : r < 8 ? r + 1 : 4;
      // Two 32-bit words per row, x then y, hence the stride of 8 bytes. Both are zero or negative
      // because the block's origin is never right of or below the hit cell.
      world().table(block_origin_offsets + 8 * r,
                    {-fx(32 * static_cast<i32>(p % 3)), -fx(32 * static_cast<i32>(p / 3))});
    }
    // The successor is kPlain, so a single replacement step turns any block cell plain.
    for (u32 p = 0; p < 9; ++p) world().record(record_of(p), 0, attribute_of(p), kPlain);
    std::vector<i32> xs, ys;
    // Nine different speeds per axis, so a piece that took another piece's table entry is noticed.
    // The x speeds run from -0x4000 through 0 at piece 4 to 0x4000.
    for (i32 i = 0; i < 9; ++i) xs.push_back(0x1000 * i - 0x4000), ys.push_back(-0x20000 - 0x100 * i);
    world().table(debris_x_speeds.addr, xs).table(debris_y_speeds.addr, ys);
    world().table(debris_gravity.addr, {0x3000}).table(debris_frames_per_step.addr, {4});
    // The index is the centre's attribute minus 72: the block's centre has 72 and needs set 0.
    // Other kinds have to be given a set by the test that uses them.
    debris_sprite_sets.set(0, world().common_set());
  }
  // A block of the nine positions with its top-left cell at (cx, cy).
  void block(u32 cx, u32 cy) {
    for (u32 p = 0; p < 9; ++p) world().map_cell(cx + p % 3, cy + p / 3, record_of(p));
  }
};

// The hit lands on a cell that is not the origin, so the right nine cells change only if the
// origin offset is applied. Pixel (170, 148) is cell (5, 4), attribute 65, offset (-32, 0), which
// leads back to column 4.
TEST_F(Breakables, AHitShattersTheBlockIntoNineDebris) {
  block(4, 4);
  // Top middle cell, lower half.
  EXPECT_EQ(tile_block_shatter(fx(5 * 32 + 10), fx(4 * 32 + 20)), 1u);
  for (u32 p = 0; p < 9; ++p) EXPECT_EQ(world().map_cell(4 + p % 3, 4 + p / 3), kPlain) << p;
  // The cell just right of the block was empty and has to stay so.
  EXPECT_EQ(world().map_cell(7, 4), 0);
  EXPECT_EQ(objects_calls().sounds, (std::vector<std::pair<u32, i32>>{{131, 128}}));
  // The debris is read in list order, and the checks below rely on that order being row by row
  // through the block.
  const auto debris = members(4);
  ASSERT_EQ(debris.size(), 9u);
  for (u32 i = 0; i < 9; ++i) {
    const actor* r = actor_at(debris[i]);
    EXPECT_EQ(r->type, 92);
    // A piece starts at the middle of its cell, hence the 16. Piece 5 is column 2, row 1: x = 128
    // + 16 + 64 = 208 and y = 128 + 16 + 32 = 176.
    EXPECT_EQ(r->x, fx(128 + 16 + 32 * static_cast<i32>(i % 3))) << i;
    EXPECT_EQ(r->y, fx(128 + 16 + 32 * static_cast<i32>(i / 3))) << i;
    EXPECT_EQ(r->vx, 0x1000 * static_cast<i32>(i) - 0x4000);
    EXPECT_EQ(r->vy, -0x20000 - 0x100 * static_cast<i32>(i));
    EXPECT_EQ(r->ay, 0x3000);
    EXPECT_EQ(r->local0, 4);
    EXPECT_EQ(r->state, 48);
    EXPECT_EQ(r->sprite_set, world().common_set());
    // Both bits have to be set; the mask alone would also let one of them through as nonzero.
    EXPECT_EQ(r->flags & 0xC000, 0xC000u);
  }
  // The same place again: the cells are plain now.
  EXPECT_EQ(tile_block_shatter(fx(5 * 32 + 10), fx(4 * 32 + 20)), 0u);
}

TEST_F(Breakables, PointsThatBreakNothing) {
  // Shape 3 has the value 10 in all 32 columns. The row that uses it probes 2 pixels below the
  // cell's top.
  world().tiles().shape(3, std::vector<u8>(32, 10));
  world()
      .record(40, 0, 121, kPlain)
      .record(41, 3, 64, kPlain)
      .record(42, 0, 300, kPlain)
      .record(43, 0, 64, kPlain);
  // The attribute table is shared by the records, so this has to come after SetUp, which marks 64
  // as breakable.
  world().attribute(64, 0);  // 43 shows attribute 64 without the breakable bit
  world().map_cell(10, 10, 40).map_cell(12, 10, 41).map_cell(14, 10, 42).map_cell(16, 10, 43);
  struct row {
    const char* what;
    i32 x, y;
  } rows[] = {
      {"upper half, attribute past 75", fx(10 * 32 + 5), fx(10 * 32 + 3)},
      {"above a shaped surface", fx(12 * 32 + 5), fx(10 * 32 + 2)},
      {"attribute 300", fx(14 * 32 + 5), fx(10 * 32 + 20)},
      {"not breakable", fx(16 * 32 + 5), fx(10 * 32 + 20)},
      {"attribute 126, past the table", fx(18 * 32 + 5), fx(10 * 32 + 20)},
      {"empty cell", fx(20 * 32), fx(20 * 32)},
      {"outside the map", fx(-5), fx(-5)},
  };
  // The points share one map and run in sequence, which works because a refused hit changes
  // nothing. The label names the failing row.
  for (const row& r : rows) EXPECT_EQ(tile_block_shatter(r.x, r.y), 0u) << r.what;
  EXPECT_TRUE(objects_calls().sounds.empty());
  EXPECT_TRUE(of_type(92).empty());
}

// A return of 1 means that a breakable tile was hit, not that it broke: both blocks here report 1
// and stay without debris or sound.
TEST_F(Breakables, ABlockWithoutItsCentreOrDebrisSetOnlyReports) {
  tov_test::shim_doubles doubles;
  std::vector<std::string> lines;
  // Collects the text while the test runs. The argument is a guest address, so it is turned into a
  // host string before it is stored.
  doubles.replace("OutputDebugStringA", 1, [&](const std::vector<u32>& args) {
    lines.emplace_back(guest_str(args[0]));
    return 0u;
  });
  debug_print_enabled = 1;
  block(4, 4);
  // The plain record has attribute 0, so the hit on the corner still finds a breakable cell but no
  // centre kind at (5, 5).
  world().map_cell(5, 5, kPlain);  // no centre
  EXPECT_EQ(tile_block_shatter(fx(4 * 32 + 1), fx(4 * 32 + 1)), 1u);
  block(10, 4);
  // The second block is complete; only the set for its centre kind 72, index 0, is taken away.
  debris_sprite_sets.set(0, 0);
  EXPECT_EQ(tile_block_shatter(fx(10 * 32 + 1), fx(4 * 32 + 1)), 1u);
  // The missing set is noticed before any cell is replaced, so the block's corner keeps its
  // record.
  EXPECT_EQ(world().map_cell(10, 4), record_of(0));
  EXPECT_TRUE(objects_calls().sounds.empty());
  EXPECT_TRUE(of_type(92).empty());
  EXPECT_EQ(lines, (std::vector<std::string>{"breakable block at column 5, row 5 has no centre tile",
                                             "no debris sprite set for breakable kind 0"}));
}

TEST_F(Breakables, AtTheMapEdgeOnlyExistingCellsChange) {
  // A centre cell (kind 75, origin one cell up and left) in the map's corner.
  debris_sprite_sets.set(3, world().common_set());
  // Attribute 75 is origin row 11 and debris set 3. From cell (0, 0) the offset of one cell up and
  // left puts the block at (-1, -1) to (1, 1).
  world().record(20, 0, 75, kPlain);
  for (u32 c = 0; c < 3; ++c)
    for (u32 r = 0; r < 3; ++r) world().map_cell(c, r, 20);
  EXPECT_EQ(tile_block_shatter(fx(5), fx(20)), 1u);
  // Only columns 0-1 and rows 0-1 lie both in the block and in the map. The outer cells of the 3
  // by 3 patch keep record 20.
  for (u32 c = 0; c < 3; ++c)
    for (u32 r = 0; r < 3; ++r)
      EXPECT_EQ(world().map_cell(c, r), c < 2 && r < 2 ? kPlain : 20) << c << "," << r;
  // Debris does not depend on the cells: five of the nine positions are outside the map and still
  // get a piece.
  EXPECT_EQ(members(4).size(), 9u);
}

TEST_F(Breakables, ReplacementFollowsTheChain) {
  // Record 33 names itself and so ends the chain.
  world().record(30, 0, 0, 31).record(31, 0, 0, 32).record(32, 0, 0, 33).record(33, 0, 0, 33);
  world().map_cell(20, 20, 30);
  // Zero steps leave the cell as it is.
  tile_cell_advance(fx(20 * 32), fx(20 * 32), 0);
  EXPECT_EQ(world().map_cell(20, 20), 30);
  // Pixel 671 is the last one of column 20, so the same cell is found. Two steps lead from 30 over
  // 31 to 32.
  tile_cell_advance(fx(20 * 32 + 31), fx(20 * 32), 2);
  EXPECT_EQ(world().map_cell(20, 20), 32);
  map_cell_replace(fx(4 * 256), fx(20));  // past the width: nothing
  map_cell_replace(fx(20), fx(4 * 256));
}

TEST_F(Breakables, WithoutAMapNoCellIsReplaced) {
  // Record 30 has a different successor, so a replacement that went through would show as 31.
  world().record(30, 0, 0, 31).record(31, 0, 0, 31);
  world().map_cell(20, 20, 30);
  // The level record is kept and put back before the final check, because the cell is to be read
  // from the real map again.
  const u32 level = level_record;
  // One value is null, the other is a nonzero address that is not the level's record.
  for (const u32 nothing : {0u, 0x70000000u}) {
    level_record = nothing;
    map_cell_replace(fx(20 * 32), fx(20 * 32));
  }
  level_record = level;
  EXPECT_EQ(world().map_cell(20, 20), 30);
}

TEST_F(Breakables, ACellPastTheGroupTableIsNoTile) {
  // The level's group list ends at a zero word: a cell of that group or beyond has no record.
  const u32 end_group = 63;
  // A group entry is one 32-bit word, so the zero goes 4 * 63 bytes into the list.
  wr32(world().tiles().groups() + 4 * end_group, 0);
  // A cell number holds the group times 32 plus the place in the group: 63 * 32 + 7 = 2023.
  const u16 past = static_cast<u16>(end_group * 32 + 7);
  block(4, 4);
  world().map_cell(5, 4, past);
  // The cell sits where the block's top middle was. Shattering, replacing and advancing must each
  // leave it alone, and its neighbours too.
  EXPECT_EQ(tile_block_shatter(fx(5 * 32 + 10), fx(4 * 32 + 20)), 0u);
  map_cell_replace(fx(5 * 32), fx(4 * 32));
  tile_cell_advance(fx(5 * 32), fx(4 * 32), 3);
  EXPECT_EQ(world().map_cell(5, 4), past);
  EXPECT_EQ(world().map_cell(4, 4), record_of(0));
  EXPECT_TRUE(of_type(92).empty());
}

// Adds what a crumbling run reads: a long chain of records, the phase period, cell offsets and
// step counts, over a strip of cells in columns 8-11, rows 8-9.
class Crumble : public Breakables {
 protected:
  static constexpr u16 kChain = 100;  // 100 -> 101 -> ... -> 160
  void SetUp() override {
    Breakables::SetUp();
    // Every link is a distinct record, so a cell's final number minus 100 is the number of steps
    // it took. Record 160 repeats itself; the largest total expected here is 30 steps, well short
    // of it.
    for (u16 i = 0; i <= 60; ++i)
      world().record(kChain + i, 0, 5, static_cast<u16>(kChain + (i < 60 ? i + 1 : i)));
    world().table(crumble_phase_period.addr, {2});
    // Per direction there are four x, y pairs, 32 bytes in all. They name four cells side by side:
    // 0, 32, 64 and 96 pixels to the right.
    for (u32 d = 0; d < 4; ++d) {
      std::vector<i32> w;
      for (i32 j = 0; j < 4; ++j) w.push_back(fx(32 * j)), w.push_back(0);
      world().table(crumble_cell_offsets + 32 * d, w);
    }
    // Directions 0-2 have a second group one cell lower. Direction 3 gets no entry, and the run is
    // expected to leave row 9 alone for it.
    for (u32 d = 0; d < 3; ++d) world().table(crumble_second_offsets + 8 * d, {0, fx(32)});
    // Row k moves the first cell k + 1 steps and the third cell 1 step; the second and fourth do
    // not move. The row in use can thus be worked out from the first cell.
    for (i32 k = 0; k < 6; ++k)
      world().table(crumble_step_counts + 16 * static_cast<u32>(k), {k + 1, 0, 1, 0});
    for (u32 c = 8; c < 12; ++c) world().map_cell(c, 8, kChain).map_cell(c, 9, kChain);
  }
  // Creates the actor off the grid at (263, 265), so the snap to (256, 256) is visible. The slot
  // of its direction has to hold it, since a run skips an actor its slot doesn't match.
  u32 crumbler(u32 direction) {
    const u32 a = world().actor(kCrumbleType, 8 * 32 + 7, 8 * 32 + 9);
    tile_crumble_snap(a, 0);
    actor_at(a)->local3 = static_cast<i32>(direction);
    crumble_slots.set(direction, a);
    return a;
  }
};

TEST_F(Crumble, SixPhasesInOneRunByDirectionAndFlag) {
  for (const u32 flag : {0u, 1u}) {
    // A nonzero value with attribute 5 moves the step-count rows from 0-2 to 3-5.
    world().attribute(5, 0, flag != 0 ? 77 : 0);
    for (u32 d = 0; d < 4; ++d) {
      // Earlier passes have advanced these cells, so the strip goes back to the start of the
      // chain.
      for (u32 c = 8; c < 12; ++c) world().map_cell(c, 8, kChain).map_cell(c, 9, kChain);
      const u32 a = crumbler(d);
      EXPECT_EQ(actor_at(a)->x, fx(256));
      EXPECT_EQ(actor_at(a)->y, fx(256));
      // A single call carries the actor through all six phases, after which it is removed and its
      // slot is empty.
      tile_crumble_run(a);
      EXPECT_NE(actor_at(a)->flags & kActorRemoved, 0u);
      EXPECT_EQ(actor_at(a)->local1, 6);
      EXPECT_EQ(crumble_slots.get(d), 0u);
      // Rows: mode 0 once, mode 1 four times, mode 2 once.
      const u16 first = static_cast<u16>(kChain + (3 * flag + 1) + 4 * (3 * flag + 2) + (3 * flag + 3));
      // The third cell moves one step in each of the six phases, whichever row is used.
      const u16 third = static_cast<u16>(kChain + 6);
      const u16 second_group = d == 3 ? kChain : first;
      EXPECT_EQ(world().map_cell(8, 8), first) << d << " " << flag;
      EXPECT_EQ(world().map_cell(9, 8), kChain);
      EXPECT_EQ(world().map_cell(10, 8), third);
      EXPECT_EQ(world().map_cell(8, 9), second_group) << d;
      EXPECT_EQ(world().map_cell(10, 9), d == 3 ? kChain : third) << d;
    }
  }
}

TEST_F(Crumble, ARunInsideARunIsRefused) {
  const u32 a = crumbler(0), b = crumbler(1);
  // The hook starts the second run from inside the first one's cell lookup, while the first is
  // still in progress.
  objects_calls().on_cell_lookup = [b] { tile_crumble_run(b); };
  tile_crumble_run(a);
  // Cleared before the later run of b, which would otherwise call itself through the hook.
  objects_calls().on_cell_lookup = nullptr;
  EXPECT_NE(actor_at(a)->flags & kActorRemoved, 0u);
  // The refused run left b at phase 0 and in its slot, so it can still run later.
  EXPECT_EQ(actor_at(b)->local1, 0);
  EXPECT_EQ(crumble_slots.get(1), b);
  tile_crumble_run(b);  // the guard is clear again
  EXPECT_NE(actor_at(b)->flags & kActorRemoved, 0u);
}

TEST_F(Crumble, ASlotWhoseRecordWasReusedIsLeftAlone) {
  const u32 a = crumbler(1);
  // The slot still holds this address, so the type is what tells that the crumbler is gone.
  actor_at(a)->type = 92;  // the record now holds another actor
  tile_crumble_run(a);
  EXPECT_EQ(actor_at(a)->local1, 0);
  EXPECT_EQ(world().map_cell(8, 8), kChain);
}

TEST_F(Crumble, BrokenStateIsStoppedOrFatal) {
  const u32 a = crumbler(2);
  // Phases go from 0 to 5. A value outside stops the run with a message and without touching a
  // cell, while a bad direction ends the process.
  actor_at(a)->local1 = 9;
  testing::internal::CaptureStderr();
  tile_crumble_run(a);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("phase 9, none of 0-5; stopped"), std::string::npos);
  EXPECT_EQ(world().map_cell(8, 8), kChain);
  // The phase is made valid again so that the direction is the only thing wrong.
  actor_at(a)->local1 = 0;
  actor_at(a)->local3 = 4;
  EXPECT_DEATH(tile_crumble_step(a), "crumble direction 4 is none of 0-3");
}

TEST_F(Breakables, Registry) {
  tov_test::shim_doubles doubles;
  doubles.replace("OutputDebugStringA", 1);
  debug_print_enabled = 1;
  // Starts from an empty registry, because a set that is already registered is kept and would hide
  // the new one.
  sprite_set_registry_reset();
  struct row {
    i32 cls, index;
    // The rows are class, index and set. They include a second set for a taken place, indexes past
    // the end and an unknown class.
    u32 set;
  } rows[] = {{1, 2, 0x111}, {1, 2, 0x222}, {1, 4, 0x333}, {2, 0, 0x444},
              {3, 0, 0x555}, {4, 1, 0x666}, {4, 3, 0x777}, {9, 0, 0x888}};
  for (const row& r : rows) {
    const u32 a = world().actor(200, 10, 10);
    actor_at(a)->local0 = r.cls, actor_at(a)->local1 = r.index, actor_at(a)->sprite_set = r.set;
    sprite_set_registry_add(a);
    // The registering actor is removed in every case, also when its set was not taken.
    EXPECT_NE(actor_at(a)->flags & kActorRemoved, 0u);
  }
  // The first set registered for an index wins: 0x222 came later and was dropped.
  EXPECT_EQ(debris_sprite_sets.get(2), 0x111u);
  EXPECT_EQ(splash_sprite_set.get(), 0x444u);
  EXPECT_EQ(effect_sprite_set.get(), 0x555u);
  EXPECT_EQ(shared_sprite_sets.get(1), 0x666u);
  // The word after the shared sets is the splash set's. Index 3 would have overwritten it with
  // 0x777.
  EXPECT_EQ(rd32(shared_sprite_sets.at(2) + 4), 0x444u);  // index 3 wrote nothing past the shared sets
  EXPECT_EQ(doubles.calls_of("OutputDebugStringA").size(), 2u);
  sprite_set_registry_reset();
  // The registry is one run of words that starts at the effect set, so the check can walk it by
  // address.
  for (u32 i = 0; i < kSpriteSetRegistryWords; ++i) EXPECT_EQ(rd32(effect_sprite_set.addr + 4 * i), 0u) << i;
}

}  // namespace
}  // namespace objects_test
