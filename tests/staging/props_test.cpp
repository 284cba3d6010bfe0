// Sequence props: the installer's count and still sparkles, the burst prop's countdown, bob and
// item hand-over, the burst contact, the ordinary props' bob and burst flag, and the projected
// draws.
#include "game/actors/pool.h"
#include "game/actors/sequence.h"
#include "game/actors/staging.h"
#include "game/collision/projection.h"
#include "game/collision/script_camera.h"
#include "game/platform/crt.h"
#include "staging_fixture.h"

namespace staging_test {
namespace {

class Props : public StagingTest {
 protected:
  void SetUp() override {
    StagingTest::SetUp();
    // The steps are 1, -2, 3, -4 and so on to -10. No two are alike, so a change in y tells which
    // phase was used.
    for (u32 i = 0; i < 10; ++i) prop_bob_table.set(i, static_cast<i32>(i + 1) * (i % 2 == 0 ? 1 : -1));
  }
  u32 burst_prop(i32 side) {
    const u32 b = prop(50, 50);
    actor_at(b)->local0 = kBurstPropRole;
    // Side 0 serves as prop A and 2 as prop B in the alternation test.
    actor_at(b)->local1 = side;
    actor_at(b)->local6 = 100;  // no bob step in these frames
    return b;
  }
  // A contact record of the burst prop with a partner of this class and box kind.
  u32 touch(u32 b, u32 partner_class, u32 kind) {
    // Each call makes a new partner and overwrites the prop's contact fields, so a contact sees
    // what the latest call wrote.
    const u32 partner = prop(0, 0);
    actor_at(partner)->flags = (actor_at(partner)->flags & ~kActorCollisionClassBits) | partner_class << 8;
    actor_at(b)->partner = partner;
    actor_at(b)->contact_info = world().words({kind, 0, 0, 0});
    return world().words({1, 0});
  }
  static void requests(u8 release_a, u8 ready_a, u8 release_b, u8 ready_b) {
    prop_release_a = release_a, prop_ready_a = ready_a, prop_release_b = release_b, prop_ready_b = ready_b;
  }
  // Reads the flags as decimal digits in the order release A, ready A, release B, ready B, so 100
  // means that only A is ready.
  static int flags_now() {
    return prop_release_a.get() * 1000 + prop_ready_a.get() * 100 + prop_release_b.get() * 10 +
           prop_ready_b.get();
  }
};

TEST_F(Props, InstallerSparklesAtEveryEighthCountAndReleasesTheCamera) {
  const u32 a = prop(10, 10);
  actor_at(a)->local0 = kInstallerRole;
  installer_counter = 5;
  sequence_installer = a;
  std::vector<size_t> sparkles;
  // The count starts at 5 and grows by one per update, so the third update reaches 8 and the
  // eleventh reaches 16.
  for (int i = 0; i < 12; ++i) {
    cutscene_prop_update(a);
    sparkles.push_back(of_type(92).size());
  }
  EXPECT_EQ(sparkles, (std::vector<size_t>{0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2}));  // at 8 and 16
  EXPECT_EQ(actor_at(of_type(92)[0])->local0, 8) << "a still sparkle";
  EXPECT_EQ(calls("actor_script_update").size(), 12u);
  EXPECT_EQ(sequence_installer.get(), a);
  // A nonzero local1 makes the installer let go: it clears the shared handle, which until now kept
  // naming it.
  actor_at(a)->local1 = 1;
  cutscene_prop_update(a);
  EXPECT_EQ(sequence_installer.get(), 0u);
}

TEST_F(Props, BothRequestsSetDropB) {
  const u32 a = burst_prop(0);
  requests(1, 1, 1, 1);
  cutscene_prop_update(a);
  // The prop is on side 0, yet ready A alone is what B's hand-over leaves, so with both pairs set
  // B goes first. A's request is dropped as well, and a single item appears.
  EXPECT_EQ(flags_now(), 100);
  const auto items = of_type(234);
  ASSERT_EQ(items.size(), 1u);
  const actor* i = actor_at(items[0]);
  EXPECT_EQ(i->anim, 2);
  EXPECT_EQ(i->frame, 0);
  // The item takes the prop's flags and adds the grabbable bit, without which the player could not
  // pick it up.
  EXPECT_EQ(i->flags, actor_at(a)->flags | kActorGrabbable);
  EXPECT_EQ(i->x, px(50));
  EXPECT_EQ(i->sprite_set, actor_at(a)->sprite_set);
  EXPECT_EQ(members(3).at(1), items[0]) << "placed after the prop";
  EXPECT_EQ(actor_at(a)->frame, 0);
  EXPECT_EQ(calls("actor_start_static_draw").size(), 1u);
}

TEST_F(Props, AAndBAlternate) {
  const u32 a = burst_prop(0), b = burst_prop(2);
  requests(1, 1, 0, 0);  // as the controller's spawn leaves them
  cutscene_prop_update(b);
  EXPECT_TRUE(of_type(234).empty()) << "B is not asked";
  cutscene_prop_update(a);
  // From 1100, A's drop clears its own pair and makes B ready, which reads as 0001. B's drop later
  // does the reverse and ends at 0100, so the two take turns.
  EXPECT_EQ(flags_now(), 1);
  EXPECT_EQ(of_type(234).size(), 1u);
  prop_release_a = 1;
  cutscene_prop_update(a);
  EXPECT_EQ(of_type(234).size(), 1u) << "A is no longer ready";
  prop_release_a = 0;
  prop_release_b = 1;
  cutscene_prop_update(a);
  cutscene_prop_update(b);
  EXPECT_EQ(of_type(234).size(), 2u);
  EXPECT_EQ(flags_now(), 100);
}

// The flags are handed over even when no item could be made; otherwise a full pool would stop the
// alternation for good.
TEST_F(Props, FailedItemSpawnStillHandsOver) {
  const u32 a = burst_prop(0);
  requests(1, 1, 0, 0);
  fill_pool();
  cutscene_prop_update(a);
  EXPECT_EQ(flags_now(), 1);
  EXPECT_EQ(calls("actor_start_static_draw").size(), 1u);
}

TEST_F(Props, BurstPropCountdownBurstsOnlyWhenNegative) {
  const u32 b = burst_prop(0);
  const u32 rec = touch(b, 2, 1);
  burst_prop_contact(b, rec);
  EXPECT_EQ(prop_burst_flag.get(), 0u) << "countdown 0 is not yet negative";
  // One update takes the countdown from 0 to -1, the first value at which a contact may burst the
  // prop.
  cutscene_prop_update(b);
  EXPECT_EQ(actor_at(b)->local2, -1);
  const u32 wrong_class = touch(b, 3, 1), wrong_kind = touch(b, 2, 2);
  burst_prop_contact(b, wrong_class);
  burst_prop_contact(b, wrong_kind);
  wr32(rec, 0);
  burst_prop_contact(b, rec);
  EXPECT_EQ(prop_burst_flag.get(), 0u);
  // A fresh record that meets all the conditions: class 2, box kind 1 and a nonzero first word.
  burst_prop_contact(b, touch(b, 2, 1));
  EXPECT_EQ(prop_burst_flag.get(), 1u);
  EXPECT_EQ(of_type(92).size(), 20u);
  EXPECT_EQ(actor_at(of_type(92)[0])->local0, 3) << "scattering";
  EXPECT_EQ(calls("actor_start_static_vanish").size(), 1u);
  // The burst starts the countdown again at 20, so the prop cannot burst again until twenty
  // updates bring it to 0 and one more makes it negative.
  EXPECT_EQ(actor_at(b)->local2, 20);
  // Back at 0 the frame returns to 1.
  actor_at(b)->frame = 5;
  // Nineteen updates leave 1 on the countdown and the frame untouched; the twentieth reaches 0 and
  // resets the frame.
  for (int i = 0; i < 19; ++i) cutscene_prop_update(b);
  EXPECT_EQ(actor_at(b)->frame, 5);
  cutscene_prop_update(b);
  EXPECT_EQ(actor_at(b)->local2, 0);
  EXPECT_EQ(actor_at(b)->frame, 1);
}

TEST_F(Props, BobStepsEveryThirdFrameThroughTheTable) {
  const u32 a = prop(10, 100), one = prop(10, 100);
  actor_at(one)->local0 = 1;
  // The phase moves on before it is used, so starting at 8 makes the first step use entry 9 and
  // the second wrap to 0.
  for (u32 p : {a, one}) actor_at(p)->local6 = 3, actor_at(p)->local5 = 8;
  std::vector<i32> ys, frames;
  for (int i = 0; i < 9; ++i) {
    // Written again on each pass, so that every update has to put role 1 back to animation 0,
    // frame 0.
    actor_at(one)->anim = 4, actor_at(one)->frame = 2;
    prop_bob_update(a);
    prop_bob_update(one);
    ys.push_back(actor_at(a)->y >> 16);
    frames.push_back(actor_at(a)->frame);
    EXPECT_EQ(actor_at(one)->anim, 0);
    EXPECT_EQ(actor_at(one)->frame, 0);
    EXPECT_EQ(actor_at(one)->y, actor_at(a)->y) << "role 1 still bobs";
  }
  // Phase 9 (-10 px), then 0 (+1 px), then 1 (-2 px).
  EXPECT_EQ(ys, (std::vector<i32>{100, 100, 90, 90, 90, 91, 91, 91, 89}));
  // The frame moves on with every update and wraps after 2, while y changes only on each third
  // one.
  EXPECT_EQ(frames, (std::vector<i32>{1, 2, 0, 1, 2, 0, 1, 2, 0}));
}

TEST_F(Props, BobPhaseOutsideTheTableRestartsAt0) {
  // The phase is raised first and then checked: 9 becomes 10, just past the table, and -5 becomes
  // -4, below it. Both restart at entry 0, which is +1 px.
  for (i32 phase : {37, -5, 9}) {
    const u32 a = prop(10, 100);
    actor_at(a)->local5 = phase;
    // With 1 left on the counter, the very first update makes a step and refills it to 3.
    actor_at(a)->local6 = 1;
    prop_bob_update(a);
    EXPECT_EQ(actor_at(a)->local5, 0) << phase;
    EXPECT_EQ(actor_at(a)->y, px(101));
    EXPECT_EQ(actor_at(a)->local6, 3);
  }
}

// The burst flag is shared and the first prop to see it clears it, so the order of the updates
// decides which prop reacts.
TEST_F(Props, OnlyTheFirstOrdinaryPropSeesABurst) {
  const u32 a = prop(10, 10), b = prop(10, 10);
  prop_burst_flag = 1;
  cutscene_prop_update(a);
  cutscene_prop_update(b);
  EXPECT_EQ(actor_at(a)->anim, 1);
  EXPECT_EQ(actor_at(a)->frame, 0);
  EXPECT_EQ(actor_at(b)->anim, 0);
  EXPECT_EQ(prop_burst_flag.get(), 0u);
}

TEST_F(Props, BobStartTakesARandomPhase) {
  crt_srand(77);
  const i32 expected = crt_rand() % 10;
  // Seeded again so that the start draws the number read above; any other draw in between would
  // change the phase.
  crt_srand(77);
  const u32 a = prop(10, 10);
  prop_bob_start(a);
  EXPECT_EQ(actor_at(a)->local5, expected);
  EXPECT_EQ(actor_at(a)->local6, 3);
  EXPECT_NE(actor_at(a)->flags2 & kActor2Transform, 0u);
}

TEST_F(Props, ProjectedDrawsPutThePositionBackAndClipToTheView) {
  const u32 a = prop(100, 60);
  // At this zoom distances are halved, then the shift is added: x is 100 / 2 = 50 px and y is 60 /
  // 2 + 4 = 34 px.
  camera_zoom = 0x20000;
  camera_shift_y = px(4);
  script_view_left = px(40), script_view_right = px(51), script_view_top = px(0), script_view_bottom = px(35);
  actor_draw_projected(a);
  ASSERT_EQ(calls("sprite_draw_actor").size(), 1u);
  EXPECT_EQ(calls("sprite_draw_actor")[0].args[3], w32(px(50)));
  EXPECT_EQ(calls("sprite_draw_actor")[0].args[4], w32(px(34)));
  EXPECT_EQ(actor_at(a)->flags2 & kActor2Transform, 0u);
  actor_draw_projected_marked(a);
  // The marked draw differs from the plain one by leaving the transform mark on the actor.
  EXPECT_NE(actor_at(a)->flags2 & kActor2Transform, 0u);
  EXPECT_EQ(calls("sprite_draw_actor").size(), 2u);
  struct {
    i32 right, bottom;
    size_t draws;
  } clips[] = {{51, 35, 1}, {50, 35, 0}, {51, 34, 0}};
  for (const auto& c : clips) {
    tov_test::neighbour_log().clear();
    script_view_right = px(c.right), script_view_bottom = px(c.bottom);
    actor_draw_projected_clipped(a);
    EXPECT_EQ(calls("sprite_draw_actor").size(), c.draws) << c.right << " " << c.bottom;
    // Place and scale must be as before whether the draw was made or clipped away.
    EXPECT_EQ(actor_at(a)->x, px(100));
    EXPECT_EQ(actor_at(a)->y, px(60));
    EXPECT_EQ(actor_at(a)->scale_x, 0x10000);
  }
}

}  // namespace
}  // namespace staging_test
