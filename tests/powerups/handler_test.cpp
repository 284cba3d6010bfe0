// The player's draw handler: the queued sound, the projected draw, the hurt display's countdown
// and the bubbles.
#include "game/actors/pool.h"
#include "game/collision/projection.h"
#include "game/flow/flow.h"
#include "game/movement/movement.h"
#include "game/movement/powerups.h"
#include "game/objects/breakables.h"
#include "game/player/player.h"
#include "game/routine_addresses.h"
#include "powerups_fixture.h"

namespace powerups_test {
namespace {

class Handler : public PowerupTest {
 protected:
  void SetUp() override {
    PowerupTest::SetUp();
    // Two speed pairs, then the frame and the colour of a bubble. The bounds expected of
    // random_below are the sums of the pairs: 2 + 3 = 5 and 5 + 6 = 11.
    const i32 tuning[] = {2, 3, 5, 6, 7, 0x99};
    for (u32 i = 0; i < 6; ++i) wr32(bubble_spawn_tuning + 4 * i, static_cast<u32>(tuning[i]));
    p_ = player(0);
    effect_sprite_set = 0x20300000;
    // No frame or animation is -1, so the first draw of each test counts as a new pose and may
    // release bubbles.
    bubble_last_frame = -1;
    bubble_last_anim = -1;
  }
  // The walk starts behind the player and stops before the record whose next is 0, so the last
  // record of the list is not looked at.
  std::vector<u32> bubbles() {
    std::vector<u32> out;
    for (u32 a = at(p_)->next; a != 0 && at(a)->next != 0; a = at(a)->next)
      if (at(a)->type == 92) out.push_back(a);
    return out;
  }
  void in_water() { at(p_)->flags2 |= kActor2InWater; }
  u32 p_ = 0;
};

TEST_F(Handler, AStateNotDrawnHereOnlyPlaysTheSound) {
  // Water, a hot spot and a hurt count are all set up, so the missing sprites and bubbles can only
  // come from the state's flag.
  state_flags(0, kStateNotDrawn);
  in_water();
  scripted().hot_spots[{2, 0}] = {0, 0};
  player_pending_sound = 44;
  game_frozen = 1;
  player_hurt_pause = 5;
  player_draw_handler(p_);
  EXPECT_EQ(calls_of("sfx_play_at_actor").at(0).args, (std::vector<u32>{p_, 44, 128, 96}));
  EXPECT_EQ(player_pending_sound, -1);
  EXPECT_EQ(sprites().size(), 0u);
  EXPECT_EQ(player_hurt_pause, 5);
  EXPECT_EQ(bubbles().size(), 0u);
  // The sound was taken from the queue by the first call, which left -1, so a second call must not
  // repeat it.
  player_draw_handler(p_);
  EXPECT_EQ(count_of("sfx_play_at_actor"), 1u);
}

TEST_F(Handler, TheHurtCounterRunsOnlyUnderItsOwnFreeze) {
  at(p_)->timer = 40;
  player_hurt_pause = 2;
  player_hurt_pause_freezes = 1;
  // The counter steps only while the freeze count is its own share of 1. With 2 something else
  // holds the game as well, and with 0 nothing does. On reaching 0 it gives its share back, so
  // both words end at 0.
  game_frozen = 2;  // a power-up sequence as well
  player_draw_handler(p_);
  EXPECT_EQ(player_hurt_pause, 2);
  game_frozen = 0;
  player_draw_handler(p_);
  EXPECT_EQ(player_hurt_pause, 2);
  game_frozen = 1;
  player_draw_handler(p_);
  EXPECT_EQ(player_hurt_pause, 1);
  EXPECT_EQ(game_frozen, 1u);
  player_draw_handler(p_);
  EXPECT_EQ(player_hurt_pause, 0);
  EXPECT_EQ(game_frozen, 0u);
  EXPECT_EQ(player_hurt_pause_freezes, 0);
}

TEST_F(Handler, TheProjectedDrawPutsThePlayerBack) {
  at(p_)->flags2 |= kActor2Transform;
  player_draw_handler(p_);
  ASSERT_EQ(sprites().size(), 1u);
  // The projection moves x from 100 to 107 and doubles the scale for the snapshot alone; the
  // player's own fields must hold the old values after the draw.
  EXPECT_EQ(sprites()[0].a.x, px(107));
  EXPECT_EQ(sprites()[0].a.scale_x, 0x20000);
  EXPECT_EQ(at(p_)->x, px(100));
  EXPECT_EQ(at(p_)->y, px(200));
  EXPECT_EQ(at(p_)->scale_y, 0x10000);
}

TEST_F(Handler, TwoHotSpotsReleaseTwoBubbles) {
  in_water();
  // The side decides the direction: 4 px to the right of the player sends this bubble right, while
  // the second one, level with the player, goes left.
  scripted().hot_spots[{2, 0}] = {px(4), px(-10)};
  scripted().hot_spots[{2, 1}] = {0, px(-20)};
  scripted().random_below = {3, 2};
  player_create_word2 = 0;
  player_draw_handler(p_);
  const auto b = bubbles();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(player_create_word2, 2u);
  EXPECT_EQ(count_of("sfx_play_at_actor_fixed"), 2u);
  EXPECT_EQ(calls_of("random_below").at(0).args[0], 5u) << "the first speed pair";
  // In list order: the later bubble sits right after the player.
  const actor& right = *at(b[1]);
  EXPECT_EQ(right.x, px(104));
  EXPECT_EQ(right.vx, px(3));
  EXPECT_EQ(right.notify, routine_address::bubble_removed);
  EXPECT_EQ(right.draw, routine_address::bubble_draw);
  EXPECT_EQ(right.frame, 7);
  EXPECT_EQ(right.effect_value, 0x99);
  EXPECT_NE(right.flags & kActorNotifyOnRemoval, 0u);
  EXPECT_EQ(at(b[0])->x, px(100));
  EXPECT_EQ(at(b[0])->vx, -px(2)) << "at the player's x: left";
  // Same frame and animation: nothing more.
  player_draw_handler(p_);
  EXPECT_EQ(bubbles().size(), 2u);
}

TEST_F(Handler, TheTenthLiveBubbleBlocks) {
  in_water();
  state_flags(0, 0x100 | 0x400);
  scripted().hot_spots[{2, 0}] = {0, 0};
  scripted().hot_spots[{2, 1}] = {0, 0};
  scripted().random_below = {4};
  // Nine bubbles are alive and two hot spots are ready: the first release makes ten, and the
  // second is refused within the same draw.
  player_create_word2 = 9;
  player_draw_handler(p_);
  ASSERT_EQ(bubbles().size(), 1u);
  EXPECT_EQ(at(bubbles()[0])->vy, -px(4)) << "rising";
  EXPECT_EQ(calls_of("random_below").at(0).args[0], 11u) << "the second speed pair";
  EXPECT_EQ(player_create_word2, 10u);
}

TEST_F(Handler, WithFlagBitNineAReleaseWaitsForTheDice) {
  in_water();
  state_flags(0, 0x200);
  scripted().hot_spots[{2, 0}] = {0, 0};
  // A 1 refuses the release and a 0 allows it. A refusal must not note the frame, or the second
  // draw would take the pose for an old one and never try again.
  scripted().random_bit = {1, 0};
  player_draw_handler(p_);
  EXPECT_EQ(bubbles().size(), 0u);
  EXPECT_EQ(bubble_last_frame, -1);
  player_draw_handler(p_);
  EXPECT_EQ(bubbles().size(), 1u);
  EXPECT_EQ(bubble_last_frame, 2);
  EXPECT_EQ(bubble_last_anim, 3);
}

TEST_F(Handler, NoBubblesDuringTheHurtDisplayOrOutOfWater) {
  // Each of the three draws lacks one condition: first the water, then the end of the hurt pause,
  // then the sprite set for effects. Bubbles stay in the list, so the single check at the end
  // covers them all.
  scripted().hot_spots[{2, 0}] = {0, 0};
  player_draw_handler(p_);
  in_water();
  player_hurt_pause = 3;
  player_draw_handler(p_);
  effect_sprite_set = 0;
  player_hurt_pause = 0;
  player_draw_handler(p_);
  EXPECT_EQ(bubbles().size(), 0u);
}

}  // namespace
}  // namespace powerups_test
