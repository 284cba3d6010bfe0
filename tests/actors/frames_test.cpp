// Frame lookups with and without range checks, the end slot's rules, hot spots turned by
// flips, scale and angle, and drawing with a borrowed frame.
#include "game/actors/frames.h"

#include <gtest/gtest.h>

#include "actor_fixture.h"
#include "game/platform/ui_strings.h"

namespace actor_test {
namespace {

// One actor, spawned on the checked sprite set, and a second set with the same frames but no range
// checks, so both can be held to the same answers. Animation 0 holds f0_ and f1_, animation 1
// holds f2_.
class Frames : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    world().type(1, 0);
    // Hot spots in 16.16: set 0 has (10, 0), set 1 is empty, and set 2 has (8.5, 0) and (3, -2).
    // The fraction is there to expose rounding.
    f0_ = world().frame({{{10 << 16, 0}}, {}, {{0x88000, 0}, {3 << 16, -(2 << 16)}}});
    f1_ = world().frame();
    f2_ = world().frame();
    checked_ = world().sprite_set({{f0_, f1_}, {f2_}}, true);
    unchecked_ = world().sprite_set({{f0_, f1_}, {f2_}}, false);
    a_ = actor_spawn(1, 0, 0, checked_);
    out_ = world().alloc(8);
  }
  void at(i32 anim, i32 frame) { actor_at(a_)->anim = anim, actor_at(a_)->frame = frame; }
  std::pair<i32, i32> hot(u32 set, u32 index, u32* found = nullptr) {
    // The marker values show whether the call wrote its outputs; a failed lookup has to leave them
    // alone.
    wr32(out_, 0xDEAD), wr32(out_ + 4, 0xDEAD);
    const u32 r = actor_frame_hot_spot(a_, set, index, out_, out_ + 4);
    if (found) *found = r;
    return {static_cast<i32>(rd32(out_)), static_cast<i32>(rd32(out_ + 4))};
  }
  u32 f0_, f1_, f2_, checked_, unchecked_, a_, out_;
};

// A frame number equal to the count is the end slot. With two frames in animation 0, frame 2 gives
// f0_ from the plain lookup, nothing from the or_null one, and f0_ with the number set back to 0
// from the wrapped one. One step further is refused and leaves the number as it was.
TEST_F(Frames, LookupsAndTheEndSlot) {
  struct row {
    i32 anim, frame;
    u32 current, or_null, wrapped;  // 0 = none; the frame number after the wrapped lookup
    i32 frame_after_wrap;
  };
  for (const u32 set : {checked_, unchecked_}) {
    actor_at(a_)->sprite_set = set;
    const row rows[] = {
        {0, 0, f0_, f0_, f0_, 0}, {0, 1, f1_, f1_, f1_, 1}, {0, 2, f0_, 0, f0_, 0},  // frame = count
        {1, 1, f2_, 0, f2_, 0},   {-1, 0, 0, 0, 0, 0},      {0, -1, 0, 0, 0, -1},
        {0, 3, 0, 0, 0, 3},       {2, 0, 0, 0, 0, 0},  // count + 1, anim = count: refused
    };
    for (const row& r : rows) {
      at(r.anim, r.frame);
      EXPECT_EQ(actor_current_frame(a_), r.current) << r.anim << "," << r.frame;
      EXPECT_EQ(actor_current_frame_or_null(a_), r.or_null) << r.anim << "," << r.frame;
      EXPECT_EQ(actor_current_frame_wrapped(a_), r.wrapped) << r.anim << "," << r.frame;
      EXPECT_EQ(actor_at(a_)->frame, r.frame_after_wrap) << r.anim << "," << r.frame;
      // The saved frame reads the snapshot's words the same way.
      actor_at(a_)->snapshot[kSnapshotAnim] = r.anim, actor_at(a_)->snapshot[kSnapshotFrame] = r.frame;
      // Moves the live numbers to a valid slot, so the next answer can come only from the
      // snapshot.
      at(0, 0);
      EXPECT_EQ(actor_saved_frame(a_), r.current) << r.anim << "," << r.frame;
    }
  }
  actor_at(a_)->sprite_set = 0;
  EXPECT_EQ(actor_current_frame(a_), 0u);
}

