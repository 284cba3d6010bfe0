// The player's life in a level: creation, contact, hurt, death, lives, leaving, the pause
// button, warp-in, warp-out and the idle sets.
#include <gtest/gtest.h>

#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/collision/camera.h"
#include "game/flow/flow.h"
#include "game/flow/level_start.h"
#include "game/flow/loader.h"
#include "game/movement/movement.h"
#include "game/objects/objects.h"
#include "game/objects/progress.h"  // level_progress
#include "game/platform/pad.h"
#include "game/player/player.h"
#include "game/player/states.h"
#include "graphics/game_words.h"
#include "player_fixture.h"
#include "runtime/recomp.h"

namespace player_test {
namespace {

using tov_test::player_world;

// Each test starts from a freshly made player with known health, lives and level, then sets
// globals by hand, runs one routine and compares globals, actor fields and the call log. The
// neighbouring routines are recording doubles: calls() holds what they were called with, and
// answer() sets what they return.
class Life : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    a = make_player(0);
    player_health = 3;
    player_lives = 4;
    level_id = 9;
    // Drops the calls logged while the player was being made, so that the counts in a test cover
    // just what that test triggers.
    calls().clear();
  }
  u32 a = 0;
};

// --- creation
TEST_F(Life, CreationResetsTheGlobalsAndSpawnsFourHotSpotActors) {
  // There is no creation call here: these values come from the player made in SetUp.
  EXPECT_EQ(player_actor, a);
  EXPECT_EQ(at(a)->flags & kActorListMask, kPlayerList);
  EXPECT_EQ(player_speed_limit_a, 0x50000);
  EXPECT_EQ(player_speed_limit_b, 0x80000);
  EXPECT_EQ(player_pending_sound, -1);
  const u32 spots[] = {player_hotspot_a1, player_hotspot_a2, player_hotspot_b1, player_hotspot_b2};
  const i32 types[] = {302, 302, 303, 303}, anims[] = {92, 92, 93, 93};
  for (u32 i = 0; i < 4; ++i) {
    ASSERT_NE(spots[i], 0u);
    EXPECT_EQ(at(spots[i])->type, types[i]);
    EXPECT_EQ(at(spots[i])->anim, anims[i]);
    EXPECT_EQ(at(spots[i])->sprite_set, player_common_set.get());
  }
  // A second player goes; the first stays.
  const u32 second = actor_spawn(player_world::kPlayerType, px(5), px(6), 0);
  // With player_actor already set, creation flags the new actor as removed and prints two debug
  // lines. The count of 2 below belongs to this one call, since SetUp emptied the log.
  player_create(second);
  EXPECT_EQ(player_actor, a);
  EXPECT_NE(at(second)->flags & kActorRemoved, 0u);
  EXPECT_EQ(count_of("app_debug_printf"), 2u);
}

TEST_F(Life, CreationWithAFullPoolLeavesZeroWordsAndFramesStillRun) {
  // Must be zero, or creation would take the branch for a player already there and remove the
  // actor instead of asking the pool for hot spots.
  player_actor = 0;
  // Drains the pool until a spawn gives 0, so the hot-spot spawns in player_create fail too.
  while (actor_spawn(player_world::kPlayerType, 0, 0, 0) != 0) {
  }
  // The last record back to the pool for the player itself.
  const u32 p = actor_spawn(player_world::kPlayerType, 0, 0, 0);
  EXPECT_EQ(p, 0u);
  player_create(a);
  EXPECT_EQ(player_hotspot_a1, 0u);
  EXPECT_EQ(player_hotspot_b2, 0u);
  // Drives both hot-spot pairs with zero words: pair A through the state flags, pair B by raising
  // and dropping its request. A collision_reregister call would mean that a zero word had been
  // treated as an actor.
  pw().state(0, {kStatePairA});
  player_pair_b_request = 1;
  player_update(a);
  player_pair_b_request = 0;
  player_update(a);
  EXPECT_EQ(count_of("collision_reregister"), 0u);
}

// The two branches after the test for a player already there are entries of their own: each
// does its branch only, with no reset before it.
TEST_F(Life, CreationBranchesAreEntriesOfTheirOwn) {
  // A marker value: it is still 7 after both entries, which shows that neither ran the reset.
  player_held_item = 7;
  const u32 second = actor_spawn(player_world::kPlayerType, px(5), px(6), 0);
  recomp_icall(0x417845, {second});
  EXPECT_EQ(player_actor, a);
  EXPECT_NE(at(second)->flags & kActorRemoved, 0u);
  EXPECT_EQ(count_of("app_debug_printf"), 2u);
  EXPECT_EQ(player_held_item, 7u);
  const u32 spots = player_hotspot_a1;
  const u32 next = actor_spawn(player_world::kPlayerType, px(5), px(6), 0);
  // This entry installs the actor even though a player exists, so player_actor moves to the new
  // one and no further debug lines are added to the earlier two.
  recomp_icall(0x41786C, {next});
  EXPECT_EQ(player_actor, next);
  EXPECT_EQ(at(next)->flags & kActorListMask, kPlayerList);
  EXPECT_NE(player_hotspot_a1, spots) << "four new hot-spot actors";
  EXPECT_EQ(at(player_hotspot_b2)->anim, 93);
  EXPECT_EQ(player_held_item, 7u);
  EXPECT_EQ(count_of("app_debug_printf"), 2u);
}

