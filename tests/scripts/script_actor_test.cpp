// Script-driven actors: starting, the step and its link slots, the draw handlers' timer,
// hiding, deferral and glow, and the contact decision.
#include "game/actors/script_actor.h"

#include <gtest/gtest.h>

#include "game/actors/anim_script.h"
#include "game/actors/pending_scripts.h"
#include "game/actors/pool.h"
#include "game/actors/script_commands.h"
#include "game/movement/movement.h"
#include "script_fixture.h"

namespace script_test {
namespace {

class ScriptActor : public ScriptTest {
 protected:
  // These thread records lie at fixed guest addresses shared by all actors, so a wait left in one
  // by an earlier test would hold up the first script of the next.
  void SetUp() override {
    ScriptTest::SetUp();
    guest_fill(link_scratch_thread, 0, 32);
    guest_fill(contact_scratch_thread, 0, 32);
    guest_fill(trigger_scratch_thread, 0, 32);
  }
  // The table holds one 4-byte routine address per event number.
  static void condition(i32 event, u32 routine) { wr32(script_condition_table + 4 * event, routine); }
  // A script of a single move; the distance an actor has travelled then tells which scripts ran.
  u32 mover(i32 dx) { return place(code().move(dx, 0)); }
  static i32 x_px(u32 a) { return actor_at(a)->x >> 16; }
};

// The scripts are found through three pointers: the word at +4 of the sprite set leads to a
// directory, its first entry to a table, and the table's first two words are the pcs of the main
// and second threads. The ground distance becomes 256 whether or not scripts are found.
TEST_F(ScriptActor, StartTakesBothThreadsFromTheSpriteSet) {
  const u32 main_pc = mover(1), second_pc = mover(2);
  const u32 table = world().words({main_pc, second_pc});
  const u32 dir = world().words({table});
  const u32 set = world().alloc(20);
  wr32(set + 4, dir);
  const u32 a = spawn();
  actor_at(a)->sprite_set = set;
  actor_script_start_or_trigger(a, 0);
  EXPECT_EQ(actor_at(a)->script_main.pc, main_pc);
  EXPECT_EQ(actor_at(a)->script_second.pc, second_pc);
  EXPECT_EQ(actor_at(a)->ground_distance, 256);
  // T[0] = 0 leaves both threads empty.
  wr32(table, 0);
  // The table still names a second script, but a first word of 0 keeps that one from starting too.
  const u32 b = spawn();
  actor_at(b)->sprite_set = set;
  actor_script_start_or_trigger(b, 0);
  EXPECT_EQ(actor_at(b)->script_main.pc, 0u);
  EXPECT_EQ(actor_at(b)->script_second.pc, 0u);
  EXPECT_EQ(actor_at(b)->ground_distance, 256);
  // No sprite set at all.
  const u32 c = spawn();
  actor_script_start_or_trigger(c, 0);
  EXPECT_EQ(actor_at(c)->ground_distance, 256);
  // Any other mode fires the trigger slots.
  actor_at(c)->links[3] = {kEventTrigger, mover(5)};
  actor_script_start_or_trigger(c, 1);
  // The trigger script has already run when the call returns: 100 + 5.
  EXPECT_EQ(x_px(c), 105);
}

// Both slots hold the same script, so 102 after two updates means that one slot ran twice and the
// other not at all.
TEST_F(ScriptActor, LinkSlotRunsEveryFrameItsConditionHolds) {
  condition(5, kCondTrue);
  condition(6, 0);  // an entry of 0 is false
  const u32 a = spawn();
  const u32 pc = mover(1);
  actor_at(a)->links[0] = {5, pc};
  actor_at(a)->links[1] = {6, pc};
  actor_script_update(a);
  actor_script_update(a);
  EXPECT_EQ(x_px(a), 102);
  // The slot keeps the start of its script, so each run begins there and not where the last one
  // stopped.
  EXPECT_EQ(actor_at(a)->links[0].pc, pc);
  // The position before the second update, not the one the actor was spawned at.
  EXPECT_EQ(actor_at(a)->prev_x, 101 << 16);
}

// Link scripts of all actors run on one shared thread record. The first actor's script sets its
// wait to 2; the second actor's run finds that wait, counts it down to 1 and never reaches its own
// move.
TEST_F(ScriptActor, ScratchThreadCarriesAWaitToTheNextRun) {
  condition(5, kCondTrue);
  const u32 a = spawn(), b = spawn();
  actor_at(a)->links[0] = {5, place(code().op("wait").b(2))};
  actor_at(b)->links[0] = {5, mover(1)};
  actor_script_step(a);
  actor_script_step(b);
  EXPECT_EQ(x_px(b), 100) << "b's run only counted the shared wait down";
  EXPECT_EQ(guest_rec<anim_script_thread>(link_scratch_thread)->wait, 1);
}

TEST_F(ScriptActor, StepOrderCullsClearsContactMovesAndRunsThreads) {
  const u32 a = spawn();
  actor_at(a)->flags |= kActorMoveX | kActorMoveY | 0x1F000000;
  actor_at(a)->script_main.pc = mover(1);
  actor_at(a)->script_second.pc = place(code().op("end"));
  actor_script_step(a);
  EXPECT_EQ(actor_at(a)->flags & 0x1F000000, 0u);
  EXPECT_EQ(calls("map_move_step_x").size(), 1u);
  EXPECT_EQ(calls("map_move_step_y").size(), 1u);
  EXPECT_EQ(actor_at(a)->script_second.pc, 0u);
  EXPECT_EQ(x_px(a), 101);
  // Far outside the view it is despawned and nothing runs.
  const u32 far = spawn(5000, 5000);
  // With no margin, a position of 5000 lies beyond the view; the record can still be read after
  // the despawn, and its unchanged x shows that the script didn't run.
  actor_at(far)->cull_margin = 0;
  actor_at(far)->script_main.pc = mover(1);
  actor_script_step(far);
  EXPECT_EQ(x_px(far), 5000);
}

// A support2 of 0 marks a support as just renewed. That carries it through one update; the next
// one, with no renewal in between, drops it and leaves support2 at -1.
TEST_F(ScriptActor, SupportLastsOneFrameAfterItsRenewal) {
  const u32 a = spawn();
  actor_at(a)->support = 0x1234;
  actor_at(a)->support2 = 0;
  actor_script_update(a);
  EXPECT_EQ(actor_at(a)->support, 0x1234u);
  actor_script_update(a);
  EXPECT_EQ(actor_at(a)->support, 0u);
  EXPECT_EQ(actor_at(a)->support2, -1);
}

// The timer is counted down before it is tested, and 0 doesn't flash. From 3 the draws see 2, 1
// and 0, so only the first flashes; from 2 they see 1, 0 and 0, so none does.
TEST_F(ScriptActor, TimerFlashesOnEvenValues) {
  struct flash_case {
    i32 timer;
    std::vector<u32> effects;
  };
  for (const flash_case& c : {flash_case{2, {5, 5, 5}}, flash_case{3, {0x1D001D00, 5, 5}}}) {
    tov_test::neighbour_log().clear();
    const u32 a = spawn();
    actor_at(a)->timer = c.timer;
    actor_at(a)->effect_value = 5;
    for (int i = 0; i < 3; ++i) actor_script_draw(a);
    std::vector<u32> seen;
    for (const auto& call : calls("sprite_draw_actor_simple")) seen.push_back(call.args[5]);
    EXPECT_EQ(seen, c.effects) << c.timer;
    EXPECT_EQ(actor_at(a)->timer, 0);
    // The flash goes only to the draw call; the actor's own effect value must survive it.
    EXPECT_EQ(actor_at(a)->effect_value, 5);
  }
}

TEST_F(ScriptActor, HiddenDeferredActorIsStepppedByItsDrawButNotDrawn) {
  const u32 a = spawn();
  actor_at(a)->flags2 |= kActor2Hidden | kActor2DeferredUpdate;
  actor_at(a)->timer = 4;
  // Two moves, so that a second step in the same frame would show as 102.
  actor_at(a)->script_main.pc = place(code().move(1, 0).move(1, 0));
  actor_script_update(a);
  EXPECT_EQ(x_px(a), 100) << "the update handler leaves it to the draw";
  actor_script_draw(a);
  EXPECT_EQ(x_px(a), 101);
  // A hidden actor's draw leaves the timer alone, so the count resumes where it stood.
  EXPECT_EQ(actor_at(a)->timer, 4);
  EXPECT_TRUE(calls("sprite_draw_actor_simple").empty());
}

// A child's x and y are relative to its parent: 50 + 3 and 60 + 4 are drawn. The sum goes to the
// drawn position, while x stays relative, as otherwise the parent's position would be added again
// on the next draw.
TEST_F(ScriptActor, AttachedActorDrawsAtItsAbsolutePosition) {
  const u32 p = spawn(50, 60), c = spawn(0, 0);
  actor_at(c)->parent = p;
  actor_at(c)->x = 3 << 16;
  actor_at(c)->y = 4 << 16;
  actor_script_draw(c);
  const auto draws = calls("sprite_draw_actor_simple");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].args[3], 53u << 16);
  EXPECT_EQ(draws[0].args[4], 64u << 16);
  EXPECT_EQ(actor_at(c)->x, 3 << 16);
  EXPECT_EQ(actor_at(c)->drawn_x, 53 << 16);
  EXPECT_NE(actor_at(c)->flags2 & kActor2KeepDrawnPosition, 0u);
}

