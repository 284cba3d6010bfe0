// The level countdown, the depth block, the pinned script draw and the track edge marker.
#include "game/objects/countdown.h"

#include <gtest/gtest.h>

#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/actors/tracks.h"
#include "game/flow/cycle.h"
#include "game/objects/movers.h"
#include "game/objects/pickups.h"
#include "graphics/game_words.h"
#include "movers_fixture.h"

namespace movers_test {
namespace {

// Runs the level countdown frame by frame and records when its remaining count changes. The count
// and its state are global words, so a test sets the state before it expects progress. The depth
// block tests create a block with two face actors, move or cull it, and compare the faces and the
// recorded draw calls with positions worked out from the view centre. The last test covers the
// pinned draw and the track edge marker.
class Countdown : public MoversTest {
 protected:
  u32 countdown(i32 start) {
    const u32 a = spawn(90);
    actor_at(a)->local0 = start;
    // Code 0 loads the count from local0, so local0 has to be written first. It leaves the state
    // word alone, which is why a countdown set running beforehand keeps running.
    countdown_notify(a, 0);
    return a;
  }
  // Runs n updates; the frames (1-based) at which the remaining count changed.
  std::vector<int> counts(u32 a, int n) {
    std::vector<int> at;
    for (int f = 1; f <= n; ++f) {
      const i32 before = countdown_remaining;
      countdown_update(a);
      if (countdown_remaining != before) at.push_back(f);
    }
    return at;
  }
};

TEST_F(Countdown, HoldsUntilRunningThenCountsEvery30FramesToExpiry) {
  // Updates made while the state is 0 do not advance the 30-frame interval: after 100 of them the
  // first change still comes 30 frames into running.
  countdown_state = 0;
  const u32 a = countdown(3);
  EXPECT_EQ(countdown_remaining.get(), 3);
  EXPECT_EQ(actor_at(a)->cull_margin, kNeverCulled);
  EXPECT_TRUE(counts(a, 100).empty());
  countdown_state = kCountdownRunning;
  // Three counts take 90 frames. The other 110 updates change nothing, because reaching 0 has set
  // the expired state.
  EXPECT_EQ(counts(a, 200), (std::vector<int>{30, 60, 90}));
  EXPECT_EQ(countdown_remaining.get(), 0);
  EXPECT_EQ(countdown_state.get(), kCountdownExpired);
  // Another code (the actor removed) clears the four words.
  level_pickup_tally = 17, countdown_spare = 4;
  countdown_notify(a, 1);
  EXPECT_EQ(countdown_remaining.get(), 0);
  EXPECT_EQ(level_pickup_tally.get(), 0);
  EXPECT_EQ(countdown_state.get(), 0);
  EXPECT_EQ(countdown_spare.get(), 0);
}

TEST_F(Countdown, AStartOfZeroOrLessExpiresAtItsFirstCount) {
  for (const i32 start : {0, -5}) {
    // The previous start value left the state expired, which would stop this one from counting.
    countdown_state = kCountdownRunning;
    const u32 a = countdown(start);
    EXPECT_EQ(counts(a, 29).size(), 0u);
    countdown_update(a);
    // The count is lowered before it is tested, so a start of 0 ends at -1 and -5 at -6, both on
    // the 30th update.
    EXPECT_EQ(countdown_remaining.get(), start - 1);
    EXPECT_EQ(countdown_state.get(), kCountdownExpired);
    EXPECT_TRUE(counts(a, 100).empty());
  }
}

class DepthBlock : public MoversTest {
 protected:
  void SetUp() override {
    MoversTest::SetUp();
    actors().type(0, 2);
    // The view centre lies 160 px right of and 120 px below the camera position, at (1160, 620).
    camera_position_x = fx(1000), camera_position_y = fx(500);
  }
  u32 block(i32 x, i32 y) {
    const u32 a = spawn(91, x, y);
    depth_block_create(a);
    return a;
  }
};

TEST_F(DepthBlock, FacesMoveAtHalfAndTwiceTheOffsetFromTheViewCentre) {
  const u32 a = block(1160, 620);  // at the view's centre
  const u32 far = static_cast<u32>(actor_at(a)->local0), near = static_cast<u32>(actor_at(a)->local1);
  ASSERT_NE(far, 0u);
  ASSERT_NE(near, 0u);
  EXPECT_EQ(actor_at(a)->flags & kActorListMask, 3u);
  EXPECT_EQ(actor_at(far)->flags & kActorListMask, 2u);
  EXPECT_EQ(actor_at(near)->flags & kActorListMask, 6u);
  EXPECT_EQ(actor_at(far)->frame, 1);
  EXPECT_EQ(actor_at(near)->frame, 2);
  EXPECT_EQ(actor_at(far)->update, 0u);
  EXPECT_EQ(actor_at(near)->draw, kPathObjectDrawEntry);
  EXPECT_EQ(static_cast<u32>(actor_at(a)->local7), kDepthBlockFlags);
  depth_block_update(a);
  for (const u32 f : {far, near}) {
    EXPECT_EQ(actor_at(f)->x, fx(1160));
    EXPECT_EQ(actor_at(f)->y, fx(620));
  }
  // The block is now (40, -21) px from the centre. The far face ends at half of that, x 1180, and
  // the near face at twice, x 1240. Halving is done in fixed point, so the half pixel survives:
  // 599 + 10.5 = 609.5.
  actor_at(a)->x = fx(1160 + 40), actor_at(a)->y = fx(620 - 21);
  depth_block_update(a);
  EXPECT_EQ(actor_at(far)->x, fx(1200 - 20));
  EXPECT_EQ(actor_at(far)->y, fx(599) + 0xA8000);  // -21 px >> 1 is -10.5 px
  EXPECT_EQ(actor_at(near)->x, fx(1200 + 40));
  EXPECT_EQ(actor_at(near)->y, fx(599 - 21));
}

TEST_F(DepthBlock, ACullRemovesBothFacesAndFailedSpawnsLeaveTheFieldsZero) {
  const u32 a = block(1100, 600);
  const u32 far = static_cast<u32>(actor_at(a)->local0), near = static_cast<u32>(actor_at(a)->local1);
  // The faces are separate actors, so a culled block has to take them with it.
  fakes().culled.insert(a);
  depth_block_update(a);
  EXPECT_NE(actor_at(far)->flags & kActorRemoved, 0u);
  EXPECT_NE(actor_at(near)->flags & kActorRemoved, 0u);
  actor_free_removed();
  // One record left: the block has no faces, and still updates and draws.
  std::vector<u32> filler;
  // Spawning until 0 comes back exhausts the pool. Removal just marks a record; the freeing call
  // below makes it available, and the block itself then uses that one record.
  for (u32 f = actor_spawn(60, 0, 0, 0); f != 0; f = actor_spawn(60, 0, 0, 0)) filler.push_back(f);
  actor_remove(filler.back());
  actor_free_removed();
  const u32 b = actor_spawn(91, fx(1100), fx(600), world().common_set());
  ASSERT_NE(b, 0u);
  depth_block_create(b);
  EXPECT_EQ(actor_at(b)->local0, 0);
  EXPECT_EQ(actor_at(b)->local1, 0);
  depth_block_update(b);
  fakes().log.clear();
  depth_block_draw(b);
  // Both passes are still drawn although the block has no faces.
  EXPECT_EQ(calls("warped").size(), 2u);
}

TEST_F(DepthBlock, SidesJoinTheEdgesFacingTheViewCentre) {
  struct row {
    i32 dx, dy;    // block offset from the view centre, px
    u32 joined_y;  // 0: top edges (y0) joined, 1: bottom (y1)
    u32 joined_x;  // 0: left edges (x0), 1: right (x1)
  };
  // A positive offset joins the top or left edges, while zero or a negative one joins the bottom
  // or right. For (10, -5) that means the bottom edges and the left edges.
  for (const row& r :
       {row{10, 10, 0, 0}, row{-10, -10, 1, 1}, row{0, 0, 1, 1}, row{1, 1, 0, 0}, row{10, -5, 1, 0}}) {
    // A frame whose box is 16 px square round the actor.
    const u32 f = actors().frame();
    wr32(f, static_cast<u32>(fx(-8))), wr32(f + 4, static_cast<u32>(fx(-8)));
    wr32(f + 8, static_cast<u32>(fx(8))), wr32(f + 12, static_cast<u32>(fx(8)));
    // The one frame fills all three places, so the far face on frame 1 and the near face on frame
    // 2 have the same box.
    const u32 set = actors().sprite_set({{f, f, f}}, false);
    const u32 a = spawn(91, 1160 + r.dx, 620 + r.dy);
    actor_at(a)->sprite_set = set;
    depth_block_create(a);
    const u32 far = static_cast<u32>(actor_at(a)->local0), near = static_cast<u32>(actor_at(a)->local1);
    actor_at(far)->anim = actor_at(near)->anim = 0;
    depth_block_update(a);
    fakes().log.clear();
    depth_block_draw(a);
    const auto w = calls("warped");
    ASSERT_EQ(w.size(), 2u);
    // Expected corners are screen positions: the face's position less the camera's, then 8 px to
    // either side.
    const auto edge_x = [&](u32 face, u32 which) {
      return static_cast<u32>(actor_at(face)->x - fx(1000) + fx(which ? 8 : -8));
    };
    const auto edge_y = [&](u32 face, u32 which) {
      return static_cast<u32>(actor_at(face)->y - fx(500) + fx(which ? 8 : -8));
    };
    EXPECT_EQ(w[0].args[1], 0u);
    EXPECT_EQ(w[1].args[1], 1u);
    // Pass 0's corners all lie on the joined horizontal edges of the two faces.
    for (const u32 c : {3u, 5u})
      EXPECT_TRUE(w[0].args[c] == edge_y(far, r.joined_y) || w[0].args[c] == edge_y(near, r.joined_y))
          << r.dx << "," << r.dy;
    for (const u32 c : {7u, 9u})
      EXPECT_TRUE(w[0].args[c] == edge_y(far, r.joined_y) || w[0].args[c] == edge_y(near, r.joined_y))
          << r.dx << "," << r.dy;
    // With dy 0 both faces share their height and the edges coincide. With dy 10 they lie 5 and 20
    // px below the centre, so the two corners must differ.
    if (r.dy != 0) {
      EXPECT_NE(w[0].args[3], w[0].args[9]) << "one edge of each face";
    }
    // Pass 1's corners lie on the joined vertical edges.
    for (const u32 c : {2u, 4u, 6u, 8u})
      EXPECT_TRUE(w[1].args[c] == edge_x(far, r.joined_x) || w[1].args[c] == edge_x(near, r.joined_x))
          << r.dx << "," << r.dy;
    // Rows spawn three actors apiece, and these are released before the next row starts.
    actor_remove(a), actor_remove(far), actor_remove(near);
    actor_free_removed();
  }
}

TEST_F(DepthBlock, ContactIsSolid) {
  const u32 a = block(1100, 600), c = scratch(64);
  depth_block_contact(a, c);
  EXPECT_EQ(calls("solid").size(), 1u);
}

TEST_F(Countdown, ThePinnedDrawAndTheEdgeMarker) {
  const u32 a = spawn(92);
  actor_at(a)->anim = 13;
  actor_at(a)->drawn_x = 5, actor_at(a)->drawn_y = 6;
  // The drawn position is overwritten with the actor's own for animation 13, whereas animation 12
  // below keeps its 5.
  script_draw_pinned(a);
  EXPECT_EQ(actor_at(a)->drawn_x, actor_at(a)->x);
  EXPECT_EQ(actor_at(a)->drawn_y, actor_at(a)->y);
  const u32 b = spawn(92);
  actor_at(b)->anim = 12;
  actor_at(b)->drawn_x = 5;
  script_draw_pinned(b);
  EXPECT_EQ(actor_at(b)->drawn_x, 5);

  // Two tracks take the marker's edge; the marker despawns.
  const u32 keys = actors().keys({tov_test::key_spec{}});
  const u32 t1 = actors().track(keys, 1, 0), t2 = actors().track(keys, 1, 0);
  const u32 m = spawn(93);
  // The marker carries the new margin in local0. Running it once stores that value in the global
  // word and in both existing tracks, after which the marker is finished.
  actor_at(m)->local0 = 0x123456;
  track_edge_marker_run(m);
  EXPECT_EQ(track_window_margin.get(), 0x123456);
  EXPECT_EQ(guest_rec<activation_track>(t1)->margin, 0x123456);
  EXPECT_EQ(guest_rec<activation_track>(t2)->margin, 0x123456);
  EXPECT_EQ(calls("despawn").size(), 1u);
}

}  // namespace
}  // namespace movers_test
