// Screen-lock barriers and scroll-lock triggers against a camera placed by hand.
#include "game/collision/barrier.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "collision_fixture.h"
#include "game/actors/actor.h"
#include "game/collision/camera.h"
#include "game/collision/player_camera.h"
#include "graphics/game_words.h"

namespace collision_test {

// The host's barrier hook, recorded with the camera it saw (the program links with --wrap).
std::vector<std::pair<u32, i32>>& host_barriers() {
  // A static inside the function is built on first use, so the hook at the end of the file can
  // record no matter which code runs first.
  static std::vector<std::pair<u32, i32>> seen;
  return seen;
}

namespace {

class Barrier : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    // The list outlives a test, so calls recorded by an earlier one are dropped here.
    host_barriers().clear();
  }
  u32 barrier(i32 side, i32 x_px, i32 y_px) { return barrier_fixed(side, fx(x_px), fx(y_px)); }
  u32 barrier_fixed(i32 side, i32 x, i32 y) {
    const u32 b = world().actor_fixed(x, y, {world().frame({0, 0, 1, 1})});
    // The side lies in the barrier's own words, at kBarrierWords past the start of the actor
    // record.
    guest_rec<barrier_words>(b + kBarrierWords)->side = side;
    return b;
  }
  // The camera after the follow: it was at `from`, it moved by `motion` (px).
  static void camera(i32 from_x, i32 from_y, i32 mx, i32 my) {
    camera_previous_x = fx(from_x), camera_previous_y = fx(from_y);
    camera_motion_x = fx(mx), camera_motion_y = fx(my);
    // Position is always previous plus motion here, so the three sets of words agree about the
    // step the view has just made.
    camera_position_x = fx(from_x + mx), camera_position_y = fx(from_y + my);
  }
  static const barrier_words& words(u32 b) { return *guest_rec<barrier_words>(b + kBarrierWords); }
};

TEST_F(Barrier, SoftLeftBarrierStopsOnlyACrossingView) {
  // 40 px inside the view's left edge, the view moving left: its line was already inside.
  const u32 b = barrier(0, 1040, 100);
  camera(1000, 0, -4, 0);
  // The line was 1040 - 1000 = 40 px inside the view and is now 1040 - 996 = 44 px inside. The
  // edge did not pass it, so the camera keeps its move.
  screen_lock_barrier_step(b, 0);
  EXPECT_EQ(camera_position_x, fx(996));
  EXPECT_EQ(words(b).screen_x, fx(44));

  // Reached from its right: the view's edge stops on the line.
  camera(1042, 0, -4, 0);
  screen_lock_barrier_step(b, 0);
  // The move from 1042 to 1038 carried the edge over the line at 1040, so the view is put back by
  // 2 px. The stored screen_x of -2 equals the line measured from the previous position, 1040 -
  // 1042.
  EXPECT_EQ(camera_position_x, fx(1040));
  EXPECT_EQ(words(b).screen_x, fx(-2)) << "psx after a clamp";
  EXPECT_EQ(words(b).camera_x, fx(1040));
  // Later frames: psx 0, still held.
  camera(1040, 0, -3, 0);
  screen_lock_barrier_step(b, 0);
  // The move had reached 1037 and is pulled back to the line again.
  EXPECT_EQ(camera_position_x, fx(1040));
  EXPECT_EQ(words(b).screen_x, 0);
}

TEST_F(Barrier, HardRightBarrierClampsWhileOnScreen) {
  camera(1000, 0, 0, 0);
  // The view is 320 px wide, so its right edge lies at 1000 + 320 = 1320. A line exactly there
  // already satisfies the clamp.
  const u32 on_edge = barrier(1, 1320, 100);
  screen_lock_barrier_step(on_edge, 1);
  EXPECT_EQ(camera_position_x, fx(1000));
  EXPECT_EQ(words(on_edge).screen_x, fx(320));
  // One fixed-point unit further the line is off screen, and the camera must not be drawn towards
  // it.
  const u32 past = barrier_fixed(1, fx(1320) + 1, fx(100));
  screen_lock_barrier_step(past, 1);
  EXPECT_EQ(camera_position_x, fx(1000));
  EXPECT_EQ(words(past).screen_x, fx(320) + 1);
  const u32 inside = barrier(1, 1200, 100);
  screen_lock_barrier_step(inside, 1);
  // The right edge is brought to the line: 1200 - 320 = 880.
  EXPECT_EQ(camera_position_x, fx(880));
}

