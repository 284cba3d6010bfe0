// The attack: shots of the shot power-ups or the swish on the first frame of the attack hot
// spot, and the launch cases of the shots.
#include <cmath>

#include "game/actors/pool.h"
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/movement/movement.h"
#include "game/movement/powerups.h"
#include "powerups_fixture.h"

namespace powerups_test {
namespace {

// These tests load the attack's tables with numbers easy to recognise in a result, run
// player_attack or player_launch_object on one player actor, and read the outcome back from the
// actor list, the globals and the recorded calls. The player's local2 is the latch between calls:
// an attack sets it to 1, so a test that attacks again with the same player clears it first. The
// player's state picks a launch case, and the shot mode picks the kind and the speed.
class Attack : public PowerupTest {
 protected:
  void SetUp() override {
    PowerupTest::SetUp();
    for (u32 m = 0; m < 4; ++m) {
      wr32(shot_kind_table + 4 * m, 400 + m);
      wr32(shot_sound_table + 4 * m, 500 + m);
      wr32(shot_speed_table + 4 * m, 0x600);
    }
    // A full turn is 0x1000000, so the offsets 0x100000, 0x200000 and 0x300000 are one, two and
    // three sixteenths of a turn.
    for (u32 i = 0; i < 3; ++i) wr32(shot_spread_table + 4 * i, (0x10 * (i + 1)) << 16);
    // The bytes of launch_case_table index these words. The last word matches none of the five
    // cases, so byte 5 tests the fallback.
    const u32 cases[6] = {kLaunchForward, kLaunchUp, kLaunchQuadrant, kLaunchOctant, kLaunchOctant2, 0x1234};
    for (u32 i = 0; i < 6; ++i) wr32(launch_case_words + 4 * i, cases[i]);
    // Entry s serves state 20 + s: state 21 reads byte 1 and state 22 byte 2. Zero makes every
    // state launch forward until a test changes its byte.
    for (u32 s = 0; s < 40; ++s) wr8(launch_case_table + s, 0);
    for (u32 r = 0; r < 4; ++r)
      wr32(launch_quadrant_table + 8 * r, 0x100 * (r + 1)),
          wr32(launch_quadrant_table + 8 * r + 4, 0x200 * (r + 1));
    for (u32 r = 0; r < 16; ++r) {
      wr32(launch_octant_table + 12 * r, 0x1000 * (r + 1));
      wr32(launch_octant_table2 + 12 * r, 0x2000 * (r + 1));
      wr32(launch_octant_table + 12 * r + 8, r);
      wr32(launch_octant_table2 + 12 * r + 8, 100 + r);
    }
    p_ = player(20);
    scripted().hot_spots[{3, 0}] = {px(10), px(-8)};
    player_shot_powerup = 1;
  }
  // The shots in list order (each launched just before the player).
  std::vector<u32> shots() {
    std::vector<u32> out;
    // The walk ends at the first link outside the pool. It meets the newest shot first, so
    // inserting at the front restores launch order.
    for (u32 a = at(p_)->prev; a >= actor_pool && a < actor_pool + kActorPoolBytes; a = at(a)->prev)
      if (at(a)->type >= 400 && at(a)->type <= 403) out.insert(out.begin(), a);
    return out;
  }
  u32 p_ = 0;
};

TEST_F(Attack, TheSpreadTakesTheNextThreeOffsets) {
  // The index advances before it is used: from 2 it wraps to 0 and gives offsets 1, 2, 3, while
  // from 0 it gives 2, 3, 1.
  for (i32 start : {2, 0}) {
    SCOPED_TRACE(start);
    player_shot_mode = 1;
    player_shot_spread_index = start;
    at(p_)->local2 = 0;
    // Shots of the first pass stay in the list, so the second pass looks past them; the sound
    // count also runs on, from 3 to 6.
    const size_t before = shots().size();
    player_attack(p_);
    const auto s = shots();
    ASSERT_EQ(s.size(), before + 3);
    // Facing left: the forward launch points at angle 0.
    std::vector<i32> offsets;
    // The offset is subtracted from angle 0 and wraps within a turn: 0xF00000 gives back 0x100000,
    // which is 1 after the shift.
    for (size_t i = before; i < s.size(); ++i) offsets.push_back((0x1000000 - at(s[i])->angle) >> 20);
    EXPECT_EQ(offsets, start == 2 ? (std::vector<i32>{1, 2, 3}) : (std::vector<i32>{2, 3, 1}));
    EXPECT_EQ(count_of("sfx_play_at_actor"), start == 2 ? 3u : 6u);
    EXPECT_EQ(at(p_)->local2, 1);
  }
}

TEST_F(Attack, TheSpreadKeepsTheSpeed) {
  // An upward shot (old angle a quarter turn) turned by an eighth of a turn.
  wr8(launch_case_table + 1, 1);
  at(p_)->state = 21;
  wr32(shot_spread_table + 4, 0x200000);
  player_shot_mode = 1;
  player_shot_spread_index = 0;
  player_attack(p_);
  const auto s = shots();
  ASSERT_EQ(s.size(), 3u);
  for (u32 a : s) {
    const actor* shot = at(a);
    SCOPED_TRACE(shot->angle);
    EXPECT_NEAR(std::hypot(shot->vx / 65536.0, shot->vy / 65536.0), 6.0, 0.01);
    // Up is 0x400000, so the 0x200000 offset leaves 0x200000, a diagonal with equal parts. The
    // tolerance is 1/128 pixel.
    if (shot->angle == 0x200000) EXPECT_NEAR(shot->vx, shot->vy, 0x200) << "both from the y speed";
  }
}

TEST_F(Attack, TheSingleUseShotIsSpentOnlyWhenItFlies) {
  player_shot_mode = 3;
  player_powerup_current = 177;
  // A failed spawn must leave the power-up in place and make no sound.
  scripted().spawn_fails = true;
  player_attack(p_);
  EXPECT_EQ(player_shot_powerup, 1u);
  EXPECT_EQ(count_of("sfx_play_at_actor"), 0u);
  scripted().spawn_fails = false;
  at(p_)->local2 = 0;
  player_attack(p_);
  EXPECT_EQ(player_shot_powerup, 0u);
  EXPECT_EQ(player_powerup_current, -1);
  EXPECT_EQ(calls_of("actor_spawn").back().args,
            (std::vector<u32>{403, static_cast<u32>(px(110)), static_cast<u32>(px(192)), player_common_set}));
}

TEST_F(Attack, SwishAloneWithoutShots) {
  struct row {
    u32 side_level, powerup;
  };
  for (const row r : {row{1, 1}, row{0, 0}}) {
    side_level_active = r.side_level;
    player_shot_powerup = r.powerup;
    player_shot_mode = 0;
    at(p_)->local2 = 0;
    player_pending_sound = -1;
    player_attack(p_);
    EXPECT_EQ(shots().size(), 0u);
    EXPECT_EQ(player_pending_sound, 108);
    EXPECT_EQ(at(p_)->local2, 1);
    player_pending_sound = -1;
    player_attack(p_);
    EXPECT_EQ(player_pending_sound, -1) << "once per attack";
    EXPECT_EQ(at(p_)->local2, 1);
  }
  // The flag is a global that outlives the fixture object, so it is put back for later tests.
  side_level_active = 0;
}

TEST_F(Attack, AFrameWithoutTheHotSpotDoesNothing) {
  scripted().hot_spots.clear();
  player_shot_mode = 0;
  player_attack(p_);
  EXPECT_EQ(shots().size(), 0u);
  // The latch stays open, so a later frame that has the hot spot can still attack.
  EXPECT_EQ(at(p_)->local2, 0);
  EXPECT_EQ(player_pending_sound, -1);
}

TEST_F(Attack, ForwardShotsInheritTheXSpeedAndFlyAtTheFactor) {
  player_shot_mode = 0;
  at(p_)->flags |= kActorFlipX;
  player_attack(p_);
  ASSERT_EQ(shots().size(), 1u);
  const actor* s = at(shots()[0]);
  EXPECT_EQ(s->vx, px(6)) << "0x600 at rest: 6 px a frame";
  EXPECT_EQ(s->vy, 0);
  EXPECT_EQ(s->angle, 0x800000);
  EXPECT_EQ(s->vx_limit, 0x7FFFFFFF);
  EXPECT_EQ(s->flags & kActorListMask, at(p_)->flags & kActorListMask);
  EXPECT_EQ(at(p_)->prev, shots()[0]) << "just before the player";

  const u32 o = item(400);
  at(p_)->vx = px(2);
  player_launch_object(p_, o);
  EXPECT_EQ(at(o)->vx, px(8));
  at(p_)->state = 21;
  wr8(launch_case_table + 1, 1);
  // The same object is launched again while the player still moves at 2 px, so a zero x speed
  // shows that the old 8 px was overwritten and nothing was inherited.
  player_launch_object(p_, o);
  EXPECT_EQ(at(o)->vx, 0) << "only the forward case inherits";
  EXPECT_EQ(at(o)->vy, -px(6));
  EXPECT_EQ(at(o)->angle, 0x400000);
}

TEST_F(Attack, LaunchRowsByAngleAndFacing) {
  struct row {
    u8 byte;
    i32 angle;
    bool flip;
    i32 vx, vy, angle_after;
  };
  const i32 s = 0x600 >> 8;  // the factor on 16.16 speeds shifted by 8
  // Angles wrap to one turn before picking a row. Quadrants: -0x400000 becomes 0xC00000, row 3.
  // Octants: 0x2400000 becomes 0x400000, row 2, and facing right adds 8, so 0x600000 gives row 3 +
  // 8 = 11. Bytes 5 and 9 both end as a forward shot to the left.
  for (const row& r : {row{2, 0x400000, false, 0x200, 0x400, 0x800000},
                       row{2, -0x400000, false, 0x400, 0x800, 0}, row{3, 0x600000, true, 0xC000, 0, 11},
                       row{4, -0x200000, false, 0x10000, 0, 107}, row{3, 0x2400000, false, 0x3000, 0, 2},
                       row{5, 0x400000, false, -0x10000, 0, 0}, row{9, 0, false, -0x10000, 0, 0}}) {
    SCOPED_TRACE(r.byte);
    wr8(launch_case_table + 2, r.byte);
    at(p_)->state = 22;
    at(p_)->angle = r.angle;
    // At rest, the forward rows inherit nothing and show the bare factor.
    at(p_)->vx = 0;
    at(p_)->flags = (at(p_)->flags & ~kActorFlipX) | (r.flip ? kActorFlipX : 0);
    player_shot_mode = 0;
    const u32 o = item(400);
    testing::internal::CaptureStderr();
    player_launch_object(p_, o);
    testing::internal::GetCapturedStderr();
    // The table speed loses its low 8 bits before scaling: 0x200 becomes 2 * 6 * 0x100 = 0xC00.
    EXPECT_EQ(at(o)->vx, (r.vx >> 8) * s * 0x100);
    EXPECT_EQ(at(o)->vy, (r.vy >> 8) * s * 0x100);
    EXPECT_EQ(at(o)->angle, r.angle_after);
  }
}

}  // namespace
}  // namespace powerups_test
