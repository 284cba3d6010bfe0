// The ring boss (set-up, commands, defeat, arena, the ring of six parts) and the spinning anchor.
#include "game/objects/ring_boss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/collision/camera.h"
#include "game/collision/player_camera.h"
#include "game/flow/flow.h"
#include "game/flow/frame.h"
#include "game/movement/movement.h"
#include "game/objects/anchor.h"
#include "game/objects/burning.h"
#include "game/objects/progress.h"
#include "game/player/player.h"
#include "game/player/tube.h"
#include "graphics/game_words.h"
#include "objects_fixture.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace objects_test {

// The script and player routines the boss calls, recorded while a boss test runs.
struct boss_neighbours {
  // While this is false the wrappers below pass their calls on, so other tests linked into the
  // same program get the real script routines.
  bool active = false;
  std::vector<u32> script_updates, script_starts;
};
// A local static is built at its first use, so the reset hook and the wrappers can reach it
// regardless of the order in which files are initialised.
boss_neighbours& boss_calls() {
  static boss_neighbours n;
  return n;
}
namespace {
// Replacing the whole record also switches the recording off. That is why the Boss set-up turns it
// on after the base set-up and not before.
void clear_boss_calls() { boss_calls() = boss_neighbours{}; }
TOV_ON_RESET(clear_boss_calls);
}  // namespace

}  // namespace objects_test

using objects_test::boss_calls;
extern "C" {
// The linker's wrap option sends calls of a symbol to its __wrap_ name and keeps the original
// under __real_. The names contain the mangled C++ signature, so a change to the routine's
// parameters has to be repeated here or the calls are no longer caught.
void __real__Z19actor_script_updatej(u32 a);
void __real__Z29actor_script_start_or_triggerjj(u32 a, u32 mode);
void __wrap__Z19actor_script_updatej(u32 a) {
  if (!boss_calls().active) return __real__Z19actor_script_updatej(a);
  boss_calls().script_updates.push_back(a);
}
void __wrap__Z29actor_script_start_or_triggerjj(u32 a, u32 mode) {
  if (!boss_calls().active) return __real__Z29actor_script_start_or_triggerjj(a, mode);
  // Only the actor is logged. The mode is dropped, so these tests can tell who was started but not
  // how.
  boss_calls().script_starts.push_back(a);
}
}

namespace objects_test {
namespace {

constexpr u32 kControllerType = 257;
// The test's assignment of command values to actions (the executable holds the real one).
constexpr u32 kLabels[6] = {0,
                            kBossActionSetTopSpeed,
                            kBossActionRaiseRing,
                            kBossActionDropRing,
                            kBossActionStartDrive,
                            kBossActionDefeat};
// The values are indexes into kLabels above, so the two have to be kept in step. Index 0 has no
// action, because 0 in the command word means that no command waits.
enum : u32 { kCmdTopSpeed = 1, kCmdRaise = 2, kCmdDrop = 3, kCmdDrive = 4, kCmdDefeat = 5 };

// Fixture for the boss: it records the script calls and fills the command table with the
// assignment above. The body, arena and ring controllers share one actor type and differ by their
// role word and by the set-up entry that is called for them.
class Boss : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    boss_calls() = boss_neighbours{};
    boss_calls().active = true;
    for (const u32 t : {kControllerType, 258u, 259u, 261u, 114u}) world().actors().type(t, 2);
    std::vector<i32> table;
    for (const u32 l : kLabels) table.push_back(static_cast<i32>(l));
    world().table(boss_b_command_table, table);
    world().actors().definitions({{world().common_set(), {}}});
  }
  u32 controller(i32 role, u32 notify_entry, i32 x = 100, i32 y = 80) {
    const u32 c = world().actor(kControllerType, x, y);
    // The role is written before the entry runs, so the set-up already finds it. The command test
    // uses the body's entry with role 7 to get a controller that is not the body's.
    wr32(c + boss_b_fields::role, static_cast<u32>(role));
    recomp_icall(notify_entry, {c, 0});
    return c;
  }
  u32 body_controller() {
    const u32 c = controller(kBossRoleBody, 0x43B3C0);
    wr32(c + boss_b_fields::reward_definition, 1);
    return c;
  }
  u32 arena_controller() { return controller(kBossRoleArena, 0x43B920); }
  u32 ring_controller() { return controller(kBossRoleRing, 0x43BBA0); }
  static std::vector<u32> order_of(u32 a) { return members(actor_at(a)->flags & kActorListMask); }
  // The place of an actor in its own list. Comparing two results makes sense only for actors on
  // the same list.
  static long position(u32 a) {
    const std::vector<u32> o = order_of(a);
    return std::find(o.begin(), o.end(), a) - o.begin();
  }
  // The command goes into the body's words, not the controller's, so the body controller must have
  // been set up first. It is carried out at that controller's next update.
  static void post(u32 v, i32 operand = 0) {
    wr32(boss_b_body + boss_b_fields::command, v);
    wr32(boss_b_body + boss_b_fields::operand, static_cast<u32>(operand));
  }
  static i32 word(u32 a, u32 off) { return static_cast<i32>(rd32(a + off)); }
  static bool removed(u32 a) { return (actor_at(a)->flags & kActorRemoved) != 0; }
  static void drop_now(u32 c);
};

// --- set-up