TEST_F(Barrier, BarriersOffTheOtherAxisNeverClampAndOneWordMoves) {
  struct row {
    i32 side, x, y;  // px, camera at (1000, 500)
  };
  // Each line misses the 320 x 240 view on the axis it does not lock: y 499 is one above the top
  // at 500, y 740 = 500 + 240 is one below the last row, and x 999 and 1320 are the same limits
  // sideways.
  for (const row& r :
       {row{0, 1010, 499}, row{0, 1010, 740}, row{1, 1300, 499}, row{2, 999, 510}, row{3, 1320, 700}}) {
    camera(1000, 500, 0, 0);
    screen_lock_barrier_step(barrier(r.side, r.x, r.y), 1);
    EXPECT_EQ(camera_position_x, fx(1000)) << r.side << " " << r.x << "," << r.y;
    EXPECT_EQ(camera_position_y, fx(500)) << r.side << " " << r.x << "," << r.y;
  }
  for (const row& r : {row{0, 1010, 600}, row{1, 1300, 600}, row{2, 1100, 510}, row{3, 1100, 700}}) {
    camera(1000, 500, 0, 0);
    screen_lock_barrier_step(barrier(r.side, r.x, r.y), 1);
    // Sides 0 and 1 move x alone, sides 2 and 3 move y alone; side 0 at 1010, for example, must
    // leave y at 500.
    EXPECT_EQ(camera_position_x != fx(1000), r.side < 2) << r.side;
    EXPECT_EQ(camera_position_y != fx(500), r.side >= 2) << r.side;
  }
  // Sides outside 0-3: nothing.
  for (const i32 side : {4, -1, INT_MIN}) {
    camera(1000, 500, 0, 0);
    screen_lock_barrier_step(barrier(side, 1010, 600), 1);
    EXPECT_EQ(camera_position_x, fx(1000));
  }
}

TEST_F(Barrier, TheHostHookRunsFirst) {
  camera(1000, 0, 0, 0);
  const u32 b = barrier(0, 1010, 100);
  screen_lock_barrier_step(b, 1);
  ASSERT_EQ(host_barriers().size(), 1u);
  EXPECT_EQ(host_barriers()[0].first, b);
  EXPECT_EQ(host_barriers()[0].second, fx(1000)) << "before the clamp";
  EXPECT_EQ(camera_position_x, fx(1010));
}

TEST_F(Barrier, HardLeftBarriersCreepOnTheirLevel) {
  for (const u32 level : {0x3Cu, 0x3Bu}) {
    level_id = level;
    camera(1000, 0, 0, 0);
    const u32 b = barrier(0, 1010, 100);
    // On level 0x3C the held position gains one pixel per update, 1010 + 3 = 1013; on the other
    // level it stays on the line.
    for (int f = 0; f < 3; ++f) screen_lock_barrier_hard_update(b);
    EXPECT_EQ(camera_position_x, level == 0x3C ? fx(1013) : fx(1010));
    EXPECT_EQ(actor_at(b)->flags & kActorListMask, 9u);
  }
}

TEST_F(Barrier, ScrollLockTriggerInView) {
  camera(1000, 500, 0, 0);
  // The last pixel inside the view: 1000 + 320 - 1 = 1319 and 500 + 240 - 1 = 739.
  const u32 t = world().actor(1319, 739, {world().frame({0, 0, 1, 1})});
  guest_write(t + kBarrierWords, trigger_words{0x7FFFFFFF, 0});
  // A non-zero start shows that the trigger's zero is copied too and not taken as "no lock".
  camera_scroll_lock_y = 5;
  scroll_lock_trigger_update(t);
  EXPECT_EQ(camera_scroll_lock_x, 0x7FFFFFFF);
  EXPECT_EQ(camera_scroll_lock_y, 0);
  camera_scroll_lock_x = 0;
  actor_at(t)->x = fx(1320);
  scroll_lock_trigger_update(t);
  EXPECT_EQ(camera_scroll_lock_x, 0) << "outside the view: the lock stays as it is";
}

}  // namespace
}  // namespace collision_test

// The linker's --wrap option sends calls of the hook to the symbol named __wrap_ plus the original
// name. That name is the mangled C++ one, with 27 as the length and j for unsigned int, so
// renaming the hook or changing its parameter type means changing this name and the link option
// too. The body only records and never calls the real hook.
extern "C" void __wrap__Z27tov_graphics_camera_barrierj(u32 b) {
  collision_test::host_barriers().push_back({b, camera_position_x.get()});
}
