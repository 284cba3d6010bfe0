// Wide views: the camera widened within its barriers, tile blocks of the wider view, HUD and
// backdrop ranges, render size and GPU enabling with their failures, the Options overlay, the
// pointer, host fades and pictures judged by ImageMagick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/pe_build.h"
#include "frame_fixture.h"
#include "raster_fixture.h"
#include "runtime/machine.h"
#include "runtime/services.h"
#include "support/process.h"

namespace {

using namespace frame_test;

constexpr u32 px(i32 v) { return static_cast<u32>(v) << 16; }

class WideView : public FrameTest {
 protected:
  u32 scene = 0, map = 0;
  void SetUp() override {
    FrameTest::SetUp();
    scene = hle_alloc_guest(64);
    map = hle_alloc_guest(44 + 4 * 16 * 8);
    wr32(scene + 4, map);
    wr32(map + 4, px(4000));
    wr32(map + 8, px(2000));
    wr32(map + 12, 16);  // 16 x 8 blocks of 256 pixels
    wr32(map + 16, 8);
    level_record = scene;
    level_id = 1;
  }
  void view_at(i32 x, i32 y, i16 half_x = 0, i16 half_y = 0) {
    view_origin_x = px(x);
    view_origin_y = px(y);
    parallax_origin_x = px(x / 2);
    parallax_origin_y = px(y / 2);
    view_half_step_x = half_x;
    view_half_step_y = half_y;
  }
  u32 barrier(i32 x, i32 y, u32 kind, u32 id) {
    const u32 a = hle_alloc_guest(516);
    wr32(a + 120, px(x));
    wr32(a + 124, px(y));
    wr32(a + 152, kind);
    wr32(a + 396, id);
    return a;
  }
  // The view origin x the widened scene starts from, the camera put back afterwards.
  i32 widened_x() {
    const u32 before = view_origin_x;
    tov_graphics_scene_begin();
    const i32 x = static_cast<i32>(view_origin_x.get()) >> 16;
    tov_graphics_scene_end();
    EXPECT_EQ(view_origin_x.get(), before);
    return x;
  }
};

TEST_F(WideView, CameraWidensWithinTheMapAndItsBarriers) {
  ASSERT_EQ(tov_graphics_set_render_size(640, 480), 0);
  EXPECT_EQ(tov_graphics_view_width(), 640);
  EXPECT_EQ(tov_graphics_view_height(), 496);
  view_at(1000, 500);
  tov_graphics_camera_begin();
  EXPECT_EQ(widened_x(), 840);
  view_at(100, 500);
  EXPECT_EQ(widened_x(), 0);
  // A right barrier across the old view's rows stops the view; one below them does not.
  view_at(1000, 500);
  tov_graphics_camera_barrier(barrier(1400, 600, 1, 0));
  EXPECT_EQ(widened_x(), 760);
  tov_graphics_camera_begin();
  tov_graphics_camera_barrier(barrier(1400, 800, 1, 0));
  EXPECT_EQ(widened_x(), 840);
  // The same barrier object registered again is updated, not counted twice.
  tov_graphics_camera_begin();
  tov_graphics_camera_barrier(barrier(1300, 600, 1, 77));
  tov_graphics_camera_barrier(barrier(1450, 600, 1, 77));
  EXPECT_EQ(widened_x(), 810);
}

TEST_F(WideView, WideningMovesTheParallaxAndHalfStepsAndSetsTheWorldClip) {
  ASSERT_EQ(tov_graphics_set_render_size(640, 480), 0);
  view_at(1000, 500, 3, -2);
  tov_graphics_camera_begin();
  tov_graphics_scene_begin();
  EXPECT_EQ(view_origin_x.get(), px(840));
  EXPECT_EQ(view_origin_y.get(), px(372));  // 500 - (480 - 224) / 2
  EXPECT_EQ(parallax_origin_x.get(), px(500 - 160));
  EXPECT_EQ(parallax_origin_y.get(), px(250 - 128));
  EXPECT_EQ(view_half_step_x.get(), 3);
  EXPECT_EQ(view_half_step_y.get(), -2);
  tov_graphics_scene_end();
  EXPECT_EQ(view_half_step_x.get(), 3);
  // At the map's edge the half-step is what the clamped view moved.
  view_at(2, 500, 3, 0);
  tov_graphics_scene_begin();
  EXPECT_EQ(view_origin_x.get(), 0u);
  EXPECT_EQ(view_half_step_x.get(), 0);
  tov_graphics_scene_end();
  // World packets are clipped to the map: a map 500 px wide ends at x 500 of the view.
  view_at(100, 500);
  wr32(map + 4, px(500));
  tov_graphics_scene_begin();
  u32 tail = kHead;
  const u32 r = add(&tail, rect(0, 8, 640, 10, 255, 255, 255));
  tov_graphics_draw_packet(r);
  tov_graphics_scene_end();
  const u16* t = tov_raster_pixels(tov_graphics_target(0));
  EXPECT_NE(t[499], 0);
  EXPECT_EQ(t[500], 0);
}

TEST_F(WideView, UnspawnedBarriersComeFromThePlacementTracks) {
  ASSERT_EQ(tov_graphics_set_render_size(640, 480), 0);
  const u32 tracks = hle_alloc_guest(8), track = hle_alloc_guest(60), keys = hle_alloc_guest(48);
  const u32 params = hle_alloc_guest(32), list1 = hle_alloc_guest(32), list2 = hle_alloc_guest(48);
  constexpr u32 kBarrierType = 7;
  wr32(actor_type_table + 24 * kBarrierType, screen_lock_barrier_entry);
  activation_track_table = tracks;
  activation_track_count = 1;
  wr32(tracks, track);
  wr32(track, keys);
  wr32(track + 4, actor_spawn_placed_entry);
  wr32(track + 8, 3);
  object_definitions = params;
  wr32(params + 8 * 2 - 4, list1);
  // Key 0: at (1200, 600) by its own word, a right barrier at x 1350 by parameter entry 2.
  wr32(keys, 1200u << 16 | 600);
  wr32(keys + 4, kBarrierType);
  wr32(keys + 8, 2);
  const u32 l1[] = {4, px(1350), 12, 1, 0, 0};
  for (u32 i = 0; i < 6; ++i) wr32(list1 + 4 * i, l1[i]);
  // Key 1: a left barrier whose own list moves it to y 900 (below the view) after a skipped
  // pair that would have kept it in view.
  wr32(keys + 16, 900u << 16 | 600);
  wr32(keys + 20, kBarrierType);
  const u32 l2[] = {12, 0, 0x10000005, px(600), 5, px(900), 0, 0};
  for (u32 i = 0; i < 8; ++i) wr32(list2 + 4 * i, l2[i]);
  wr32(keys + 28, list2);
  // Key 2: not a barrier type.
  wr32(keys + 32, 1300u << 16 | 600);
  wr32(keys + 36, kBarrierType + 1);
  view_at(1000, 500);
  tov_graphics_camera_begin();
  EXPECT_EQ(widened_x(), 1350 - 640);
  // Registered under its key, the barrier counts as the registered one only.
  tov_graphics_camera_barrier(barrier(1500, 600, 1, keys));
  EXPECT_EQ(widened_x(), 840);
  // A list running off guest memory makes the key's barrier ignored.
  tov_graphics_camera_begin();
  wr32(keys + 12, 0xFFFFFFF8u);
  EXPECT_EQ(widened_x(), 840);
}

TEST_F(WideView, FixedScreensKeepTheOldView) {
  ASSERT_EQ(tov_graphics_set_render_size(640, 480), 0);
  for (const u32 code : {u32{'1'}, u32{'7'}, u32{'?'}, u32{'B'}, u32{'D'}}) {
    level_id = code;
    EXPECT_EQ(tov_graphics_view_width(), 320) << code;
    EXPECT_EQ(tov_graphics_view_height(), 240) << code;
    EXPECT_EQ(tov_graphics_draw_tiles(map, 0, 0, 0), 0u);
  }
  // The fixed screen is remembered while its scene and map stay; the intro is fixed too.
  level_id = 1;
  EXPECT_EQ(tov_graphics_view_width(), 320);
  level_record = 0;
  EXPECT_EQ(tov_graphics_view_width(), 640);
  intro_level_record = hle_alloc_guest(64);  // the intro's record, as the game data's word holds it
  level_record = intro_level_record.get();
  EXPECT_EQ(tov_graphics_view_width(), 320);
  level_record = scene;
  tov_graphics_transition_begin();
  EXPECT_EQ(tov_graphics_view_width(), 320);
  tov_graphics_transition_end();
  EXPECT_EQ(tov_graphics_view_width(), 640);
}

std::vector<std::vector<u32>> g_blocks;
void record_block(u32 block, u32 table, u32 x, u32 y) {
  g_blocks.push_back({block, table, x, y});
  g_ebx = 0xBAD;  // the hook keeps the caller's registers
}
void no_sprite(u32) {}

TEST_F(WideView, TilesOfTheWiderViewAreDrawnBlockByBlock) {
  ASSERT_EQ(tov_graphics_set_render_size(640, 480), 0);
  const tov_graphics_game_routines doubles = {no_sprite, record_block};
  const tov_graphics_game_routines* before = tov_graphics_set_game_routines(&doubles);
  g_blocks.clear();
  for (u32 i = 0; i < 16 * 8; ++i) wr32(map + 44 + 4 * i, i == 16 * 1 + 3 ? 0 : 0x500000 + i);
  view_half_step_x = 4;
  g_ebx = 0x1234;
  EXPECT_EQ(tov_graphics_draw_tiles(map, 0x777, px(600), px(300)), 1u);
  tov_graphics_set_game_routines(before);
  EXPECT_EQ(g_ebx, 0x1234u);
  // Columns (600 - 8) / 256 = 2 to ceil((600 + 8 + 640) / 256) = 5; rows 1 to ceil(796 / 256) = 4.
  ASSERT_EQ(g_blocks.size(), 3u * 3u - 1u);
  EXPECT_EQ(g_blocks[0], (std::vector<u32>{0x500000 + 16 + 2, 0x777, px(512 - 600), px(256 - 300)}));
  EXPECT_EQ(rd32(tile_layer_heads), kChainEnd);
  EXPECT_EQ(rd32(tile_layer_tails), tile_layer_heads + 4);
  EXPECT_EQ(rd32(tile_layer_tails + 4), tile_layer_heads);
}

// --- HUD items -----------------------------------------------------------------------------

TEST_F(WideView, HudItemsAreAnchoredAtAnIntegerScale) {
  struct row {
    int w, h;
    u32 anchor;
    int x;  // where a 1-pixel rectangle at the item's x 0 lands
  } rows[] = {{960, 720, 1, 0}, {1280, 720, 1, 320}, {1280, 720, 2, 106}, {1280, 720, 3, 213}};
  const u32 actor = hle_alloc_guest(516);
  for (const row& r : rows) {
    SCOPED_TRACE(r.w * 10 + r.anchor);
    ASSERT_EQ(tov_graphics_set_render_size(r.w, r.h), 0);
    tov_graphics_packet_arena();
    wr32(actor + 120, px(30));
    wr32(actor + 124, px(40));
    wr32(actor + 200, 0x10000);
    wr32(actor + 204, 0x10000);
    EXPECT_EQ(tov_graphics_hud_begin(actor, r.anchor, 0), 1u);
    next = packet_arena_next;
    const u32 p = next;
    u32 tail = kHead;
    add(&tail, rect(0, 8, 1, 1, 255, 255, 255));
    packet_arena_next = next;
    tov_graphics_hud_end(actor);
    EXPECT_EQ(rd32(actor + 120), px(30));  // the actor's words come back
    tov_graphics_draw_packet(p);
    const u16* t = tov_raster_pixels(tov_graphics_target(0));
    const int w = r.w;
    EXPECT_NE(t[r.x], 0);
    EXPECT_NE(t[2 * w + r.x + 2], 0);  // scale 3
    EXPECT_EQ(t[3 * w + r.x], 0);
    EXPECT_EQ(t[r.x + 3], 0);
    if (r.x) EXPECT_EQ(t[r.x - 1], 0);
    tov_graphics_end_frame();
  }
  // No packet between begin and end: no range, the packet after it is not scaled.
  tov_graphics_hud_begin(actor, 1, 0);
  tov_graphics_hud_end(actor);
  u32 tail = kHead;
  const u32 p = add(&tail, rect(0, 8, 1, 1, 255, 255, 255));
  tov_raster_clear(tov_graphics_target(0));
  tov_graphics_draw_packet(p);
  EXPECT_EQ(tov_raster_pixels(tov_graphics_target(0))[1], 0);
}

TEST_F(WideView, HudBelow320x224ScalesTheActor) {
  ASSERT_EQ(tov_graphics_set_render_size(160, 112), 0);
  const u32 actor = hle_alloc_guest(516);
  camera_position_x = px(100);
  camera_position_y = px(50);
  view_origin_x = px(1000);
  view_origin_y = px(2000);
  wr32(actor + 120, px(140));
  wr32(actor + 124, px(90));
  wr32(actor + 200, 0x20000);
  wr32(actor + 204, 0x10000);
  EXPECT_EQ(tov_graphics_hud_begin(actor, 0, 1), 1u);
  EXPECT_EQ(rd32(actor + 120), px(1000 + 20));      // m = 1/2 of x - camera x
  EXPECT_EQ(rd32(actor + 124), px(2000 + 16 + 8));  // m of y - camera y - 8, then + 8
  EXPECT_EQ(rd32(actor + 200), 0x10000u);           // both: m times the old scale
  EXPECT_EQ(rd32(actor + 204), 0x8000u);
  tov_graphics_hud_end(actor);
  EXPECT_EQ(rd32(actor + 200), 0x20000u);
}

// --- backdrop ranges and the arena --------------------------------------------------------------

TEST_F(WideView, BackdropRangesFollowTheAllocations) {
  ASSERT_EQ(tov_graphics_set_render_size(700, 500), 0);
  u32 storage = 0, bytes = 0;
  tov_graphics_packet_storage(&storage, &bytes);
  ASSERT_EQ(bytes, 0x400000u);
  tov_graphics_packet_arena();
  EXPECT_EQ(packet_arena_next.get(), storage);
  EXPECT_EQ(packet_arena_start.get(), storage);
  EXPECT_EQ(packet_arena_end.get(), storage + bytes);
  level_id = '?';
  auto alloc = [](u32 n) {
    const u32 old = packet_arena_next;
    const u32 end = packet_arena_end;
    const u32 at = old + n > end ? packet_arena_start.get() : old;
    tov_graphics_packet_allocated(at + n);
    packet_arena_next = at + n;
    return at;
  };
  auto is_backdrop = [&](u32 p) {
    guest_write(p, rect(10, 20, 4, 4, 255, 255, 255));
    tov_raster_clear(tov_graphics_target(0));
    tov_graphics_draw_packet(p);
    return tov_raster_pixels(tov_graphics_target(0))[12 * 700 + 330] != 0;  // repeated 320 over
  };
  tov_graphics_backdrop_begin();
  const u32 a = alloc(16);
  packet_arena_next = a;  // the same packet allocated twice: one range
  alloc(16);
  const u32 b = alloc(16);
  tov_graphics_backdrop_end();
  EXPECT_TRUE(is_backdrop(a));
  EXPECT_TRUE(is_backdrop(b));
  const u32 c = alloc(16);
  EXPECT_FALSE(is_backdrop(c));
  // An allocation that wraps to the storage's start trims the range it covers.
  packet_arena_next = storage + bytes - 8;
  const u32 d = alloc(16);
  EXPECT_EQ(d, storage);
  EXPECT_FALSE(is_backdrop(a));
  EXPECT_TRUE(is_backdrop(b));
  // A new scene forgets the ranges; an arena reset does too.
  tov_graphics_packet_arena();
  EXPECT_FALSE(is_backdrop(b));
}

// --- render size, enabling and their failures -------------------------------------------------

int g_configure_fails = 0;
int fail_open(int, char*, size_t) { return 0; }
int fail_configure(const tov_renderer_framebuffer*, char* e, size_t n) {
  if (!g_configure_fails) return 0;
  std::snprintf(e, n, "configure refused");
  return -1;
}
int fail_present(const tov_renderer_framebuffer*, char*, size_t) { return 0; }
int fail_pump(char*, size_t) { return 0; }
void fail_shutdown() {}
constexpr tov_renderer_backend kFailing = {fail_open,     fail_configure, fail_present, fail_pump,
                                           fail_shutdown, nullptr,        nullptr};

int g_devices = 0, g_device_fails_at = 0;
tov_packet_gpu_device count_create(int w, int h, char* e, size_t n) {
  if (g_device_fails_at && ++g_devices >= g_device_fails_at) {
    --g_devices;
    std::snprintf(e, n, "no device");
    return nullptr;
  }
  if (!g_device_fails_at) ++g_devices;
  return rec_create(w, h, e, n);
}
int count_destroy(tov_packet_gpu_device d) {
  --g_devices;
  return rec_destroy(d);
}
constexpr tov_packet_gpu_ops kCounted = {count_create, count_destroy, rec_upload, rec_download,
                                         rec_draw,     nullptr,       0,          &kRecNative};

class RenderSize : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    g_configure_fails = 0;
    g_devices = 0;
    g_device_fails_at = 0;
    tov_renderer_shutdown();
    ASSERT_EQ(tov_renderer_init(&kFailing, 1), 0);
    ASSERT_EQ(tov_renderer_resize(320, 240), 0);
    tov_renderer_observe(observe);
  }
};

