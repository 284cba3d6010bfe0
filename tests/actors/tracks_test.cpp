// Activation tracks walking their keys as the window moves, start keys, and the attachment
// tree's conversions.
#include "game/actors/tracks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "actor_fixture.h"
#include "game/actors/attachment.h"

namespace actor_test {
namespace {

constexpr i32 px(i32 p) { return static_cast<i32>(static_cast<u32>(p) << 16); }
constexpr i32 kMargin = 16;  // window: x - 16 .. x + 336, y - 16 .. y + 256

class Tracks : public ActorTest {
 protected:
  // A track over keys at these pixel positions (sorted by x here), with their y order.
  u32 make(std::vector<std::pair<i32, i32>> at) {
    std::stable_sort(at.begin(), at.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<u32> order(at.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](u32 a, u32 b) { return at[a].second < at[b].second; });
    std::vector<tov_test::key_spec> specs;
    for (size_t i = 0; i < at.size(); ++i)
      specs.push_back({.x_px = at[i].first, .y_px = at[i].second, .y_order = order[i]});
    keys_ = world().keys(specs);
    const u32 t = activation_track_create(keys_, static_cast<i32>(at.size()), kTrackHandler, px(320), px(240),
                                          0, 0, px(kMargin), px(64));
    EXPECT_NE(t, 0u);
    return t;
  }
  // The pixel x of each key fired since the last call.
  std::vector<i32> fired() {
    std::vector<i32> out;
    for (const event& e : of("key")) out.push_back(static_cast<i32>(rd32(e.actor)) >> 16);
    events().clear();
    return out;
  }
  void unmark(i32 index) { wr32(keys_ + 16 * index + 4, rd32(keys_ + 16 * index + 4) & ~kKeySpawned); }
  void mark(i32 index) { wr32(keys_ + 16 * index + 4, rd32(keys_ + 16 * index + 4) | kKeySpawned); }
  u32 keys_ = 0;
};

TEST_F(Tracks, CreationSetsTheRecord) {
  const u32 t = make({{0, 0}});
  const activation_track* r = guest_rec<activation_track>(t);
  EXPECT_EQ(r->keys, keys_);
  EXPECT_EQ(r->count, 1);
  EXPECT_EQ(r->handler, kTrackHandler);
  EXPECT_EQ(r->left, -1);
  EXPECT_EQ(r->last_y, -1);
  EXPECT_EQ(r->width, px(320));
  EXPECT_EQ(r->margin, px(kMargin));
  EXPECT_EQ(r->spawn_margin, px(64));
}

TEST_F(Tracks, ResetFiresTheWindowAndBoundsAreInside) {
  // Window at (150, 0): x 134 .. 486, y -16 .. 256.
  const u32 t = make(
      {{0, 10}, {100, 10}, {134, -16}, {200, 50}, {250, 60}, {300, 300}, {486, 256}, {487, 0}, {900, 5}});
  mark(4);  // x 250: already out
  activation_track_update(t, px(150), 0, 1);
  EXPECT_EQ(fired(), (std::vector<i32>{134, 200, 486}));
  // Standing still fires nothing, even unmarked keys inside.
  unmark(3);
  activation_track_update(t, px(150), 0, 0);
  EXPECT_TRUE(fired().empty());
}

TEST_F(Tracks, EdgesFireOnceWhileTheKeyLives) {
  // The key sits one pixel right of the window's right edge at x = 0 (edge 336).
  const u32 t = make({{10, 100}, {337, 100}, {2000, 100}});
  activation_track_update(t, 0, 0, 1);
  EXPECT_EQ(fired(), (std::vector<i32>{10}));
  activation_track_update(t, px(1), 0, 0);
  EXPECT_EQ(fired(), (std::vector<i32>{337}));
  activation_track_update(t, 0, 0, 0);
  activation_track_update(t, px(1), 0, 0);
  EXPECT_TRUE(fired().empty()) << "marked: not again";
  // A despawn inside a still window: nothing until an edge walk reaches the key again.
  unmark(1);
  activation_track_update(t, px(1), 0, 0);
  EXPECT_TRUE(fired().empty());
  activation_track_update(t, 0, 0, 0);
  activation_track_update(t, px(1), 0, 0);
  EXPECT_EQ(fired(), (std::vector<i32>{337}));
  // Going far left and back: the left edge fires what re-enters.
  unmark(0);
  activation_track_update(t, px(400), 0, 0);
  activation_track_update(t, 0, 0, 0);
  EXPECT_EQ(fired(), (std::vector<i32>{10}));
}

TEST_F(Tracks, RightStaysAtLastAndVerticalMovesFire) {
  const u32 t = make({{10, -300}, {20, 400}, {30, 10}});
  activation_track_update(t, 0, 0, 1);
  EXPECT_EQ(fired(), (std::vector<i32>{30}));
  EXPECT_EQ(guest_rec<activation_track>(t)->right, 2);
  unmark(2);
  activation_track_update(t, px(1), 0, 0);
  EXPECT_EQ(fired(), (std::vector<i32>{30})) << "every rightward move looks at the last key";
  EXPECT_EQ(guest_rec<activation_track>(t)->right, 2);
  activation_track_update(t, px(1), px(200), 0);
  EXPECT_EQ(fired(), (std::vector<i32>{20}));
  activation_track_update(t, px(1), px(-400), 0);
  EXPECT_EQ(fired(), (std::vector<i32>{10}));
}

TEST_F(Tracks, StartKeysFireEvenWhenMarked) {
  std::vector<tov_test::key_spec> specs{{.x_px = 1, .start = true}, {.x_px = 2}, {.x_px = 3, .start = true}};
  keys_ = world().keys(specs);
  mark(2);
  const u32 t = activation_track_create(keys_, 3, kTrackHandler, px(320), px(240), 0, 0, 0, 0);
  u32 during = 0;
  on_update() = {};
  activation_track_spawn_start_keys(t);
  during = activation_spawning_start_keys;
  EXPECT_EQ(fired(), (std::vector<i32>{1, 3}));
  EXPECT_EQ(during, 0u);
}

TEST_F(Tracks, HostileTracksDoNothingOrStopWithALine) {
  const u32 empty = make({{0, 0}});
  guest_rec<activation_track>(empty)->count = 0;
  activation_track_update(empty, 0, 0, 1);
  activation_track_spawn_start_keys(empty);
  activation_track_update(0, 0, 0, 1);
  activation_track_spawn_start_keys(0);
  EXPECT_TRUE(fired().empty());
  // An update before any reset places the indices first.
  const u32 fresh = make({{5, 5}});
  activation_track_update(fresh, 0, 0, 0);
  EXPECT_EQ(fired(), (std::vector<i32>{5}));
  // A y-order entry past the count ends the vertical walk, with one line per track.
  const u32 bad = make({{5, 5}, {6, 300}});
  wr32(keys_ + 4, rd32(keys_ + 4) | 0x70000);
  testing::internal::CaptureStderr();
  activation_track_update(bad, 0, 0, 1);
  activation_track_update(bad, 0, px(100), 0);
  activation_track_update(bad, 0, px(200), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("y-order entry 7 of key 0 is past its 2 keys"), std::string::npos) << err;
  EXPECT_EQ(err.find("y-order", err.find("y-order") + 1), std::string::npos) << "one line: " << err;
  EXPECT_EQ(fired(), (std::vector<i32>{5}));
}

class Tree : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    world().type(1, 0);
  }
  u32 at(i32 x, i32 y, u32 parent = 0) {
    const u32 a = actor_spawn(1, px(x), px(y), 0);
    actor_at(a)->parent = parent;
    if (parent != 0) {
      // appended to the parent's sibling chain
      u32* link = &actor_at(parent)->first_child;
      while (*link != 0) link = &actor_at(*link)->next_sibling;
      *link = a;
    }
    return a;
  }
  static std::pair<i32, i32> xy(u32 a) { return {actor_at(a)->x >> 16, actor_at(a)->y >> 16}; }
};

