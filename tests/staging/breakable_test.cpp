// The breakable prop: six pieces thrown from its hot spots (judged by a model written apart),
// their speeds at the edges of the formulas, the pieces' flight, sparks and play area.
#include <sstream>

#include "game/actors/pool.h"
#include "game/actors/staging.h"
#include "game/objects/burning.h"
#include "game/platform/crt.h"
#include "staging_fixture.h"
#include "support/process.h"

namespace staging_test {
namespace {

// The C runtime's draw after n draws from this seed.
i32 draw_after(u32 seed, int n) {
  // The n draws are thrown away and the next one is returned, so a match with a live crt_rand()
  // shows that the code under test used n draws since the same seed.
  crt_srand(seed);
  for (int i = 0; i < n; ++i) crt_rand();
  return crt_rand();
}

class Breakable : public StagingTest {
 protected:
  // A prop whose frame has these hot spots; pieces (anim 3, frames 1-6) have hot spots of their
  // own only when asked.
  u32 breakable(const hot_spots& spots, bool piece_spots = false) {
    // The update picks piece frames 1 to 6, so seven are built and index 0 is only a filler.
    std::vector<u32> pieces;
    for (int i = 0; i < 7; ++i)
      pieces.push_back(piece_spots ? frame({{px(1), px(2)}, {0, 0}, {0, 0}, {0, 0}}) : frame({}));
    const u32 a = prop_of(300, 300, {{frame(spots)}, {}, {}, pieces});
    // Flips would mirror the hot spots, and the tests expect a piece at the prop's place plus the
    // plain offset.
    actor_at(a)->flags &= ~(kActorFlipX | kActorFlipY);
    return a;
  }
  // A nonzero local4 is the break signal. The update sets it back to 0, so it must be set again
  // before each break.
  static u32 break_once(u32 a) {
    actor_at(a)->local4 = 1;
    breakable_prop_update(a);
    return a;
  }
};

TEST_F(Breakable, SixPiecesMatchTheModel) {
  const hot_spots spots = {{px(30), -px(60)}, {-px(30), -px(60)},   {px(2), -px(20)},
                           {-px(3), px(10)},  {0x12345, -0x3A0000}, {-0x0F0000, -0x500000}};
  for (u32 seed : {1u, 12345u, 0xDEADBEEFu}) {
    // Removed and freed before the next seed, so that of_type(232) finds the pieces of this seed
    // alone.
    actor_remove_all();
    actor_free_removed();
    const u32 a = breakable(spots);
    // Seeded after the prop is built and right before the break, so that the first draw belongs to
    // the first piece, as in the model.
    crt_srand(seed);
    break_once(a);
    EXPECT_EQ(actor_at(a)->local4, 0);
    std::ostringstream in;
    in << seed << "\n";
    // The offsets go over as raw 16.16 numbers; 0x12345 is a little over 1 px, so the model has to
    // round fractions the same way.
    for (const auto& [dx, dy] : spots) in << dx << " " << dy << "\n";
    tov_test::process_options opt;
    opt.stdin_data = in.str();
    const auto r = tov_test::run_process(
        {"/usr/bin/env", "python3", std::string(TOV_SOURCE_DIR) + "/tests/staging/breakable_model.py"}, opt);
    // A model that failed to run has no useful output, so the test stops here and shows its error
    // text.
    ASSERT_EQ(r.status, 0) << r.err;
    std::ostringstream got;
    const std::vector<u32> pieces = of_type(232);
    ASSERT_EQ(pieces.size(), 6u);
    // Each is placed just after the prop: the last thrown comes first.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
      const actor* p = actor_at(*it);
      // The order of these four numbers is the model's output format; both sides are compared as
      // one text.
      got << p->frame << " " << p->local5 << " " << p->vy << " " << p->vx << "\n";
      EXPECT_EQ(p->anim, 3);
      EXPECT_EQ(p->local0, kPieceRole);
      EXPECT_EQ(p->ay, 0x10000);
      EXPECT_EQ(p->ax, 0);
      EXPECT_EQ(p->draw, kBurnDrawEntry);
      EXPECT_NE(p->flags2 & kActor2Transform, 0u);
      EXPECT_EQ(p->sprite_set, actor_at(a)->sprite_set);
    }
    EXPECT_EQ(got.str(), r.out) << "seed " << seed;
    // The last in the list is the first thrown, from the first hot spot: 300 + 30 = 330 and 300 -
    // 60 = 240.
    EXPECT_EQ(actor_at(pieces.back())->x, px(330));
    EXPECT_EQ(actor_at(pieces.back())->y, px(240));
  }
}

// Both -1 and -4 px give n = -1, since the division rounds down. The random part is then 0 and the
// speed is n itself, -1 px.
TEST_F(Breakable, SpeedsAtTheEdgesOfTheFormulas) {
  struct {
    i32 dx, dy;
    i32 vx_px;  // -99: any
    bool vy_zero;
  } cases[] = {
      {0, -px(20), 0, true},               // m = 0: no vertical speed
      {px(3) + 0xFFFF, -px(20), 0, true},  // n = 0 below 4 px
      {-1, -px(20), -1, true},             // n = -1: r mod -1 is 0
      {-px(4), -px(20), -1, true},
  };
  for (const auto& k : cases) {
    actor_remove_all();
    actor_free_removed();
    break_once(breakable({{k.dx, k.dy}}));
    const auto pieces = of_type(232);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(actor_at(pieces[0])->vx, px(k.vx_px)) << k.dx;
    EXPECT_EQ(actor_at(pieces[0])->vy == 0, k.vy_zero);
  }
}

TEST_F(Breakable, SkippedHotSpotsDrawNoRandomAndTwoBreaksThrowTwelve) {
  const u32 a = breakable({{0, 0}, {0, 0}});
  crt_srand(5);
  break_once(a);
  EXPECT_EQ(of_type(232).size(), 2u);
  const i32 next = crt_rand();
  EXPECT_EQ(next, draw_after(5, 2)) << "one draw per piece thrown";
  actor_remove_all();
  actor_free_removed();
  // The script calls counted at the end are those of the three updates of b, so the earlier ones
  // are dropped here.
  tov_test::neighbour_log().clear();
  const u32 b = breakable({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
  break_once(b);
  break_once(b);
  EXPECT_EQ(of_type(232).size(), 12u);
  // This update has no signal, yet it still runs the script, which makes three script calls for
  // two breaks.
  breakable_prop_update(b);
  EXPECT_EQ(of_type(232).size(), 12u) << "no signal, no break";
  EXPECT_EQ(calls("actor_script_update").size(), 3u);
}

TEST_F(Breakable, PiecesFlyDrawOneRandomEachFrameAndLeaveOnlyAtThreeSides) {
  const u32 a = breakable({{0, 0}});
  break_once(a);
  const u32 p = of_type(232).at(0);
  actor* r = actor_at(p);
  // Speed changes before place: 2 px + 0x8000 is 2.5 px, which moves x to 302.5 px, while -1 px +
  // 1 px is 0 and leaves y alone.
  r->x = px(300), r->y = px(300), r->vx = px(2), r->vy = -px(1), r->ay = 0x10000, r->ax = 0x8000;
  // The angle gains local5 and wraps: 0xFF0000 + 0x20000 is 0x1010000, kept as 0x010000.
  r->angle = 0x00FF0000, r->local5 = 0x20000;
  crt_srand(9);
  breakable_prop_update(p);
  const i32 next = crt_rand();
  EXPECT_EQ(next, draw_after(9, 1)) << "one draw even without a spark";
  EXPECT_EQ(r->vx, px(2) + 0x8000);
  EXPECT_EQ(r->x, px(302) + 0x8000);
  EXPECT_EQ(r->vy, 0);
  EXPECT_EQ(r->y, px(300));
  EXPECT_EQ(r->angle, 0x010000);
  EXPECT_TRUE(of_type(92).empty()) << "its frame has no hot spots";
  // The limits themselves are inside: x from 224 to 1408 and y up to 672. There is no upper side,
  // so a piece far above stays.
  struct {
    i32 x, y;
    bool stays;
  } places[] = {{224, 672, true},  {1408, 0, true},    {300, -20000, true},
                {223, 300, false}, {1409, 300, false}, {300, 673, false}};
  for (const auto& k : places) {
    // Looked up again on each pass, because a piece that left was replaced by a new one.
    const u32 q = of_type(232).empty() ? 0 : of_type(232)[0];
    ASSERT_NE(q, 0u);
    // With no speed or acceleration the update tests exactly the place written here.
    actor_at(q)->vx = actor_at(q)->vy = actor_at(q)->ax = actor_at(q)->ay = 0;
    actor_at(q)->x = px(k.x), actor_at(q)->y = px(k.y);
    breakable_prop_update(q);
    EXPECT_EQ(of_type(232).size() == 1, k.stays) << k.x << " " << k.y;
    if (!k.stays) {
      actor_free_removed();
      break_once(a);
    }
  }
}

TEST_F(Breakable, PieceSparksFromTheHotSpotTheRandomPicks) {
  const u32 a = breakable({{0, 0}}, true);
  break_once(a);
  const u32 p = of_type(232).at(0);
  // A piece at rest keeps its place through the update, so each spark can be measured from it.
  actor_at(p)->vx = actor_at(p)->vy = actor_at(p)->ay = actor_at(p)->local5 = actor_at(p)->angle = 0;
  // Seeds whose first draw is 0 mod 4 (hot spot 0 at (1, 2) px) and otherwise.
  for (u32 seed = 0; seed < 40; ++seed) {
    // Seeded twice: the first draw is read here to learn the choice, then the seed is put back so
    // that the update draws the same number.
    crt_srand(seed);
    const i32 r = crt_rand();
    crt_srand(seed);
    breakable_prop_update(p);
    const auto sparks = of_type(92);
    ASSERT_EQ(sparks.size(), 1u);
    const actor* s = actor_at(sparks[0]);
    EXPECT_EQ(s->x, actor_at(p)->x + (r % 4 == 0 ? px(1) : 0)) << seed;
    EXPECT_EQ(s->y, actor_at(p)->y + (r % 4 == 0 ? px(2) : 0));
    EXPECT_EQ(s->anim, 27);
    EXPECT_EQ(s->local0, 3);
    EXPECT_EQ(s->state, 48);
    EXPECT_EQ(s->ay, 0xA000);
    EXPECT_EQ(s->vy_limit, 0x7FFF0000);
    EXPECT_NE(s->flags & kActorMoveY, 0u);
    EXPECT_NE(s->flags2 & kActor2Transform, 0u);
    // The spark is taken away so that the next seed again finds exactly one.
    actor_remove(sparks[0]);
    actor_free_removed();
  }
}

}  // namespace
}  // namespace staging_test