TEST_F(Life, IdleAtStartOnlyOutsideSideLevelsAndDemos) {
  // Each row is side level, demo, loaded set and the expected flag. The first row meets the
  // conditions; each of the others breaks one of them, the last by having no set loaded.
  for (const auto& [side, demo, loaded, want] :
       std::vector<std::tuple<u32, u32, u32, u32>>{{0, 0, 5, 1}, {1, 0, 5, 0}, {0, 1, 5, 0}, {0, 0, 0, 0}}) {
    idle_at_start_flag = 0;
    side_level_active = side;
    demo_running = demo;
    idle_set_loaded = loaded;
    player_create(a);
    EXPECT_EQ(idle_at_start_flag, want);
  }
}

// --- contact
class Contact : public Life {
 protected:
  void SetUp() override {
    Life::SetUp();
    other = actor_spawn(player_world::kPlayerType, px(100), px(150), player_common_set);
    // The two kinds live in guest words that contact_kind points at, so kinds() can change them
    // later without touching the actors again.
    own_box = world().words({0});
    their_box = world().words({0});
    record = world().alloc(88);
    // Word 0 must be nonzero for the grab-only handler to act. The word at +40, set by the tests
    // that need it, is the height of the box top.
    wr32(record, 1);
    at(a)->contact_kind = own_box;
    at(a)->partner = other;
    at(other)->contact_kind = their_box;
  }
  void kinds(u16 own, u16 theirs) {
    wr16(own_box, own);
    wr16(their_box, theirs);
  }
  // The class sits in the flags from bit 8 up, so class 10 is stored as 0xA00. The old class is
  // masked out first and the other flag bits are kept.
  void cls(u32 c) { at(other)->flags = (at(other)->flags & ~kActorCollisionClassBits) | (c << 8); }
  // A bounce is seen as a request for state 3 together with the bounce flag; the state itself is
  // not changed yet at this point.
  bool bounced() { return at(a)->pending_state == 3 && player_bounce_flag == 1; }
  // Clears the traces of the previous row, with -1 for no pending state, so that one bounce cannot
  // pass for the next.
  void reset() {
    at(a)->pending_state = -1;
    player_bounce_flag = 0;
    calls().clear();
  }
  u32 other = 0, own_box = 0, their_box = 0, record = 0;
};

TEST_F(Contact, GrabBoxHoldsAGrabbableActor) {
  kinds(3, 0);
  player_contact(a, record);
  EXPECT_EQ(player_held_item, 0u) << "not grabbable";
  at(other)->flags |= kActorGrabbable;
  player_contact(a, record);
  EXPECT_EQ(player_held_item, other);
  EXPECT_EQ(at(a)->next, other) << "placed right after the player";
  EXPECT_EQ(count_of("player_carry_item"), 1u);
  // Something held already: nothing.
  const u32 third = actor_spawn(player_world::kPlayerType, 0, 0, 0);
  at(third)->flags |= kActorGrabbable;
  // The partner is now a second grabbable actor, yet the slot keeps the first one: a grab needs an
  // empty player_held_item.
  at(a)->partner = third;
  player_contact(a, record);
  EXPECT_EQ(player_held_item, other);
  // The grab-only handler.
  player_held_item = 0;
  wr32(record, 0);
  player_contact_grab(a, record);
  EXPECT_EQ(player_held_item, 0u);
  wr32(record, 1);
  player_contact_grab(a, record);
  EXPECT_EQ(player_held_item, third);
}

TEST_F(Contact, BodyBoxBouncesOffClass10InTheDiveOnly) {
  kinds(1, 0);
  cls(10);
  at(other)->y = px(-500);  // no position test for class 10
  // State 4 is the dive and state 5 is not. The effect is tied to the bounce, so its count follows
  // the same expectation.
  for (const auto& [s, want] : std::vector<std::pair<i32, bool>>{{4, true}, {5, false}}) {
    reset();
    at(a)->state = s;
    player_contact(a, record);
    EXPECT_EQ(bounced(), want) << s;
    EXPECT_EQ(count_of("effect_spawn_at_actor_box"), want ? 1u : 0u);
  }
  // Partner box kinds 6-8 never bounce.
  for (const u16 k : {6, 7, 8}) {
    reset();
    kinds(1, k);
    player_contact(a, record);
    EXPECT_FALSE(bounced()) << k;
  }
}

