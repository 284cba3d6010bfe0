// Parallax layers: the two windows of the vertical wrap, the rates and shifts, the ring of
// elements and their animation, and the member cache of the spawns.
#include "game/render/parallax.h"

#include <gtest/gtest.h>

#include <string>

#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "graphics/game_words.h"
#include "level_fixture.h"
#include "runtime/reset.h"

namespace {

struct frame_call {
  u32 ref;
  i32 x, y;
};
std::vector<frame_call> g_frames;
std::vector<u32> g_queued;  // members
std::vector<std::pair<u32, u32>> g_moves;
u32 g_item = 0, g_root_cell = 0;
void clear_logs() {
  g_frames.clear();
  g_queued.clear();
  g_moves.clear();
  g_item = g_root_cell = 0;
}
TOV_ON_RESET(clear_logs);

constexpr i32 px(i32 p) { return static_cast<i32>(static_cast<u32>(p) << 16); }

using levelgfx_test::LevelTest;

class Parallax : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    item();
  }
  // A layer with the strips, each {top, bottom} px and elements of the given widths (px).
  u32 layer(i32 period_px, i32 base_px, const std::vector<u32>& strips) {
    const u32 l = scratch(sizeof(parallax_layer) + 4 * static_cast<u32>(strips.size() + 1));
    parallax_layer h{};
    h.period = static_cast<u32>(px(period_px));
    h.base = static_cast<u32>(px(base_px));
    guest_write(l, h);
    for (size_t i = 0; i < strips.size(); ++i) wr32(l + 24 + 4 * static_cast<u32>(i), strips[i]);
    return l;
  }
  u32 strip(i32 top, i32 bottom, const std::vector<i32>& widths, i32 rate_x = 0, i32 rate_y = 0) {
    const u32 s = scratch(sizeof(parallax_strip) + 4 * static_cast<u32>(widths.size() + 1));
    parallax_strip h{};
    h.top = px(top);
    h.bottom = px(bottom);
    h.rate_x = rate_x;
    h.rate_y = rate_y;
    h.drawn_y = px(top);
    h.last = static_cast<i32>(widths.size()) - 1;
    guest_write(s, h);
    for (size_t i = 0; i < widths.size(); ++i) {
      const u32 e = scratch(sizeof(parallax_element));
      parallax_element el{};
      el.width = px(widths[i]);
      guest_write(e, el);
      wr32(s + 48 + 4 * static_cast<u32>(i), e);
    }
    return s;
  }
  static parallax_strip* S(u32 s) { return guest_rec<parallax_strip>(s); }
  static parallax_element* E(u32 s, u32 i) { return guest_rec<parallax_element>(rd32(s + 48 + 4 * i)); }
};

TEST_F(Parallax, StripsAreDrawnInTheirWindow) {
  const u32 a = strip(100, 164, {400}), b = strip(300, 600, {400}), c = strip(300, 400, {400});
  const u32 l = layer(512, 0, {a, b, c});
  parallax_scroll_layer(l, 0, 0);
  ASSERT_EQ(g_frames.size(), 2u);
  EXPECT_EQ(g_frames[0].y, px(100));
  EXPECT_EQ(g_frames[1].y, px(-212));
  EXPECT_EQ(g_frames[1].ref, rd32(b + 48));
  // A period that is not positive: nothing at all.
  g_frames.clear();
  parallax_scroll_layer(layer(0, 0, {a}), 0, 0);
  EXPECT_TRUE(g_frames.empty());
}

TEST_F(Parallax, RatesMoveStripsAndSetTheShifts) {
  const u32 s = strip(100, 164, {10, 400}, 0x10000, 0x8000);
  const u32 l = layer(512, 0, {s});
  parallax_scroll_layer(l, static_cast<u32>(px(4)), static_cast<u32>(px(10)));
  EXPECT_EQ(S(s)->top, px(95));
  EXPECT_EQ(S(s)->bottom, px(159));
  EXPECT_EQ(parallax_shift_y.get(), -3);
  EXPECT_EQ(S(s)->offset, px(4));
  EXPECT_EQ(parallax_shift_x.get(), -2);
  EXPECT_EQ(S(s)->first, 0);
  // Six more pixels: the offset reaches the first element's width and the index moves on.
  parallax_scroll_layer(l, static_cast<u32>(px(10)), static_cast<u32>(px(10)));
  EXPECT_EQ(S(s)->first, 1);
  EXPECT_EQ(S(s)->offset, 0);
  EXPECT_EQ(g_frames.back().x, 0);
  // 11 px back: through element 0 (10 px) and on into the last, wrapping round.
  parallax_scroll_layer(l, static_cast<u32>(px(-1)), static_cast<u32>(px(10)));
  EXPECT_EQ(S(s)->first, 1);
  EXPECT_EQ(S(s)->offset, px(-11 + 10 + 400));
}

