// The cut-scene controller: its spawn and removal notify, the flashing projected draw, the
// beam's geometry and spark, the contact rules, and the segment and beam tests against the
// player's boxes.
#include <algorithm>
#include <climits>
#include <tuple>

#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/actors/sequence.h"
#include "game/actors/staging.h"
#include "game/collision/placed_frame.h"
#include "game/collision/player_camera.h"
#include "game/collision/projection.h"
#include "game/flow/flow.h"
#include "game/movement/movement.h"
#include "game/render/fade.h"
#include "staging_fixture.h"

namespace staging_test {
namespace {

class Cutscene : public StagingTest {
 protected:
  // A controller at (x, y) px whose frame has its beam's hot spot at (0, 0).
  u32 controller(i32 x_px, i32 y_px, bool flipped = false) {
    // The hot spot at (0, 0) makes the beam start at the controller's own place, whichever way it
    // is flipped.
    const u32 c = prop(x_px, y_px, {{0, 0}});
    actor_at(c)->local0 = kControllerRole;
    actor_at(c)->flags = flipped ? actor_at(c)->flags | kActorFlipX : actor_at(c)->flags & ~kActorFlipX;
    return c;
  }
  // The player at (x, y) px with a frame box and these hit rectangles (px; ended unless asked).
  u32 player(i32 x_px, i32 y_px, const hitbox_rect& box, const std::vector<hitbox_rect>& rects,
             bool ended = true) {
    const u32 f = world().frame();
    // One record more than the rectangles, to leave room for the end mark.
    const u32 list = world().alloc(16 * static_cast<u32>(rects.size() + 1));
    for (size_t i = 0; i < rects.size(); ++i) {
      const hitbox_rect r{px(rects[i].x0), px(rects[i].y0), px(rects[i].x1), px(rects[i].y1)};
      guest_write(list + 16 * static_cast<u32>(i), r);
    }
    // The end mark is looked for in the first word of a record, so it goes where the next
    // rectangle would start.
    if (ended) wr32(list + 16 * static_cast<u32>(rects.size()), kHitboxListEnd);
    const frame_box fb{px(box.x0), px(box.y0), px(box.x1), px(box.y1), list};
    guest_write(f, fb);
    const u32 p = prop_of(x_px, y_px, {{f}});
    // The player is whatever player_actor names, so the last one built here is the one the contact
    // and beam tests see.
    player_actor = p;
    return p;
  }
  // Fills the beam record that beam_draw leaves behind, so that the hit tests can choose a beam
  // without drawing one.
  static void beam(i32 sx, i32 sy, i32 ex, i32 ey) {
    beam_start_x = px(sx), beam_start_y = px(sy), beam_end_x = px(ex), beam_end_y = px(ey);
  }
  // A contact of the controller: its own box kind k, the partner's kind pk, the partner's class.
  u32 touch(u32 c, u32 partner, u32 k, u32 pk, u32 partner_class) {
    // The box kind is the first word of each rectangle record. The other three words are left 0.
    const u32 own = world().words({k, 0, 0, 0}), theirs = world().words({pk, 0, 0, 0});
    actor_at(c)->contact_kind = own;
    actor_at(c)->contact_info = theirs;
    actor_at(c)->partner = partner;
    // The collision class sits in the flags word from bit 8 up; the old class is cleared first so
    // that the two do not mix.
    actor_at(partner)->flags = (actor_at(partner)->flags & ~kActorCollisionClassBits) | partner_class << 8;
    // The first word of the contact record says that hit rectangles met; with 0 there, only the
    // frame boxes did.
    return world().words({1, 0});
  }
  static std::vector<u32> warped() {
    const auto w = calls("sprite_draw_actor_warped");
    EXPECT_EQ(w.size(), 1u);
    // Seventeen words are the nine before the corners and four corner pairs. The zeros let a test
    // without a draw fail its comparisons instead of reading past an empty list.
    return w.empty() ? std::vector<u32>(17) : w[0].args;
  }
};

TEST_F(Cutscene, SpawnHandsOverTheScriptsAndResetsTheSequence) {
  const u32 c = controller(10, 10);
  const u32 scripts = world().alloc(4 * 40);
  // A zero entry means that the action keeps its own script, so every third one is left 0 to show
  // both outcomes.
  for (u32 k = 0; k < 40; ++k) wr32(scripts + 4 * k, k % 3 == 0 ? 0 : 0xB0000 + k);
  const u32 dir = world().words({scripts});
  // The scripts are reached in two steps: the word at sprite_set + 4 names a directory, whose
  // first word names the list.
  wr32(actor_at(c)->sprite_set + 4, dir);
  for (u32 n = 0; n < kActions; ++n) wr32(action_table + 32 * n, 0xC0000 + n);
  // The word at offset 8 of an action record is the thread's depth. Setting it in record 0 shows
  // that more than the pc reaches the controller.
  wr32(action_table + 8, 3);
  const u32 p = prop(0, 0);
  player_actor = p;
  // All start nonzero, so that a field the spawn forgot to reset would show.
  sequence_extra = 5, sequence_hit_label = 5, sequence_timer_a = 5, sequence_installer = 5, camera_mode = 3;
  camera_follow_enabled = 9;
  cutscene_controller_notify(c, 0);
  // Entry k goes to action 6 + k: entry 1 puts 0xB0001 in action 7, while the zero entry 3 leaves
  // 0xC0009 in action 9. Action 0, which starts the controller, is out of reach.
  for (u32 k = 0; k < 40; ++k)
    EXPECT_EQ(rd32(action_table + 32 * (6 + k)), k % 3 == 0 ? 0xC0006 + k : 0xB0000 + k) << k;
  EXPECT_EQ(actor_at(c)->script_main.pc, 0xC0000u);
  EXPECT_EQ(actor_at(c)->script_main.depth, 3);
  EXPECT_NE(actor_at(p)->flags2 & kActor2Transform, 0u);
  EXPECT_NE(actor_at(c)->flags2 & kActor2Transform, 0u);
  EXPECT_NE(actor_at(c)->flags & kActorFlipX, 0u);
  EXPECT_EQ(cutscene_controller.get(), c);
  // Joined with OR, the result is 0 only when each of them is 0.
  EXPECT_EQ(sequence_extra.get() | sequence_hit_label.get() | static_cast<u32>(sequence_timer_a.get()) |
                sequence_installer.get() | static_cast<u32>(camera_mode.get()) | camera_follow_enabled.get(),
            0u);
  // The four flags read as decimal digits: 1100 means that A is asked and ready and B is neither,
  // the state from which the burst props start to alternate.
  EXPECT_EQ(
      prop_release_a.get() * 1000 + prop_ready_a.get() * 100 + prop_release_b.get() * 10 + prop_ready_b.get(),
      1100);
  EXPECT_EQ(sequence_last_action.get(), -1);
  EXPECT_EQ(fade_in_suppressed.get(), 1u);
  EXPECT_EQ(camera_zoom_min.get(), 0x10000);
  EXPECT_EQ(camera_zoom_max.get(), 0x20000);
  EXPECT_EQ(sequence_stream_word_463EB8.get(), 6u);
  ASSERT_EQ(calls("fade_start").size(), 1u);
  EXPECT_EQ(calls("fade_start")[0].args, (std::vector<u32>{1, 0, 0, 0, 0, 0, 0}));
  // A running fade is left alone; removal only forgets the extra.
  fade_active = 1;
  cutscene_controller_notify(c, 0);
  EXPECT_EQ(calls("fade_start").size(), 1u);
  sequence_extra = 7, sequence_installer = 7;
  // The second argument tells removal (1) from spawn (0). The installer keeping its 7 shows that
  // removal does not run the spawn's reset.
  cutscene_controller_notify(c, 1);
  EXPECT_EQ(sequence_extra.get(), 0u);
  EXPECT_EQ(sequence_installer.get(), 7u);
}

// The role is checked before anything is stored. A missing player skips only the player's own
// part, so the controller is still recorded.
TEST_F(Cutscene, NotifyActsOnlyForItsRoleAndWithoutAPlayerSkipsIt) {
  const u32 c = controller(10, 10);
  actor_at(c)->local0 = 63;
  cutscene_controller_notify(c, 0);
  EXPECT_EQ(cutscene_controller.get(), 0u);
  actor_at(c)->local0 = kControllerRole;
  player_actor = 0;
  cutscene_controller_notify(c, 0);
  EXPECT_EQ(cutscene_controller.get(), c);
}

TEST_F(Cutscene, DrawProjectsFlashesOnEvenTimerAndKeepsFalling) {
  const u32 c = controller(100, 50);
  camera_zoom = 0x20000;  // half size about (0, 0), shifted 5 px
  camera_shift_x = px(5);
  actor_at(c)->effect_value = 0x77;
  // The draw lowers the timer first and then looks at it: 5 becomes 4, which is even and above 0,
  // and flashes. 4 becomes 3, and 1 becomes 0, which does not flash although it is even.
  const std::pair<i32, u32> cases[] = {{5, 0x1D001D00}, {4, 0x77}, {1, 0x77}, {0, 0x77}, {-6, 0x77}};
  for (const auto& [timer, effect] : cases) {
    tov_test::neighbour_log().clear();
    actor_at(c)->timer = timer;
    cutscene_controller_draw(c);
    const auto d = calls("sprite_draw_actor");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].args[5], effect) << timer;
    EXPECT_EQ(d[0].args[3], static_cast<u32>(px(55)));
    EXPECT_EQ(d[0].args[6], 0x8000u);
    EXPECT_EQ(actor_at(c)->timer, timer - 1);
    // The projected place, the scale and the flash belong to this draw alone. If they stayed in
    // the actor, the next frame would project a place that was already projected.
    EXPECT_EQ(actor_at(c)->x, px(100));
    EXPECT_EQ(actor_at(c)->scale_x, 0x10000);
    EXPECT_EQ(actor_at(c)->effect_value, 0x77);
    EXPECT_TRUE(calls("sprite_draw_actor_warped").empty()) << "no beam while beam_on is clear";
  }
  beam_on = 1;
  // The last pass of the loop left no warped draw in the log, so the one found now comes from
  // beam_on.
  cutscene_controller_draw(c);
  EXPECT_EQ(calls("sprite_draw_actor_warped").size(), 1u);
}