TEST_F(Contact, Class3FallingThroughTheBoxTopIsSetOnIt) {
  kinds(1, 0);
  cls(3);
  at(a)->state = 4;
  const i32 top = px(180);
  wr32(record + 40, static_cast<u32>(top));
  // Nonzero beforehand, so that the zero expected after the bounce shows the support being
  // cleared.
  at(other)->support2 = 5;
  // With the top at 180, a move from 170 to 185 crosses it. One from 181 to 185 starts below it
  // already, and one from 170 to 179 stops short.
  for (const auto& [prev, now, want] : std::vector<std::tuple<i32, i32, bool>>{
           {px(170), px(185), true}, {px(181), px(185), false}, {px(170), px(179), false}}) {
    reset();
    at(other)->prev_y = prev;
    at(other)->y = now;
    player_contact(a, record);
    EXPECT_EQ(bounced(), want);
    if (want) {
      EXPECT_EQ(at(other)->y, top);
      EXPECT_EQ(at(other)->support2, 0);
      // The stored y is moved along with the position, so both agree on the new height.
      EXPECT_EQ(at(other)->snapshot[kSnapshotY], top);
    }
  }
}

TEST_F(Contact, OtherClassesNeedTheFeetToCrossTheirTopDownward) {
  kinds(1, 0);
  cls(5);
  at(a)->state = 4;
  // The other's frame: top offset -20 px at +4, bottom +10 px at +12.
  const u32 frame = actor_current_frame(other);
  ASSERT_NE(frame, 0u);
  wr32(frame + 4, static_cast<u32>(px(-20)));
  wr32(frame + 12, static_cast<u32>(px(10)));
  // The offset is taken in whole pixels and multiplied by this raw scale, so -20 px becomes -20
  // raw units. The rows can then test the edge one unit at a time.
  at(other)->scale_y = 1;  // whole pixels times scale 1 (raw)
  at(other)->y = px(150);
  at(other)->prev_y = px(150);
  // The crossing needs the previous y strictly above the top and the new y on or below it: -21 to
  // -20 bounces, -20 to -19 does not. The last row passes the unflipped top at -20 but stays above
  // the flipped one at -10, so it shows which edge is in use.
  struct row {
    bool flipped;
    i32 prev, now;
    bool want;
  };
  // Top at y - 20 raw units, or y - 10 when flipped (the negated bottom word).
  for (const row& r : std::vector<row>{{false, px(150) - 21, px(150) - 20, true},
                                       {false, px(150) - 20, px(150) - 19, false},
                                       {true, px(150) - 11, px(150) - 10, true},
                                       {true, px(150) - 21, px(150) - 19, false}}) {
    reset();
    // Sets or clears the flip in each row, so that no row inherits it from the one before.
    at(other)->flags = r.flipped ? (at(other)->flags | kActorFlipY) : (at(other)->flags & ~kActorFlipY);
    at(a)->prev_y = r.prev;
    at(a)->y = r.now;
    player_contact(a, record);
    EXPECT_EQ(bounced(), r.want) << r.flipped << " " << r.prev;
  }
}

// The three bounce tests are entries of their own: entered there, each tests and bounces as
// in the dive whatever the player's state, the boxes and the other's class.
TEST_F(Contact, BounceTestsAreEntriesOfTheirOwn) {
  // Box kinds, state and class are picked so that none of them matches a bounce by way of
  // player_contact. A bounce below therefore comes from the entry itself.
  kinds(3, 7);
  at(a)->state = 5;
  cls(6);
  const u32 frame = actor_current_frame(other);
  ASSERT_NE(frame, 0u);
  wr32(frame + 4, static_cast<u32>(px(-20)));
  at(other)->scale_y = 1;
  const i32 top = px(180);
  wr32(record + 40, static_cast<u32>(top));
  struct row {
    u32 va;
    i32 other_prev, other_y, prev, y;
    bool want;
  };
  // The first entry is the class 10 case, the second the class 3 case and the third the case for
  // other classes. Positions that an entry does not look at are left at zero or far away. For the
  // third the top is again 20 raw units above y, so the first of its rows crosses and the second
  // starts on the edge.
  for (const row& r :
       std::vector<row>{{0x417A71, px(-500), px(-500), 0, 0, true},                      // no position test
                        {0x417A90, px(170), px(185), 0, 0, true},                        // fell through t
                        {0x417A90, px(181), px(185), 0, 0, false},                       //
                        {0x417B07, px(150), px(150), px(150) - 21, px(150) - 20, true},  // feet crossed
                        {0x417B07, px(150), px(150), px(150) - 20, px(150) - 19, false}}) {  //
    reset();
    at(other)->prev_y = r.other_prev;
    at(other)->y = r.other_y;
    at(a)->prev_y = r.prev;
    at(a)->y = r.y;
    recomp_icall(r.va, {a, record});
    EXPECT_EQ(bounced(), r.want) << std::hex << r.va;
    // Entered directly, the fall-through test still sets the other actor on the box top, as it
    // does within player_contact.
    if (r.va == 0x417A90 && r.want) {
      EXPECT_EQ(at(other)->y, top);
    }
  }
}

