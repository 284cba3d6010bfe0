// Sparkles and extras: the sparkle's two kinds, the three extra spawners with their action
// records, and the two update handlers they install.
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/actors/script_actor.h"
#include "game/actors/sequence.h"
#include "game/actors/staging.h"
#include "game/flow/loader.h"
#include "staging_fixture.h"

namespace staging_test {
namespace {

class Extras : public StagingTest {
 protected:
  // The base set-up runs first, because the action table is written on top of the state it
  // prepares.
  void SetUp() override {
    StagingTest::SetUp();
    // Action record n holds pc 0xA0000 + n and a wait word that tells it apart.
    for (u32 n = 0; n < kActions; ++n) {
      wr32(action_table + 32 * n, 0xA0000 + n);
      wr32(action_table + 32 * n + 4, 1000 + n);
    }
  }
  // Turns the pc back into a record number and checks that the wait word names the same one, which
  // fails if the thread was put together from two records.
  static u32 action_of(u32 extra) {
    const anim_script_thread t = actor_at(extra)->script_main;
    EXPECT_EQ(static_cast<u32>(t.wait), t.pc - 0xA0000 + 1000);
    return t.pc - 0xA0000;
  }
};

TEST_F(Extras, ScatteringSparklesDrawACoinAndASpeedPerAxis) {
  const u32 a = prop(100, 50);
  bool signs[2][2] = {};
  // Each seed is played twice: once here by hand, to learn the four draws, and once by the
  // sparkle, which must use them in the same order. A coin of 0 makes the speed negative.
  for (i32 seed : {1, 0x1234, -7, 0x55AA55}) {
    random_state_second = seed;
    // The order of the draws: coin x, speed x, coin y, speed y.
    const i32 cx = static_cast<i32>(random_below(2)), vx = static_cast<i32>(random_below(0x30000));
    const i32 cy = static_cast<i32>(random_below(2)), vy = static_cast<i32>(random_below(0x30000));
    // Puts the generator back to where the draws above began.
    random_state_second = seed;
    effect_spawn_sparkle(a, 0);
    const u32 s = of_type(92).front();  // the newest, just after its actor
    const actor* r = actor_at(s);
    EXPECT_EQ(r->vx, cx != 0 ? vx : -vx);
    EXPECT_EQ(r->vy, cy != 0 ? vy : -vy);
  }
  // Here the generator runs on freely. The speed is a draw below 0x30000 with a sign, so neither
  // end is ever reached, and sixty sparkles are enough to meet all four pairs of signs.
  for (int i = 0; i < 60; ++i) {
    tov_test::neighbour_log().clear();
    effect_spawn_sparkle(a, 0);
    const u32 s = of_type(92).front();  // the newest, just after its actor
    const actor* r = actor_at(s);
    EXPECT_GT(r->vx, -0x30000);
    EXPECT_LT(r->vx, 0x30000);
    EXPECT_GT(r->vy, -0x30000);
    EXPECT_LT(r->vy, 0x30000);
    EXPECT_EQ(r->flags & 0xC000u, 0xC000u);
    EXPECT_EQ(r->vx_limit, 0x7FFF0000);
    EXPECT_EQ(r->vy_limit, 0x7FFF0000);
    EXPECT_EQ(r->local0, 3);
    signs[r->vx < 0][r->vy < 0] = true;
    // Removed at once, so that the sparkles of this loop do not pile up in the pool.
    actor_remove(s);
    actor_free_removed();
  }
  for (auto& row : signs)
    for (bool seen : row) EXPECT_TRUE(seen) << "each axis has its own coin";
}

TEST_F(Extras, StillSparkleShowsEachFrameEightUpdatesAndFollowsItsActor) {
  const u32 a = prop(100, 50), b = prop(10, 10);
  // Only a carries the transform mark, so the two sparkles show that the mark is copied from the
  // actor and not always set.
  actor_at(a)->flags2 |= kActor2Transform;
  effect_spawn_sparkle(a, 1);
  const u32 s = of_type(92).at(0);
  const actor* r = actor_at(s);
  EXPECT_EQ(r->local0, 8);
  EXPECT_EQ(r->flags & 0xC000u, 0u);
  EXPECT_EQ(r->vx, 0);
  EXPECT_EQ(r->anim, 32);
  EXPECT_EQ(r->state, 48);
  // The sprites come from the player's common set, not from the actor that the sparkle belongs to.
  EXPECT_EQ(r->sprite_set, player_common_set.get());
  EXPECT_EQ(r->x, px(100));
  EXPECT_NE(r->flags2 & kActor2Transform, 0u);
  EXPECT_EQ(members(3), (std::vector<u32>{a, s, b}));  // placed just after its actor
  effect_spawn_sparkle(b, 1);
  // The actor b comes after a in the list, so its sparkle is the last of the type.
  EXPECT_EQ(actor_at(of_type(92).back())->flags2 & kActor2Transform, 0u);
}

TEST_F(Extras, HotSpotExtraTakesRecord9OnlyWhenTheNextByteIs6) {
  // Words are stored low byte first, so the stream's bytes begin with 06, and four bytes further
  // on with 07. An address of 0 has no byte to look at and takes record 10.
  const u32 stream = world().words({0x06, 0x07});
  struct {
    u32 stream;
    u32 record;
  } cases[] = {{stream, 9}, {stream + 4, 10}, {0, 10}};
  for (const auto& c : cases) {
    const u32 a = prop(100, 50, {{px(3), -px(20)}});
    // A full flags word with the x flip in it, to show that the extra copies all of it and that
    // the hot spot is mirrored: 100 - 3 = 97.
    actor_at(a)->flags = 0x80004F23;
    sequence_stream = c.stream;
    const u32 h = sequence_spawn_extra_at_hot_spot(a);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(action_of(h), c.record);
    EXPECT_EQ(sequence_stream.get(), c.stream) << "the byte is only looked at";
    const actor* r = actor_at(h);
    EXPECT_EQ(sequence_extra.get(), h);
    EXPECT_EQ(r->type, 229);
    EXPECT_EQ(r->x, px(100) - px(3)) << "the spawner's x flip turns its hot spot";
    EXPECT_EQ(r->y, px(30));
    EXPECT_EQ(r->anim, 14);
    EXPECT_EQ(r->frame, 0);
    EXPECT_EQ(r->update, kExtraSpinUpdateEntry);
    EXPECT_EQ(r->flags, 0x80004F23u) << "the spawner's whole flags word";
    EXPECT_EQ(r->cull_margin, 0x30000000);
    EXPECT_NE(r->flags2 & kActor2Transform, 0u);
    EXPECT_EQ(r->sprite_set, actor_at(a)->sprite_set);
  }
}

// Only 1 and 2 have records of their own; any other local4, negative ones included, falls to
// record 28.
TEST_F(Extras, VariantRecordFollowsLocal4) {
  const std::pair<i32, u32> cases[] = {{1, 26}, {2, 27}, {0, 28}, {3, 28}, {-1, 28}};
  for (const auto& [local4, record] : cases) {
    const u32 a = prop(40, 40, {{0, 0}});
    actor_at(a)->local4 = local4;
    // This spawner does not register its extra, unlike the one at the hot spot, so the marker
    // value must survive.
    sequence_extra = 0x1234;
    const u32 h = sequence_spawn_extra_variant(a);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(action_of(h), record) << local4;
    EXPECT_EQ(actor_at(h)->anim, 17);
    EXPECT_EQ(actor_at(h)->update, kActorScriptUpdateEntry);
    EXPECT_EQ(actor_at(h)->cull_margin, 0x30000000);
    EXPECT_EQ(actor_at(h)->flags2 & kActor2Transform, 0u);
    EXPECT_EQ(sequence_extra.get(), 0x1234u);
  }
}

TEST_F(Extras, ExtraAtAPointTakesRecord32) {
  const u32 a = prop(40, 40);
  // The transform mark is set on the spawner to show that this extra does not take it over, as a
  // sparkle would.
  actor_at(a)->flags2 |= kActor2Transform;
  sequence_extra = 0x1234;
  // The point is absolute, in 16.16: 0xC80000 is 200 px, and the spawner's own 40 px is not added.
  const u32 h = sequence_spawn_extra_at(a, px(7), 0xC80000);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(action_of(h), 32u);
  const actor* r = actor_at(h);
  EXPECT_EQ(r->x, px(7));
  EXPECT_EQ(r->y, px(200));
  EXPECT_EQ(r->anim, 13);
  EXPECT_EQ(r->update, kExtraUpdateEntry);
  EXPECT_EQ(r->flags2 & kActor2Transform, 0u);
  EXPECT_EQ(sequence_extra.get(), 0x1234u);
}

TEST_F(Extras, MissingHotSpotOrFullPoolChangesNothing) {
  // Both props are made before the pool is filled, since afterwards there would be no room for
  // them.
  const u32 bare = prop(40, 40), spotted = prop(40, 40, {{0, 0}});
  sequence_extra = 0x1234;
  const i32 count = actor_count;
  EXPECT_EQ(sequence_spawn_extra_at_hot_spot(bare), 0u);
  EXPECT_EQ(sequence_spawn_extra_variant(bare), 0u);
  fill_pool();
  const i32 full = actor_count;
  EXPECT_EQ(sequence_spawn_extra_at_hot_spot(spotted), 0u);
  EXPECT_EQ(sequence_spawn_extra_variant(spotted), 0u);
  EXPECT_EQ(sequence_spawn_extra_at(spotted, 0, 0), 0u);
  effect_spawn_sparkle(spotted, 0);
  EXPECT_EQ(sequence_extra.get(), 0x1234u);
  EXPECT_EQ(actor_count.get(), full);
  // Shows that the pool really had room before fill_pool, so the first two failures came from the
  // missing hot spot.
  EXPECT_GT(full, count);
}

TEST_F(Extras, SpinningExtraTurnsSparklesAndRunsItsScript) {
  const u32 a = prop(40, 40);
  // Each update adds 0x1E0000 and keeps only bits 16 to 23: 0xF0FFFF becomes 0x10EFFFF, of which
  // 0x0E0000 is left, and -1 becomes 0x1DFFFF, then 0x1D0000.
  const std::pair<i32, i32> turns[] = {{0, 0x1E0000}, {0xF0FFFF, 0x0E0000}, {-1, 0x1D0000}};
  for (const auto& [before, after] : turns) {
    tov_test::neighbour_log().clear();
    actor_at(a)->angle = before;
    sequence_extra_spin_update(a);
    EXPECT_EQ(actor_at(a)->angle, after);
    EXPECT_EQ(calls("actor_script_update").size(), 1u);
  }
  // The log is cleared on each turn but the actors are not, so one sparkle per update adds up to
  // three.
  EXPECT_EQ(of_type(92).size(), 3u);
  EXPECT_EQ(actor_at(of_type(92)[0])->local0, 3) << "scattering";
}

TEST_F(Extras, PlainExtraForgetsItsLastDrawOnlyInAnimation12) {
  const u32 a = prop(40, 40);
  // Animation 12 sets the last draw frame to 0, and 13 leaves the 77. The script runs in both
  // cases, hence two calls at the end.
  for (const auto& [anim, left] : {std::pair{12, 0}, std::pair{13, 77}}) {
    actor_at(a)->anim = anim;
    actor_at(a)->last_draw_frame = 77;
    sequence_extra_update(a);
    EXPECT_EQ(actor_at(a)->last_draw_frame, left);
  }
  EXPECT_EQ(calls("actor_script_update").size(), 2u);
}

TEST_F(Extras, StreamOperandReadsSignedLittleEndian) {
  // In memory the bytes are FE FF 01 7F: the first two read as -2 and the next two as 0x7F01.
  const u32 bytes = world().words({0x7F01FFFE});
  // The reader gets the address of the stream pointer, not the pointer itself, so that it can move
  // it on by 2.
  const u32 p = world().words({bytes});
  EXPECT_EQ(sequence_read_i16(p), -2);
  EXPECT_EQ(rd32(p), bytes + 2);
  EXPECT_EQ(sequence_read_i16(p), 0x7F01);
}

}  // namespace
}  // namespace staging_test