TEST_F(Boss, SetUpInBothOrdersPutsTheTrackRightAfterTheBody) {
  // The arena and body controllers may come up in either order, and the track strip must end up
  // directly behind the body both times. Only the speed differs, because the body's set-up writes
  // 0 over the arena's stopped value if it runs second.
  for (const bool body_first : {true, false}) {
    SCOPED_TRACE(body_first);
    // Leftovers that the set-up has to clear, as from an earlier fight. The second pass needs them
    // again because the first has reset them.
    ring_tilt = 9, arena_drive = 1, boss_b_defeat_countdown = 5, ring_radius = 7;
    u32 c = 0, a = 0;
    if (body_first) {
      c = body_controller();
      a = arena_controller();
      EXPECT_EQ(arena_speed, kArenaSpeedStopped);
    } else {
      a = arena_controller();
      c = body_controller();
      EXPECT_EQ(arena_speed, 0) << "the body's set-up clears the speed again";
    }
    const u32 b = boss_b_body, t = boss_b_track;
    ASSERT_NE(b, 0u);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(position(t), position(b) + 1);
    EXPECT_EQ(actor_at(b)->cull_margin, kNeverCulled);
    EXPECT_EQ(actor_at(b)->update, 0u);
    EXPECT_EQ(ring_tilt, 0);
    EXPECT_EQ(arena_drive, 0u);
    EXPECT_EQ(boss_b_defeat_countdown, 0);
    EXPECT_EQ(ring_radius, 0x180000);
    EXPECT_EQ(camera_scroll_lock_x, kArenaSpeedStopped);
    EXPECT_EQ(parallax_origin_follows, 0u);
    EXPECT_EQ(actor_at(c)->flags & kActorListMask, 0u);
    EXPECT_EQ(actor_at(a)->flags & kActorListMask, 0u);
    EXPECT_EQ(boss_calls().script_starts.back(), c);
    // The second pass builds the same actors, so those of the first are taken off the lists and
    // their records freed.
    for (const u32 x : {c, a, b, t}) actor_remove(x);
    actor_free_removed();
  }
}

TEST_F(Boss, RingSetUpAnglesAndOrder) {
  body_controller();
  arena_controller();
  ring_controller();
  const u32 b = boss_b_body, t = boss_b_track;
  for (u32 i = 0; i < 6; ++i) {
    const u32 p = ring_parts.get(i);
    ASSERT_NE(p, 0u);
    // The six angles are 0, 43, 86, 129, 172 and 215 on a circle of 256. Since 256 does not divide
    // by 6, the gap from the last back to the first is 41.
    EXPECT_EQ(word(p, ring_part_fields::angle), static_cast<i32>(43 * i));
    EXPECT_EQ(word(p, ring_part_fields::previous_angle), static_cast<i32>(43 * i));
    EXPECT_EQ(word(p, ring_part_fields::index), static_cast<i32>(i));
    // The order in the list is the drawing depth: the first four parts start behind the track
    // strip in the list and the last two before the body.
    if (i < 4)
      EXPECT_GT(position(p), position(t)) << i;
    else
      EXPECT_LT(position(p), position(b)) << i;
  }
}

TEST_F(Boss, AFullPoolAtSetUpLeavesEmptySlotsThatEveryRoutineSkips) {
  const u32 c = body_controller();
  arena_controller();
  // The slot of a part that finds no room has to be written as 0. If the old word stayed, the ring
  // routines would take it for an actor's address.
  ring_parts.set(3, 0x12345);  // a stale word
  while (actor_count < static_cast<i32>(kActorPoolSize) - 3) world().actor(40, 0, 0);
  ring_controller();  // two parts fit
  // The filling stopped three records short of a full pool. The ring controller takes one of them,
  // which leaves two for the six parts.
  u32 present = 0;
  for (u32 i = 0; i < 6; ++i) present += ring_parts.get(i) != 0 ? 1 : 0;
  EXPECT_EQ(present, 2u);
  EXPECT_EQ(ring_parts.get(3), 0u);
  post(kCmdRaise);
  boss_b_controller_update(c);
  ring_ready = 1;
  for (int n = 0; n < 400; ++n) {
    frame_counter = n;
    boss_b_ring_update(0);
    // The rise takes 110 frames and so is over by frame 200. The drop needs 27 more, well inside
    // the 400, and both must work with four empty slots.
    if (n == 200) drop_now(c);
  }
  EXPECT_EQ(ring_dropping, 0u);
  EXPECT_EQ(ring_drop, kRingDropped);
}