TEST_F(Cutscene, BeamAtAngle0FallsStraightDownWithItsEdgesAndSpark) {
  for (bool flipped : {false, true}) {
    tov_test::neighbour_log().clear();
    const u32 c = controller(100, 500, flipped);
    // Set to 0 so that the borrowed animation 18 is seen in the draw and its return to 0 can be
    // checked afterwards.
    actor_at(c)->anim = 0, actor_at(c)->frame = 0;
    beam_draw(c, 0);
    EXPECT_EQ(beam_start_x.get(), px(100));
    EXPECT_EQ(beam_start_y.get(), px(500));
    // At the floor the beam is 6 px wide, from 100 back to 94, and the recorded end is its middle,
    // 97. The flip moves only the second start corner, from 101 to 99.
    EXPECT_EQ(beam_end_x.get(), px(97));
    EXPECT_EQ(beam_end_y.get(), kBeamFloorY);
    const std::vector<u32> w = warped();
    EXPECT_EQ(w[1], 18u) << "drawn with animation 18";
    EXPECT_EQ(w[2], 0u);
    const i32 side = flipped ? -1 : 1;
    const std::vector<u32> corners = {w.begin() + 9, w.end()};
    EXPECT_EQ(corners, (std::vector<u32>{w32(px(100)), w32(px(500)), w32(px(100 + side)), w32(px(501)),
                                         w32(px(100)), w32(kBeamFloorY), w32(px(94)), w32(kBeamFloorY)}));
    EXPECT_EQ(actor_at(c)->anim, 0);
    const u32 spark = of_type(92).front();
    // The spark must come right after its controller in the list, not merely somewhere behind it.
    const std::vector<u32> list = members(3);
    const auto at = std::find(list.begin(), list.end(), c);
    ASSERT_TRUE(at != list.end() && at + 1 != list.end());
    EXPECT_EQ(at[1], spark) << "the spark follows its controller";
    const actor* s = actor_at(spark);
    EXPECT_EQ(s->x, px(97));
    EXPECT_EQ(s->y, kBeamFloorY);
    EXPECT_EQ(s->anim, 27);
    EXPECT_EQ(s->local0, 6);
    EXPECT_EQ(s->state, 48);
    EXPECT_EQ(s->ay, 0x4000);
    // The spark's upward speed is random, from 0 to just under 4 px per frame, so only its range
    // is checked.
    EXPECT_LE(s->vy, 0);
    EXPECT_GT(s->vy, -0x40000);
    EXPECT_NE(s->flags & kActorMoveY, 0u);
    actor_remove_all();
    actor_free_removed();
  }
}