TEST_F(Frames, NumbersWhoseTableSpanWouldWrapAreRefused) {
  // 4 * (n + 1) bytes of table wrap to a few bytes for these numbers: the span must still be whole.
  constexpr u32 kNowhere = 0x70000000;
  // The test relies on this address being unreadable; were it mapped, a result of 0 would not show
  // that the span was checked.
  ASSERT_FALSE(guest_span_ok(kNowhere, 4));
  actor_at(a_)->sprite_set = unchecked_;
  // In 32 bits, 4 * (0x3FFFFFFF + 1) becomes 0, 4 * (0x40000000 + 1) becomes 4, and 4 *
  // (0x7FFFFFFF + 1) becomes 0 again.
  for (const i32 n : {0x3FFFFFFF, 0x40000000, 0x7FFFFFFF}) {
    guest_rec<sprite_set>(unchecked_)->animations = kNowhere;
    at(n, 0);
    EXPECT_EQ(actor_current_frame(a_), 0u) << n;
    actor_at(a_)->snapshot[kSnapshotAnim] = n, actor_at(a_)->snapshot[kSnapshotFrame] = 0;
    EXPECT_EQ(actor_saved_frame(a_), 0u) << n;
    // A frame number past an animation whose slots lie nowhere.
    const u32 animations = world().alloc(8);
    // Animation 0 itself can now be looked up, so the refusal must come from the frame step.
    wr32(animations, kNowhere);
    guest_rec<sprite_set>(unchecked_)->animations = animations;
    at(0, n);
    EXPECT_EQ(actor_current_frame_or_null(a_), 0u) << n;
  }
}

// A slot naming no frame record in guest memory is no frame, for every lookup.
TEST_F(Frames, SlotsNamingNothingAreNoFrame) {
  constexpr u32 kNowhere = 0x70000000;
  ASSERT_FALSE(guest_span_ok(kNowhere, 4));
  const u32 last = 0xFFFFFFF0;  // a record that would pass the end of guest memory
  // The end slots lead back to the first frame, so {0, 2} meets the unreadable address and {1, 1}
  // the record at the very top.
  const u32 set = world().sprite_set({{kNowhere, f1_}, {last}}, false);
  actor_at(a_)->sprite_set = set;
  const std::pair<i32, i32> slots[] = {{0, 0}, {0, 2}, {1, 0}, {1, 1}};  // {0, 2}, {1, 1}: the end slot
  for (const auto& [anim, frame] : slots) {
    at(anim, frame);
    EXPECT_EQ(actor_current_frame(a_), 0u) << anim << "," << frame;
    EXPECT_EQ(actor_current_frame_wrapped(a_), 0u) << anim << "," << frame;
    actor_at(a_)->snapshot[kSnapshotAnim] = anim, actor_at(a_)->snapshot[kSnapshotFrame] = frame;
    EXPECT_EQ(actor_saved_frame(a_), 0u) << anim << "," << frame;
    // Starts at 1 so that the 0 expected below has to come from the call.
    u32 found = 1;
    hot(0, 0, &found);
    EXPECT_EQ(found, 0u);
  }
  // The good slot beside the bad one must still resolve.
  at(0, 1);
  EXPECT_EQ(actor_current_frame(a_), f1_);
}

// Each line ends in 1, the type the actor was spawned with, and not in the refused 3, 5, 9 or 2.
// The wording tells whether the animation or the frame was at fault, and whether it was a live or
// a saved one.
TEST_F(Frames, RefusedNumbersSayWhichFormatAndType) {
  debug_print_enabled = 1;
  tov_test::shim_doubles d;
  std::vector<std::string> lines;
  d.replace("OutputDebugStringA", 1, [&](const std::vector<u32>& a) {
    lines.push_back(guest_str(a[0]));
    return 0u;
  });
  world().image().str(frame_bad_anim_format, "anim %d").str(frame_bad_frame_format, "frame %d");
  world()
      .image()
      .str(saved_frame_bad_anim_format, "saved anim %d")
      .str(saved_frame_bad_frame_format, "saved frame %d");
  at(0, 3);
  actor_current_frame(a_);
  at(5, 0);
  actor_current_frame(a_);
  actor_at(a_)->snapshot[kSnapshotAnim] = 0, actor_at(a_)->snapshot[kSnapshotFrame] = 9;
  actor_saved_frame(a_);
  actor_at(a_)->sprite_set = unchecked_;  // past the zero words: the same lines
  at(0, 3);
  actor_current_frame(a_);
  at(2, 0);
  actor_current_frame(a_);
  EXPECT_EQ(lines, (std::vector<std::string>{"frame 1", "anim 1", "saved frame 1", "frame 1", "anim 1"}));
}