TEST_F(ScriptActor, GlowPhaseWrapsAndAdvancesEveryThirdDraw) {
  const u32 a = spawn();
  glow_phase = 30;  // the end mark
  glow_countdown = 3;
  actor_draw_glow(a);
  EXPECT_EQ(glow_phase.get(), 0);
  EXPECT_EQ(rd16(glow_palette), 0u);
  EXPECT_EQ(rd16(glow_palette + 2), 0x801Fu);
  // The last of 32 two-byte entries; entry 0 stays 0 while the others take the glow colour.
  EXPECT_EQ(rd16(glow_palette + 62), 0x801Fu);
  EXPECT_EQ(glow_palette_tag.get(), 0xFFFFFF00u);
  glow_phase = 0;
  glow_countdown = 3;
  const u32 b = spawn();
  // The countdown is shared, not kept per actor: 30 draws split between two actors still advance
  // the phase 30 / 3 = 10 times.
  for (int i = 0; i < 30; ++i) actor_draw_glow(i % 2 ? a : b);
  EXPECT_EQ(glow_phase.get(), 10);
  EXPECT_EQ(actor_at(a)->colour_table, 0u);
  // Two sprite draws for each glow draw, counting the one before the loop: 2 * (1 + 30).
  EXPECT_EQ(calls("sprite_draw_actor").size(), 62u);
}