// Angles count 256 to a turn and wrap: 64 + 256 and -192 both act as 64. At a quarter turn the
// tangent is held at 256, and at 32 it is 1. The flip turns the side round.
TEST_F(Cutscene, BeamSidesFollowTheAngleAndTheFlip) {
  // One pixel above the floor: a tangent of t runs t px sideways.
  struct {
    i32 angle;
    bool flipped;
    i32 run_px;  // towards +x
  } cases[] = {{64, false, -256},   {192, false, 256}, {64, true, 256}, {64 + 256, false, -256},
               {-192, false, -256}, {32, false, -1},   {32, true, 1},   {0, false, 0}};
  for (const auto& k : cases) {
    const u32 c = controller(100, 575, k.flipped);
    beam_draw(c, k.angle);
    // The 3 px put back the distance from the floor edge to the recorded middle. A run of 0 ends
    // at 97, and 97 + 3 - 100 is 0.
    EXPECT_EQ(beam_end_x.get() + px(3) - px(100), px(k.run_px)) << k.angle << " " << k.flipped;
    actor_remove_all();
    actor_free_removed();
  }
}

TEST_F(Cutscene, BeamScaleIsFixedAtZoom16OrLess) {
  projection_centre_x = px(50);
  // The values fit 0x10000000 / (zoom >> 4) >> 8: zoom 0x10000 gives 0x100, and 17, which shifts
  // to 1, gives 0x100000, equal to the fixed scale. A zoom from 0 to 15 would shift to 0 and
  // divide by it.
  const std::pair<i32, i32> cases[] = {{16, 0x100000},   {0, 0x100000},   {-40000, 0x100000},
                                       {0x10000, 0x100}, {0x8000, 0x200}, {17, 0x10000000 / 1 >> 8}};
  for (const auto& [zoom, q] : cases) {
    tov_test::neighbour_log().clear();
    camera_zoom = zoom;
    camera_position_x = px(2);
    // One pixel right of the centre, so the distance is 0x100 after its shift. At zoom 0x10000
    // that is 0x100 x 0x100 = 1 px, less 2 px of camera and plus 50, which gives 49 px.
    const u32 c = controller(51, 500);
    beam_draw(c, 0);
    // X(start) = (1 px >> 8) x q - camera x + centre.
    EXPECT_EQ(static_cast<i32>(warped()[9]), wadd(wsub(wmul(0x100, q), px(2)), px(50))) << zoom;
    actor_remove_all();
    actor_free_removed();
  }
}