TEST_F(Tree, ConversionsRoundTrip) {
  const u32 root = at(100, 50);
  actor_at(root)->drawn_x = 7;
  for (auto f : {attachment_to_absolute, attachment_to_relative, attachment_tree_to_relative}) f(root);
  EXPECT_EQ(xy(root), std::make_pair(100, 50));
  EXPECT_EQ(actor_at(root)->drawn_x, 7) << "a root's drawn words are left alone";

  const u32 mid = at(20, 0, root), leaf = at(10, 5, mid), other = at(-3, -4, root);
  attachment_to_absolute(leaf);  // while its ancestors are relative
  EXPECT_EQ(xy(leaf), std::make_pair(130, 55));
  EXPECT_EQ(actor_at(leaf)->drawn_x, px(130));
  EXPECT_EQ(actor_at(leaf)->drawn_y, px(55));
  attachment_to_relative(leaf);  // wrong while mid is relative: only the parent is subtracted
  EXPECT_EQ(xy(leaf), std::make_pair(110, 55));
  actor_at(leaf)->x = px(10), actor_at(leaf)->y = px(5);
  // Top-down to absolute, then the whole tree back.
  attachment_to_absolute(leaf);
  attachment_to_absolute(mid);
  attachment_to_absolute(other);
  EXPECT_EQ(xy(mid), std::make_pair(120, 50));
  EXPECT_EQ(xy(other), std::make_pair(97, 46));
  attachment_tree_to_relative(root);
  EXPECT_EQ(xy(root), std::make_pair(100, 50));
  EXPECT_EQ(xy(mid), std::make_pair(20, 0));
  EXPECT_EQ(xy(leaf), std::make_pair(10, 5));
  EXPECT_EQ(xy(other), std::make_pair(-3, -4));
}

TEST_F(Tree, SiblingsConvertLastFirstAndCyclesStop) {
  // A, B, C under P, each with a child that converts right only while its parent is still
  // absolute.
  const u32 p = at(1000, 0);
  const u32 a = at(1, 0, p), b = at(2, 0, p), c = at(3, 0, p);
  const u32 ca = at(10, 0, a), cb = at(20, 0, b), cc = at(30, 0, c);
  for (u32 x : {ca, cb, cc}) attachment_to_absolute(x);
  for (u32 x : {a, b, c}) attachment_to_absolute(x);
  attachment_tree_to_relative(a);
  for (const auto& [x, want] :
       std::vector<std::pair<u32, i32>>{{a, 1}, {b, 2}, {c, 3}, {ca, 10}, {cb, 20}, {cc, 30}})
    EXPECT_EQ(xy(x).first, want);
  // A cycle: the walk stops with its line.
  actor_at(c)->next_sibling = a;
  testing::internal::CaptureStderr();
  attachment_tree_to_relative(a);
  actor_at(p)->parent = cc, actor_at(cc)->first_child = 0;
  actor_at(a)->parent = p;
  attachment_to_absolute(a);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("(a cycle); conversion stopped"), std::string::npos) << err;
  EXPECT_NE(err.find("(a cycle); left relative"), std::string::npos) << err;
}

}  // namespace
}  // namespace actor_test