TEST_F(RenderSize, ResizeKeepsTheStorageAndTheArenaInIt) {
  ASSERT_EQ(tov_graphics_set_render_size(640, 480), 0);
  tov_graphics_packet_arena();
  u32 storage = 0, bytes = 0, again = 0;
  tov_graphics_packet_storage(&storage, &bytes);
  ASSERT_EQ(tov_graphics_resize(1280, 720), 0);
  tov_graphics_packet_storage(&again, &bytes);
  EXPECT_EQ(again, storage);
  EXPECT_EQ(packet_arena_start.get(), storage);
  EXPECT_EQ(tov_graphics_target(0)->width, 1280);
  tov_renderer_framebuffer fb{};
  ASSERT_EQ(tov_renderer_frame(&fb), 0);
  EXPECT_EQ(fb.width, 1280u);
}

TEST_F(RenderSize, FailuresLeaveThePreviousStateWhole) {
  ASSERT_EQ(tov_graphics_set_render_size(640, 480), 0);
  tov_raster_target* t0 = tov_graphics_target(0);
  u32 storage = 0, bytes = 0, now = 0;
  tov_graphics_packet_storage(&storage, &bytes);
  g_configure_fails = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(tov_graphics_resize(800, 600), -1);
  EXPECT_EQ(tov_graphics_set_render_size(800, 600), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[renderer] configure refused"), std::string::npos);
  EXPECT_EQ(tov_graphics_target(0), t0);
  EXPECT_EQ(tov_graphics_render_width(), 640);
  tov_graphics_packet_storage(&now, &bytes);
  EXPECT_EQ(now, storage);
  // The storage the failed set-up took went back to the heap: the next one gets the same block.
  tov_graphics_shutdown();
  g_configure_fails = 0;
  ASSERT_EQ(tov_graphics_set_render_size(640, 480), 0);
  tov_graphics_packet_storage(&now, &bytes);
  EXPECT_EQ(now, storage);
  EXPECT_EQ(tov_graphics_set_render_size(0, 10), -1);  // no targets of no size
  EXPECT_EQ(tov_graphics_target(0)->width, 640);
}

TEST_F(RenderSize, EnablingFailuresUndoEverything) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(tov_graphics_enable_gpu_with(nullptr), -1);  // no backend
  EXPECT_NE(
      testing::internal::GetCapturedStderr().find("[packet-gpu] this platform has no packet GPU backend"),
      std::string::npos);
  g_device_fails_at = 2;  // the second target's device
  testing::internal::CaptureStderr();
  EXPECT_EQ(tov_graphics_enable_gpu_with(&kCounted), -1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_devices, 0);
  EXPECT_EQ(tov_graphics_target(0), nullptr);
  // The renderer refuses the 320x224 framebuffer: nothing is made.
  g_device_fails_at = 0;
  g_configure_fails = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(tov_graphics_enable_gpu_with(&kCounted), -1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_devices, 0);
  EXPECT_EQ(tov_graphics_gpu_owned(), 0);
  EXPECT_EQ(tov_graphics_target(0), nullptr);
  // The renderer refuses device mode: both devices go, the kept targets stay on the CPU.
  g_configure_fails = 0;
  ASSERT_EQ(tov_graphics_set_render_size(400, 300), 0);
  g_configure_fails = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(tov_graphics_enable_gpu_with(&kCounted), -1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_devices, 0);
  ASSERT_NE(tov_graphics_target(0), nullptr);
  EXPECT_EQ(tov_raster_gpu_owned(tov_graphics_target(0)), 0);
  // Success: 320x224 targets and framebuffer when no render size was set.
  tov_graphics_shutdown();
  g_configure_fails = 0;
  testing::internal::CaptureStderr();
  ASSERT_EQ(tov_graphics_enable_gpu_with(&kCounted), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[packet-gpu] exclusive packet rendering enabled"),
            std::string::npos);
  EXPECT_EQ(g_devices, 2);
  EXPECT_EQ(tov_graphics_target(0)->width, 320);
  EXPECT_EQ(tov_graphics_target(0)->height, 224);
  tov_renderer_framebuffer fb{};
  ASSERT_EQ(tov_renderer_frame(&fb), 0);
  EXPECT_EQ(fb.height, 224u);
  EXPECT_EQ(tov_graphics_view_height(), 240);
  tov_graphics_shutdown();
  EXPECT_EQ(g_devices, 0);
}