// Without a hot spot the beam has no start, so the draw ends before it touches the record, the
// screen or the actor list.
TEST_F(Cutscene, BeamWithoutAHotSpotLeavesItsRecord) {
  const u32 c = prop(10, 10);
  actor_at(c)->local0 = kControllerRole;
  beam(1, 2, 3, 4);
  beam_draw(c, 0);
  EXPECT_EQ(beam_end_y.get(), px(4));
  EXPECT_TRUE(calls("sprite_draw_actor_warped").empty());
  EXPECT_TRUE(of_type(92).empty());
}

// Own kind 5 is the beam's box. It covers more than the beam, so the contact goes on to test the
// segment: x = 100 passes through the player's 95 to 105, and x = 200 does not.
TEST_F(Cutscene, BeamBoxContactHurtsOnAHitAndClearsTheBeamEither_way) {
  const u32 c = controller(100, 100);
  const u32 p = player(100, 300, {-10, -10, 10, 10}, {{-5, -5, 5, 5}});
  for (bool hit : {true, false}) {
    tov_test::neighbour_log().clear();
    if (hit)
      beam(100, 100, 100, 576);
    else
      beam(200, 100, 200, 576);
    const u32 rec = touch(c, p, 5, 0, 2);
    cutscene_controller_contact(c, rec);
    EXPECT_EQ(calls("player_hurt").size(), hit ? 1u : 0u);
    // Cleared after a miss as well, since a record left behind would be tested again by a later
    // contact.
    EXPECT_EQ(beam_start_x.get() | beam_start_y.get() | beam_end_x.get() | beam_end_y.get(), 0);
  }
}

