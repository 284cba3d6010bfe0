// Queueing, starting and clearing power-ups, the history of shot kinds, and the held item.
#include "game/actors/pool.h"
#include "game/flow/flow.h"
#include "game/movement/movement.h"
#include "game/movement/powerups.h"
#include "game/player/player.h"
#include "powerups_fixture.h"

namespace powerups_test {
namespace {

using Items = PowerupTest;

TEST_F(Items, StartingNeedsAPendingPowerupAndCountsEveryStart) {
  player_start_powerup(0);
  EXPECT_EQ(game_frozen, 0u);
  EXPECT_EQ(player_powerup_sequence, 0u);
  // Each start adds one to the freeze count and to the power-up's share of it, so two starts leave
  // 2 in both. The sequence word is only a flag and stays 1.
  for (int n = 0; n < 2; ++n) {
    player_powerup_pending = 1;
    player_powerup_step = 5;
    player_start_powerup(0);
    EXPECT_EQ(player_powerup_pending, 0u);
    EXPECT_EQ(player_powerup_step, 0);
  }
  EXPECT_EQ(game_frozen, 2u);
  EXPECT_EQ(player_powerup_freeze_share, 2u);
  EXPECT_EQ(player_powerup_sequence, 1u);
}

TEST_F(Items, RetiringShiftsTheHistoryAndDropsTheOldest) {
  player_retire_powerup();  // nothing current
  EXPECT_EQ(player_powerup_history.get(0), -1);
  // Four kinds go in and the newest stands at index 0, so 177, 6 and 5 are read back while 4, the
  // oldest, has been pushed out of these places.
  for (i32 kind : {4, 5, 6, 177}) {
    player_powerup_current = kind;
    player_retire_powerup();
    EXPECT_EQ(player_powerup_current, -1);
  }
  EXPECT_EQ(player_powerup_history.get(0), 177);
  EXPECT_EQ(player_powerup_history.get(1), 6);
  EXPECT_EQ(player_powerup_history.get(2), 5);
}

TEST_F(Items, TakingAnItem) {
  struct row {
    u32 type;
    i32 health, max_health;
    bool held, started;
    i32 health_after;
  };
  // Types 57 and 66 are held and start at once. Type 304 is only held, with its sound, and adds
  // one health up to the maximum: 2 becomes 3, and 3 stays 3. Types 234 and 56 are not taken at
  // all.
  for (const row& r :
       {row{57, 2, 3, true, true, 2}, row{66, 2, 3, true, true, 2}, row{304, 3, 3, true, false, 3},
        row{304, 2, 3, true, false, 3}, row{234, 2, 3, false, false, 2}, row{56, 2, 3, false, false, 2}}) {
    SCOPED_TRACE(r.type);
    calls().clear();
    // A held item would make the next one be ignored, and freeze counts add up, so each row has to
    // start from 0.
    player_held_item = 0;
    game_frozen = 0;
    player_powerup_sequence = 0;
    player_health = r.health;
    player_max_health = r.max_health;
    const u32 it = item(r.type);
    player_take_item(it);
    EXPECT_EQ(player_held_item, r.held ? it : 0u);
    EXPECT_EQ(player_powerup_sequence, r.started ? 1u : 0u);
    EXPECT_EQ(game_frozen, r.started ? 1u : 0u);
    // The kind is the type less 57, so type 66 gives kind 9.
    if (r.started) EXPECT_EQ(player_powerup_pending_kind, static_cast<i32>(r.type) - 57);
    EXPECT_EQ(player_health, r.health_after);
    const auto sounds = calls_of("sfx_play_at_actor");
    ASSERT_EQ(sounds.size(), r.type == 304 ? 1u : 0u);
    if (!sounds.empty()) EXPECT_EQ(sounds[0].args, (std::vector<u32>{it, 145, 128, 96}));
  }
}

TEST_F(Items, ASecondItemIsOnlyLogged) {
  // Both types would be taken with empty hands, so the untouched words below come from the item
  // already held.
  const u32 first = item(304), second = item(57);
  player_held_item = first;
  player_take_item(second);
  player_take_item(second);
  EXPECT_EQ(player_held_item, first);
  EXPECT_EQ(player_powerup_pending, 0u);
  EXPECT_EQ(calls_of("sfx_play_at_actor").size(), 0u);
  // One message of the debug print per touch, with no arguments.
  const auto lines = calls_of("app_debug_printf");
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& l : lines) EXPECT_EQ(l.args.size(), 1u);
}

TEST_F(Items, UsingTheHeldItem) {
  struct row {
    u32 type;
    bool queued;
    i32 kind;
  };
  // The kind is again the type less 57: 234 gives 177 and 304 gives 247. A type without a use,
  // such as 56 or 67, raises item_use_signal and stays in the player's hands.
  for (const row& r :
       {row{57, true, 0}, row{234, true, 177}, row{304, true, 247}, row{56, false, 0}, row{67, false, 0}}) {
    SCOPED_TRACE(r.type);
    player_powerup_pending = 0;
    // -5 is no kind, so a row that queues nothing can show that the word was left alone.
    player_powerup_pending_kind = -5;
    item_use_signal = 0;
    player_pending_sound = -1;
    const u32 it = item(r.type);
    player_held_item = it;
    player_use_item(0);
    EXPECT_EQ(player_pending_sound, 109);
    EXPECT_EQ(player_powerup_pending, r.queued ? 1u : 0u);
    EXPECT_EQ(player_powerup_pending_kind, r.queued ? r.kind : -5);
    EXPECT_EQ(item_use_signal, r.queued ? 0u : 1u);
    EXPECT_EQ(player_held_item, r.queued ? 0u : it) << "removal clears the held item";
    EXPECT_EQ((at(it)->flags & kActorRemoved) != 0, r.queued);
    EXPECT_EQ(game_frozen, 0u) << "the state starts the sequence";
  }
  // With nothing held there is no sound either, although a held item without a use does play one.
  player_held_item = 0;
  player_pending_sound = -1;
  player_use_item(0);
  EXPECT_EQ(player_pending_sound, -1);
}

TEST_F(Items, ClearingEndsTheFlagsAndResetsTheScaleOnlyOfAnActor) {
  const u32 p = player();
  at(p)->scale_x = 0x8000, at(p)->scale_y = 0x18000;
  player_scaling_active = 1;
  player_powerup_current = 5;
  player_shot_mode = 2;
  // The order matters: the null pass has to find the scales still changed, because the pass with
  // the actor sets both to 0x10000.
  for (u32 a : {0u, p}) {
    for (auto w : {player_trail_powerup, player_shot_powerup, player_dormant_powerup, player_jump_powerup,
                   player_halo_powerup})
      w = 1;
    player_clear_powerups(a);
    for (auto w : {player_trail_powerup, player_shot_powerup, player_dormant_powerup, player_jump_powerup,
                   player_halo_powerup})
      EXPECT_EQ(w.get(), 0u);
    EXPECT_EQ(at(p)->scale_x, a == 0 ? 0x8000 : 0x10000);
    EXPECT_EQ(at(p)->scale_y, a == 0 ? 0x18000 : 0x10000);
  }
  // Clearing ends the effects only; the current kind and the shot mode are kept.
  EXPECT_EQ(player_powerup_current, 5);
  EXPECT_EQ(player_shot_mode, 2);
}

TEST_F(Items, TheHeldItemFollowsHotSpotOneOfSetOne) {
  const u32 p = player(), it = item(304);
  player_held_item = it;
  player_carry_item(p);
  EXPECT_EQ(at(it)->x, px(50)) << "no hot spot: the item stays";
  // The hot spot is an offset from the player at (100, 200), which puts the item at (94, 180). Set
  // and spot count from 0 in the key, so the first spot is 0.
  scripted().hot_spots[{1, 0}] = {px(-6), px(-20)};
  player_carry_item(p);
  EXPECT_EQ(at(it)->x, px(94));
  EXPECT_EQ(at(it)->y, px(180));
}

}  // namespace
}  // namespace powerups_test
