// Byte paths under both movers: wraps in both directions, the step bytes, stopping ends,
// fractional glide speed, slopes, ping-pong, riders, and paths that break the format.
#include "game/actors/path.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

#include "game/actors/actor_words.h"
#include "game/actors/pending_scripts.h"
#include "game/movement/movement.h"
#include "game/player/player.h"
#include "script_fixture.h"

namespace script_test {
namespace {

class Path : public ScriptTest {
 protected:
  // A path over these pairs: u16 to the last pair, the start mark, the pairs, the end mark.
  u32 path(const std::vector<std::pair<u8, u8>>& pairs) {
    code c;
    c.w16(static_cast<i32>(2 + 2 * pairs.size())).b(kPathMark).b(0);
    for (const auto& [dx, dy] : pairs) c.b(dx).b(dy);
    c.b(kPathMark).b(0);
    return place(c);
  }
  u32 walker(u32 start, u32 flags = 0, u32 pos_offset = 4) {
    const u32 a = spawn(0, 0);
    actor* r = actor_at(a);
    r->path_start = start;
    r->path_pos = start + pos_offset;
    r->path_flags = flags;
    r->state = 6;
    r->pending_state = -1;
    return a;
  }
  static i32 x_px(u32 a) { return actor_at(a)->x >> 16; }
  static i32 y_px(u32 a) { return actor_at(a)->y >> 16; }
};

TEST_F(Path, AdvanceWrapsAndStops) {
  struct advance_case {
    const char* name;
    std::vector<std::pair<u8, u8>> pairs;
    u32 flags, pos_offset;
    i32 n;
    i32 x, y;
    u32 pos_after;  // offset from the start
    bool end_bit;
  };
  const std::vector<advance_case> cases = {
      {"forward wrap applies P1 in the wrapping step", {{1, 0}, {2, 0}, {4, 0}}, 0, 4, 4, 8, 0, 6, true},
      {"reverse from P1 wraps to Pk negated", {{1, 0}, {2, 0}, {4, 0}}, kPathReverse, 4, 2, -5, 0, 6, true},
      {"0x7F, 0x3F and 0x40", {{0x7F, 0x3F}, {0x40, 0}}, 0, 4, 2, -1 - 64, 63, 8, false},
      {"bit 7 takes no part", {{0x82, 0xC1}}, 0, 4, 1, 2, -63, 6, false},
      {"0x40 reversed is its own negation", {{0x40, 0x40}}, kPathReverse, 4, 1, -64, -64, 2, false},
      {"n 0 changes nothing", {{1, 1}}, 0, 4, 0, 0, 0, 4, false},
      {"negative n takes no step", {{1, 1}}, 0, 4, -3, 0, 0, 4, false},
  };
  for (const advance_case& c : cases) {
    const u32 start = path(c.pairs);
    const u32 a = walker(start, c.flags, c.pos_offset);
    EXPECT_EQ(actor_path_advance(a, c.n), start + c.pos_after) << c.name;
    EXPECT_EQ(x_px(a), c.x) << c.name;
    EXPECT_EQ(y_px(a), c.y) << c.name;
    EXPECT_EQ(actor_at(a)->path_pos, start + c.pos_after) << c.name;
    EXPECT_EQ((actor_at(a)->flags2 & kActor2PathEnd) != 0, c.end_bit) << c.name;
  }
}

TEST_F(Path, StopAtEndAfterThreeOfFiveSteps) {
  const u32 start = path({{1, 0}, {1, 0}, {1, 0}});
  const u32 a = walker(start, kPathStopAtEnd);
  EXPECT_EQ(actor_path_advance(a, 5), 7u);
  EXPECT_EQ(x_px(a), 3);
  EXPECT_EQ(actor_at(a)->path_pos, start + 4);
  EXPECT_EQ(actor_at(a)->pending_state, 7);
}

TEST_F(Path, GlideCarriesTheFraction) {
  const u32 start = path(std::vector<std::pair<u8, u8>>(20, {1, 0}));
  const u32 a = walker(start);
  actor_at(a)->path_accum = 0x18000;
  std::vector<i32> per_frame;
  for (int i = 0; i < 4; ++i) {
    const i32 before = x_px(a);
    actor_path_glide(a);
    per_frame.push_back(x_px(a) - before);
  }
  EXPECT_EQ(per_frame, (std::vector<i32>{1, 2, 1, 2}));
  EXPECT_EQ(actor_at(a)->ay, 1 << 25);
  // Acceleration up to the limit, never below 0.
  const u32 b = walker(start);
  actor_at(b)->path_speed = 0x8000;
  actor_at(b)->path_max = 0x10000;
  for (int i = 0; i < 4; ++i) actor_path_glide(b);
  EXPECT_EQ(actor_at(b)->path_accum, 0x10000);
  actor_at(b)->path_speed = -0x40000;
  actor_path_glide(b);
  EXPECT_EQ(actor_at(b)->path_accum, 0);
}

TEST_F(Path, SlopeSpeedAtZeroFlipsUncounted) {
  // Going up (dy < 0) uses the one step's speed up: the turn is not counted, so the pair is
  // read again downwards, which gives the speed back.
  const u32 start = path({{1, 0x7F}, {1, 0x7F}, {1, 0x7F}});
  const u32 a = walker(start, kPathSlopeSpeed);
  actor_at(a)->path_accum = 0x10000;
  actor_at(a)->path_speed = 0x10000;
  actor_path_glide(a);
  EXPECT_NE(actor_at(a)->path_flags & kPathReverse, 0u);
  EXPECT_EQ(x_px(a), 0);
  EXPECT_EQ(y_px(a), 0);
  EXPECT_EQ(actor_at(a)->path_accum, 0x10000);
  EXPECT_EQ(actor_at(a)->ay, -(1 << 25));
  EXPECT_EQ(actor_at(a)->path_pos, start + 2);
}

TEST_F(Path, TheMostNegativeSlopeSpeedWraps) {
  // Up the slope the speed is subtracted: 0x80000000 wraps to itself, as the game's arithmetic.
  const u32 start = path({{1, 0x7F}, {1, 0x7F}});
  const u32 a = walker(start, kPathSlopeSpeed);
  actor_at(a)->path_accum = 0x10000;
  actor_at(a)->path_speed = static_cast<i32>(0x80000000u);
  testing::internal::CaptureStderr();
  actor_path_glide(a);
  const std::string err = testing::internal::GetCapturedStderr();
  // Up: 0x10000 - 0x80000000 turns to 0x7FFF0000; down again: + 0x80000000 turns back to 0x10000.
  EXPECT_EQ(actor_at(a)->path_accum, 0x10000);
  EXPECT_EQ(actor_at(a)->path_flags & kPathReverse, 0u);
  EXPECT_NE(err.find("turns twice"), std::string::npos) << err;
}

TEST_F(Path, NoSpeedOnTheFlatTurnsTwiceThenStands) {
  // A whole step of fraction from the data with no speed: each read turns it, uncounted.
  const u32 start = path({{1, 0}, {1, 0}});
  const u32 a = walker(start, kPathSlopeSpeed);
  actor_at(a)->path_frac = 0x10000;
  testing::internal::CaptureStderr();
  actor_path_glide(a);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("turns twice"), std::string::npos);
  EXPECT_EQ(x_px(a), 0);
  for (int i = 0; i < 3; ++i) actor_path_glide(a);
  EXPECT_EQ(x_px(a), 0);
  EXPECT_EQ(actor_at(a)->path_accum, 0);
}

TEST_F(Path, PingPongTurnsAtTheMarks) {
  const u32 start = path({{1, 0}, {2, 0}});
  const u32 a = walker(start, kPathPingPong);
  actor_at(a)->path_accum = 0x30000;  // three steps a frame
  actor_path_glide(a);
  // P1, P2, then the end mark turns back: the wrap pair is P2, walked negated.
  EXPECT_EQ(x_px(a), 1 + 2 - 2);
  EXPECT_NE(actor_at(a)->path_flags & kPathReverse, 0u);
  EXPECT_EQ(actor_at(a)->path_pos, start + 4);
}

TEST_F(Path, RiderWait) {
  const u32 start = path(std::vector<std::pair<u8, u8>>(8, {1, 0}));
  const u32 player = spawn();
  for (bool keep : {false, true}) {
    const u32 a = walker(start, kPathWaitForRider | (keep ? kPathKeepGoing : 0));
    actor_at(a)->path_accum = 0x10000;
    player_actor = player;
    actor_at(player)->support = 0;
    actor_path_glide(a);
    EXPECT_EQ(x_px(a), 0) << keep;
    actor_at(player)->support = a;
    actor_path_glide(a);
    EXPECT_EQ(x_px(a), 1) << keep;
    actor_at(player)->support = 0;
    actor_path_glide(a);
    EXPECT_EQ(x_px(a), keep ? 2 : 1) << keep;
    EXPECT_EQ((actor_at(a)->path_flags & kPathRidden) != 0, keep);
  }
  // The contact words count as riding too; without a player nothing does.
  const u32 b = walker(start, kPathWaitForRider);
  actor_at(b)->path_accum = 0x10000;
  player_carrier = b;
  actor_path_glide(b);
  EXPECT_EQ(x_px(b), 1);
  player_actor = 0;
  actor_path_glide(b);
  EXPECT_EQ(x_px(b), 1);
  player_carrier = 0;
}

TEST_F(Path, WithoutStartTheGlideRestsAndTheAdvanceReadsAtItsPosition) {
  const u32 pairs = place(code().b(1).b(2).b(1).b(2).b(kPathMark).b(0).b(5).b(5));
  const u32 a = walker(0);
  actor_at(a)->path_pos = pairs;
  actor_at(a)->path_accum = 0x30000;
  actor_path_glide(a);
  EXPECT_EQ(x_px(a), 0);
  // A mark ends the walk there (its wrap would read near guest 0).
  EXPECT_EQ(actor_path_advance(a, 5), pairs + 4);
  EXPECT_EQ(x_px(a), 2);
  EXPECT_EQ(y_px(a), 4);
  EXPECT_NE(actor_at(a)->flags2 & kActor2PathEnd, 0u);
}

TEST_F(Path, HostilePathsStayBetweenTheirMarks) {
  testing::internal::CaptureStderr();
  // A position past the end mark reads as the end mark: a wrap to P1.
  const u32 start = path({{1, 0}, {2, 0}});
  const u32 a = walker(start, 0, 40);
  actor_path_advance(a, 1);
  EXPECT_EQ(x_px(a), 1);
  EXPECT_EQ(actor_at(a)->path_pos, start + 6);
  // A path without its end mark wraps at the length its first word names.
  const u32 open = place(code().w16(4).b(kPathMark).b(0).b(1).b(0).b(1).b(0).b(1).b(0).b(1).b(0));
  const u32 b = walker(open);
  actor_path_advance(b, 10);
  EXPECT_EQ(x_px(b), 10) << "every read, marks included, stays at +4 .. +6";
  // A length word that runs past memory: not walked.
  const u32 tail = tov_test::actor_world::kDataBase + tov_test::actor_world::kDataSize - 4;
  wr16(tail, 0x4000);
  const u32 c = walker(tail);
  actor_at(c)->path_accum = 0x10000;
  actor_path_glide(c);
  actor_path_advance(c, 3);
  EXPECT_EQ(x_px(c), 0);
  // Without a start, a position outside memory ends the walk.
  const u32 d = walker(0);
  actor_at(d)->path_pos = 0x70000000;
  EXPECT_EQ(actor_path_advance(d, 2), 0x70000000u);
  // A negative glide speed with slopes takes no step.
  const u32 e = walker(start, kPathSlopeSpeed);
  actor_at(e)->path_accum = -0x30000;
  actor_path_glide(e);
  EXPECT_EQ(x_px(e), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("runs outside guest memory"), std::string::npos) << err;
  EXPECT_NE(err.find("walk ended"), std::string::npos) << err;
}

TEST_F(Path, AProvenPathIsCheckedAgainWhenItsLengthChanges) {
  testing::internal::CaptureStderr();
  const u32 tail = tov_test::actor_world::kDataBase + tov_test::actor_world::kDataSize - 8;
  guest_copy_in(tail, std::array<u8, 8>{4, 0, kPathMark, 0, 1, 0, kPathMark, 0}.data(), 8);
  const u32 a = walker(tail);
  actor_at(a)->path_accum = 0x10000;
  actor_path_glide(a);
  EXPECT_EQ(x_px(a), 1);
  wr16(tail, 0x4000);
  actor_path_glide(a);
  EXPECT_EQ(x_px(a), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("runs outside guest memory"), std::string::npos) << err;
}

TEST_F(Path, APathOverItsOwnRecordReadsTheWordsTheStepsWrite) {
  // The path lies over vy_limit, ay and local0: its second pair is ay's upper half, which the
  // first step rewrites to (0, 6).
  const u32 a = walker(0);
  actor* r = actor_at(a);
  r->vy_limit = 0x00810006;
  r->ay = 3;
  r->local0 = kPathMark;
  r->path_start = a + offsetof(actor, vy_limit);
  r->path_pos = a + offsetof(actor, ay);
  r->path_accum = 0x20000;
  actor_path_glide(a);
  EXPECT_EQ(x_px(a), 3);
  EXPECT_EQ(y_px(a), 6);
  EXPECT_EQ(r->ay, 0);
  EXPECT_EQ(r->path_pos, a + offsetof(actor, local0));
}

}  // namespace
}  // namespace script_test