TEST_F(Boss, EachCommandCarriesOutItsAction) {
  const u32 c = body_controller();
  arena_controller();
  ring_controller();
  const u32 b = boss_b_body;
  post(kCmdTopSpeed, 0x50000);
  boss_b_controller_update(c);
  EXPECT_EQ(arena_top_speed, 0x50000);
  // The command word is cleared once it has been acted on, so an action is not repeated at the
  // next update. The script step goes to the body and not to the controller.
  EXPECT_EQ(word(b, boss_b_fields::command), 0);
  EXPECT_EQ(boss_calls().script_updates, std::vector<u32>{b});

  post(kCmdDrive);
  boss_b_controller_update(c);
  EXPECT_EQ(arena_drive, 1u);
  EXPECT_EQ(word(b, boss_b_fields::signal), kBossSignalDone);

  post(kCmdRaise);
  boss_b_controller_update(c);
  // The raise starts from the fully dropped position, whatever the drop was before, and sets the
  // parts flashing with the tilt at 16.
  EXPECT_EQ(ring_drop, kRingDropped);
  EXPECT_EQ(ring_rising, 1u);
  EXPECT_EQ(ring_tilt, 16);
  for (u32 i = 0; i < 6; ++i) {
    EXPECT_EQ(actor_at(ring_parts.get(i))->frame, 1);
    EXPECT_EQ(actor_at(ring_parts.get(i))->timer, kRingFlash);
  }

  // Spin and swing are switched on by hand so that the drop can be seen to stop both.
  ring_spinning = 1, ring_tilt_swing = 1;
  drop_now(c);
  EXPECT_EQ(ring_dropping, 1u);
  EXPECT_EQ(ring_drop_acceleration, 0xA000);
  EXPECT_EQ(ring_spinning, 0u);
  EXPECT_EQ(ring_tilt_swing, 0u);

  // The values sit just outside the commands 1 to 5, with the last being -1 if read as signed.
  // They are cleared like real commands, but nothing is done for them.
  for (const u32 v : {0u, 6u, 0xFFFFFFFFu}) {
    const i32 top = arena_top_speed;
    post(v);
    boss_b_controller_update(c);
    EXPECT_EQ(rd32(b + boss_b_fields::command), 0u) << v;
    EXPECT_EQ(arena_top_speed, top);
  }
  // A controller of another role steps only its own script.
  const u32 other = controller(7, 0x43B3C0);
  boss_calls().script_updates.clear();
  post(kCmdDrive);
  boss_b_controller_update(other);
  EXPECT_EQ(boss_calls().script_updates, std::vector<u32>{other});
  // The command is still waiting, since a controller with another role must not use up what was
  // meant for the body's.
  EXPECT_EQ(rd32(b + boss_b_fields::command), kCmdDrive);
}

TEST_F(Boss, ALabelOutsideTheFiveActionsIsFatal) {
  const u32 c = body_controller();
  // Word 3 of the table is replaced by an address that is none of the five actions. The update has
  // to stop with a message rather than jump to it.
  wr32(boss_b_command_table + 4 * 3, 0x43B700);
  post(3);
  EXPECT_DEATH(boss_b_controller_update(c), "command 3 jumps to 0x0043B700");
}

TEST_F(Boss, DefeatBurnsTheBodyLeavesARewardAndSilencesTheControllers) {
  const u32 c = body_controller();
  const u32 player = world().actor(40, 10, 10);
  player_actor = player;
  camera_position_x = fx(500);
  wr32(boss_b_body + boss_b_fields::screen_x, static_cast<u32>(fx(40)));
  // A recognisable draw handler, so that the moment the controller falls silent can be read off
  // below.
  actor_at(c)->draw = 0x777;
  pending_collectible_clear();
  post(kCmdDefeat);
  boss_b_controller_update(c);
  const u32 b = boss_b_body;
  EXPECT_NE(actor_at(b)->flags2 & kActor2KeepAfterBurn, 0u);
  EXPECT_EQ(actor_at(b)->draw, kBossBodyDefeatDrawEntry);
  EXPECT_EQ(boss_b_defeated, 1u);
  EXPECT_EQ(boss_b_defeat_countdown, 30);
  // The low byte of a pending word is its kind. The defeat adds a word of kind 3, the kind that a
  // drop gives up last.
  EXPECT_EQ(pending_collectibles.get(0) & 0xFF, 3u);
  const u32 reward = boss_b_reward;
  ASSERT_NE(reward, 0u);
  EXPECT_EQ(actor_at(reward)->type, kBossRewardType);
  EXPECT_EQ(position(reward), position(b) + 1);
  // The controller is moved to the place right after the player in the player's list.
  EXPECT_EQ(actor_at(player)->next, c);
  EXPECT_EQ(word(c, boss_b_fields::ticks), 3);
  u32 burst = 0;
  // The burst has the same type as the body, so it is found as the one that is not the body.
  for (const u32 x : of_type(kBossBodyType))
    if (x != b) burst = x;
  ASSERT_NE(burst, 0u);
  EXPECT_EQ(actor_at(burst)->anim, 8);
  EXPECT_EQ(actor_at(burst)->update, kBossBurstUpdateEntry);
  EXPECT_EQ(word(burst, boss_b_fields::screen_x), fx(40));
  // The burst: frame 1 at its first update, then three updates a frame, gone at the 28th.
  int updates = 0;
  while (!removed(burst) && updates < 60) {
    recomp_icall(kBossBurstUpdateEntry, {burst});
    ++updates;
    if (updates == 1) EXPECT_EQ(actor_at(burst)->frame, 1);
  }
  // One update brings frame 1, and nine further steps of three updates make 27, together 28.
  EXPECT_EQ(updates, 28);
  // The defeated body burns at the camera plus its screen x.
  recomp_icall(actor_at(b)->draw, {b});
  EXPECT_EQ(actor_at(b)->x, fx(540));
  // Commands are no longer read; the controllers go silent at the 30th update.
  post(kCmdDrive);
  for (int n = 1; n <= 29; ++n) boss_b_controller_update(c);
  EXPECT_EQ(actor_at(c)->draw, 0x777u);
  // The script calls are counted after 29 updates, while the controller is still active. The two
  // updates that follow must add none.
  const size_t steps = boss_calls().script_updates.size();
  boss_b_controller_update(c);
  boss_b_controller_update(c);
  EXPECT_EQ(actor_at(c)->draw, 0u);
  EXPECT_EQ(actor_at(c)->contact, 0u);
  // The countdown stops at 1 rather than reaching 0, so the controller stays silent at each later
  // update and does not become active again.
  EXPECT_EQ(boss_b_defeat_countdown, 1);
  EXPECT_EQ(boss_calls().script_updates.size(), steps);
  EXPECT_EQ(rd32(b + boss_b_fields::command), kCmdDrive);
  EXPECT_EQ(arena_drive, 0u);
  // The camera is at 500 and half the screen is 160 pixels, which gives 660.
  EXPECT_EQ(actor_at(reward)->x, fx(660));  // the screen's centre
}