// --- Options overlay, pointer and fades ------------------------------------------------------

TEST_F(WideView, OptionsRectanglesCoverAtLeastOnePixel) {
  ASSERT_EQ(tov_graphics_set_render_size(1920, 1080), 0);
  ASSERT_EQ(tov_renderer_resize(1920, 1080), 0);
  tov_graphics_menu_rect(0, 0, 1, 224, 0x0000FF);     // a column
  tov_graphics_menu_rect(10, 100, 300, 1, 0xFF0000);  // a row
  tov_graphics_flush();
  // The fitted box: 1542x1080 at x 189.
  const auto at = [](int x, int y) { return g_presented.pixels[static_cast<size_t>(y) * 1920 + x]; };
  EXPECT_EQ(at(188, 500), 0);
  EXPECT_EQ(at(189, 500), 0xF800);  // red, 1542 / 320 columns
  EXPECT_EQ(at(192, 500), 0xF800);
  EXPECT_EQ(at(193, 500), 0);
  const int row = 1080 * 100 / 224;
  EXPECT_EQ(at(800, row - 1), 0);
  EXPECT_EQ(at(800, row), 0x001F);  // blue
  EXPECT_EQ(at(800, row + 3), 0x001F);
  EXPECT_EQ(at(800, row + 4), 0);
}