// --- hurt and death
TEST_F(Life, HurtTable) {
  struct row {
    const char* what;
    std::function<void()> set;
    i32 health_after;
    bool hurt;
  };
  // Each set function runs after the common reset in the loop, so a row differs from the plain hit
  // by a single condition.
  const std::vector<row> rows = {
      {"plain", [] {}, 1, true},
      {"an item absorbs", [] { player_powerup_current = 2; }, 2, true},
      {"invulnerable", [this] { at(a)->timer = 5; }, 2, false},
      {"state 1", [this] { at(a)->state = 1; }, 2, false},
      {"state 2", [this] { at(a)->state = 2; }, 2, false},
      {"camera mode 5", [this] { pw().state(0, {0x50000000}); }, 2, false},
      {"halo", [] { player_halo_powerup = 1; }, 2, false},
      {"no-hurt switch", [] { player_no_hurt_switch = 1; }, 2, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Two, so that a hit leaves 1 and the row stays a hurt and not a death.
    player_health = 2;
    player_powerup_current = -1;
    game_frozen = 0;
    player_hurt_pause = 0;
    player_hurt_pause_freezes = 0;
    player_halo_powerup = 0;
    player_no_hurt_switch = 0;
    at(a)->timer = 0;
    at(a)->state = 0;
    pw().state(0, {});
    calls().clear();
    // With 1 the voice counts as played, so no sound is left pending; the case after the table
    // answers 0 and gets sound 118.
    answer("player_play_voice", 1);
    r.set();
    player_hurt();
    EXPECT_EQ(player_health, r.health_after);
    EXPECT_EQ(game_frozen, r.hurt ? 1u : 0u);
    EXPECT_EQ(player_hurt_pause, r.hurt ? 20 : 0);
    if (r.hurt) {
      // A nonzero timer is what the invulnerable row uses to refuse a hit, so this value also
      // starts the protection after the hurt.
      EXPECT_EQ(at(a)->timer, 90);
      EXPECT_EQ(player_hit_flag, 1u);
      EXPECT_EQ(calls_of("player_play_voice").at(0).args[0], 85u);
      EXPECT_EQ(player_pending_sound, -1);
      // Holds for both hurting rows: the plain one had no item, while the item row gives up item 2
      // and keeps its health at 2.
      EXPECT_EQ(player_powerup_current, -1);
    }
  }
  // The voice does not play: sound 118 at the next draw.
  at(a)->timer = 0;
  // The last row left this switch on, and the hit below would be refused.
  player_no_hurt_switch = 0;
  answer("player_play_voice", 0);
  player_hurt();
  EXPECT_EQ(player_pending_sound, 118);
}

TEST_F(Life, HealthOneDiesWithOneFreeze) {
  player_health = 1;
  player_hurt();
  EXPECT_EQ(player_health, 0);
  EXPECT_EQ(player_lives, 3);
  // The hurt and the death it leads to both happen in one call, but they share one pause, so the
  // freeze count rises by one and not two.
  EXPECT_EQ(game_frozen, 1u);
  EXPECT_EQ(player_hurt_pause_freezes, 1);
  EXPECT_EQ(count_of("pending_collectible_clear"), 1u);
  // The death is carried out after the hurt pause: the level ends.
  world().image().bytes(level_attr + 8 * 9, {0x04});
  // Ends the pause by hand, so that the next update goes straight on to carry out the death.
  player_hurt_pause = 0;
  game_frozen = 0;
  player_update(a);
  EXPECT_EQ(play_substate, 1u);
  // The hub number is 0x30 plus the low nibble of the level's attribute byte: the 0x04 written for
  // level 9 gives 0x34.
  EXPECT_EQ(level_id, 0x34u);
}

TEST_F(Life, DeathDetails) {
  // A death during a running hurt pause adds no second freeze.
  player_hurt_pause_freezes = 1;
  game_frozen = 1;
  player_die();
  EXPECT_EQ(game_frozen, 1u);
  // Demo or keep-lives: no life lost; the x scroll lock releases left and right.
  for (const auto& [demo, keep] : std::vector<std::pair<u32, u32>>{{1, 0}, {0, 1}}) {
    // Refilled for each row, because a death uses up the health and a player without health cannot
    // die again.
    player_health = 3;
    player_lives = 4;
    demo_mode = demo;
    player_keep_lives_switch = keep;
    camera_scroll_lock_x = 1;
    player_world::pad(0);
    player_world::pad(1);
    player_world::pad(2);
    player_die();
    EXPECT_EQ(player_lives, 4);
    EXPECT_EQ(guest_read<u8>(button_bytes + 0), 0);
    EXPECT_EQ(guest_read<u8>(button_bytes + 1), 0);
    // Button 2 is the control: releasing left and right must leave the other buttons as they are.
    EXPECT_EQ(guest_read<u8>(button_bytes + 2), 1);
  }
  // No health: nothing.
  player_lives = 4;
  demo_mode = 0;
  player_keep_lives_switch = 0;
  // The last death in the loop left no health, and this call relies on it: with health refilled, a
  // life would be lost.
  player_die();
  EXPECT_EQ(player_lives, 4);
}

TEST_F(Life, SideLevelHitsAndDeathsOnlyAskToLeave) {
  side_level_active = 1;
  side_level_return = 17;
  player_hurt();
  EXPECT_EQ(player_leave_request, 1u);
  EXPECT_EQ(player_health, 3);
  // Cleared so that the request seen next comes from player_die and not from the hit before it.
  player_leave_request = 0;
  player_die();
  EXPECT_EQ(player_leave_request, 1u);
  EXPECT_EQ(player_lives, 4);
  player_hurt_pause = 0;
  game_frozen = 0;
  player_update(a);
  // The update turns the request into a change to the level kept in side_level_return, not to a
  // hub.
  EXPECT_EQ(level_id, 17u);
  EXPECT_EQ(level_change_kind, 1u);
  EXPECT_EQ(play_substate, 1u);
}

TEST_F(Life, LeavingGoesToTheHubOfTheLevel) {
  // Nibbles 0 and 9 are reported with a debug line but still used as they are, giving 0x30 and
  // 0x39.
  for (const auto& [nibble, debug] :
       std::vector<std::pair<u8, bool>>{{3, false}, {6, false}, {0, true}, {9, true}}) {
    // The high bit is set to show that it stays out of the hub number: 0x83 leads to 0x33.
    world().image().bytes(level_attr + 8 * 20, {static_cast<u8>(0x80 | nibble)});
    // Set again for each row, since leaving overwrites it with the hub.
    level_id = 20;
    calls().clear();
    player_leave_level();
    EXPECT_EQ(level_id, 0x30u + nibble);
    EXPECT_EQ(count_of("app_debug_printf"), debug ? 1u : 0u);
    EXPECT_EQ(play_substate, 1u);
  }
}

TEST_F(Life, Resets) {
  // The starting values differ from the defaults, so each check below shows a real change; for
  // lives that is 7 back to 3.
  player_lives = 7;
  player_health = 1;
  player_max_health = 5;
  player_powerup_history.set(1, 3);
  player_item_resume = 2;
  player_score = 100;
  player_reset_new_game();
  EXPECT_EQ(player_lives, 3);
  EXPECT_EQ(player_health, 3);
  EXPECT_EQ(player_max_health, 3);
  EXPECT_EQ(player_score, 0u);
  EXPECT_EQ(player_powerup_history.get(1), -1);
  EXPECT_EQ(player_item_resume, -1);
  EXPECT_EQ(count_of("restart_point_clear_all"), 1u);
  EXPECT_EQ(calls_of("player_clear_powerups").at(0).args[0], 0u);
}

// --- the pause button
TEST_F(Life, PauseButtonTable) {
  struct row {
    const char* what;
    std::function<void()> set;
    bool pauses;
  };
  const std::vector<row> rows = {
      {"plain", [] {}, true},
      {"already paused", [] { pause_screen_active = 2; }, false},
      {"special level", [] { level_id = 68; }, false},
      {"side level", [] { side_level_active = 1; }, false},
      {"not pressed", [] { player_world::pad(25, false); }, false},
      {"held byte 7", [] { player_world::pad(7); }, false},
      {"flag 0x4", [this] { pw().state(0, {kStateNotDrawn}); }, false},
      {"flag 0x8", [this] { pw().state(0, {kStateDrawnLast}); }, false},
      {"backdrop word 0", [] { keep_backdrop_chain = 0; }, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    pause_screen_active = 0;
    pause_request = 0;
    level_id = 9;
    side_level_active = 0;
    keep_backdrop_chain = 1;
    game_frozen = 0;
    player_powerup_current = 6;
    player_item_resume = -1;
    pw().state(0, {});
    player_world::pad_clear();
    // Button 25 is the pause button. Button 10 is pressed as well, to show that a pause clears
    // other presses too.
    player_world::pad(25);
    player_world::pad(10);
    calls().clear();
    // Runs after the pad and the log are prepared, so that a row can take back the press or add
    // another button.
    r.set();
    // Read after the row's change: where the button is not pressed, the check compares 0 with 0
    // instead of expecting a press.
    const u8 pressed = guest_read<u8>(button_bytes + 25);
    player_frame_hook();
    EXPECT_EQ(pause_request, r.pauses ? 1u : 0u);
    if (r.pauses) {
      EXPECT_EQ(pause_screen_active, 1u);
      EXPECT_EQ(guest_read<u8>(button_bytes + 25), 0);
      EXPECT_EQ(guest_read<u8>(button_bytes + 10), 0);
      EXPECT_EQ(game_frozen, 1u);
      EXPECT_EQ(calls_of("sfx_play_at_actor").at(0).args, (std::vector<u32>{a, 139, 128, 96}));
      // The power-up in use is remembered, so that it can be taken up again after the pause.
      EXPECT_EQ(player_item_resume, 6);
    } else {
      EXPECT_EQ(guest_read<u8>(button_bytes + 25), pressed) << "the press stays";
    }
  }
  // Body offset nonzero: kind 2; flag 0x8 draws the player last.
  pause_screen_active = 0;
  // The last row left this at 0, which refuses the pause.
  keep_backdrop_chain = 1;
  pw().state(0, {0, 0, 0, 12});
  player_world::pad(25);
  player_frame_hook();
  EXPECT_EQ(pause_screen_active, 2u);
  pw().state(0, {kStateDrawnLast});
  calls().clear();
  player_frame_hook();
  EXPECT_EQ(count_of("player_draw"), 1u);
}

// --- warp-in and warp-out
TEST_F(Life, WarpInUsesEveryOtherEntryThenTumbles) {
  // Entry i holds 0x1000 times i + 1, so a scale read back tells which entry it came from.
  for (u32 i = 0; i < 13; ++i) world().image().u32_at(warp_arrival_table + 4 * i, 0x1000 * (i + 1));
  level_start_kind = 0;
  // No ground is found under the player, which leads to state 16 when the warp ends.
  answer("player_follow_ground", 0);
  at(a)->pending_state = 1;
  player_update(a);
  EXPECT_EQ(at(a)->state, 1);
  EXPECT_EQ(level_start_kind, -1);
  EXPECT_EQ(warp_active, 1u);
  EXPECT_EQ(fade_in_suppressed, 1u);
  EXPECT_EQ(calls_of("sfx_play_at_actor").at(0).args[1], 137u);
  EXPECT_EQ(calls_of("fade_start").at(0).args, (std::vector<u32>{7, 0, 255, 0, 255, 0, 255}));
  // Entering state 1 already uses the last entry, number 12 with 0xD000. The six updates then step
  // down by two, through 0xB000 at entry 10 to 0x1000 at entry 0. The first value is read from the
  // x scale and the rest from y, so both axes are covered.
  std::vector<i32> scales{spin_scale_x};
  for (u32 f = 0; f < 6; ++f) {
    player_update(a);
    scales.push_back(spin_scale_y);
  }
  EXPECT_EQ(scales, (std::vector<i32>{0xD000, 0xB000, 0x9000, 0x7000, 0x5000, 0x3000, 0x1000}));
  EXPECT_EQ(at(a)->state, 1);
  // The table is used up, so this update leaves the state and drops warp_active.
  player_update(a);
  EXPECT_EQ(at(a)->state, 16);
  EXPECT_EQ(warp_active, 0u);
}

TEST_F(Life, ArrivalPoseAndOtherStartKinds) {
  level_start_kind = 1;
  idle_at_start_flag = 1;
  at(a)->pending_state = 1;
  player_update(a);
  EXPECT_EQ(at(a)->state, 85);
  EXPECT_EQ(idle_at_start_flag, 0u);
  EXPECT_NE(at(a)->flags & kActorFlipX, 0u);
  // Starts at 1 to count the update that entered the pose. The limit of 100 ends the loop if the
  // state never changes.
  u32 n = 1;
  while (at(a)->state == 85 && n < 100) {
    player_update(a);
    ++n;
  }
  EXPECT_EQ(n, 43u);
  EXPECT_EQ(at(a)->state, 0);
  // Kind 5: the state stays, the word becomes -1.
  at(a)->state = 21;
  level_start_kind = 5;
  player_enter_state1(a);
  EXPECT_EQ(at(a)->state, 21);
  EXPECT_EQ(level_start_kind, -1);
}

class WarpOut : public Life {
 protected:
  void SetUp() override {
    Life::SetUp();
    departure({0x9000, 0x8000, 0x7000, 0});
    world().image().bytes(collectible_bit_table, {0x01, 0x02, 0x04});
  }
  void departure(const std::vector<u32>& w) {
    // Zeroes the whole table first, so that words of a longer earlier table cannot follow the new
    // ones.
    for (u32 i = 0; i < kWarpDepartureWords; ++i) world().image().u32_at(warp_departure_table + 4 * i, 0);
    for (u32 i = 0; i < w.size(); ++i) world().image().u32_at(warp_departure_table + 4 * i, w[i]);
  }
  // Runs the warp-out until its table is used up; the updates it took.
  u32 run() {
    // Entering uses the first word and counts as update 1. The loop watches play_substate, so a
    // caller must set it to 0 beforehand or the count stops at 1.
    player_enter_state2(a);
    u32 n = 1;
    while (play_substate == 0 && n < 100) {
      player_update_state2(a);
      ++n;
    }
    return n;
  }
};

TEST_F(WarpOut, ShrinksByTheTableAndFades) {
  at(a)->scale_x = at(a)->scale_y = 0x10000;
  exit_level = 12;
  exit_case_taken = 2;
  play_substate = 0;
  // Three words and the call that meets the closing 0 make four. Each word used takes 0x400 off
  // the actor's scale, 0xC00 in total, and the spin scale keeps the last word, 0x7000.
  EXPECT_EQ(run(), 4u);
  EXPECT_EQ(at(a)->scale_x, 0x10000 - 3 * 0x400);
  EXPECT_EQ(spin_scale_x, 0x7000);
  EXPECT_EQ(calls_of("fade_start").at(0).args, (std::vector<u32>{10, 127, 127, 123, 123, 255, 255}));
  EXPECT_EQ(calls_of("sfx_play_at_actor").at(0).args[1], 138u);
  EXPECT_EQ(play_substate, 3u);
  EXPECT_EQ(level_id, 12u);
  EXPECT_EQ(level_change_kind, 1u);
  // A side-level destination: the dark fade and request 2.
  world().image().bytes(level_attr + 8 * 12, {0x80});
  // The first run changed the level to 12, so it is put back before the second.
  level_id = 9;
  play_substate = 0;
  calls().clear();
  run();
  EXPECT_EQ(calls_of("fade_start").at(0).args, (std::vector<u32>{10, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(play_substate, 2u);
}

TEST_F(WarpOut, ExitCase4CommitsTheCollectibles) {
  exit_case_taken = 4;
  exit_level = 9;
  level_id = 9;
  play_substate = 0;
  // Kinds 0, 2 and 1 pick the bits 0x01, 0x04 and 0x02 from the table, which turns 0x70 into 0x77.
  // The other values, one of them with a low byte of 5, must add no further bits.
  const u32 kinds[] = {0, 2, 0x105, 0xFF, 1, 3};
  for (u32 i = 0; i < 6; ++i) pending_collectibles.set(i, kinds[i]);
  level_collectible_bits.set(9, 0x70);
  run();
  EXPECT_EQ(play_substate, 5u);
  EXPECT_EQ(level_collectible_bits.get(9), 0x77);
  // Progress bit 2 is set when the low nibble, the collected bits, equals the high nibble: here 7
  // and 7.
  EXPECT_EQ(level_progress.get(9) & 2, 2) << "the nibbles match";
  EXPECT_EQ(level_change_kind, 3u);
  EXPECT_EQ(calls_of("fade_start").at(0).args[1], 0u);
  // Nibbles that differ leave the progress byte.
  level_progress.set(9, 0);
  // The high nibble is now F, which the three bits in the table cannot match.
  level_collectible_bits.set(9, 0xF0);
  play_substate = 0;
  run();
  EXPECT_EQ(level_progress.get(9), 0);
}

TEST_F(WarpOut, KeptLevelsAndNoDestination) {
  // Without a destination the side bit is never looked up: not even the current level's.
  world().image().bytes(level_attr + 8 * 9, {0x80});
  for (const i32 dest : {47, 61, -1}) {
    SCOPED_TRACE(dest);
    level_id = 9;
    exit_level = dest;
    exit_case_taken = 2;
    play_substate = 0;
    run();
    // Request 2 would mean a side-level destination, so 3 shows that the side bit set on level 9
    // had no effect.
    EXPECT_EQ(play_substate, 3u);
    EXPECT_EQ(level_id, 9u);
    EXPECT_EQ(level_change_kind, 3u);
  }
}

TEST_F(WarpOut, ADepartureTableWithoutZeroEndsAtItsLastWord) {
  // Without a closing 0, the size of the table is the one thing that can end the warp-out.
  departure(std::vector<u32>(kWarpDepartureWords, 0x100));
  exit_level = 12;
  exit_case_taken = 2;
  play_substate = 0;
  at(a)->scale_x = 0x10000;
  // One update for each word and one that finds the end. run() gives up at 100, so this check
  // needs a table of fewer than 100 words.
  EXPECT_EQ(run(), kWarpDepartureWords + 1);
  EXPECT_EQ(at(a)->scale_x, 0x10000 - static_cast<i32>(kWarpDepartureWords) * 0x400);
}

using WarpOutDeath = WarpOut;
TEST_F(WarpOutDeath, LevelIdsOutsideTheTablesAreFatal) {
  // This style starts the test program afresh for the child process instead of carrying on from a
  // plain fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in a child process, so the level id set inside it does not reach the
  // parent.
  EXPECT_DEATH(
      {
        level_id = 200;
        player_leave_level();
      },
      "level id 200 is outside the level tables");
  // The destination is already checked when the warp-out is entered; no update is needed to reach
  // the failure.
  EXPECT_DEATH(
      {
        exit_level = 144;
        exit_case_taken = 2;
        player_enter_state2(a);
      },
      "level id 144 is outside the level tables");
}

// --- idle sets
TEST_F(Life, IdleSets) {
  level_second_bundle_open = 1;
  level_second_bundle = 0x777;
  idle_set_request(4);
  // Asking again for the set already on its way must not queue a second load.
  idle_set_request(4);
  ASSERT_EQ(count_of("loader_queue"), 1u);
  // The loader gets the bundle, the set number and the addresses of the two guest words it is to
  // fill, not their contents.
  EXPECT_EQ(calls_of("loader_queue")[0].args,
            (std::vector<u32>{0x777, 4, idle_set_blocks.addr, idle_set_result.addr}));
  // The queue double zeroes the result word, and a zero result means that the load is still under
  // way.
  EXPECT_EQ(idle_set_poll(), 0u);
  // 7 before 4 arrives: 4 is built at the next poll, 7 is not queued.
  idle_set_request(7);
  EXPECT_EQ(count_of("loader_queue"), 1u);
  EXPECT_EQ(idle_set_number, 4u);
  // Plays the part of the finished load by making the result word point at data.
  idle_set_result = world().words({0x5555});
  answer("sprite_set_build", 0x6000);
  EXPECT_EQ(idle_set_poll(), 1u);
  EXPECT_EQ(idle_set_loaded, 0x6000u);
  // The build is given the word found at the result address, 0x5555, and not the address itself.
  EXPECT_EQ(calls_of("sprite_set_build")[0].args, (std::vector<u32>{idle_set_blocks.get(), 0x5555}));
  EXPECT_EQ(idle_set_poll(), 1u);
  idle_set_free();
  EXPECT_EQ(idle_set_loaded, 0u);
  EXPECT_EQ(idle_set_number, 0u);
  EXPECT_EQ(count_of("sprite_set_release"), 1u);
  EXPECT_EQ(count_of("loader_release_blocks"), 1u);
  // Free with nothing loaded changes nothing.
  idle_set_free();
  EXPECT_EQ(count_of("sprite_set_release"), 1u);
  // No second bundle: dropped, polls answer 1.
  level_second_bundle_open = 0;
  idle_set_request(9);
  EXPECT_EQ(count_of("loader_queue"), 1u);
  // The answer 1 does not promise a set: with nothing being loaded there is nothing to wait for,
  // and idle_set_loaded stays 0.
  EXPECT_EQ(idle_set_poll(), 1u);
}

TEST_F(Life, IdleScriptWordsOutsideMemoryFindNoScript) {
  struct row {
    const char* what;
    u32 set;
  };
  const u32 outside = 0xFFFFFFF0;
  // The second word of a set points at its script table, so this set is readable but its table is
  // not.
  const u32 bad_table = world().words({0, outside, 0, 0, 0});
  // One level deeper: set and table can both be read, and the script list named by the table's
  // first word cannot.
  const u32 bad_q = world().words({0, world().words({outside}), 0, 0, 0});
  for (const row& r : std::vector<row>{{"none loaded", 0},
                                       {"set outside", outside},
                                       {"table outside", bad_table},
                                       {"script list outside", bad_q}}) {
    SCOPED_TRACE(r.what);
    idle_set_loaded = r.set;
    calls().clear();
    // With 0 the step double leaves the program counter alone, so the zero checked below must come
    // from entering the state.
    answer("actor_script_step", 0);
    // A leftover value from an earlier script; it has to be cleared, or the actor would go on
    // running it.
    at(a)->script_main.pc = 0x1234;
    player_enter_state11(a);
    EXPECT_EQ(at(a)->script_main.pc, 0u);
    EXPECT_EQ(at(a)->state, 0) << "no script: back to standing";
  }
}

}  // namespace
}  // namespace player_test