TEST_F(Boss, ATakenRewardClearsItsWord) {
  const u32 c = body_controller();
  post(kCmdDefeat);
  boss_b_controller_update(c);
  const u32 reward = boss_b_reward;
  ASSERT_NE(reward, 0u);
  actor_remove(reward);
  actor_free_removed();
  // The new actor sits at the address the reward had. If the boss kept that address, its updates
  // would pull this unrelated actor to the screen's centre, so its x must still be 1 after 100
  // updates.
  const u32 reused = world().actor(40, 1, 2);  // takes the freed record
  for (int n = 0; n < 100; ++n) boss_b_controller_update(c);
  EXPECT_EQ(boss_b_reward, 0u);
  EXPECT_EQ(actor_at(reused)->x, fx(1));
}

// --- the arena

TEST_F(Boss, TheArenaDrivesClampsAndSwingsBetweenItsTurns) {
  body_controller();
  arena_controller();
  arena_top_speed = 0x30000;
  arena_acceleration = 0x8000;
  arena_drive = 1;
  camera_position_x = fx(800);
  // Ten steps of 0x8000 would come to 0x50000, so the top speed of 0x30000 has to hold the speed
  // back.
  for (int n = 0; n < 10; ++n) boss_b_arena_update(0);
  EXPECT_EQ(arena_speed, 0x30000);  // clamped
  EXPECT_EQ(camera_scroll_lock_x, 0x30000);
  EXPECT_EQ(camera_follow_enabled, 1u);
  EXPECT_EQ(arena_acceleration, 0x8000) << "between the turns it does not change";
  // The turns lie at 1600 and 320, and the test stands one pixel beyond each of them. Past the
  // right one the acceleration becomes negative, past the left one positive.
  camera_position_x = fx(1601);
  boss_b_arena_update(0);
  EXPECT_EQ(arena_acceleration, -0x8000);
  // From 0x30000 to -0x30000 is 0x60000, or twelve steps of 0x8000, so twenty updates also reach
  // the lower clamp. The camera stays beyond the turn meanwhile, and the sign must not flip back.
  for (int n = 0; n < 20; ++n) boss_b_arena_update(0);
  EXPECT_EQ(arena_speed, -0x30000);
  camera_position_x = fx(319);
  boss_b_arena_update(0);
  EXPECT_EQ(arena_acceleration, 0x8000);
  // A top speed of 0 holds the driven speed at 0.
  arena_top_speed = 0;
  boss_b_arena_update(0);
  EXPECT_EQ(arena_speed, 0);
  EXPECT_EQ(camera_scroll_lock_x, 0);
  // After the defeat it slows by 0.5 px a frame to the stopped value 1.
  arena_top_speed = 0x30000;
  arena_speed = 0x18000;
  boss_b_defeated = 1;
  // The parallax origin moves by the speed after the slowing: 0x18000 less 0x8000 is 0x10000.
  const u32 origin = parallax_origin_x;
  boss_b_arena_update(0);
  EXPECT_EQ(arena_speed, 0x10000);
  EXPECT_EQ(parallax_origin_x, origin + 0x10000);
  boss_b_arena_update(0);
  boss_b_arena_update(0);
  // The speed goes from 0x10000 to 0x8000 and then to the stopped value 1, not to 0. Reaching it
  // also ends the drive, the defeat flag and the camera's following.
  EXPECT_EQ(arena_speed, 1);
  EXPECT_EQ(boss_b_defeated, 0u);
  EXPECT_EQ(arena_drive, 0u);
  EXPECT_EQ(camera_follow_enabled, 0u);
  EXPECT_EQ(camera_scroll_lock_x, 1);
}

// The faster the arena moves, the fewer updates lie between two frame steps of the strip: 7 at one
// pixel, 3 at two and 1 just above three. The sign of the speed gives the direction.
TEST_F(Boss, TheTrackStepsByTheSpeed) {
  body_controller();
  arena_controller();
  const u32 t = boss_b_track;
  struct row {
    i32 speed;
    int period;  // updates between frame steps, 0 none
    i32 step;
  } rows[] = {{0, 0, 0}, {0x10000, 7, 1}, {-0x10000, 7, -1}, {0x30001, 1, 1}, {0x20000, 3, 1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.speed);
    arena_drive = 0, boss_b_defeated = 0;
    arena_track_timer = 0;
    actor_at(t)->frame = 5;
    std::vector<int> steps;
    for (int n = 1; n <= 30; ++n) {
      // The speed is written again for each update, so the whole row runs at its own value even if
      // the arena changes it.
      arena_speed = r.speed;
      const i32 before = actor_at(t)->frame;
      boss_b_arena_update(0);
      if (actor_at(t)->frame != before) steps.push_back(n);
    }
    if (r.period == 0) {
      EXPECT_TRUE(steps.empty());
      // The first update loads 30 and the other 29 count it down to 1, so a standing track keeps
      // its timer running without stepping the frame.
      EXPECT_EQ(arena_track_timer, 1);  // reloaded with 30 at the first update
    } else {
      ASSERT_GE(steps.size(), 2u);
      for (size_t k = 1; k < steps.size(); ++k) EXPECT_EQ(steps[k] - steps[k - 1], r.period);
    }
  }
  // The frame wraps 9 <-> 0.
  arena_track_timer = 0, arena_speed = 0x40000;
  actor_at(t)->frame = 9;
  boss_b_arena_update(0);
  EXPECT_EQ(actor_at(t)->frame, 0);
  arena_track_timer = 0, arena_speed = -0x40000;
  boss_b_arena_update(0);
  EXPECT_EQ(actor_at(t)->frame, 9);
  // The strip sits at the screen's centre, y 225.
  camera_position_x = fx(300);
  recomp_icall(0x43BB70, {t});
  EXPECT_EQ(actor_at(t)->x, fx(460));
  EXPECT_EQ(actor_at(t)->y, fx(225));
}

