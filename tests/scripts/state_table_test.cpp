// Table-driven actors: the ENTER/UPDATE dispatch, the frame accumulator, the support reset
// after a despawn, the falling object's states and the shared phase of the spinning draw.
#include "game/actors/state_table.h"

#include <gtest/gtest.h>

#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "script_fixture.h"

namespace script_test {
namespace {

class StateTable : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // Every slot set here records its call, so a test that wants an empty entry writes the 0
    // itself.
    for (u32 i = 0; i < 4; ++i) wr32(actor_state_enter_table + 4 * i, kRecordEnter);
    for (u32 i = 0; i < 8; ++i) wr32(actor_state_update_table + 4 * i, kRecordUpdate);
  }
  u32 table_actor(i32 rate) {
    const u32 a = spawn();
    // -1 means that no state is waiting to be entered, so the first step goes straight to the
    // update routine.
    actor_at(a)->pending_state = -1;
    actor_at(a)->local0 = rate;
    // Cleared after the spawn, so that calls made while creating the actor are not counted.
    tov_test::neighbour_log().clear();
    return a;
  }
};

TEST_F(StateTable, FrameAccumulatorAdvancesAtMostOneFramePerCall) {
  struct rate_case {
    i32 rate;
    std::vector<i32> frames;
  };
  // Rates are 16.16 frames per call. At 0x8000 the sum is exactly 0x10000 after two calls and the
  // frame is still 0; it takes the third call, at 0x18000, to reach 1. At 0x18000 per call four
  // calls add up to six frames, but the frame only reaches 4.
  for (const rate_case& c : {rate_case{0x8000, {0, 0, 1, 1, 2, 2, 3}}, rate_case{0x18000, {1, 2, 3, 4}}}) {
    const u32 a = table_actor(c.rate);
    std::vector<i32> seen;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      actor_state_step(a);
      seen.push_back(actor_at(a)->frame);
    }
    EXPECT_EQ(seen, c.frames) << c.rate;
  }
}

TEST_F(StateTable, PendingStateCallsEnterOnceThenUpdate) {
  const u32 a = table_actor(0);
  actor_at(a)->pending_state = 0;
  // Entering takes the whole call: the update routine is first logged by the second step.
  actor_state_step(a);
  EXPECT_EQ(actor_at(a)->pending_state, -1);
  actor_state_step(a);
  std::vector<std::string> seen;
  for (const auto& c : tov_test::neighbour_log()) seen.push_back(c.name);
  EXPECT_EQ(seen, (std::vector<std::string>{"state_enter", "state_update"}));
  // An entry of 0 runs nothing.
  tov_test::neighbour_log().clear();
  wr32(actor_state_update_table + 4 * 3, 0);
  actor_at(a)->state = 3;
  actor_state_step(a);
  EXPECT_TRUE(tov_test::neighbour_log().empty());
}

TEST_F(StateTable, DespawnSkipsTheRoutineButResetsSupport) {
  // The rate of two frames per call would move the frame at once, so a frame still at 0 shows that
  // the accumulator was skipped as well.
  const u32 a = table_actor(0x20000);
  actor_at(a)->x = 9000 << 16;
  actor_at(a)->cull_margin = 0;
  actor_at(a)->support = 0x44;
  // A nonzero value, to show that the reset clears support and leaves support2 alone.
  actor_at(a)->support2 = -1;
  actor_state_step(a);
  EXPECT_TRUE(calls("state_update").empty());
  EXPECT_NE(actor_at(a)->flags & kActorRemoved, 0u) << "despawned";
  EXPECT_EQ(actor_at(a)->frame, 0);
  EXPECT_EQ(actor_at(a)->support, 0u);
  EXPECT_EQ(actor_at(a)->support2, -1);
}

TEST_F(StateTable, FallEnterSetsItsWordsOrRests) {
  const u32 a = table_actor(0);
  actor_at(a)->local7 = 2;
  actor_at(a)->local1 = 0x30000;
  actor_state_fall_enter(a);
  const actor* r = actor_at(a);
  EXPECT_EQ(r->state, 1);
  EXPECT_EQ(r->vy_limit, 0xE0000);
  EXPECT_EQ(r->ay, 0x12000);
  EXPECT_EQ(r->vx_limit, 0x50000);
  EXPECT_EQ(r->ax, 0);
  EXPECT_EQ(r->vx, 0x30000);
  // Velocity starts at 0 and gains one ay of 0x12000; x likewise moves by one vx of 0x30000.
  EXPECT_EQ(r->vy, 0x12000) << "its update ran once";
  EXPECT_EQ(r->x, (100 << 16) + 0x30000);
  // With local7 and local1 left as spawned, the same routine chooses state 2 instead of falling.
  const u32 b = table_actor(0);
  actor_state_fall_enter(b);
  EXPECT_EQ(actor_at(b)->state, 2);
}

TEST_F(StateTable, PhaseSpinSharesOnePhase) {
  draw_spin_phase = 0;
  draw_spin_switch = 1;
  const u32 a = spawn(), b = spawn(), c = spawn();
  // Each draw adds 0x10000 to the common phase, so the third actor gets 3 << 16 although it is
  // drawn for the first time.
  for (u32 x : {a, b, c}) actor_draw_phase_spin(x);
  EXPECT_EQ(draw_spin_phase.get(), 0x30000);
  EXPECT_EQ(actor_at(c)->angle, 0x30000);
  // Step 3 of 256 a turn: five times the table's sine and cosine there, round(sin(3 pi / 128) x
  // 65536) = 4821 and round(cos(3 pi / 128) x 65536) = 65358.
  EXPECT_EQ(actor_at(c)->scale_x, 5 * 4821);
  EXPECT_EQ(actor_at(c)->scale_y, 5 * 65358);
  // Half a turn on both are negative: the scales keep their magnitudes.
  for (int i = 0; i < 128; ++i) actor_draw_phase_spin(a);
  EXPECT_EQ(actor_at(a)->angle, 131 << 16);
  EXPECT_EQ(actor_at(a)->scale_x, 5 * 4821);
  EXPECT_EQ(actor_at(a)->scale_y, 5 * 65358);
  // 131 + 125 = 256 wraps the phase to 0, and 3 + 128 + 125 makes the 256 draws counted below.
  for (int i = 0; i < 125; ++i) actor_draw_phase_spin(a);
  EXPECT_EQ(draw_spin_phase.get(), 0);
  EXPECT_EQ(calls("sprite_draw_actor").size(), 256u);
  // With the switch off the actor gets unit scale and no angle, and goes to the simple draw
  // instead.
  draw_spin_switch = 0;
  actor_draw_phase_spin(a);
  EXPECT_EQ(actor_at(a)->scale_x, 0x10000);
  EXPECT_EQ(actor_at(a)->angle, 0);
  EXPECT_EQ(calls("sprite_draw_actor_simple").size(), 1u);
}

}  // namespace
}  // namespace script_test
