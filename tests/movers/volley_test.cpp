// The arc volley: its curves against Python's integers, the mode choice, the flight's states and
// its pieces.
#include "game/objects/volley.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/actors/script_actor.h"
#include "game/actors/sequence.h"
#include "game/objects/angles.h"
#include "game/objects/vectors.h"
#include "movers_fixture.h"

namespace movers_test {
namespace {

// Sets up what a volley needs: its speed and direction tables, a player and idle volley words. The
// volley's state lives in shared game words, not in the owner, so each flight runs through the
// same words and a test must end or reset one before it starts the next.
class Volley : public MoversTest {
 protected:
  void SetUp() override {
    MoversTest::SetUp();
    actors().type(kVolleyPieceType, 2);
    // Speeds per mode in whole pixels; mode 3 flies the vertical form.
    const i32 xs[5] = {0, 16, 12, 8, 24}, ss[5] = {0, 20, 30, 100, 40};
    for (u32 m = 0; m < 5; ++m) volley_speed_x_table.set(m, xs[m]), volley_speed_second_table.set(m, ss[m]);
    // A direction table whose every cell differs from its half turn.
    for (i32 r = -8; r <= 8; ++r)
      for (i32 c = -8; c <= 8; ++c)
        wr32(direction_table_centre + static_cast<u32>(4 * (17 * r + c)),
             static_cast<u32>((c + 8) * 3 + r + 9));
    player_ = spawn(1, 300, 100);
    player_actor = player_;
    actor_at(player_)->flags = (actor_at(player_)->flags & ~kActorCollisionClassBits) | 0x200;
    volley_state = 0, volley_step = 0, volley_count = 0, volley_cycle_mode = 0;
  }
  // An owner at (x, y) px whose frame has hot spot 0 at (hx, hy) (16.16), or none.
  u32 owner(i32 x, i32 y, i32 hx, i32 hy, bool with_hot_spot = true) {
    const u32 f = with_hot_spot ? actors().frame({{{hx, hy}}}) : actors().frame();
    // A second frame without a hot spot, so a test can take the spot away by switching to frame 1.
    const u32 bare = actors().frame();
    const u32 a = spawn(50, x, y);
    actor_at(a)->sprite_set = actors().sprite_set({{f, bare}}, false);
    actor_at(a)->anim = 0, actor_at(a)->frame = 0;
    return a;
  }
  std::vector<u32> pieces() const {
    std::vector<u32> out{volley_lead};
    for (u32 i = 0; i < kVolleyTrailPieces; ++i) out.push_back(volley_trail.get(i));
    return out;
  }
  // The direction the piece's motion of this frame gives, as the steps look it up.
  i32 direction(u32 p) {
    const u32 v = scratch(8);
    wr32(v, static_cast<u32>(actor_at(p)->x - actor_at(p)->prev_x));
    wr32(v + 4, static_cast<u32>(actor_at(p)->y - actor_at(p)->prev_y));
    vector_scale_to_step(v, v + 4);
    return vector_direction_lookup(static_cast<i32>(rd32(v)), static_cast<i32>(rd32(v + 4)));
  }
  u32 player_ = 0;
};

TEST_F(Volley, CurvesMatchExactIntegerArithmetic) {
  // C++ division drops the fraction toward 0 while Python's // rounds down, so div works on
  // absolute values and sets the sign afterwards. For mode 1 and d = -1 the product is -804, and
  // over 1000 that gives 0, not -1. Modes 0 and 5 have no curve and give 0.
  const char* script =
      "def div(a, b):\n"
      "  q = abs(a) // abs(b)\n"
      "  return q if (a >= 0) == (b > 0) else -q\n"
      "def curve(m, d):\n"
      "  if m == 1: return div(d * (200 - d) * 4, 1000)\n"
      "  if m == 2: return div((140 - d) * d, 120) + div(d * (d - 180), 70)\n"
      "  if m == 3: return div(d * (d - 150) * 4, 270) + div(d * (180 - d), 45)\n"
      "  if m == 4: return div((50 - d) * d * 2, 500) + div(d * (100 - d) * 6, 250)\n"
      "  return 0\n"
      "for m in range(0, 6):\n"
      "  for d in (-30, 0, 49, 100, 150, 180, 200, 1, -1, 7, 333):\n"
      "    print(m, d, curve(m, d))\n";
  FILE* p = popen((std::string("python3 -c '") + script + "'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  int m, d, want, n = 0;
  while (std::fscanf(p, "%d %d %d", &m, &d, &want) == 3) {
    volley_mode = m;
    EXPECT_EQ(arc_curve_height(d), want) << "mode " << m << " d " << d;
    ++n;
  }
  EXPECT_EQ(pclose(p), 0);
  // 6 modes by 11 distances. The count catches a script that printed too little.
  EXPECT_EQ(n, 66);
}

TEST_F(Volley, ModesFollowThePlayerRelativeToTheHotSpot) {
  struct row {
    i32 dx, dy;
    bool flip;
    i32 mode;
  };
  // Offsets are 16.16: 0x200000 is 32 px and 0x400000 is 64 px. In these rows, less than 32 px up
  // or down gives mode 1 and more than 32 px above gives 2. More than 32 px below gives 3 if the
  // player is also more than 64 px ahead, where ahead means left for a flipped owner. The rest
  // gives 4, the exact limits included.
  const row rows[] = {
      {0, 0x1FFFFF, false, 1},        {0, -0x1FFFFF, false, 1},        {0, 0x200000, false, 4},
      {0, -0x200000, false, 4},       {0, -0x200001, false, 2},        {0x400001, 0x200001, false, 3},
      {0x400000, 0x200001, false, 4}, {-0x400001, 0x200001, false, 4}, {-0x400001, 0x200001, true, 3},
      {-0x400000, 0x200001, true, 4}, {0x400001, 0x200001, true, 4},   {0x7FFFFFFF, 0x7FFFFFFF, false, 3},
  };
  const u32 o = owner(100, 100, 0x50000, -0x30000);
  for (const row& r : rows) {
    actor_at(o)->flags = r.flip ? actor_at(o)->flags | kActorFlipX : actor_at(o)->flags & ~kActorFlipX;
    // Flipped, the hot spot is mirrored: the player is placed relative to it either way.
    const i32 hx = r.flip ? -0x50000 : 0x50000;
    // Wrapping as the game's words do (the last row's offsets reach past 32 bits).
    actor_at(player_)->x = static_cast<i32>(static_cast<u32>(fx(100) + hx) + static_cast<u32>(r.dx));
    actor_at(player_)->y = static_cast<i32>(static_cast<u32>(fx(100) - 0x30000) + static_cast<u32>(r.dy));
    // Each row counts as a first volley. Without the reset every fourth row would take its mode
    // from the cycle.
    volley_count = 0;
    arc_volley_pick_mode(o);
    EXPECT_EQ(volley_mode.get(), r.mode) << r.dx << ", " << r.dy << (r.flip ? " flipped" : "");
    const i32 xs = volley_speed_x_table.get(static_cast<u32>(r.mode)) << 16;
    // The flip turns the x speed round but leaves the second speed as it is.
    EXPECT_EQ(volley_speed_x.get(), r.flip ? -xs : xs);
    EXPECT_EQ(volley_speed_second.get(), volley_speed_second_table.get(static_cast<u32>(r.mode)) << 16);
  }
  // Every fourth volley cycles 1..4 whatever the player does.
  actor_at(player_)->x = fx(100), actor_at(player_)->y = fx(400);
  actor_at(o)->flags &= ~kActorFlipX;
  volley_count = 0;
  std::vector<i32> modes;
  for (int n = 0; n < 12; ++n) {
    arc_volley_pick_mode(o);
    modes.push_back(volley_mode.get());
  }
  // The player is far below and slightly behind the hot spot, which gives mode 4. Volleys 4, 8 and
  // 12 take 1, 2 and 3 from the cycle instead.
  EXPECT_EQ(modes, (std::vector<i32>{4, 4, 4, 1, 4, 4, 4, 2, 4, 4, 4, 3}));
  // With the count at 3 the next pick is a fourth volley, and the cycle wraps from 4 to 1.
  volley_count = 3, volley_cycle_mode = 4;
  arc_volley_pick_mode(o);
  EXPECT_EQ(volley_mode.get(), 1);
  volley_count = 3, volley_cycle_mode = -20;  // outside the modes: the cycle starts again
  arc_volley_pick_mode(o);
  EXPECT_EQ(volley_mode.get(), 1);
}

TEST_F(Volley, AFlightGoesOutSevenStepsComesBackAndEnds) {
  actor_at(player_)->y = fx(98);  // level with the hot spot: mode 1, 16 px
  const u32 o = owner(100, 100, 0x40000, -0x20000);
  const i32 bx = fx(104), by = fx(98);
  // The first call picks the mode and spawns the pieces but moves none of them. The result 0 means
  // the volley is still running.
  EXPECT_EQ(arc_volley_step(o), 0u);
  EXPECT_EQ(volley_state.get(), 1);
  EXPECT_EQ(volley_mode.get(), 1);
  const std::vector<u32> ps = pieces();
  for (u32 i = 0; i < ps.size(); ++i) {
    ASSERT_NE(ps[i], 0u);
    const actor* r = actor_at(ps[i]);
    EXPECT_EQ(r->type, kVolleyPieceType);
    EXPECT_EQ(r->anim, i == 0 ? kVolleyLeadAnim : kVolleyTrailAnim);
    EXPECT_EQ(r->x, bx);
    EXPECT_EQ(r->y, by);
    EXPECT_EQ(r->contact, kArcPieceContactEntry);
    EXPECT_EQ(r->draw, kActorScriptDrawGlowEntry);
    EXPECT_EQ(r->update, 0u);
    EXPECT_EQ(r->flags, actor_at(o)->flags);
    if (i > 0) {
      EXPECT_EQ(r->local6, static_cast<i32>(i - 1));
    }
    // Each placed right after the owner: the last spawned comes first.
    EXPECT_EQ(actor_at(o)->next, ps.back());
  }
  std::vector<std::pair<i32, i32>> trace;
  u32 done = 0;
  // The limit of 17 is the number of calls expected after the spawn: 7 out, 1 to turn, 7 back and
  // 2 to end.
  for (int n = 0; n < 17 && done == 0; ++n) {
    done = arc_volley_step(o);
    trace.emplace_back(volley_state.get(), volley_step.get());
    if (volley_state == 1 || (volley_state == 2 && n > 7) || volley_state == 3) {
      // The lead covers an eighth of the speed, 16 px, per step. At t = 7 it is 14 px out, and the
      // curve of mode 1 puts it 14 * 186 * 4 / 1000 = 10 px lower.
      const i32 t = volley_step, a = 0x100000 * t / 8;
      EXPECT_EQ(actor_at(ps[0])->x, bx + a) << t;
      volley_mode = 1;
      EXPECT_EQ(actor_at(ps[0])->y, by + (arc_curve_height(a >> 16) << 16)) << t;
      for (u32 i = 1; i < ps.size(); ++i) {
        // The trail is spread over the lead's distance in tenths. With the lead 14 px out, piece 1
        // is still at the hot spot and piece 10 is about 12.6 px out.
        const i32 off = static_cast<i32>(i - 1) * a / 10;
        EXPECT_EQ(actor_at(ps[i])->x, bx + off) << t << " piece " << i;
        EXPECT_EQ(actor_at(ps[i])->y, by + (arc_curve_height(off >> 16) << 16)) << t << " piece " << i;
      }
    }
  }
  const std::vector<std::pair<i32, i32>> want{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6},
                                              {1, 7}, {2, 7}, {2, 6}, {2, 5}, {2, 4}, {2, 3},
                                              {2, 2}, {2, 1}, {3, 0}, {4, 0}, {0, 0}};
  EXPECT_EQ(trace, want);
  EXPECT_EQ(done, 1u);
  EXPECT_EQ(calls("despawn").size(), 11u);
  for (const u32 p : pieces()) EXPECT_EQ(p, 0u);
  for (const u32 p : ps) EXPECT_NE(actor_at(p)->flags & kActorRemoved, 0u);
}

TEST_F(Volley, TheLeadTurnsTheFlightBackAtTheBoxEdgesAndTheCancelWord) {
  struct row {
    i32 x, y;
    bool back;
  };
  // The box runs from 32 px (0x200000) to 406 px (0x1960000) in x and down to 218 px (0xDA0000) in
  // y, edges included. A lead far above the top does not turn back, as the last row shows.
  const row rows[] = {{0x1960000, 0x500000, false},  {0x1960001, 0x500000, true}, {0x500000, 0xDA0000, false},
                      {0x500000, 0xDA0001, true},    {0x200000, 0x500000, false}, {0x1FFFFF, 0x500000, true},
                      {0x500000, -0x7FFFFFFF, false}};
  for (const row& r : rows) {
    actor_at(player_)->y = fx(98);
    const u32 o = owner(100, 100, 0x40000, -0x20000);
    // The spawn keeps the step count, so this flight starts at 2. The next call makes it 3, or
    // leaves it at 2 when the flight turns back.
    volley_state = 0, volley_step = 2;
    arc_volley_step(o);
    const u32 lead = volley_lead;
    actor_at(lead)->x = r.x, actor_at(lead)->y = r.y;
    arc_volley_step(o);
    EXPECT_EQ(volley_state.get(), r.back ? 2 : 1) << r.x << ", " << r.y;
    EXPECT_EQ(volley_step.get(), r.back ? 2 : 3);
    EXPECT_EQ(actor_at(lead)->x == r.x, r.back) << "nothing moves on the turn";
    // One call in state 4 ends the flight, so the next row does not start with pieces of this one.
    volley_state = 4;
    arc_volley_step(o);
  }
  // The cancel word turns the flight back and the pieces still move this step.
  const u32 o = owner(100, 100, 0x40000, -0x20000);
  volley_state = 0, volley_step = 0;
  arc_volley_step(o);
  sequence_timer_a = 5;
  arc_volley_step(o);
  EXPECT_EQ(volley_state.get(), 2);
  EXPECT_EQ(sequence_timer_a.get(), 0);
  // The count still went from 0 to 1, unlike at a box edge, where it stands still on the turn.
  EXPECT_EQ(volley_step.get(), 1);
  EXPECT_NE(actor_at(volley_lead)->x, fx(104));
}

TEST_F(Volley, AVolleyCutAtItsFirstStepEndsAtMinusOneAndTheNextCountsOn) {
  const u32 o = owner(10, 100, 0, 0);  // the hot spot left of 32 px
  volley_step = 0;
  std::vector<std::pair<i32, i32>> trace;
  for (int n = 0; n < 5; ++n) {
    arc_volley_step(o);
    trace.emplace_back(volley_state.get(), volley_step.get());
  }
  // The flight turns back before any outward step, so the way home takes the count from 0 to -1,
  // and the end of the volley leaves it there.
  EXPECT_EQ(trace, (std::vector<std::pair<i32, i32>>{{1, 0}, {2, 0}, {3, -1}, {4, -1}, {0, -1}}));
  const u32 p = owner(100, 100, 0, 0);
  arc_volley_step(p);
  arc_volley_step(p);
  // The new spawn kept -1, so the first outward step brings the count to 0.
  EXPECT_EQ(volley_step.get(), 0);
  EXPECT_EQ(volley_state.get(), 1);
}

TEST_F(Volley, CulledAndMissingPiecesAreSkippedNeverMovedOrDespawnedAgain) {
  actor_at(player_)->y = fx(98);
  const u32 o = owner(100, 100, 0x40000, -0x20000);
  arc_volley_step(o);
  const std::vector<u32> ps = pieces();
  fakes().culled.insert(ps[0]);
  fakes().culled.insert(ps[3]);
  arc_volley_step(o);
  EXPECT_EQ(volley_lead.get(), 0u);
  EXPECT_EQ(volley_trail.get(2), 0u);
  EXPECT_EQ(actor_at(ps[0])->x, fx(104)) << "the culled lead is not moved";
  // Without the lead the trail stays where it is.
  const i32 x5 = actor_at(ps[5])->x;
  arc_volley_step(o);
  EXPECT_EQ(actor_at(ps[5])->x, x5);
  // A removed record given to another actor is never despawned as a piece.
  actor_free_removed();
  const u32 other = spawn(51);
  // Puts an actor of type 51 in the lead's word, as when a freed record has been taken by a new
  // actor.
  volley_lead = other;
  for (int n = 0; n < 20 && volley_state != 0; ++n) arc_volley_step(o);
  // 11 pieces less the 2 that were culled.
  EXPECT_EQ(calls("despawn").size(), 9u);
  EXPECT_EQ(actor_at(other)->flags & kActorRemoved, 0u);
}

TEST_F(Volley, FailedSpawnsAndAMissingHotSpotLeaveThePiecesAlone) {
  const u32 o = owner(100, 100, 0x40000, -0x20000);
  std::vector<u32> filler;
  while (true) {
    const u32 a = actor_spawn(60, 0, 0, 0);
    if (a == 0) break;
    filler.push_back(a);
  }
  // Three free records are enough for the lead and trail pieces 0 and 1. The call to
  // actor_free_removed comes before the volley so that the removed records can be used again.
  for (int n = 0; n < 3; ++n) actor_remove(filler[static_cast<size_t>(n)]);
  actor_free_removed();
  arc_volley_step(o);
  EXPECT_NE(volley_lead.get(), 0u);
  EXPECT_NE(volley_trail.get(1), 0u);
  for (u32 i = 2; i < kVolleyTrailPieces; ++i) EXPECT_EQ(volley_trail.get(i), 0u);
  // The owner's frame loses its hot spot: the pieces stay put for the flight.
  actor_at(o)->frame = 1;
  const i32 x = actor_at(volley_lead)->x;
  for (int n = 0; n < 4; ++n) arc_volley_step(o);
  EXPECT_EQ(actor_at(volley_lead)->x, x);
  for (int n = 0; n < 20 && volley_state != 0; ++n) arc_volley_step(o);
  // Just the three pieces that were spawned; trail words at 0 are passed over.
  EXPECT_EQ(calls("despawn").size(), 3u);
  // Without a hot spot no piece is spawned at all, and the flight still runs its states.
  volley_state = 0;
  arc_volley_step(o);
  EXPECT_EQ(volley_lead.get(), 0u);
  EXPECT_EQ(volley_state.get(), 1);
}

TEST_F(Volley, PiecesTurnAlongTheirMotion) {
  struct row {
    bool flip;
    bool vertical;  // the player below and ahead: mode 3, the vertical form
  };
  u32 checked = 0;
  for (const row& r : {row{false, false}, row{true, false}, row{false, true}, row{true, true}}) {
    const u32 o = owner(200, 100, 0x40000, -0x20000);
    if (r.flip) actor_at(o)->flags |= kActorFlipX;
    // For the vertical form the player is 96 px ahead of the hot spot and 48 px below it, past the
    // limits of 64 and 32 px for mode 3. Otherwise the player is level with the spot, which gives
    // mode 1.
    actor_at(player_)->x = fx(r.vertical ? (r.flip ? 100 : 300) : 200);
    actor_at(player_)->y = fx(98) + (r.vertical ? 0x300000 : 0);
    volley_state = 0, volley_step = 0, volley_count = 0;
    arc_volley_step(o);
    for (int n = 0; n < 14; ++n) {
      const i32 state = volley_state;
      arc_volley_step(o);
      if (state == 1 && volley_state == 2) continue;  // the turn back moves nothing
      const bool out = state == 1;
      const u32 lead = volley_lead, trail = volley_trail.get(5);
      if (actor_at(lead)->x != actor_at(lead)->prev_x) {
        const i32 d = direction(lead);
        // Unflipped, the lead's angle follows its motion on the way out and is a half turn from it
        // on the way back, so it does not swing round when the flight returns. Flipped, the two
        // cases change places.
        EXPECT_EQ(actor_at(lead)->angle, r.flip == out ? angle_minus_half(d) : d) << n;
        ++checked;
      }
      if (actor_at(trail)->x != actor_at(trail)->prev_x) {
        const i32 d = direction(trail);
        // The trail has no flip case: a half turn from the motion on the way out, the motion's own
        // direction on the way back.
        EXPECT_EQ(actor_at(trail)->angle, state != 2 ? angle_minus_half(d) : d) << n;
        ++checked;
      }
    }
    EXPECT_EQ(volley_mode.get(), r.vertical ? 3 : 1);
    volley_state = 4;
    arc_volley_step(o);
  }
  // With one turn per row, 13 moves of two pieces over 4 rows give at most 104 checks. The floor
  // keeps the test from passing when the pieces hardly move.
  EXPECT_GT(checked, 80u);
}

TEST_F(Volley, OnlyThePlayersClassIsHurt) {
  const u32 o = owner(100, 100, 0, 0);
  arc_volley_step(o);
  const u32 piece = volley_trail.get(0), block = scratch(64);
  wr32(block, 1);
  for (u32 cls = 0; cls < 16; ++cls) {
    const u32 partner = spawn(52);
    // The class number goes in from bit 8 up, so class 2 becomes the 0x200 that SetUp gives the
    // player.
    actor_at(partner)->flags = (actor_at(partner)->flags & ~kActorCollisionClassBits) | (cls << 8);
    actor_at(piece)->partner = partner;
    const u32 before = objects_calls().hurts;
    arc_piece_contact(piece, block);
    EXPECT_EQ(objects_calls().hurts - before, cls == 2 ? 1u : 0u) << cls;
    actor_remove(partner);
  }
  wr32(block, 0);
  actor_at(piece)->partner = player_;
  arc_piece_contact(piece, block);
  actor_at(piece)->partner = 0;
  wr32(block, 1);
  arc_piece_contact(piece, block);
  // Still the one hurt of class 2 from the loop: neither the empty block nor partner 0 adds
  // another.
  EXPECT_EQ(objects_calls().hurts, 1u);
}

}  // namespace
}  // namespace movers_test