TEST_F(Parallax, ElementsAnimateOncePerCallInTheFirstPass) {
  // A ring of three 100 px cells on a 320 px view: k, k+1, k+2, k again.
  const u32 s = strip(0, 64, {100, 100, 100});
  const u32 l = layer(512, 0, {s});
  E(s, 0)->rate = 0x8000;
  E(s, 1)->rate = 0x10000;
  std::vector<i32> half, whole;
  for (int call = 0; call < 5; ++call) {
    g_frames.clear();
    parallax_scroll_layer(l, 0, 0);
    half.push_back(E(s, 0)->ref.frame);
    whole.push_back(E(s, 1)->ref.frame);
  }
  ASSERT_EQ(g_frames.size(), 4u);
  EXPECT_EQ(g_frames[3].ref, g_frames[0].ref);
  EXPECT_EQ(g_frames[3].x, px(300));
  EXPECT_EQ(half, (std::vector<i32>{0, 0, 1, 1, 2}));
  EXPECT_EQ(whole, (std::vector<i32>{0, 1, 2, 3, 4}));
  // A ring of no width is not drawn.
  g_frames.clear();
  parallax_scroll_layer(layer(512, 0, {strip(0, 64, {0, 0})}), 0, 0);
  EXPECT_TRUE(g_frames.empty());
}

// One count of element steps a frame for every layer: a strip of sub-pixel elements (each
// alone would draw 21 million cells to the view's edge) spends it, the strips after it and a
// second layer of the frame draw nothing, and the next frame draws the same again.
TEST_F(Parallax, AFrameHasOneCountOfElementSteps) {
  std::vector<u32> strips;
  for (int i = 0; i < 4; ++i) strips.push_back(strip(0, 64, {0}));
  for (u32 s : strips) E(s, 0)->width = 1;
  const u32 l = layer(512, 0, strips), other = layer(512, 0, {strip(0, 64, {100})});
  frame_counter = 7;
  parallax_scroll_layer(l, 0, 0);
  // Two words counted, one summed, then a step a draw: the first strip takes the rest.
  ASSERT_EQ(g_frames.size(), kParallaxFrameSteps - 3);
  for (const frame_call& c : g_frames) ASSERT_EQ(c.ref, rd32(strips[0] + 48));
  EXPECT_EQ(g_frames.back().x, static_cast<i32>(kParallaxFrameSteps - 4));
  const std::vector<frame_call> first = g_frames;
  g_frames.clear();
  parallax_scroll_layer(other, 0, 0);
  EXPECT_TRUE(g_frames.empty());
  frame_counter = 8;
  parallax_scroll_layer(l, 0, 0);
  ASSERT_EQ(g_frames.size(), first.size());
  EXPECT_EQ(g_frames.back().x, first.back().x);
  EXPECT_EQ(S(strips[0])->first, 0);
  EXPECT_EQ(S(strips[0])->offset, 0);
  // A new level's first frame starts a count of its own, whatever the counter says.
  sprite_set_cache_clear();
  g_frames.clear();
  parallax_scroll_layer(other, 0, 0);
  EXPECT_EQ(g_frames.size(), 4u);
}

// A parallax member's lists and records lie inside its item, with their 0 words inside their
// blocks: the strips and elements are written every frame, so one that runs off its block (here
// the end of block 1, with block 0 and its table right after it) is refused by name; a member
// that keeps within gives all its blocks back.
TEST_F(Parallax, AMemberRunningOffItsBlockIsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  using levelgfx_test::member_bytes;
  constexpr u32 kEnd = 2 * kBlockBytes, kElement = 128;
  struct shape {
    u32 strip;
    const char* refusal;  // nullptr: linked
  };
  const shape shapes[] = {
      {kEnd - 52, "at offset 16380: a record or list runs past the end of its block"},
      {kEnd - 40, "at offset 56: a record or list runs past the end of its block"},
      {kEnd - 56, nullptr},
  };
  for (const shape& sh : shapes) {
    SCOPED_TRACE(sh.strip);
    member_bytes m(kEnd);
    m.put(12, member_bytes::ref(16)).put(16, member_bytes::ref(32)).put(32 + 24, member_bytes::ref(sh.strip));
    if (sh.strip + 52 <= kEnd) m.put(sh.strip + 48, member_bytes::ref(kElement));
    serve({std::vector<u8>(64, 0), m.data});
    reverse_pool();
    level_record = scratch(16);
    wr32(level_record.get(), bundle_);
    const u32 actor = scratch(516);
    wr32(actor + kParallaxMember, 2);
    if (sh.refusal != nullptr) {
      EXPECT_EXIT(
          {
            sprite_set_cache_use(actor, 0);
            std::exit(0);
          },
          testing::ExitedWithCode(10), std::string("\\[data\\] the resident file member 2 ") + sh.refusal);
      continue;
    }
    sprite_set_cache_use(actor, 0);
    const u32 item = rd32(actor + kParallaxItem);
    ASSERT_EQ(rd32(item + 4) + kBlockBytes, rd32(item));
    const u32 strip_addr = rd32(item + 4) + sh.strip - kBlockBytes;
    EXPECT_EQ(rd32(rd32(rd32(actor + kParallaxTable)) + 24), strip_addr);
    EXPECT_EQ(rd32(strip_addr + 48), rd32(item) + kElement);
    sprite_set_cache_clear();
    EXPECT_EQ(pool_free_count.get(), levelgfx_test::kPoolBlocks);
  }
}