// --- the ring

class Ring : public Boss {
 protected:
  // The ring is set up last because its parts are placed around the body and the track strip,
  // which the other two controllers create.
  void SetUp() override {
    Boss::SetUp();
    c_ = body_controller();
    arena_controller();
    ring_controller();
  }
  void command(u32 v) {
    post(v);
    boss_b_controller_update(c_);
  }
  static u32 part(u32 i) { return ring_parts.get(i); }
  static i32 angle(u32 i) { return word(part(i), ring_part_fields::angle); }
  u32 c_ = 0;
};

void Boss::drop_now(u32 c) {
  post(kCmdDrop);
  boss_b_controller_update(c);
}

TEST_F(Ring, RisesTwoPixelsAFrameWithItsSoundThenSpinsAndSwings) {
  command(kCmdRaise);
  objects_calls().sounds.clear();
  int frames = 0;
  while (ring_rising != 0 && frames < 200) {
    // The rise sound depends on the frame counter, which nothing else moves here. It plays at
    // multiples of 16, and 110 frames contain seven of them.
    frame_counter = frames;
    boss_b_ring_update(0);
    ++frames;
  }
  EXPECT_EQ(frames, 110);  // 220 px at 2 px a frame
  int rise_sounds = 0;
  for (const auto& [effect, level] : objects_calls().sounds) rise_sounds += effect == kSoundRingRise ? 1 : 0;
  EXPECT_EQ(rise_sounds, 7);  // frames 0, 16, ..., 96
  EXPECT_EQ(ring_drop, 0);
  EXPECT_EQ(ring_spinning, 1u);
  EXPECT_EQ(ring_tilt_swing, 1u);
  EXPECT_EQ(word(boss_b_body, boss_b_fields::signal), kBossSignalDone);
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(actor_at(part(i))->timer, 0);
  // The tilt swings from 16 down to -52, then up to 52, where the ring is ready.
  std::vector<i32> tilts;
  ring_ready = 0;
  ring_spinning = 0;  // keep the parts where they are for this part of the test
  while (ring_ready == 0 && tilts.size() < 300) {
    boss_b_ring_update(0);
    tilts.push_back(ring_tilt);
  }
  EXPECT_EQ(*std::min_element(tilts.begin(), tilts.end()), -52);
  EXPECT_EQ(tilts.back(), 52);
  // The swing takes 68 frames from 16 down to -52, one at the turn and 104 up to 52, together 173.
  EXPECT_EQ(tilts.size(), 16u + 52 + 1 + 104 + 1 - 1);
}

TEST_F(Ring, SpinStepsFollowTheArenaSpeed) {
  struct row {
    i32 speed, k;
  } rows[] = {{1, 4}, {0, 4}, {0x20000, 7}, {-0x20000, -7}, {-1, -5}, {0x10000, 5}};
  // The rows fit a step of 4 plus one and a half for each pixel of speed, rounded down: 0x10000
  // gives 5.5 and so 5. For negative speeds the 4 is subtracted, and even -1 rounds down to -5.
  for (const row& r : rows) EXPECT_EQ(ring_spin_step(r.speed), r.k) << r.speed;
  ring_spinning = 1;
  arena_speed = 0x20000;
  boss_b_ring_update(0);
  for (u32 i = 0; i < 6; ++i) {
    EXPECT_EQ(angle(i), static_cast<i32>((43 * i + 7) & 0xFF));
    // The angle from before the step is kept, because a crossing can be found only by comparing
    // the two.
    EXPECT_EQ(word(part(i), ring_part_fields::previous_angle), static_cast<i32>(43 * i));
  }
}