// For the player, own kind 1 hurts whatever the partner's kind, and kind 3 needs an equal one. The
// halo or a nonzero local2 prevents the hurt. Own kind 2 against class 5 jumps the sequence
// instead, but only when the timer is 0 or below.
TEST_F(Cutscene, ContactRulesByPartnerClassAndBoxKind) {
  const u32 c = controller(100, 100);
  const u32 p = player(0, 0, {0, 0, 1, 1}, {});
  const u32 other = prop(0, 0);
  struct {
    u32 partner;
    u32 k, pk, cls;
    i32 timer;
    u32 halo;
    i32 local2;
    bool hurt, jump;
  } cases[] = {
      {p, 1, 7, 2, 0, 0, 0, true, false},      {p, 3, 3, 2, 0, 0, 0, true, false},
      {p, 3, 4, 2, 0, 0, 0, false, false},     {p, 1, 1, 2, 0, 1, 0, false, false},
      {other, 2, 0, 5, 0, 0, 0, false, true},  {other, 2, 0, 5, -4, 0, 0, false, true},
      {other, 2, 0, 5, 1, 0, 0, false, false}, {other, 2, 0, 3, 0, 0, 0, false, false},
      {p, 1, 1, 2, 0, 0, 1, false, false},
  };
  for (const auto& k : cases) {
    tov_test::neighbour_log().clear();
    // The label and the stream hold different values, so a jump shows as the stream taking the
    // label's 0x5000.
    sequence_hit_label = 0x5000;
    sequence_stream = 0x6000;
    player_halo_powerup = k.halo;
    actor_at(c)->timer = k.timer;
    actor_at(c)->local2 = k.local2;
    const u32 rec = touch(c, k.partner, k.k, k.pk, k.cls);
    cutscene_controller_contact(c, rec);
    EXPECT_EQ(!calls("player_hurt").empty(), k.hurt) << k.k << " " << k.pk << " " << k.cls;
    EXPECT_EQ(sequence_stream.get(), k.jump ? 0x5000u : 0x6000u) << k.timer;
  }
  // Frame boxes alone: nothing.
  const u32 rec = touch(c, p, 1, 1, 2);
  wr32(rec, 0);
  tov_test::neighbour_log().clear();
  // The last case left local2 at 1, which alone would prevent the hurt and hide what the record's
  // first word does.
  actor_at(c)->local2 = 0;
  player_halo_powerup = 0;
  cutscene_controller_contact(c, rec);
  EXPECT_TRUE(calls("player_hurt").empty());
  // Own kind 1 hurts without a partner's rectangle; another kind needs one to match.
  for (const auto& [k, hurt] : {std::pair{1u, true}, std::pair{0u, false}}) {
    tov_test::neighbour_log().clear();
    const u32 r2 = touch(c, p, k, 0, 2);
    // touch wrote equal kinds for the second case, 0 and 0, so its miss has to come from the
    // partner's rectangle being gone.
    actor_at(c)->contact_info = 0;
    cutscene_controller_contact(c, r2);
    EXPECT_EQ(!calls("player_hurt").empty(), hurt) << k;
  }
}

// In these roles the class that counts is the actor's own, not the partner's, and the partner must
// be the player.
TEST_F(Cutscene, OtherRolesHurtThePlayerFromClass4Only) {
  const u32 c = controller(100, 100);
  actor_at(c)->local0 = 3;
  const u32 p = player(0, 0, {0, 0, 1, 1}, {});
  const u32 other = prop(0, 0);
  for (const auto& [own_class, partner, hurt] :
       {std::tuple{4u, p, true}, std::tuple{3u, p, false}, std::tuple{4u, other, false}}) {
    tov_test::neighbour_log().clear();
    actor_at(c)->flags = (actor_at(c)->flags & ~kActorCollisionClassBits) | own_class << 8;
    cutscene_controller_contact(c, touch(c, partner, 1, 1, 2));
    EXPECT_EQ(!calls("player_hurt").empty(), hurt);
  }
}

// Segments against a box of the actor at (0, 0): (top, bottom, left, right, x1, y1, x2, y2).
TEST_F(Cutscene, SegmentCrossesBoxOnlyAsTheGameWorksItOut) {
  const u32 a = prop(0, 0);
  // The line past the corner overlaps the box in both x and y, so only the crossings can reject
  // it. The last line would really pass through (0, 0), but its 32-bit differences wrap, INT32_MAX
  // - INT32_MIN being -1, and the expected answer is 0.
  struct {
    const char* what;
    i32 top, bottom, left, right, x1, y1, x2, y2;
    u32 result;
  } cases[] = {
      {"through the middle", -px(5), px(5), -px(5), px(5), 0, -px(50), 0, px(50), 1},
      {"both ends left", -px(5), px(5), -px(5), px(5), -px(9), -px(50), -px(6), px(50), 0},
      {"both ends below", -px(5), px(5), -px(5), px(5), -px(9), px(6), px(9), px(7), 0},
      {"past the corner", -px(5), px(5), -px(5), px(5), -px(20), px(2), px(2), px(20), 0},
      // dy = 0.5 px: undivided, the crossing at 16 px (the true one lies at 32 px).
      {"dy 0x8000", 0x4000, 0x8000, px(10), px(20), 0, 0, px(64), 0x8000, 1},
      // dy = -0.5 px: divided by -1, the crossing at 16 px (undivided it lies at -16 px).
      {"dy -0x8000", -0x8000, -0x4000, px(10), px(20), 0, 0, px(64), -0x8000, 1},
      // 0x80000000 / -1 wraps; the y crossing still finds the box.
      {"wrapping quotient", 0, px(256), 0, px(1), 0, px(128), px(256), px(128) - 1, 1},
      {"far apart", -px(5), px(5), -px(5), px(5), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0},
  };
  for (const auto& k : cases)
    EXPECT_EQ(segment_crosses_actor_box(a, k.top, k.bottom, k.left, k.right, k.x1, k.y1, k.x2, k.y2),
              k.result)
        << k.what;
}