TEST_F(WideView, OverlayMisuseIsFatal) {
  for (int i = 0; i < 16; ++i) tov_graphics_menu_rect(0, 0, 1, 1, 0);
  EXPECT_DEATH(tov_graphics_menu_rect(0, 0, 1, 1, 0), "invalid Options rectangle");
  tov_graphics_flush();
  EXPECT_DEATH(tov_graphics_menu_rect(300, 0, 21, 1, 0), "invalid Options rectangle");
  EXPECT_DEATH(tov_graphics_menu_clip_begin(10, 225), "invalid Options clipping viewport");
  EXPECT_DEATH(tov_graphics_menu_clip_end(), "Options clipping viewport is not open");
  tov_graphics_menu_clip_begin(0, 10);
  EXPECT_DEATH(tov_graphics_menu_clip_begin(0, 10), "invalid Options clipping viewport");
  EXPECT_DEATH(tov_graphics_frame_shade(256), "invalid guest frame shade");
}

TEST_F(WideView, OptionsBandClipsItsPackets) {
  ASSERT_EQ(tov_graphics_set_render_size(320, 224), 0);
  tov_graphics_packet_arena();
  next = packet_arena_next;
  tov_graphics_menu_clip_begin(20, 30);
  u32 tail = kHead;
  const u32 p = add(&tail, rect(0, 8, 320, 224, 255, 255, 255));
  packet_arena_next = next;
  tov_graphics_menu_clip_end();
  tov_graphics_draw_packet(p);
  const u16* t = tov_raster_pixels(tov_graphics_target(0));
  EXPECT_EQ(t[19 * 320], 0);
  EXPECT_NE(t[20 * 320], 0);
  EXPECT_NE(t[29 * 320], 0);
  EXPECT_EQ(t[30 * 320], 0);
}