TEST_F(Ring, CrossingsRelinkAcrossTheHalves) {
  // Part 0 crosses; the others stand where this frame's step takes none of them across.
  const u32 t = boss_b_track, b = boss_b_body;
  struct row {
    i32 from, speed, to;
    i32 others;  // angle of part 1; part n at others + 5 (n - 1)
    std::vector<u32> after, before;
  } rows[] = {{3, -0x20000, 252, 60, {2, 1, 3}, {5, 4, 0}},    // backward through 0
              {250, 0x40000, 4, 20, {1, 2, 0}, {4, 3, 5}},     // forward through 0
              {120, 0x40000, 130, 20, {4, 3, 5}, {1, 2, 0}},   // forward through 128
              {130, -0x40000, 120, 20, {5, 4, 0}, {2, 1, 3}},  // backward through 128
              {40, 7252651, 210, 215, {2, 1, 3}, {5, 4, 0}}};  // below 50 to above 200: backward
  for (const row& r : rows) {
    SCOPED_TRACE(r.from);
    // The angles are set by hand before each row. In the first, the step of -7 takes part 0 from 3
    // to 252, through 0, while the others go from 60 to 80 down to 53 to 73 and stay in their
    // half.
    wr32(part(0) + ring_part_fields::angle, static_cast<u32>(r.from));
    for (u32 n = 1; n < 6; ++n)
      wr32(part(n) + ring_part_fields::angle, static_cast<u32>(r.others + 5 * (n - 1)));
    ring_spinning = 1;
    arena_speed = r.speed;
    boss_b_ring_update(0);
    ASSERT_EQ(angle(0), r.to);
    // Each placed right after the track strip (or before the body) in turn: the last is nearest.
    for (u32 k = 0; k < 3; ++k) {
      // The parts are put in one after the other, and each goes right next to the strip, so the
      // first one listed is pushed furthest away. For the order 2, 1, 3 the distances are 3, 2 and
      // 1.
      EXPECT_EQ(position(part(r.after[k])) - position(t), static_cast<long>(3 - k)) << "after " << r.after[k];
      EXPECT_EQ(position(b) - position(part(r.before[k])), static_cast<long>(3 - k))
          << "before " << r.before[k];
    }
  }
  // No crossing: nothing moves in the order.
  const std::vector<u32> before = order_of(t);
  // The step at speed 1 is 4, which takes the angles 20 to 70 to 24 to 74. None passes 0 or 128,
  // so the list must keep its order.
  for (u32 n = 0; n < 6; ++n) wr32(part(n) + ring_part_fields::angle, 20 + 10 * n);
  arena_speed = 1;
  boss_b_ring_update(0);
  EXPECT_EQ(order_of(t), before);
}

TEST_F(Ring, TheFirstPartCrossingSixtyFourAlignsTheRingAndStartsTheLunge) {
  // Parts at 60 and 62 both cross 64 with a step of 7: part 0 aligns, part 1 does not.
  wr32(part(0) + ring_part_fields::angle, 60);
  wr32(part(1) + ring_part_fields::angle, 62);
  // The other parts stand at 160, 190, 220 and 250. The last wraps past 0 to 1 with the step of 7,
  // still well short of 64.
  for (u32 i = 2; i < 6; ++i) wr32(part(i) + ring_part_fields::angle, 100 + 30 * i);
  ring_spinning = 1, ring_ready = 1, ring_tilt_swing = 1;
  arena_speed = 0x20000;
  boss_b_ring_update(0);
  // Part 0 would land on 67, which is 3 too far. The whole ring is corrected by that 3 instead of
  // taking its step, so part 1 goes from 62 to 59 and not to 69.
  EXPECT_EQ(angle(0), 64);
  EXPECT_EQ(angle(1), 62 - 3);  // moved back by d = 3; no longer spinning at its own step
  EXPECT_EQ(ring_ready, 0u);
  EXPECT_EQ(ring_lunge, 1u);
  EXPECT_EQ(ring_spinning, 0u);
  EXPECT_EQ(word(boss_b_body, boss_b_fields::signal), kBossSignalLunge);
  EXPECT_EQ(ring_lunge_velocity, -0x30000 + 0);
  // The aligned part has moved to list 8, away from the list it shared with the body.
  EXPECT_EQ(actor_at(part(0))->flags & kActorListMask, 8u);
  // The lunge: first inwards at 3 px a frame, then out past 200 px, then back to 24 px.
  i32 least = ring_radius;
  int frames = 0;
  while (ring_lunge != 0 && frames < 400) {
    boss_b_ring_update(0);
    least = std::min(least, static_cast<i32>(ring_radius));
    ++frames;
  }
  EXPECT_LT(least, kRingRestRadius);
  EXPECT_EQ(ring_radius, kRingRestRadius);
  EXPECT_EQ(word(boss_b_body, boss_b_fields::signal), kBossSignalDone);
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(actor_at(part(i))->frame, 0);
}

TEST_F(Ring, TheDropFallsToTwoHundredTwentyPixels) {
  command(kCmdDrop);
  int frames = 0;
  while (ring_dropping != 0 && frames < 200) boss_b_ring_update(0), ++frames;
  EXPECT_EQ(ring_drop, kRingDropped);
  // From 0: velocity after n frames 0xA000 n, drop 0xA000 n (n + 1) / 2, past 220 px at n = 27.
  EXPECT_EQ(frames, 27);
}

