// The power-up sequence: collect effects on every frozen frame, the glows, the steps and their
// grants, and the end that gives the freeze back.
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/movement/movement.h"
#include "game/movement/powerups.h"
#include "game/player/player.h"
#include "powerups_fixture.h"

namespace powerups_test {
namespace {

// Drives a three-step sequence one drawn frame at a time. cases() fills the tables for a kind,
// start() raises the request and run() draws until the sequence clears itself, so cases() has to
// come before start().
class Sequence : public PowerupTest {
 protected:
  void SetUp() override {
    PowerupTest::SetUp();
    // Three steps numbered 0 to 2, then a row with -1 after the last one; a row takes 8 bytes.
    const i32 rows[][2] = {{0, 0x10000}, {1, 0x10001}, {2, 0x8001}, {-1, 0}};
    for (u32 r = 0; r < 4; ++r) {
      wr32(powerup_sequence_table + 8 * r, static_cast<u32>(rows[r][0]));
      wr32(powerup_sequence_table + 8 * r + 4, static_cast<u32>(rows[r][1]));
    }
    // Frames per step. The frame counts expected below (8 and 10) follow from this 3.
    wr32(powerup_step_interval, 3);
    wr32(powerup_glow_colour, 0x61);
    wr32(powerup_freeze_colour, 0x62);
    p_ = player(0);
    player_health = 2;
    player_max_health = 3;
    player_lives = 5;
  }
  // The kind's three cases (0: its byte points past the words).
  static void cases(u32 kind, u32 collect, u32 grant = kGrantNothing, u32 end = kEndNothing) {
    // A byte per kind picks a word: byte 1 picks the word at offset 4. With no collect case the
    // byte is 200, which would be offset 800.
    wr8(powerup_collect_bytes + kind, collect != 0 ? 1 : 200);
    wr32(powerup_collect_words + 4, collect);
    // The grant and end tables start at kind 1, so kind 4 uses byte 3; kinds outside 1 to 177 have
    // no entry in them. The words picked (offsets 8 and 12) are shared between kinds, so a later
    // call replaces an earlier one's cases.
    if (kind >= 1 && kind <= 177) {
      wr8(powerup_grant_bytes + kind - 1, 2);
      wr32(powerup_grant_words + 8, grant);
      wr8(powerup_end_bytes + kind - 1, 3);
      wr32(powerup_end_words + 12, end);
    }
  }
  // The kind and the pending flag must both be set before the start call, which takes the request
  // from them.
  void start(i32 kind) {
    player_powerup_pending_kind = kind;
    player_powerup_pending = 1;
    player_start_powerup(0);
  }
  // Frames until the sequence ends (at most 40).
  u32 run() {
    u32 n = 0;
    // The cap turns a sequence that does not end into a wrong count instead of a hang.
    while (player_powerup_sequence != 0 && n < 40) {
      player_draw(p_);
      ++n;
    }
    return n;
  }
  std::vector<i32> glow_anims() const {
    std::vector<i32> out;
    // Keeps the two glow animations and drops other sprites, such as the player's own with
    // animation 3.
    for (const sprite& s : sprites())
      if (s.a.anim == 21 || s.a.anim == 22) out.push_back(s.a.anim);
    return out;
  }
  u32 p_ = 0;
};

TEST_F(Sequence, InstantRewardsEndTheFreezeInTheirFrame) {
  struct row {
    i32 kind;
    u32 collect;
    i32 health, max_health, lives;
    i32 health_after, max_after, lives_after;
    u32 sound;
  };
  // The rows cover the limits: lives go from 98 to 99 and stay there, and maximum health goes from
  // 5 to 6 with a refill. At a maximum of 6 nothing changes, so health stays at 2, yet the sound
  // still plays.
  for (const row& r :
       {row{247, 0, 2, 3, 5, 3, 3, 5, 145}, row{178, 0, 3, 3, 5, 3, 3, 5, 145},
        row{7, kCollectHealth, 2, 3, 5, 3, 3, 5, 145}, row{8, kCollectLife, 2, 3, 98, 2, 3, 99, 123},
        row{8, kCollectLife, 2, 3, 99, 2, 3, 99, 123}, row{9, kCollectMaxHealth, 2, 5, 5, 6, 6, 5, 145},
        row{9, kCollectMaxHealth, 2, 6, 5, 2, 6, 5, 145},
        row{3, kCollectFullHealth, 1, 4, 5, 4, 4, 5, 147}}) {
    SCOPED_TRACE(r.kind);
    sprites().clear();
    calls().clear();
    // Kinds 247 and 178 get no table entries here: their reward has to come without a collect
    // case.
    if (r.collect != 0) cases(static_cast<u32>(r.kind), r.collect);
    player_health = r.health;
    player_max_health = r.max_health;
    player_lives = r.lives;
    start(r.kind);
    EXPECT_EQ(run(), 1u);
    EXPECT_EQ(game_frozen, 0u);
    EXPECT_EQ(player_powerup_freeze_share, 0u);
    EXPECT_EQ(glow_anims().size(), 0u) << "no glow";
    EXPECT_EQ(player_health, r.health_after);
    EXPECT_EQ(player_max_health, r.max_after);
    EXPECT_EQ(player_lives, r.lives_after);
    const auto fixed = calls_of("sfx_play_at_actor_fixed");
    const auto placed = calls_of("sfx_play_at_actor");
    // The extra life sounds through the fixed variant and the others through the placed one; both
    // log the effect as their second argument. at(0) throws, and so fails the test, if nothing was
    // played.
    const u32 sound = r.sound == 123 ? fixed.at(0).args[1] : placed.at(0).args[1];
    EXPECT_EQ(sound, r.sound);
  }
}

TEST_F(Sequence, GlowsStepsAndTheEnd) {
  cases(4, kCollectVoice75, kGrantShot2, kEndVoice78);
  // Three words per kind, so kind 4 starts at byte 48 and gets 10, 20 and 30, the values expected
  // in the palette call below.
  for (u32 i = 0; i < 3; ++i) wr32(powerup_hsv_table + 12 * 4 + 4 * i, 10 * (i + 1));
  scripted().frame = frame_with_palette({0, 0x1F}, 0);
  powerup_step_timer = 0;  // as after start-up
  player_powerup_current = 6;
  start(4);
  EXPECT_EQ(game_frozen, 1u);
  // Step 0 lasts one frame, steps 1 and 2 the interval each: 7 frames with glows, then the end.
  EXPECT_EQ(run(), 8u);
  EXPECT_EQ(game_frozen, 0u);
  // Two glows on 7 frames; the eighth frame ends the sequence without them.
  EXPECT_EQ(glow_anims().size(), 14u);
  EXPECT_EQ(count_of("voice_play"), 9u) << "75 on every frame, then 78";
  EXPECT_EQ(calls_of("voice_play").back().args[0], 78u);
  EXPECT_EQ(calls_of("voice_queue_group").at(0).args[0], 79u);
  EXPECT_EQ(count_of("sfx_play_at_actor"), 1u) << "the step sound on step 0's frame";
  // Every grant step granted again: the shot kind was retired into the history each time.
  EXPECT_EQ(player_powerup_current, 4);
  EXPECT_EQ(player_shot_mode, 2);
  // Three slots that all read 4 leave no trace of the 6 that was current at the start.
  EXPECT_EQ(player_powerup_history.get(0), 4);
  EXPECT_EQ(player_powerup_history.get(1), 4);
  EXPECT_EQ(player_powerup_history.get(2), 4);
  // The glows: behind from the glow buffer, on top from the freeze buffer, raised by 24 px.
  const sprite& back = sprites()[0];
  EXPECT_EQ(back.a.anim, 21);
  EXPECT_EQ(back.a.colour_table, powerup_glow_palette);
  EXPECT_EQ(back.a.effect_value, 0x61);
  EXPECT_EQ(back.a.y, px(176));
  EXPECT_EQ(back.a.sprite_set, player_common_set);
  // Index 2, because another sprite is drawn between the two glows.
  const sprite& top = sprites()[2];
  EXPECT_EQ(top.a.anim, 22);
  EXPECT_EQ(top.a.colour_table, powerup_freeze_palette);
  EXPECT_EQ(top.a.effect_value, 0x62);
  const u32 colours = rd32(rd32(rd32(scripted().frame + 24)) + 12);
  EXPECT_EQ(calls_of("palette_adjust_hsv").at(0).args,
            (std::vector<u32>{colours, powerup_glow_palette, 10, 20, 30}));
  // A second sequence starts with the clock reloaded: step 0 lasts the interval.
  sprites().clear();
  start(4);
  // Three steps of 3 frames, then the ending frame.
  EXPECT_EQ(run(), 10u);
}

TEST_F(Sequence, OtherGrantsAndEnds) {
  struct row {
    u32 grant, end;
  };
  for (const row& r :
       {row{kGrantHalo, kEndVoice92}, row{kGrantTrail, kEndVoice82}, row{kGrantJump, kEndSound117},
        row{kGrantState4, kEndNothing}, row{kGrantShot3, 0}, row{0x123456, 0x654321}}) {
    SCOPED_TRACE(r.grant);
    calls().clear();
    cases(5, kCollectNothing, r.grant, r.end);
    // The output is captured and dropped, as the last row uses codes that stand for no known case
    // and the test does not care what is printed for them.
    testing::internal::CaptureStderr();
    start(5);
    run();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(game_frozen, 0u);
  }
  // Checked after the loop: SetUp runs once for the whole test, so what the rows granted adds up.
  EXPECT_EQ(player_halo_powerup, 1u);
  EXPECT_EQ(player_trail_powerup, 1u);
  EXPECT_EQ(player_jump_powerup, 1u);
  EXPECT_EQ(player_state4_unlocked, 1u);
  EXPECT_EQ(player_shot_mode, 3);
  EXPECT_EQ(player_powerup_current, 177);
}

}  // namespace
}  // namespace powerups_test