TEST_F(WideView, PointerMapsIntoTheMenusPicture) {
  ASSERT_EQ(tov_graphics_set_render_size(1920, 1080), 0);
  ASSERT_EQ(tov_renderer_resize(1920, 1080), 0);
  int x = 960, y = 540;
  EXPECT_EQ(tov_graphics_screen_point(&x, &y), 1);
  EXPECT_EQ(x, 160);
  EXPECT_EQ(y, 120);
  x = 100;
  y = 540;
  EXPECT_EQ(tov_graphics_screen_point(&x, &y), 0);  // in the bar left of the picture
  EXPECT_EQ(x, 100);
}

TEST_F(WideView, FadesDarkenTheCapturedFrame) {
  tov_renderer_framebuffer fb{};
  ASSERT_EQ(tov_renderer_frame(&fb), 0);
  for (u32 i = 0; i < fb.width; ++i) fb.pixels[i] = 0xFFFF;
  fb.pixels[1] = 0x8410;  // r 16, g 32, b 16
  tov_graphics_fade_capture();
  EXPECT_DEATH(tov_graphics_fade_capture(), "screen fade already captured");
  EXPECT_DEATH(tov_graphics_fade_present(256), "invalid screen fade shade");
  for (const u32 shade : {255u, 128u, 7u, 0u}) {
    tov_graphics_fade_present(shade);
    const u16 want =
        static_cast<u16>((31 * shade / 255) << 11 | (63 * shade / 255) << 5 | (31 * shade / 255));
    const u16 want1 =
        static_cast<u16>((16 * shade / 255) << 11 | (32 * shade / 255) << 5 | (16 * shade / 255));
    EXPECT_EQ(g_presented.pixels[0], want) << shade;
    EXPECT_EQ(g_presented.pixels[1], want1) << shade;
    EXPECT_EQ(g_presented.pixels[17], want) << shade;  // past the 16-pixel steps
  }
  tov_graphics_fade_release();
  tov_graphics_fade_capture();  // released: may be captured again
  ASSERT_EQ(tov_renderer_resize(640, 480), 0);
  EXPECT_DEATH(tov_graphics_fade_present(100), "screen fade framebuffer changed");
}