TEST_F(Parallax, SpawnsShareCachedMembers) {
  // A member whose table holds one layer of one strip of one element.
  const u32 element = item_alloc(sizeof(parallax_element));
  wr32(element + 4, 0x1234);  // the set reference, linked by sprite_set_build
  const u32 strip_at = item_alloc(48 + 8);
  wr32(strip_at + 48, ref(element));
  const u32 layer_at = item_alloc(24 + 8);
  wr32(layer_at + 24, ref(strip_at));
  const u32 table = item_alloc(8);
  wr32(table, ref(layer_at));
  g_item = item_;
  g_root_cell = item_alloc(4);
  wr32(g_root_cell, ref(table));
  level_record = scratch(64);
  wr32(level_record.get(), 0x77);
  auto spawn = [&](u32 member) {
    const u32 a = scratch(516);
    wr32(a + kParallaxMember, member);
    wr32(a + kParallaxList, 3);
    sprite_set_cache_use(a, 0);
    return a;
  };
  const u32 first = spawn(9), second = spawn(9);
  EXPECT_EQ(g_queued, std::vector<u32>{9});
  EXPECT_EQ(rd32(first + kParallaxTable), table);
  EXPECT_EQ(rd32(second + kParallaxTable), table);
  EXPECT_EQ(rd32(table), layer_at);
  EXPECT_EQ(rd32(layer_at + 24), strip_at);
  EXPECT_EQ(rd32(strip_at + 48), element);
  EXPECT_EQ(rd32(element + 4), 0x1234u + 1);
  EXPECT_EQ(g_moves.size(), 2u);
  EXPECT_EQ(g_moves[0].second, 3u);
  // Other codes do nothing.
  sprite_set_cache_use(scratch(516), 1);
  EXPECT_EQ(g_moves.size(), 2u);
  // Eight members fill the cache; a ninth gets no table.
  for (u32 m = 1; m < 8; ++m) {
    // Each member arrives unlinked.
    wr32(table, ref(layer_at));
    wr32(layer_at + 24, ref(strip_at));
    wr32(strip_at + 48, ref(element));
    spawn(100 + m);
  }
  EXPECT_EQ(g_queued.size(), 8u);
  const u32 ninth = spawn(200);
  EXPECT_EQ(g_queued.size(), 8u);
  EXPECT_EQ(rd32(ninth + kParallaxTable), 0u);
  sprite_set_cache_clear();
  EXPECT_EQ(levelgfx_test::released_items().size(), 8u);
  for (u32 n = 0; n < kSpriteSetCacheSlots; ++n) EXPECT_EQ(rd32(sprite_set_cache + 12 * n), 0u);
}

}  // namespace

extern "C" void __real__Z17sprite_draw_framejjj(u32 ref, u32 x, u32 y);
extern "C" void __wrap__Z17sprite_draw_framejjj(u32 ref, u32 x, u32 y) {
  g_frames.push_back({ref, static_cast<i32>(x), static_cast<i32>(y)});
  __real__Z17sprite_draw_framejjj(ref, x, y);
}
// The member arrives at once: its item at the table word, its root reference's cell at the
// completion word.
extern "C" void __real__Z12loader_queuejjjj(u32 source, u32 member, u32 table_word, u32 completion_word);
extern "C" void __wrap__Z12loader_queuejjjj(u32 source, u32 member, u32 table_word, u32 completion_word) {
  g_queued.push_back(member);
  if (levelgfx_test::g_real_loader)
    return __real__Z12loader_queuejjjj(source, member, table_word, completion_word);
  wr32(table_word, g_item);
  wr32(completion_word, g_root_cell);
}
extern "C" u32 __wrap__Z16sprite_set_buildjj(u32, u32 ref) { return ref + 1; }
extern "C" u32 __wrap__Z18actor_move_to_listjj(u32 actor, u32 list) {
  g_moves.push_back({actor, list});
  return list;
}
