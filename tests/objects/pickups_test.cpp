// Health pickups and the chained small collectibles.
#include "game/objects/pickups.h"

#include <gtest/gtest.h>

#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/flow/flow.h"
#include "game/objects/pending.h"
#include "graphics/game_words.h"
#include "objects_fixture.h"

namespace objects_test {
namespace {

// Fixture for the health pickups, with hand-made tables in which a kind's base animation is twice
// its number. Kind 3, for example, idles in animation 6 and is taken in 6 + 11 = 17.
class Pickups : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    std::vector<i32> base;
    for (i32 k = 0; k < 11; ++k) base.push_back(2 * k);
    world().table(pickup_animation_base.addr, base);
    world().table(pickup_idle_rate.addr, {0x8000}).table(pickup_taken_rate.addr, {0x18000});
    world().table(pickup_glow_base.addr, {0x100, 0x200, 0x300});
    // The cues of kinds 1-10 (kind 0 has none).
    const u32 cues[] = {kPickupCueAlternateA, kPickupCueAlternateB, kPickupCue78, kPickupCue82,
                        kPickupCueNone,       kPickupCueAlternateA, kPickupCue78, kPickupCueNone,
                        kPickupCue82,         kPickupCueAlternateB};
    for (u32 k = 1; k <= 10; ++k) wr32(pickup_cue_labels + 4 * k, cues[k - 1]);
    // Health starts full, which keeps kind 0 silent. The cue test lowers it to 2 to get voice 69.
    player_health = 3, player_max_health = 3;
  }
  u32 pickup(i32 kind, i32 x = 100, i32 y = 100) {
    const u32 a = world().actor(300, x, y);
    actor_at(a)->local0 = kind;
    return a;
  }
  u32 contact(u32 a, u16 box = 1) {
    const u32 rec = scratch(0x60), hb = scratch(16);
    wr32(rec, 1);
    wr16(hb, box);
    actor_at(a)->contact_info = hb;
    return rec;
  }
};

TEST_F(Pickups, VoiceCuesByKind) {
  struct row {
    i32 kind;
    u32 bit;  // the random word's low bit for the alternating cues
    std::vector<u32> voices;
  } rows[] = {{0, 0, {}},   {1, 1, {75}}, {1, 0, {92}}, {2, 1, {93}}, {2, 0, {76}},
              {3, 0, {78}}, {4, 0, {82}}, {5, 0, {}},   {7, 0, {78}}, {10, 1, {93}}};
  // For the alternating cues an odd random word gives 75 for cue A and 93 for cue B, and an even
  // one gives 92 and 76. The log is cleared for each row, so a silent kind really has to leave it
  // empty.
  for (const row& r : rows) {
    objects_calls().voices_queued.clear();
    // A positive word steps to an even one; zero folds the feedback in (odd).
    tov_test::objects_world::seed(r.bit != 0 ? 0 : 1, 1);
    pickup_init(pickup(r.kind));
    EXPECT_EQ(objects_calls().voices_queued, r.voices) << r.kind << " " << r.bit;
  }
  player_health = 2;
  objects_calls().voices_queued.clear();
  pickup_init(pickup(0));
  EXPECT_EQ(objects_calls().voices_queued, std::vector<u32>{69});
}

TEST_F(Pickups, InstantTakeSkipsTheWait) {
  // With this word set, the first update moves the pickup to its taken state without a contact and
  // without asking whether the player is near.
  wr32(pickup_instant_take.addr, 1);
  const u32 a = pickup(3);
  pickup_init(a);
  pickup_update(a);
  EXPECT_EQ(actor_at(a)->state, 1);
  EXPECT_EQ(actor_at(a)->anim, 6 + 11);
  EXPECT_EQ(actor_at(a)->frame, 0);
  EXPECT_TRUE(objects_calls().proximity.empty());
}

TEST_F(Pickups, ScreenFixedKeepsItsOffsetWhileScrolling) {
  wr32(pickup_screen_fixed.addr, 1);
  camera_position_x = fx(40), camera_position_y = fx(20);
  const u32 a = pickup(1, 100, 100);
  pickup_init(a);
  // The pickup was set up 60 and 80 pixels from the camera's corner. With the camera at 90, 25 the
  // same offsets give 150 and 105.
  camera_position_x = fx(90), camera_position_y = fx(25);
  pickup_update(a);
  EXPECT_EQ(actor_at(a)->x, fx(150));
  EXPECT_EQ(actor_at(a)->y, fx(105));
  EXPECT_EQ(objects_calls().proximity, (std::vector<std::pair<u32, u32>>{{a, 69}}));
  EXPECT_EQ(actor_at(a)->anim, 0);
  EXPECT_EQ(actor_at(a)->frame, 1);
}