// --- pictures judged by ImageMagick ------------------------------------------------------------

class WidePictures : public WideView {
 protected:
  tov_test::temp_dir dir;
  std::string save(const std::string& name, const std::vector<u16>& bgr, int w, int h) {
    std::vector<u16> c(bgr.size());
    for (size_t i = 0; i < c.size(); ++i) c[i] = tov_renderer_bgr555_to_rgb565(bgr[i]);
    const std::string f = dir.file(name);
    EXPECT_EQ(tov_host_screenshot(f.c_str(), c.data(), w, h, 2 * w), 0);
    return f;
  }
  // ImageMagick's count of differing pixels between two pictures.
  static std::string differing(const std::string& a, const std::string& b) {
    const auto r = tov_test::run_process({tov_test::find_tool("compare"), "-metric", "AE", a, b, "null:"});
    return r.err;
  }
  static void magick(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {tov_test::find_tool("convert")};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = tov_test::run_process(argv);
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // A small picture: 4-bit texels at page 9 and a palette, and a chain of a sprite and a rect.
  void small_world() {
    for (u32 v = 0; v < 16; ++v)
      for (u32 u = 0; u < 16; u += 2)
        wr8(vram + v * 2048 + 1152 + u / 2, static_cast<u8>(((u + v) % 5 + 1) * 0x11));
    const u16 cols[] = {0, 0x001F, 0x03E0, 0x7C00, 0x7FFF, 0x4210};
    for (u32 i = 0; i < 6; ++i) wr16(vram + 0x7820 * 32 + 2 * i, cols[i]);
  }
};

TEST_F(WidePictures, FixedScreenIsTheAreaScaledIntoTheTarget) {
  ASSERT_EQ(tov_graphics_set_render_size(640, 480), 0);
  level_id = '1';
  small_world();
  u32 tail = kHead;
  add(&tail, draw_mode(9));
  add(&tail, sprite(100, 50, 0, 0, 16, 16, 0x7820));
  add(&tail, rect(10, 150, 60, 30, 200, 100, 50));
  display_chain_draw(kHead);
  EXPECT_NE(vpixel(101, 51), 0);  // something to compare: the game drew the sprite
  const std::string area = save("area.bmp", area_picture(kArea0), 320, 224);
  const std::string target = save("target.bmp", target_picture(0), 640, 480);
  const std::string want = dir.file("want.bmp");
  magick({area, "-sample", "200%", "-background", "black", "-gravity", "north", "-splice", "0x16", "-extent",
          "640x480", want});
  EXPECT_EQ(differing(target, want), "0");
}

TEST_F(WidePictures, BackdropIsTiledInSteps) {
  ASSERT_EQ(tov_graphics_set_render_size(700, 500), 0);
  tov_graphics_packet_arena();
  level_id = '?';
  small_world();
  tov_graphics_backdrop_begin();
  next = packet_arena_next;
  u32 tail = kHead;
  const u32 first = next;
  add(&tail, draw_mode(9));
  add(&tail, sprite(100, 50, 0, 0, 16, 16, 0x7820));
  add(&tail, rect(250, 150, 100, 90, 200, 100, 50));  // cut at the cell's edges
  tov_graphics_packet_allocated(next);
  packet_arena_next = next;
  tov_graphics_backdrop_end();
  EXPECT_EQ(first, rd32(kHead));
  display_chain_draw(kHead);
  EXPECT_NE(vpixel(101, 51), 0);  // something to compare: the game drew the sprite
  const std::string area = save("area.bmp", area_picture(kArea0), 320, 224);
  const std::string target = save("target.bmp", target_picture(0), 700, 500);
  const std::string want = dir.file("want.bmp");
  magick({"-size", "700x500", "tile:" + area, want});
  EXPECT_EQ(differing(target, want), "0");
}

TEST_F(WidePictures, HudItemIsTheDrawingScaledAndPlaced) {
  ASSERT_EQ(tov_graphics_set_render_size(1280, 720), 0);
  tov_graphics_packet_arena();
  small_world();
  const u32 actor = hle_alloc_guest(516);
  wr32(actor + 200, 0x10000);
  wr32(actor + 204, 0x10000);
  tov_graphics_hud_begin(actor, 1, 0);
  next = packet_arena_next;
  u32 tail = kHead;
  add(&tail, draw_mode(9));
  add(&tail, sprite(100, 50, 0, 0, 16, 16, 0x7820));
  add(&tail, rect(10, 150, 60, 30, 200, 100, 50));
  packet_arena_next = next;
  tov_graphics_hud_end(actor);
  tov_graphics_begin_frame();
  for (u32 p = rd32(kHead); !chain_link_is_end(p); p = rd32(p)) packet_draw(p);
  EXPECT_NE(vpixel(101, 51), 0);  // something to compare: the game drew the sprite
  const std::string area = save("area.bmp", area_picture(kArea0), 320, 224);
  const std::string target = save("target.bmp", target_picture(0), 1280, 720);
  const std::string want = dir.file("want.bmp");
  magick({area, "-sample", "300%", "-background", "black", "-gravity", "northwest", "-splice", "320x0",
          "-extent", "1280x720", want});
  EXPECT_EQ(differing(target, want), "0");
}

}  // namespace