TEST_F(Cutscene, BeamTestsTheFrameBoxThenEachHitRectangle) {
  // The frame box is the same on both sides of the player, so a flip changes only where the
  // rectangles lie. The first, -20 to -10, becomes 10 to 20 under an x flip.
  const u32 p = player(100, 100, {-20, -20, 20, 20}, {{-20, -20, -10, 20}, {10, 10, 20, 20}});
  struct {
    u32 flags;
    i32 beam_x;
    u32 hit;
  } cases[] = {
      {0, -15, 1},                          // first rectangle
      {0, 0, 0},                            // inside the frame box, between the rectangles
      {0, 15, 1},                           // second rectangle
      {0, 30, 0},                           // outside the frame box
      {kActorFlipX, 15, 1},                 // mirrored first rectangle
      {kActorFlipX | kActorFlipY, -15, 1},  // mirrored second, flipped in y too
      {kActorFlipY, 15, 1},
  };
  for (const auto& k : cases) {
    actor_at(p)->flags = (actor_at(p)->flags & ~(kActorFlipX | kActorFlipY)) | k.flags;
    // The beam runs the full height, so x alone decides the hit, also for the second rectangle
    // after a y flip moves it up.
    beam(100 + k.beam_x, 0, 100 + k.beam_x, 576);
    EXPECT_EQ(beam_hits_player(0), k.hit) << k.flags << " " << k.beam_x;
  }
}

TEST_F(Cutscene, BeamTestWithoutPlayerFrameOrEndAnswers0) {
  beam(100, 0, 100, 576);
  player_actor = 0;
  EXPECT_EQ(beam_hits_player(0), 0u);
  const u32 p = player(100, 100, {-20, -20, 20, 20}, {});
  // An actor without a sprite set has no frame to look up, and the test must answer 0 before
  // following that address.
  actor_at(p)->sprite_set = 0;
  EXPECT_EQ(beam_hits_player(0), 0u);
  // A list without its end mark, running to the end of guest memory: a line and a miss.
  const u32 q = player(100, 100, {-20, -20, 20, 20}, {});
  // Three reads lead from the sprite set through its animations and the frames of animation 0 to
  // frame 0, whose box the next lines change.
  const u32 f = rd32(rd32(rd32(actor_at(q)->sprite_set)));
  // Forty bytes hold two whole records and half of a third, so the walk runs into the end of
  // memory in the middle of a record.
  const u32 tail = tov_test::actor_world::kDataBase + tov_test::actor_world::kDataSize - 40;
  guest_fill(tail, 0, 40);
  // The list's address follows the four words of the frame box, at offset 16.
  wr32(f + 16, tail);
  EXPECT_EQ(beam_hits_player(0), 0u);
  // A list longer than any frame holds is not walked past its bound, even to a crossed record.
  const u32 many = world().alloc(16 * 301);
  for (u32 i = 0; i < 300; ++i)
    guest_write(many + 16 * i, hitbox_rect{-20 << 16, 500 << 16, -19 << 16, 501 << 16});
  // The 300 records before this one lie off to the side of the beam, but this one contains it. An
  // answer of 0 therefore shows that the walk stopped early.
  guest_write(many + 16 * 300, hitbox_rect{-20 << 16, -20 << 16, 20 << 16, 20 << 16});
  wr32(f + 16, many);
  testing::internal::CaptureStderr();
  EXPECT_EQ(beam_hits_player(0), 0u);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("holds more than 256 boxes"), std::string::npos) << err;
}

}  // namespace
}  // namespace staging_test
