// The player's sprite and its effects, seen as the snapshots of the records handed to the host.
#include <cstring>

#include "game/actors/pool.h"
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/movement/movement.h"
#include "game/movement/powerups.h"
#include "game/player/player.h"
#include "powerups_fixture.h"

namespace powerups_test {
namespace {

inline constexpr u32 kShotRecord = 0x47F000;  // a palette record of the image
inline constexpr i32 kHurtAnim = 77;

// The fixture gives the draw tables values that occur nowhere else: blink colours from 0xB0, halo
// colours from 0xC1, trail colours from 0xD0. An effect_value in a snapshot therefore tells which
// table, and which entry of it, a sprite took its colour from.
class Draw : public PowerupTest {
 protected:
  void SetUp() override {
    PowerupTest::SetUp();
    for (u32 i = 0; i < 4; ++i) wr32(player_blink_colours + 4 * i, 0xB0 + i);
    // Two colours and a 0 word that ends the list, so a halo whose colour index reaches 2 runs
    // out.
    const u32 halo[] = {0xC1, 0xC2, 0};
    for (u32 i = 0; i < 3; ++i) wr32(halo_colour_list + 4 * i, halo[i]);
    // The row holds the scales in x and y, then the offsets, which are subtracted: a player at
    // (100, 200) gets an unplaced halo at (97, 195).
    const i32 row[] = {0x8000, 0x20000, px(3), px(5)};
    for (u32 i = 0; i < 4; ++i) wr32(halo_mode_table + 4 * i, static_cast<u32>(row[i]));
    for (u32 n = 0; n < 8; ++n) {
      wr32(trail_colour_table + 4 * n, 0xD0 + n);
      wr32(trail_jitter_table + 8 * n, static_cast<u32>(px(static_cast<i32>(n))));
      wr32(trail_jitter_table + 8 * n + 4, static_cast<u32>(-px(static_cast<i32>(n))));
    }
    // With an interval of 2 a pose is pushed every other frame; the trail test counts on it.
    wr32(trail_push_interval, 2);
    wr32(player_state_draw_param, kHurtAnim);
    for (u32 m = 0; m < 4; ++m) wr32(shot_palette_table + 4 * m, kShotRecord);
    p_ = player(0);
    // 0x55 is in none of the tables, so a draw that failed to set the colour would show.
    at(p_)->effect_value = 0x55;
    at(p_)->timer = 0;
  }
  // The animations stand in draw order, so a comparison checks both which sprites were drawn and
  // what lies behind what.
  std::vector<i32> anims() const {
    std::vector<i32> out;
    for (const sprite& s : sprites()) out.push_back(s.a.anim);
    return out;
  }
  // The shot palette record: colours from entry 0 (transparent) on.
  static void shot_colours(const std::vector<u16>& list) {
    // Entry i lies 4 + 2 * i bytes into the record. A list must close with 0xFFFF, the word at
    // which the reader starts over.
    for (size_t i = 0; i < list.size(); ++i) wr16(kShotRecord + 4 + 2 * static_cast<u32>(i), list[i]);
  }
  u32 p_ = 0;
};

TEST_F(Draw, TheHaloIsDrawnBehindAndInFrontOfThePlayer) {
  player_halo_powerup = 1;
  halo_timer = 8;
  // The frame is advanced before the copies are made: from 2 it wraps, and the snapshots already
  // show 0.
  halo_frame = 2;
  frame_counter = 4;
  player_draw(p_);
  EXPECT_EQ(anims(), (std::vector<i32>{36, 3, 35}));
  for (size_t i : {0u, 2u}) {
    const actor& h = sprites()[i].a;
    EXPECT_NE(sprites()[i].record, p_) << "an effect copy";
    EXPECT_EQ(h.sprite_set, player_common_set);
    EXPECT_EQ(h.frame, 0) << "advanced past 2";
    EXPECT_EQ(h.effect_value, 0xC1);
    EXPECT_EQ(h.colour_table, 0u);
    EXPECT_EQ(h.x, px(97));
    EXPECT_EQ(h.y, px(195));
    EXPECT_EQ(h.scale_x, 0x8000);
    EXPECT_EQ(h.scale_y, 0x20000);
  }
  EXPECT_EQ(calls_of("sfx_play_at_actor_fixed").at(0).args, (std::vector<u32>{p_, 122}));
  EXPECT_EQ(halo_timer, 7);

  // Placed, the halo sits at the middle of the frame's box; the colour list runs out.
  sprites().clear();
  scripted().placed = true;
  // The middle is taken in 16.16 fixed point, so the half pixel survives: (90 + 111) / 2 gives x =
  // 100.5, and (150 + 200) / 2 gives y = 175. The offsets of 3 and 5 from the mode table play no
  // part here.
  scripted().box_x0 = px(90), scripted().box_x1 = px(111), scripted().box_y0 = px(150),
  scripted().box_y1 = px(200);
  // A timer of 1 runs out in this draw. The colour index moves from 1 to 2, finds the 0 word and
  // clears the power-up, and the timer is loaded with 8 again. The halo is still drawn in this
  // last frame.
  halo_timer = 1;
  halo_colour_index = 1;
  player_draw(p_);
  EXPECT_EQ(sprites()[0].a.x, (px(201)) >> 1);
  EXPECT_EQ(sprites()[0].a.y, px(175));
  EXPECT_EQ(halo_colour_index, 2);
  EXPECT_EQ(player_halo_powerup, 0u) << "the list's 0 word ends the halo";
  EXPECT_EQ(halo_timer, 8);

  // A pending power-up hides the halo.
  sprites().clear();
  // The end of the colour list has just cleared this word. Without setting it again the halo would
  // be missing anyway, and the pending power-up would prove nothing.
  player_halo_powerup = 1;
  player_powerup_pending = 1;
  player_draw(p_);
  EXPECT_EQ(anims(), (std::vector<i32>{3}));
}

TEST_F(Draw, TheBlinkColourFollowsTheTimer) {
  struct row {
    i32 timer;
    u32 frozen;
    i32 timer_after;
    i32 colour;
  };
  // The rows fit an index made of the low two bits of the timer after its step: 6 counts down to 5
  // and takes entry 1, while a frozen 6 stays and takes entry 2. A timer of 0 does not go below 0
  // and takes entry 0.
  for (const row& r : {row{0, 0, 0, 0xB0}, row{6, 0, 5, 0xB1}, row{6, 1, 6, 0xB2}}) {
    sprites().clear();
    at(p_)->timer = r.timer;
    game_frozen = r.frozen;
    player_draw(p_);
    EXPECT_EQ(at(p_)->timer, r.timer_after);
    EXPECT_EQ(at(p_)->effect_value, r.colour);
    EXPECT_EQ(sprites().at(0).a.effect_value, r.colour);
  }
}

TEST_F(Draw, TheLowCopyIsDrawnFourPixelsLower) {
  player_alt_draw_request = 1;
  player_draw(p_);
  // The low copy comes first in the list, so the player is drawn over it. The size is asserted
  // because the lines below index both sprites.
  ASSERT_EQ(sprites().size(), 2u);
  EXPECT_EQ(sprites()[0].a.y, px(204));
  EXPECT_EQ(sprites()[0].a.effect_value, 0x810081);
  EXPECT_EQ(sprites()[1].a.y, px(200));
  EXPECT_EQ(sprites()[1].a.effect_value, 0xB0);
}

TEST_F(Draw, TheHurtDisplay) {
  player_halo_powerup = 1;
  halo_timer = 8;
  at(p_)->angle = 0x300000;
  state_flags(0, 1u << 28);  // camera mode 1: the hurt pose stands upright
  struct row {
    i32 counter;
    u32 frozen;
    i32 timer;
    std::vector<i32> anims;
  };
  // From a counter of 10 up the player keeps animation 3, and below 10 the hurt animation takes
  // over. Nothing is drawn with a timer of 0, nor when the game is not frozen while the counter is
  // set. The halo is on throughout, yet no row lists its sprites.
  for (const row& r : {row{20, 1, 50, {3}}, row{10, 1, 50, {3}}, row{9, 1, 50, {kHurtAnim}},
                       row{1, 1, 50, {kHurtAnim}}, row{5, 1, 0, {}}, row{15, 0, 50, {}}}) {
    SCOPED_TRACE(r.counter);
    sprites().clear();
    player_hurt_pause = r.counter;
    game_frozen = r.frozen;
    at(p_)->timer = r.timer;
    player_draw(p_);
    EXPECT_EQ(anims(), r.anims);
    EXPECT_EQ(at(p_)->timer, r.timer) << "the countdown waits";
    EXPECT_EQ(halo_timer, 8);
    // The hurt pose is drawn from the player's own record with fields changed for the draw, so the
    // checks after this block make sure that animation, frame, angle and sprite set were put back.
    if (!r.anims.empty() && r.anims[0] == kHurtAnim) {
      EXPECT_EQ(sprites()[0].record, p_);
      EXPECT_EQ(sprites()[0].a.frame, 0);
      EXPECT_EQ(sprites()[0].a.angle, 0);
      EXPECT_EQ(sprites()[0].a.sprite_set, player_common_set);
    }
    EXPECT_EQ(at(p_)->anim, 3);
    EXPECT_EQ(at(p_)->frame, 2);
    EXPECT_EQ(at(p_)->angle, 0x300000);
    EXPECT_EQ(at(p_)->sprite_set, 0x20200000u);
  }
}

TEST_F(Draw, FrozenTheHaloClockAndTimerStopButTheTrailGoesOn) {
  game_frozen = 1;
  player_halo_powerup = 1;
  halo_timer = 3;
  player_trail_powerup = 1;
  trail_frames_left = 300;
  at(p_)->timer = 30;
  player_draw(p_);
  EXPECT_EQ(halo_timer, 3);
  EXPECT_EQ(at(p_)->timer, 30);
  EXPECT_EQ(trail_frames_left, 299);
  EXPECT_EQ(trail_count, 1) << "pushed at once";
}

TEST_F(Draw, TheTrailRingAndItsFade) {
  player_trail_powerup = 1;
  // The 41 draws up to the check of the nine sprites leave 159 frames, well above the last 90, so
  // the fade cannot disturb the count of 8.
  trail_frames_left = 200;
  trail_push_timer = 0;
  // Forty frames push about twenty poses into a ring of eight, so the oldest are overwritten many
  // times and the count must stay at its limit.
  for (i32 f = 0; f < 40; ++f) {
    frame_counter = f;
    at(p_)->x = px(100 + f);
    player_draw(p_);
    EXPECT_LE(trail_count, 8);
  }
  EXPECT_EQ(trail_count, 8);
  // Frame 39 drew the images of the eight poses pushed every other frame, oldest first, then
  // the plain player.
  sprites().clear();
  frame_counter = 40;
  player_draw(p_);
  ASSERT_EQ(sprites().size(), 9u);
  // Colour n goes with age, not with the place in the ring: the oldest image is drawn first and
  // takes entry 0.
  for (u32 n = 0; n < 8; ++n) {
    EXPECT_EQ(sprites()[n].a.effect_value, static_cast<i32>(0xD0 + n));
    EXPECT_EQ(sprites()[n].record, p_);
  }
  EXPECT_EQ(sprites()[8].a.x, px(139));
  EXPECT_EQ(sprites()[8].a.effect_value, 0xB0);
  EXPECT_EQ(at(p_)->x, px(139)) << "the player's fields are put back";
  EXPECT_EQ(calls_of("voice_play").back().args[0], 76u);
  // The last 90 frames take one image away every 10.
  for (const auto [left, count] : {std::pair{90, 8}, std::pair{89, 8}, std::pair{79, 7}, std::pair{10, 1},
                                   std::pair{9, 0}, std::pair{0, 0}}) {
    // The draw counts down before it works out the fade, hence the + 1. Below 90 the limit is left
    // / 10, rounded down: 89 gives 8, 79 gives 7, 9 gives 0.
    trail_frames_left = left + 1;
    trail_count = 8;
    player_draw(p_);
    EXPECT_EQ(trail_count, count) << left;
    EXPECT_EQ(player_trail_powerup, 1u);
  }
  // Reaching 0 does not end the power-up; the flag falls in the next draw, which finds the count
  // already at 0.
  trail_frames_left = 0;
  player_draw(p_);
  EXPECT_EQ(player_trail_powerup, 0u);
}

TEST_F(Draw, ShotAndJumpDrawThePlayerTwice) {
  shot_colours({0, 0x7C00, 0xFFFF});
  scripted().frame = frame_with_palette({0, 0x1F, 0x3E0}, 1);
  wr32(shot_tint_case_table, kTintBlend);
  player_shot_powerup = 1;
  player_shot_mode = 0;
  player_jump_powerup = 1;
  jump_spark_countdown = 1;
  // The scripted values are handed out in the order the draw asks for them, so another order of
  // the random calls would give countdown and speeds each other's numbers.
  scripted().random_below = {1, 4, 0x8000};  // countdown 3, x speed -0.5 px, y speed -0.5 px
  scripted().random_bit = {1};               // left
  player_draw(p_);
  ASSERT_EQ(anims(), (std::vector<i32>{3, 3}));
  // The recoloured sprite is drawn first and the plain one over it. The player's own colour_table
  // must be 0 again afterwards, or later draws would keep the tint.
  EXPECT_EQ(sprites()[0].a.colour_table, player_recolour_colours);
  EXPECT_EQ(sprites()[1].a.colour_table, 0u);
  EXPECT_EQ(at(p_)->colour_table, 0u);
  EXPECT_EQ(jump_spark_countdown, 3);
  const u32 spark = at(p_)->prev;
  ASSERT_EQ(at(spark)->type, 92);
  EXPECT_EQ(at(spark)->x, px(96));
  EXPECT_EQ(at(spark)->vx, -0x8000);
  EXPECT_EQ(at(spark)->vy, -0x8000);
  EXPECT_EQ(at(spark)->anim, 34);
  EXPECT_EQ(at(spark)->state, 48);
  EXPECT_EQ(at(spark)->local0, 6);
  EXPECT_EQ(at(spark)->flags & 0xC000, 0xC000u);
  EXPECT_EQ(at(spark)->ay, 0x1000);
}

TEST_F(Draw, TheTintColourListRestartsAfterTheTransparentEntry) {
  shot_colours({0, 0x2222, 0x3333, 0xFFFF});
  scripted().frame = frame_with_palette({0, 0}, 1);
  wr32(shot_tint_case_table + 4, kTintStripe);
  player_shot_powerup = 1;
  player_shot_mode = 1;
  std::vector<u16> seen;
  // Entries 1 and 2 are used as they are. Index 3 meets the end word and goes back to entry 1, and
  // index 0 gives entry 1 too, so the transparent entry never becomes the tint.
  for (i32 index : {1, 2, 3, 0}) {
    shot_colour_index = index;
    player_draw(p_);
    // Stripe s begins at entry 1 + 4 * s, which is 8 bytes per stripe. The draw has already moved
    // the stripe index on, so the one just used is index - 1, and the mask turns -1 into 31 when
    // the index has wrapped to 0.
    seen.push_back(
        rd16(player_recolour_colours + 2 * 1 + 8 * static_cast<u32>((shot_stripe_index - 1) & 31)));
  }
  EXPECT_EQ(seen, (std::vector<u16>{0x2222, 0x3333, 0x2222, 0x2222}));
}

TEST_F(Draw, TheStripeTint) {
  std::vector<u16> src(256);
  for (u32 i = 0; i < 256; ++i) src[i] = static_cast<u16>(0x100 + i);
  shot_colours({0, 0x7FFF, 0xFFFF});
  wr32(shot_tint_case_table + 8, kTintStripe);
  player_shot_powerup = 1;
  player_shot_mode = 2;
  // The fill makes bytes the draw leaves alone recognisable, so the end of the 64-byte copy can be
  // checked.
  guest_fill(player_recolour_colours, 0xEE, 512);
  // Sixteen colours: a copy of 64 bytes, no stripe.
  scripted().frame = frame_with_palette(src, 0);
  shot_stripe_index = 3;
  player_draw(p_);
  EXPECT_EQ(shot_stripe_index, 3);
  // The word just before the colours holds the frame's palette size in its low byte, 0 for sixteen
  // colours and 1 for 256, under three 0xFF bytes.
  EXPECT_EQ(rd32(player_recolour_colours - 4), 0xFFFFFF00u);
  for (u32 i = 0; i < 32; ++i) EXPECT_EQ(rd16(player_recolour_colours + 2 * i), src[i]) << i;
  EXPECT_EQ(rd16(player_recolour_colours + 64), 0xEEEE);
  // 256 colours: entries 13 to 27 (stripe 3) become the tint colour.
  scripted().frame = frame_with_palette(src, 1);
  player_draw(p_);
  EXPECT_EQ(shot_stripe_index, 4);
  EXPECT_EQ(rd32(player_recolour_colours - 4), 0xFFFFFF01u);
  for (u32 i = 0; i < 256; ++i)
    EXPECT_EQ(rd16(player_recolour_colours + 2 * i), i >= 13 && i <= 27 ? 0x7FFF : src[i]) << i;
}

TEST_F(Draw, TheBlendMixesHalfAndHalfWithTheMarkSet) {
  const u16 c = 0x7C1F;  // red and blue full
  shot_colours({0, c, 0xFFFF});
  wr32(shot_tint_case_table + 12, kTintBlend);
  std::vector<u16> src(256);
  for (u32 i = 0; i < 256; ++i) src[i] = static_cast<u16>(i * 0x0123 & 0x7FFF);
  scripted().frame = frame_with_palette(src, 1);
  player_shot_powerup = 1;
  player_shot_mode = 3;
  player_draw(p_);
  EXPECT_EQ(rd16(player_recolour_colours), 0) << "entry 0 stays transparent";
  for (u32 i = 1; i < 256; ++i) {
    // Each channel is halved before the sum, so two full channels give 15 + 15 = 30 and not 31.
    // Entry 1 is 0x0123 with channels 3, 9 and 0; mixed with 31, 0 and 31 they become 16, 4 and
    // 15, which with the mark bit is 0xBC90.
    u16 want = 0x8000;
    for (u32 shift : {0u, 5u, 10u})
      want |= static_cast<u16>((((src[i] >> shift) & 31) / 2 + ((c >> shift) & 31) / 2) << shift);
    EXPECT_EQ(rd16(player_recolour_colours + 2 * i), want) << i;
  }
}

TEST_F(Draw, EffectCopiesLeaveThePlayerAsItWas) {
  player_halo_powerup = 1;
  halo_timer = 8;
  player_trail_powerup = 1;
  trail_frames_left = 300;
  player_jump_powerup = 1;
  player_shot_powerup = 1;
  player_shot_mode = 0;
  player_alt_draw_request = 1;
  at(p_)->angle = 0x120000, at(p_)->scale_x = 0x18000, at(p_)->flags |= kActorFlipX;
  const actor before = *at(p_);
  for (int f = 0; f < 5; ++f) player_draw(p_);
  // A copy, so that the two fields allowed to differ can be made equal before the bytes are
  // compared. A field the draw newly changes for good would have to be treated the same way.
  actor after = *at(p_);
  EXPECT_EQ(after.effect_value, 0xB0);
  EXPECT_EQ(after.colour_table, 0u);
  after.effect_value = before.effect_value;
  after.prev = before.prev;  // the sparks are placed before the player
  EXPECT_EQ(std::memcmp(&before, &after, sizeof(actor)), 0);
}

}  // namespace
}  // namespace powerups_test