// The contact decision: which event scripts and whether player_hurt ran.
struct contact_row {
  const char* name;
  // The first words of the actor's and the partner's contact boxes, then the partner's and the
  // actor's own class, which sit in bits 8 to 11 of their flags.
  u32 k, pk, pc, oc;
  bool unhurtable, player, as_any;
  // A sum of these, so 9 means that the attack script and event 18 both ran.
  i32 moved;  // 1 attack, 2 hurt, 4 event 16, 8 event 18, 16 event 19
  bool hurt;
};

TEST_F(ScriptActor, ContactDecisionRowByRow) {
  const std::vector<contact_row> rows = {
      {"4b unhurtable, class-3 box: event 19", 0, 3, 2, 5, true, true, false, 16, false},
      {"4c K = 1 hurts", 1, 0, 2, 0, false, true, false, 2, true},
      {"4c K = PK hurts", 4, 4, 2, 0, false, true, false, 2, true},
      {"4c PK = 6 hurts", 3, 6, 2, 0, false, true, false, 2, true},
      {"4d PK 0, K 8 hurts", 8, 0, 2, 0, false, true, false, 2, true},
      {"4d PK 0, K 2 attacks", 2, 0, 2, 0, false, true, false, 1, false},
      {"4d PK 0, other K: own class 5", 3, 0, 2, 5, false, true, false, 16, false},
      {"4e PK 8, K 0 hurts", 0, 8, 2, 0, false, true, false, 2, true},
      {"4e PK 8, K 3: 4g with class 5", 3, 8, 2, 5, false, true, false, 16, false},
      {"4f K 6 class-3 check attacks", 6, 4, 2, 0, false, true, false, 1, false},
      {"4g PK 1 attacks with event 18", 3, 1, 2, 0, false, true, false, 9, false},
      {"4a PC 3 to own class 11", 3, 0, 3, 11, false, true, false, 4, false},
      {"5 other partner K 2: class-3 check", 2, 0, 2, 0, false, false, false, 1, false},
      {"5 other partner PK 7 attacks", 3, 7, 2, 0, false, false, false, 1, false},
      {"5 player as any, to line 6 and 7", 1, 0, 2, 5, false, true, true, 16, false},
      {"6 PC 5 attacks", 3, 0, 5, 0, false, false, false, 1, false},
      {"3 K 5 does nothing", 5, 1, 2, 0, false, true, false, 0, false},
  };
  const i32 events[] = {1, 13, 16, 18, 19};
  // Paired with the events by index. Distinct powers of two make each sum name exactly one set of
  // scripts, and 16 still fits the signed 7-bit distance of a move.
  const i32 shifts[] = {1, 2, 4, 8, 16};
  const u32 rect = world().alloc(4), partner_rect = world().alloc(4);
  // The first word must not be 0, or the contact would be ignored.
  const u32 record = world().words({1, 0});
  for (const contact_row& r : rows) {
    tov_test::neighbour_log().clear();
    // Fresh actors for each row, so that no position, link or flag carries over from the row
    // before.
    const u32 a = spawn(), partner = spawn();
    for (u32 i = 0; i < 5; ++i) actor_at(a)->links[i] = {events[i], mover(shifts[i])};
    wr32(rect, r.k);
    wr32(partner_rect, r.pk);
    actor* ar = actor_at(a);
    ar->contact_kind = rect;
    ar->contact_info = partner_rect;
    ar->partner = partner;
    // The old class bits are cleared first, since the new class would otherwise be merged with
    // them.
    ar->flags = (ar->flags & ~0xF00u) | (r.oc << 8);
    if (r.as_any) ar->flags2 |= 0x4;
    actor_at(partner)->type = r.player ? 1 : 30;
    actor_at(partner)->flags = r.pc << 8;
    player_halo_powerup = r.unhurtable ? 1 : 0;
    actor_script_contact(a, record);
    EXPECT_EQ(x_px(a) - 100, r.moved) << r.name;
    EXPECT_EQ(calls("player_hurt").size(), r.hurt ? 1u : 0u) << r.name;
    // The record is published only for the duration of the contact; it must be 0 again whichever
    // branch the row took.
    EXPECT_EQ(script_contact_record.get(), 0u) << r.name;
  }
}

TEST_F(ScriptActor, ContactIsIgnoredWhileTheTimerRuns) {
  const u32 a = spawn(), partner = spawn();
  // One box serves both sides, so the kinds are equal and nonzero, which hurts the player once the
  // timer allows it.
  const u32 rect = world().words({1});
  actor* r = actor_at(a);
  r->contact_kind = rect;
  r->contact_info = rect;
  r->partner = partner;
  actor_at(partner)->type = 1;
  actor_at(partner)->flags = 2 << 8;
  player_halo_powerup = 0;
  r->timer = 1;
  const u32 record = world().words({1, 0});
  actor_script_contact(a, record);
  EXPECT_TRUE(calls("player_hurt").empty());
  actor_script_draw(a);  // the timer reaches 0
  actor_script_contact(a, record);
  EXPECT_EQ(calls("player_hurt").size(), 1u);
  // A record whose first word is 0 is no contact.
  actor_script_contact(a, world().words({0, 0}));
  EXPECT_EQ(calls("player_hurt").size(), 1u);
}

}  // namespace
}  // namespace script_test