// 0x400000 is a quarter turn, so 0x1000000 is a full one; it returns to the same direction but
// cuts 8.5 to 8. The flip row negates 8.5, floors it to -9 and only then doubles it to -18;
// scaling first would give -17.
TEST_F(Frames, HotSpotsTurnWithFlipsScaleAndAngle) {
  struct row {
    const char* what;
    u32 flags;
    i32 scale_x, angle;
    u32 set, index;
    i32 x, y;
  };
  const row rows[] = {
      {"plain", 0, 0x10000, 0, 0, 0, 10 << 16, 0},
      {"quarter turn", 0, 0x10000, 0x400000, 0, 0, 0, 10 << 16},
      {"back a quarter turn", 0, 0x10000, -0x400000, 0, 0, 0, -(10 << 16)},
      {"full turn drops fractions", 0, 0x10000, 0x1000000, 2, 0, 8 << 16, 0},
      {"x-flipped at 2.0: -8.5 floors to -9", kActorFlipX, 0x20000, 0, 2, 0, -(18 << 16), 0},
      {"y-flipped", kActorFlipY, 0x10000, 0, 2, 1, 3 << 16, 2 << 16},
      {"set = word 0 is looked up", 0, 0x10000, 0, 2, 1, 3 << 16, -(2 << 16)},
  };
  for (const row& r : rows) {
    // Keeps the low 16 flag bits and clears the upper ones, so a flip from the row before does not
    // carry over.
    actor_at(a_)->flags = (actor_at(a_)->flags & 0xFFFF) | r.flags;
    actor_at(a_)->scale_x = r.scale_x;
    actor_at(a_)->angle = r.angle;
    u32 found = 0;
    EXPECT_EQ(hot(r.set, r.index, &found), std::make_pair(r.x, r.y)) << r.what;
    EXPECT_EQ(found, 1u) << r.what;
  }
  actor_at(a_)->flags &= 0xFFFF;
  actor_at(a_)->scale_x = 0x10000, actor_at(a_)->angle = 0;
  // Missing: set above word 0, an empty set, an index past the set, a frame without a table.
  for (const auto& [set, index] : std::vector<std::pair<u32, u32>>{{3, 0}, {1, 0}, {2, 2}}) {
    // 9 is neither answer the call can give here, so a result that was never stored would show.
    u32 found = 9;
    EXPECT_EQ(hot(set, index, &found), std::make_pair(0xDEAD, 0xDEAD)) << set << "," << index;
    EXPECT_EQ(found, 0u);
  }
  // f1_ was made without hot spots, so even set 0, index 0 finds nothing.
  at(0, 1);
  EXPECT_EQ(actor_frame_hot_spot(a_, 0, 0, out_, out_ + 4), 0u);
}

// The actor stands on animation 1, frame 0 at (1.0, 2.0), and the draw asks for animation 0, frame
// 1 at (80.0, 96.0). All four values differ, so a field left unrestored would fail the checks at
// the end.
TEST_F(Frames, DrawFrameAtBorrowsAndRestores) {
  at(1, 0);
  actor_at(a_)->x = 0x10000, actor_at(a_)->y = 0x20000;
  actor_draw_frame_at(a_, 0, 1, 0x500000, 0x600000);
  const auto draws = tov_test::neighbour_calls("sprite_draw_actor");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].args, (std::vector<u32>{a_, 0, 1, 0x500000, 0x600000, actor_at(a_)->flags}));
  EXPECT_EQ(actor_at(a_)->anim, 1);
  EXPECT_EQ(actor_at(a_)->frame, 0);
  EXPECT_EQ(actor_at(a_)->x, 0x10000);
  EXPECT_EQ(actor_at(a_)->y, 0x20000);
}

}  // namespace
}  // namespace actor_test
