// Effect particles, the hit spark between boxes, and the particle burst.
#include "game/objects/effects.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/collision/placed_frame.h"
#include "objects_fixture.h"

namespace objects_test {
namespace {

using Effects = ObjectsTest;

// Raw access by byte offset, for words of the actor record that are used differently by type and
// are not read here through a named member.
i32 field(u32 a, u32 offset) { return guest_read<i32>(a + offset); }
void set_field(u32 a, u32 offset, i32 v) { guest_write<i32>(a + offset, v); }

// Four updates move the puff 4 pixels sideways and 2 up, so 1 and 0.5 pixels per update. The flip
// flag turns only the sideways part round.
TEST_F(Effects, PuffsDriftSidewaysAndRiseHalfAPixel) {
  for (const u32 flip : {0u, kActorFlipX}) {
    const u32 p = effect_spawn_puff(fx(100), fx(100), flip, 0, 8);
    ASSERT_NE(p, 0u);
    // The last argument of the spawn call picks the actor list, which is kept in the flags.
    EXPECT_EQ(actor_at(p)->flags & kActorListMask, 8u);
    for (int i = 0; i < 4; ++i) effect_particle_update(p);
    EXPECT_EQ(actor_at(p)->x, fx(flip != 0 ? 96 : 104));
    EXPECT_EQ(actor_at(p)->y, fx(98));
    EXPECT_EQ(actor_at(p)->anim, 24);
  }
}

// The lifetime is checked before drawing: at 1 the particle goes without a last draw. Zero means
// no limit, so 300 updates give 300 draws.
TEST_F(Effects, LifetimeOneEndsUndrawnZeroNever) {
  const u32 a = world().actor(92, 50, 50);
  actor_at(a)->timer = 1;
  effect_particle_update(a);
  EXPECT_NE(actor_at(a)->flags & kActorRemoved, 0u);
  EXPECT_TRUE(objects_calls().draws.empty());

  const u32 b = world().actor(92, 50, 50);
  for (int i = 0; i < 300; ++i) effect_particle_update(b);
  EXPECT_EQ(actor_at(b)->flags & kActorRemoved, 0u);
  EXPECT_EQ(objects_calls().draws.size(), 300u);
}

// Bit 0x10 alone animates and keeps counting; with 0x20 added, running past the last frame removes
// the effect.
TEST_F(Effects, AnimationEndsTheEffectOnlyWithItsEndBit) {
  for (const i32 bits : {0x10, 0x30}) {
    const u32 a = world().actor(92, 50, 50);
    actor_at(a)->state = bits;
    // Two updates per frame, which is why the frame number is compared with half the updates.
    set_field(a, 152, 2);
    const int frames = 2 * tov_test::objects_world::kFramesPerAnimation + 6;
    // Runs three frames longer than the animation, and stops early at removal so that a removed
    // actor is not updated again.
    for (int i = 0; i < frames && (actor_at(a)->flags & kActorRemoved) == 0; ++i) effect_particle_update(a);
    if (bits == 0x10) {
      EXPECT_EQ(actor_at(a)->frame, frames / 2);  // past the last frame (5)
      EXPECT_EQ(actor_at(a)->flags & kActorRemoved, 0u);
    } else {
      EXPECT_NE(actor_at(a)->flags & kActorRemoved, 0u);
      // Removal comes as the frame number steps from 5, the last frame, to 6.
      EXPECT_EQ(actor_at(a)->frame, 6);
    }
  }
}

TEST_F(Effects, SpinKeepsWholeSteps) {
  const u32 a = world().actor(92, 50, 50);
  actor_at(a)->state = kEffectSpin;
  set_field(a, 160, 0x7F1234);
  set_field(a, 164, 0x3456);
  for (int i = 0; i < 50; ++i) {
    effect_particle_update(a);
    // Only bits 16-23 may be set: the drawn angle is a whole number of 256ths of a turn and wraps,
    // although the values put in have lower bits.
    EXPECT_EQ(static_cast<u32>(actor_at(a)->angle) & ~0xFF0000u, 0u);
    EXPECT_EQ(objects_calls().draws.back().how, actor_at(a)->angle != 0 ? "rotated" : "simple");
  }
}

TEST_F(Effects, DrawRoutineFollowsAngleAndGrowth) {
  struct row {
    i32 angle, bits;
    const char* how;
  } rows[] = {
      {0, 0, "simple"}, {0x10000, 0, "rotated"}, {0, kEffectGrowX, "rotated"}, {0, kEffectGrowY, "rotated"}};
  // The simple routine is used only with no angle and no growth bit. Either growth bit asks for
  // the rotated one even at angle 0.
  for (const row& r : rows) {
    objects_calls().draws.clear();
    const u32 a = world().actor(92, 50, 50);
    actor_at(a)->angle = r.angle;
    actor_at(a)->state = r.bits;
    set_field(a, 168, 0x100);
    effect_particle_update(a);
    ASSERT_EQ(objects_calls().draws.size(), 1u);
    EXPECT_EQ(objects_calls().draws[0].how, r.how) << r.angle << " " << r.bits;
    // One update adds the growth to the full scale: 0x10000 + 0x100 = 0x10100.
    if (r.bits == kEffectGrowX) EXPECT_EQ(actor_at(a)->scale_x, 0x10100);
  }
}

TEST_F(Effects, TemporaryTransformIsUndoneAfterTheDraw) {
  const u32 a = world().actor(92, 50, 50);
  actor_at(a)->flags2 |= kActor2Transform;
  // The shift applies during the draw only: drawn at 50 + 7 = 57, back at 50 afterwards. The flag
  // also selects the rotated routine at angle 0.
  objects_calls().camera_shift = fx(7);
  effect_particle_update(a);
  EXPECT_EQ(objects_calls().camera_motions, 1u);
  EXPECT_EQ(objects_calls().draws.at(0).x, fx(57));
  EXPECT_EQ(objects_calls().draws.at(0).how, "rotated");
  EXPECT_EQ(actor_at(a)->x, fx(50));
}

// A contact record with two placed frames whose boxes are given in pixels.
u32 contact_with(ObjectsTest& t, std::array<i32, 4> own, std::array<i32, 4> other) {
  (void)t;
  static u32 rec = 0;
  // The record lies at the end of the data area, and every call reuses it. A record from an
  // earlier call is overwritten, so it has to be used before the next is made.
  rec = tov_test::actor_world::kDataBase + tov_test::actor_world::kDataSize - 0x100;
  guest_fill(rec, 0, 0x60);
  wr32(rec, 1);
  for (int i = 0; i < 4; ++i) {
    // The two frames start at bytes 8 and 48, each with its box 24 bytes in, so the last box ends
    // at byte 88 of the 96 cleared.
    wr32(rec + 8 + 24 + 4 * i, static_cast<u32>(fx(own[i])));
    wr32(rec + 48 + 24 + 4 * i, static_cast<u32>(fx(other[i])));
  }
  return rec;
}

// The midpoint is (20 + 60) / 2 = 40 and (40 + 100) / 2 = 70. Swapping the boxes must not move it.
TEST_F(Effects, SparkSitsHalfwayBetweenTheBoxCentresEitherWay) {
  wr32(spark_growth.addr, 0x800);
  wr32(spark_lifetime.addr, 9);
  const u32 a = world().actor(5, 10, 10);
  // Boxes x0, x1, y0, y1: centres (20, 40) and (60, 100).
  effect_spawn_at_actor_box(a, contact_with(*this, {10, 30, 30, 50}, {50, 70, 90, 110}));
  effect_spawn_at_actor_box(a, contact_with(*this, {50, 70, 90, 110}, {10, 30, 30, 50}));
  const auto sparks = of_type(92);
  ASSERT_EQ(sparks.size(), 2u);
  for (const u32 s : sparks) {
    EXPECT_EQ(actor_at(s)->x, fx(40));
    EXPECT_EQ(actor_at(s)->y, fx(70));
    EXPECT_EQ(actor_at(s)->anim, 25);
    EXPECT_EQ(actor_at(s)->timer, 9);
    EXPECT_EQ(field(s, 168), 0x800);
    // All three bits of 0x46 have to be set; others may be as well.
    EXPECT_EQ(actor_at(s)->state & 0x46, 0x46);
    EXPECT_EQ(actor_at(s)->flags & kActorListMask, 8u);
  }
}

// The direction (256ths of a turn, 0 up, 64 right) and speed of a particle from its velocity.
struct throw_of {
  int dir;
  int speed;
};
// Screen y grows downwards, so -vy makes 0 point up. A velocity of (0x4000, 0) gives direction 64
// and speed 0x4000 / 64 = 256.
throw_of thrown(u32 p) {
  const double vx = actor_at(p)->vx, vy = actor_at(p)->vy;
  const double mag = std::hypot(vx, vy);
  int dir = static_cast<int>(std::lround(std::atan2(vx, -vy) * 128.0 / M_PI));
  // atan2 gives negative angles for the left half; -64 becomes 192.
  if (dir < 0) dir += 256;
  return {dir, static_cast<int>(std::lround(mag / 64.0))};
}

TEST_F(Effects, BurstFansIntoTheFacingQuarterTurn) {
  for (const bool flipped : {false, true}) {
    for (u32 seed = 1; seed < 40; ++seed) {
      // Many seeds, because the throw is random and one burst shows only six directions. Odd and
      // even seeds also switch the burst's second argument.
      tov_test::objects_world::seed(seed * 0x9E3779B9u, seed * 0x85EBCA6Bu);
      // Marking and freeing both have to happen, or the count of six would include earlier bursts.
      actor_remove_all();
      actor_free_removed();
      const u32 src = world().actor(7, 100, 100);
      if (flipped) actor_at(src)->flags |= kActorFlipX;
      particle_burst(src, seed & 1);
      const auto parts = of_type(92);
      ASSERT_EQ(parts.size(), 6u);
      for (const u32 p : parts) {
        const actor* r = actor_at(p);
        EXPECT_EQ(r->anim, (seed & 1) != 0 ? 32 : 27);
        EXPECT_EQ(r->state, 54);
        EXPECT_EQ(r->scale_x, 0x20000);
        EXPECT_EQ(r->ay, 0x4000);
        EXPECT_EQ(field(p, 168), -0x4000);
        const throw_of t = thrown(p);
        // 0, 256, 512 or 768 before scaling, give or take the sine's 8-bit steps.
        const int step = (t.speed + 128) / 256;
        EXPECT_LE(step, 3);
        EXPECT_LE(std::abs(t.speed - 256 * step), 4) << t.speed;
        // A particle without speed has no direction to check.
        if (step == 0) continue;
        // Both ranges span 64 values, a quarter turn: 32-95 lies around right (64) and 160-223
        // around left (192).
        if (flipped)
          EXPECT_TRUE(t.dir >= 160 && t.dir <= 223) << t.dir;
        else
          EXPECT_TRUE(t.dir >= 32 && t.dir <= 95) << t.dir;
      }
    }
  }
}

TEST_F(Effects, BurstIgnoresTheLowFiveBitsOfTheAngle) {
  std::vector<std::pair<i32, i32>> speeds[2];
  for (int k = 0; k < 2; ++k) {
    // The same seed for both passes, so the angle is the only difference between them.
    tov_test::objects_world::seed(0xCAFE, 0xBEEF);
    const u32 src = world().actor(7, 100, 100);
    // 0x1F0000 is 31 in 256ths of a turn, the largest value that fits in the five low bits.
    actor_at(src)->angle = k == 0 ? 0 : 0x1F0000;
    particle_burst(src, 0);
    for (const u32 p : of_type(92)) speeds[k].push_back({actor_at(p)->vx, actor_at(p)->vy});
    actor_remove_all();
    actor_free_removed();
  }
  EXPECT_EQ(speeds[0], speeds[1]);
}

TEST_F(Effects, BurstWithThreeFreeRecordsPlacesThreeRightAfterTheSource) {
  // The source is created before the pool is filled up, leaving room for only half of a burst's
  // usual six particles.
  const u32 src = world().actor(7, 100, 100);
  while (actor_count < static_cast<i32>(kActorPoolSize) - 3) world().actor(8, 10, 10);
  particle_burst(src, 0);
  const u32 list = actor_at(src)->flags & kActorListMask;
  const auto m = members(list);
  const auto at = std::find(m.begin(), m.end(), src);
  // Stops the test if fewer than three actors follow the source, since the loop below would read
  // past the end.
  ASSERT_LE(at + 4, m.end());
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(actor_at(at[i])->type, 92);
  EXPECT_EQ(of_type(92).size(), 3u);
}

}  // namespace
}  // namespace objects_test