// The counter chooses the glow: 0 draws the base layer alone, an odd value adds frame 0 in the
// second colour, and another even value adds frame 1 in the third.
TEST_F(Pickups, GlowLayersByCounter) {
  const u32 a = pickup(2);
  actor_at(a)->effect_value = 0x55;
  struct row {
    i32 counter;
    std::vector<std::pair<i32, i32>> layers;  // frame, colour word
  } rows[] = {{0, {{2, 0x100}}},
              {1, {{2, 0x100}, {0, 0x200}}},
              {2, {{2, 0x100}, {1, 0x300}}},
              {3, {{2, 0x100}, {0, 0x200}}},
              {6, {{2, 0x100}, {1, 0x300}}}};
  for (const row& r : rows) {
    objects_calls().draws.clear();
    actor_at(a)->local2 = r.counter;
    pickup_draw(a);
    std::vector<std::pair<i32, i32>> got;
    // The last draw is the pickup itself and is checked separately below. Writing i + 1 on the
    // left keeps an empty log from wrapping the unsigned size.
    for (size_t i = 0; i + 1 < objects_calls().draws.size(); ++i) {
      EXPECT_EQ(objects_calls().draws[i].anim, 5);
      got.push_back({objects_calls().draws[i].frame, objects_calls().draws[i].effect});
    }
    EXPECT_EQ(got, r.layers) << r.counter;
    const auto& last = objects_calls().draws.back();
    EXPECT_EQ(last.how, "simple");
    EXPECT_EQ(last.frame, 2);
    EXPECT_EQ(last.anim, 0);
    // The layers were drawn with colours of their own, so the actor's effect value has to be back
    // in place before the pickup itself is drawn.
    EXPECT_EQ(last.effect, 0x55);
  }
  // A spinning one turns for its draw only.
  world().table(pickup_spin_rate.addr, {0x123456});
  actor_at(a)->local7 = 1;
  objects_calls().draws.clear();
  pickup_draw(a);
  EXPECT_EQ(objects_calls().draws.back().how, "rotated");
  // The draw uses the whole part of the angle only, 0x123456 becoming 0x120000, and the actor's
  // own angle is put back to 0 afterwards.
  EXPECT_EQ(objects_calls().draws.back().angle, 0x120000);
  EXPECT_EQ(actor_at(a)->angle, 0);
}

TEST_F(Pickups, TouchRestoresHealthAtOnceAndGoesAfterFrameFour) {
  const u32 a = pickup(4);
  actor_at(a)->type = 300;
  pickup_contact(a, contact(a, 2));  // another hit box
  EXPECT_EQ(actor_at(a)->state, 0);
  pickup_contact(a, contact(a));
  // The item handed over is 304, the type 300 plus the kind 4, yet the actor must still have type
  // 300 when the contact returns.
  EXPECT_EQ(objects_calls().items_taken, (std::vector<std::pair<u32, i32>>{{a, 304}}));
  EXPECT_EQ(actor_at(a)->type, 300);
  EXPECT_EQ(objects_calls().at_actor, (std::vector<std::pair<u32, u32>>{{a, 144}}));
  EXPECT_EQ(actor_at(a)->state, 1);
  EXPECT_EQ(actor_at(a)->anim, 8 + 11);
  pickup_contact(a, contact(a));  // taken already
  EXPECT_EQ(objects_calls().items_taken.size(), 1u);
  std::vector<i32> frames;
  // The removal happens inside an update that does not step the frame, which is why 4 appears
  // twice. The limit of 20 ends the loop if the pickup is never removed.
  while ((actor_at(a)->flags & kActorRemoved) == 0 && frames.size() < 20) {
    pickup_update(a);
    frames.push_back(actor_at(a)->frame);
  }
  // 0x18000 a step: an advance every step; the one after frame 4 removes it.
  EXPECT_EQ(frames, (std::vector<i32>{1, 2, 3, 4, 4}));
}

TEST_F(Pickups, FallingPickupsIntegrate) {
  world().table(pickup_gravity.addr, {0x2000, 0x50000});
  const u32 a = pickup(1);
  // The value 2 in local7 makes a falling pickup, where 1 makes a spinning one.
  actor_at(a)->local7 = 2;
  pickup_init(a);
  EXPECT_EQ(actor_at(a)->ay, 0x2000);
  EXPECT_EQ(actor_at(a)->vy_limit, 0x50000);
  pickup_update(a);
  // Gravity is added to the speed before the speed is added to the position, so the very first
  // update already moves the pickup by 0x2000.
  EXPECT_EQ(actor_at(a)->y, fx(100) + 0x2000);
}