TEST_F(Ring, PerspectiveScalesAndPositions) {
  // Values of 0x10000000 // ((0x10000 - (z >> 7)) >> 4), worked out in Python.
  struct row {
    i32 z, scale;
  } rows[] = {{0, 0x10000},           {0x400000, 0x20000},    {-0x400000, 43690},
              {0x800000, 0x10000000}, {0x900000, 0x10000000}, {0x180000, 80659}};
  // For 0x400000 the shift gives 0x8000, the rest 0x8000 becomes 0x800, and 0x10000000 divided by
  // it is 0x20000. At 0x800000 the divisor would be 0, so from there on the scale stays at
  // 0x10000000.
  for (const row& r : rows) EXPECT_EQ(ring_depth_scale(r.z), r.scale) << r.z;
  // Angle 64, tilt 0: straight in front by the radius (24 px), no shift.
  const u32 p = part(0);
  wr32(p + ring_part_fields::angle, 64);
  // With no tilt and a speed of 0, the drop is the one thing left that moves the part away from
  // the body's y.
  ring_tilt = 0, arena_speed = 0, ring_drop = fx(10);
  actor_at(p)->timer = 0;
  objects_calls().draws.clear();
  recomp_icall(0x43C490, {p});
  EXPECT_EQ(actor_at(p)->scale_x, 80659);
  EXPECT_EQ(actor_at(p)->x, actor_at(boss_b_body)->x);
  EXPECT_EQ(actor_at(p)->y, actor_at(boss_b_body)->y + fx(10));
  ASSERT_EQ(objects_calls().draws.size(), 2u);  // the front half draws a second time
  EXPECT_EQ(static_cast<u32>(objects_calls().draws[1].effect), kRingFrontEffect);
  // Flashing: even values of the countdown with the flash effect, odd plainly.
  actor_at(p)->timer = 3;
  objects_calls().draws.clear();
  recomp_icall(0x43C490, {p});
  recomp_icall(0x43C490, {p});
  // Two calls give two draws, so a flashing part in the front half is drawn once a call and goes
  // without its second draw. The countdown goes from 3 to 2, which flashes, and then to 1, which
  // does not.
  ASSERT_EQ(objects_calls().draws.size(), 2u);
  EXPECT_EQ(static_cast<u32>(objects_calls().draws[0].effect), kBossFlashEffect);
  EXPECT_EQ(objects_calls().draws[1].effect, actor_at(p)->effect_value);
}

// Each row is one contact of a ring part with its outcome: the player is hurt, the ring is hit, or
// nothing happens. The angle is checked at both ends of its range, 17 and 111, and one step
// outside.
TEST_F(Ring, ContactsHurtHitOrPassByKindsClassAndProtection) {
  struct row {
    i32 angle, flash;
    u32 cls, proof, own, other;
    bool hurt, hit;
  } rows[] = {
      {64, 0, 2, 0, 1, 0, true, false},    // own 1 always hurts
      {64, 0, 2, 0, 2, 2, true, false},    // own = other
      {64, 0, 2, 0, 2, 0, false, true},    // own 2: a hit unless the partner's kind is 3
      {64, 0, 2, 0, 2, 3, false, false},   //
      {64, 0, 2, 0, 0, 1, false, true},    // the partner's attack rectangle
      {64, 0, 2, 0, 0, 2, false, false},   //
      {64, 0, 2, 1, 1, 0, false, true},    // hurt-proof: a hit unless kind 3
      {64, 0, 2, 1, 1, 3, false, false},   //
      {64, 0, 3, 0, 1, 1, false, true},    // another class
      {64, 0, 3, 0, 1, 0, false, false},   //
      {16, 0, 2, 0, 1, 0, false, false},   // outside 17..111
      {112, 0, 2, 0, 1, 0, false, false},  //
      {17, 0, 3, 0, 0, 1, false, true},    //
      {111, 0, 3, 0, 0, 1, false, true},   //
      {64, 1, 2, 0, 1, 0, false, false},   // flashing
  };
  const u32 partner = world().actor(40, 0, 0);
  const u32 p = part(1);
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.angle << " cls " << r.cls << " own " << r.own << " other "
                                    << r.other);
    objects_calls().hurts = 0, objects_calls().at_actor.clear();
    // The class sits in the bits from 8 up, so 2 becomes 0x200, the same class the marker tests
    // give their player.
    actor_at(partner)->flags = (actor_at(partner)->flags & ~kActorCollisionClassBits) | (r.cls << 8);
    player_halo_powerup = r.proof;
    wr32(p + ring_part_fields::angle, static_cast<u32>(r.angle));
    actor_at(p)->timer = r.flash;
    // The frame starts at 1 because a hit is recognised by its going back to 0.
    actor_at(p)->frame = 1;
    actor_at(p)->partner = partner;
    actor_at(p)->contact_kind = world().actors().words({r.own, 0, 0, 0});
    actor_at(p)->contact_info = world().actors().words({r.other, 0, 0, 0});
    const u32 rec = scratch(96);
    wr32(rec, 1);
    recomp_icall(0x43CBD0, {p, rec});
    EXPECT_EQ(objects_calls().hurts, r.hurt ? 1u : 0u);
    EXPECT_EQ(actor_at(p)->frame, r.hit ? 0 : 1);
    EXPECT_EQ(objects_calls().at_actor.size(), r.hit ? 1u : 0u);
    // The sound of a hit is played at the body and not at the part that was touched.
    if (r.hit) EXPECT_EQ(objects_calls().at_actor[0], (std::pair<u32, u32>{boss_b_body, kSoundRingHit}));
  }
  player_halo_powerup = 0;
}

// --- the spinning anchor

class Anchor : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    // Four rows of two words, x and then y. Row 2 holds 5 and 6, which puts an anchor at 100, 50
    // to the grab point 105, 56.
    world().table(anchor_offset_table.addr, {fx(1), fx(2), fx(3), fx(4), fx(5), fx(6), fx(7), fx(8)});
  }
  u32 anchor(u32 flags, i32 row = 0) {
    const u32 a = world().actor(45, 100, 50);
    wr32(a + kAnchorFlags, flags);
    wr32(a + kAnchorIndex, static_cast<u32>(row));
    return a;
  }
};

TEST_F(Anchor, FramesTurnBothWaysAndAHiddenAnchorStays) {
  anchor_spinner_step_forward = 1;
  anchor_spinner_step_backward = 1;
  const u32 f = anchor(kAnchorTurnsForward), b = anchor(0), h = anchor(kAnchorHidden | kAnchorTurnsForward);
  // The starting frames put the wrap inside the four draws: forward from 28 to 0 and backward from
  // 0 to 28, a cycle of 29 frames. The hidden anchor has to keep its frame although it is set to
  // turn.
  actor_at(f)->frame = 27, actor_at(b)->frame = 1, actor_at(h)->frame = 5;
  std::vector<i32> fw, bw;
  for (int n = 0; n < 4; ++n) {
    anchor_spinner_draw(f), anchor_spinner_draw(b), anchor_spinner_draw(h);
    fw.push_back(actor_at(f)->frame), bw.push_back(actor_at(b)->frame);
  }
  EXPECT_EQ(fw, (std::vector<i32>{28, 0, 1, 2}));
  EXPECT_EQ(bw, (std::vector<i32>{0, 28, 27, 26}));
  EXPECT_EQ(actor_at(h)->frame, 5);
  // Steps of 30 and more are reduced after each step.
  for (const i32 step : {29, 30, 59, 1000}) {
    anchor_spinner_step_forward = step;
    anchor_spinner_step_backward = step;
    actor_at(f)->frame = 3, actor_at(b)->frame = 3;
    anchor_spinner_draw(f), anchor_spinner_draw(b);
    EXPECT_EQ(actor_at(f)->frame, (3 + step) % 29) << step;
    // The remainder of a negative number is negative in C++, so 29 is added before it is taken
    // again. For a step of 1000 from frame 3, -997 leaves -11 and the frame is 18.
    EXPECT_EQ(actor_at(b)->frame, ((3 - step) % 29 + 29) % 29) << step;
  }
}

TEST_F(Anchor, ContactsReportThePointAndGrabOnlyWithKindEight) {
  for (const u32 kind : {8u, 0u, 1u, 0x10008u}) {
    for (const u32 flags : {0u, kAnchorTurnsForward | kAnchorHidden}) {
      // The outputs start at values that the contact would not leave, so a missing write shows. In
      // particular, -1 is no row of the table.
      player_contact_word = 0, player_forced_attach = 0, player_tube_entry = -1;
      const u32 a = anchor(flags, 2);
      actor_at(a)->contact_kind = world().actors().words({kind, 0, 0, 0});
      const u32 rec = scratch(96);
      wr32(rec, 1);
      recomp_icall(0x43B2E0, {a, rec});
      EXPECT_EQ(player_contact_word, 1u);
      EXPECT_EQ(player_forced_attach_enabled, (flags & kAnchorTurnsForward) == 0 ? 1u : 0u);
      // Only the low half of the kind word counts, so 0x10008 grabs just like 8. The grab point is
      // reported for the other kinds as well.
      const bool grab = (kind & 0xFFFF) == 8;
      EXPECT_EQ(player_forced_attach, grab ? 1u : 0u) << kind;
      EXPECT_EQ(player_tube_entry, grab ? 2 : -1);
      EXPECT_EQ(player_anchor_x, fx(105));
      EXPECT_EQ(player_anchor_y, fx(56));
    }
  }
  // No contact: nothing.
  player_contact_word = 0;
  const u32 a = anchor(0, 1);
  const u32 rec = scratch(96);
  // The record's first word is still 0 here, which means no contact, so the player's words must
  // stay as they were.
  anchor_spinner_contact(a, rec);
  EXPECT_EQ(player_contact_word, 0u);
}

TEST_F(Anchor, ARowOutsideTheTableIsRefused) {
  // The table ends with row 3. Index 4 would read past it, so the contact has to end the program
  // with code 10 and a message.
  const u32 a = anchor(0, 4);
  const u32 rec = scratch(96);
  wr32(rec, 1);
  EXPECT_EXIT(anchor_spinner_contact(a, rec), ::testing::ExitedWithCode(10), "anchor index 4 is none of 0-3");
}

}  // namespace
}  // namespace objects_test

namespace objects_test {
namespace {

TEST_F(ObjectsTest, RingBossEntriesAreRegisteredAndInnerOnesRefuseOutsideEntry) {
  for (const u32 va :
       {0x43B3C0u, 0x43B630u, 0x43B570u, 0x43B510u, 0x43B550u, 0x43B890u, 0x43B900u, 0x43B920u, 0x43B9E0u,
        0x43BB70u, 0x43BBA0u, 0x43BC80u, 0x43C490u, 0x43CBD0u, 0x43B2E0u, 0x43B370u})
    EXPECT_NE(recomp_lookup(va), nullptr) << std::hex << va;
  // The inner addresses are registered too, so a lookup finds them. Being found does not make them
  // callable: entering one from outside stops the program with a message.
  for (const u32 va : {0x43B4F7u, 0x43B841u, 0x43BE71u, 0x43C386u, 0x43C390u, 0x43C610u, 0x43CAD6u})
    EXPECT_NE(recomp_lookup(va), nullptr) << std::hex << va;
  EXPECT_DEATH(recomp_icall(0x43C386, {}), "interior entry 0x0043C386");
}

}  // namespace
}  // namespace objects_test