TEST_F(Pickups, HostileKindsAndCues) {
  // A kind outside 0 to 10 ends the program with code 10 and a message. A bad jump label, tested
  // after it, ends it as a crash instead.
  EXPECT_EXIT(pickup_init(pickup(11)), testing::ExitedWithCode(10), "pickup kind 11 is none of 0-10");
  EXPECT_EXIT(pickup_draw(pickup(-1)), testing::ExitedWithCode(10), "pickup kind -1");
  wr32(pickup_cue_labels + 4 * 6, 0x435B00);
  EXPECT_DEATH(pickup_init(pickup(6)), "kind 6 jumps to 0x00435B00, none of the cue labels");
}

// Adds a chain keeper to the pickup fixture: one collectible that is never taken and whose updates
// run the chain's timer down.
class SmallCollectibles : public Pickups {
 protected:
  // One game frame: the counter moves on and the chain keeper updates.
  void next_frame(u32 keeper) {
    // The counter has to move before the update, so that the timer goes down once for this new
    // frame.
    frame_counter = frame_counter + 1;
    small_collectible_update(keeper);
  }
};

TEST_F(SmallCollectibles, ChainsWithinTwentyFrames) {
  const u32 keeper = world().actor(301, 50, 50);
  chain_count = 0, chain_timer = 0;
  struct row {
    int gap;  // frames before the take
    i32 count;
    std::vector<u32> voices;
  } rows[] = {{0, 1, {80, 18}}, {19, 2, {80, 18}}, {20, 1, {80, 18}}, {5, 2, {80, 18}}};
  for (const row& r : rows) {
    // A take sets the timer to 20. After 19 frames 1 is left and the chain grows to 2; after 20 it
    // has run out and the count starts again at 1.
    for (int i = 0; i < r.gap; ++i) next_frame(keeper);
    objects_calls().voices_played.clear();
    const u32 item = world().actor(301, 60, 50);
    const u32 rec = scratch(8);
    wr32(rec, 1);
    small_collectible_contact(item, rec);
    EXPECT_EQ(chain_count.get(), r.count) << r.gap;
    EXPECT_EQ(chain_timer.get(), 20);
    EXPECT_EQ(objects_calls().voices_played, r.voices);
    EXPECT_EQ(actor_at(item)->flags & kActorNoRearm, kActorNoRearm);
  }
  // The tallies count the four takes themselves and do not fall back when a chain breaks.
  EXPECT_EQ(level_pickup_tally.get(), 4);
  EXPECT_EQ(player_collectibles.get(), 4);
}

TEST_F(SmallCollectibles, LongChainsCallOut) {
  // No collectible is updated in this test, so the timer stands still and the 21 takes form one
  // chain.
  chain_count = 0;
  std::vector<std::vector<u32>> said;
  for (int i = 0; i < 21; ++i) {
    objects_calls().voices_played.clear();
    const u32 item = world().actor(301, 60, 50);
    const u32 rec = scratch(8);
    wr32(rec, 1);
    small_collectible_contact(item, rec);
    small_collectible_contact(item, rec);  // taken already: nothing
    said.push_back(objects_calls().voices_played);
    actor_remove(item);
    actor_free_removed();
  }
  EXPECT_EQ(said[8], (std::vector<u32>{80, 18}));
  // Index 9 is the tenth take, where 65 replaces the usual pair of voices. From the twentieth,
  // index 19, voice 84 comes before it.
  EXPECT_EQ(said[9], std::vector<u32>{65});
  EXPECT_EQ(said[18], std::vector<u32>{65});
  EXPECT_EQ(said[19], (std::vector<u32>{84, 65}));
  EXPECT_EQ(said[20], (std::vector<u32>{84, 65}));
  // There were 42 contacts, but the repeated one on a taken item plays no sound.
  EXPECT_EQ(objects_calls().at_actor.size(), 21u);
  EXPECT_EQ(objects_calls().at_actor[0].second, 227u);
}

TEST_F(SmallCollectibles, IdleFramesAndTheTakenAnimation) {
  const u32 a = world().actor(301, 60, 50);
  std::vector<i32> frames;
  for (int i = 0; i < 7; ++i) small_collectible_update(a), frames.push_back(actor_at(a)->frame);
  EXPECT_EQ(frames, (std::vector<i32>{1, 1, 1, 2, 2, 2, 3}));
  // With local1 at 1 the item plays its taken animation, one frame an update. Frame 11 is the
  // last, and the update after it removes the actor.
  actor_at(a)->local1 = 1, actor_at(a)->frame = 9;
  small_collectible_update(a);
  small_collectible_update(a);
  EXPECT_EQ(actor_at(a)->frame, 11);
  EXPECT_EQ(actor_at(a)->flags & kActorRemoved, 0u);
  small_collectible_update(a);
  EXPECT_NE(actor_at(a)->flags & kActorRemoved, 0u);
}

}  // namespace
}  // namespace objects_test
