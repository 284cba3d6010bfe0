// A scene through the frame's road, judged by ImageMagick: a parallax strip, the back tile
// layer, an actor and the front tile layer, at 320x240 (the game's rasterizers into video
// memory) and widened to 1280x720 (the host's target), each equal to the composite ImageMagick
// builds from the tile, strip and actor pictures. And a turned player mid-view at 1920x1080.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures/pe_build.h"
#include "game/actors/actor.h"
#include "game/flow/sprite_set.h"
#include "game/render/arena.h"
#include "game/render/fade.h"
#include "game/render/object_graphics.h"
#include "game/render/sprite_piece.h"
#include "game/render/sprites.h"
#include "game/render/tiles.h"
#include "graphics/frame_fixture.h"
#include "runtime/services.h"
#include "support/picture.h"
#include "support/process.h"

namespace {

using tov_test::differing;
using tov_test::magick;

constexpr u32 px(i32 v) { return static_cast<u32>(v) << 16; }

// Pictures in video memory (15-bit, page 10 on): back tile, front tile, strip cell, actor.
struct art {
  u32 x, w, h;
};
constexpr art kBack{640, 32, 32}, kFront{672, 32, 32}, kStrip{704, 64, 32}, kActor{768, 16, 16};

class ScenePicture : public frame_test::FrameTest {
 protected:
  tov_test::temp_dir dir{};
  u32 map_ = 0, table_ = 0, strip_ref_ = 0, actor_ = 0;
  i32 widened_x_ = 0, widened_y_ = 0;

  static u16 texel(const art& a, u32 x, u32 y) {
    if (&a == &kBack) return ((x / 4 + y / 4) % 3 == 0) ? 0 : static_cast<u16>(0x0421 * (1 + (x + y) % 20));
    if (&a == &kFront) return (x < 8 || y < 8) ? static_cast<u16>(0x7C00 | (x * 37 + y) % 31) : 0;
    if (&a == &kStrip) return static_cast<u16>(0x03E0 & ((x * 7 + y * 3) << 5)) | 1;
    return static_cast<u16>(0x001F ^ (x * 64 + y * 2048));
  }
  // A one-rectangle 15-bit picture record for the art, placed at `place` of a table.
  static u32 picture(const art& a, i16 slot, u8 flags) {
    const u32 p = hle_alloc_guest(20 + 16);
    guest_fill(p, 0, 36);
    sprite_picture rec{};
    rec.width = static_cast<i32>(px(static_cast<i32>(a.w)));
    rec.height = static_cast<i32>(px(static_cast<i32>(a.h)));
    rec.flags = flags;
    rec.slot = slot;
    guest_write(p, rec);
    guest_write(p + 20, sprite_picture_rect{36, static_cast<u8>(a.w), static_cast<u8>(a.h), 0, 0});
    return p;
  }
  static u16 page(const art& a) { return static_cast<u16>((a.x / 64) | 2 << 7); }
  // A sprite set of one frame of one piece of the picture.
  static u32 set_of(u32 picture) { return frame_test::one_frame_set(picture); }

  void SetUp() override {
    FrameTest::SetUp();
    packet_arena_reset();
    display_chain_reset();
    screen_tint = 0x808080;
    for (u32 i = 0; i < 32; ++i) wr32(brightness_table + 4 * i, 0x808080);
    for (const art* a : {&kBack, &kFront, &kStrip, &kActor})
      for (u32 y = 0; y < a->h; ++y)
        for (u32 x = 0; x < a->w; ++x) pixel(a->x + x, y, texel(*a, x, y));
    // Tiles: the back one on every cell, the front one on every fourth cell of each row.
    table_ = hle_alloc_guest(kTileEntries * sizeof(tile_entry));
    guest_fill(table_, 0, kTileEntries * sizeof(tile_entry));
    for (u32 n = 1; n <= 2; ++n) {
      const art& a = n == 1 ? kBack : kFront;
      guest_write(table_ + 12 * n, tile_entry{picture(a, static_cast<i16>(n), 2), 0, 0});
      guest_write(tile_placement_table + 8 * n, tile_placement{page(a), static_cast<u8>(a.x & 63), 0, 0, 0});
    }
    tile_placement_base = tile_placement_table;
    const u32 records = hle_alloc_guest(64), groups = hle_alloc_guest(4);
    guest_fill(records, 0, 64);
    wr16(records + 16, 1);  // cell 1: the back tile
    wr16(records + 32, 1);  // cell 2: back and front
    wr16(records + 40, 0x2000 | 2);
    wr32(groups, records);
    tile_group_table = groups;
    map_ = hle_alloc_guest(44 + 4 * 8 * 4);
    guest_fill(map_, 0, 44);
    wr32(map_ + 4, px(2048));
    wr32(map_ + 8, px(1024));
    wr32(map_ + 12, 8);
    wr32(map_ + 16, 4);
    const u32 block = hle_alloc_guest(8 + 128);
    for (u32 c = 0; c < 64; ++c) wr16(block + 8 + 2 * c, (c % 8) % 4 == 2 ? 2 : 1);
    for (u32 i = 0; i < 32; ++i) wr32(map_ + 44 + 4 * i, block);
    const u32 scene = hle_alloc_guest(64);
    guest_fill(scene, 0, 64);
    wr32(scene + 4, map_);
    level_record = scene;
    // The strip's element: a frame reference to a set of the strip picture (a fixed place).
    sprite_fixed_slot_base = sprite_fixed_slot_table;
    wr16(sprite_fixed_slot_table, page(kStrip));
    wr8(sprite_fixed_slot_table + 2, static_cast<u8>(kStrip.x & 63));
    wr16(sprite_fixed_slot_table + 8, page(kActor));
    wr8(sprite_fixed_slot_table + 10, static_cast<u8>(kActor.x & 63));
    strip_ref_ = hle_alloc_guest(sizeof(sprite_frame_ref));
    guest_write(strip_ref_, sprite_frame_ref{0, set_of(picture(kStrip, 0, 2 | kPictureFixed)), 0, 0});
    actor_ = hle_alloc_guest(kActorBytes);
    guest_fill(actor_, 0, kActorBytes);
    actor* a = guest_rec<actor>(actor_);
    a->sprite_set = set_of(picture(kActor, 1, 2 | kPictureFixed));
    a->scale_x = a->scale_y = 0x10000;
    a->last_draw_frame = -5;
    view_half_step_x = 0;
    view_half_step_y = 0;
    parallax_shift_x = 0;
    parallax_shift_y = 0;
  }

  // One frame of the scene at view origin (ox, oy): the strip across the view at y 40, the back
  // layer, the actor at view (ax, ay), the front layer; the in-between chain drawn.
  void frame(i32 ox, i32 oy, i32 ax, i32 ay) {
    display_chain_reset();
    view_origin_x = px(ox);
    view_origin_y = px(oy);
    tov_graphics_scene_begin();
    widened_x_ = static_cast<i32>(view_origin_x.get()) >> 16;
    widened_y_ = static_cast<i32>(view_origin_y.get()) >> 16;
    for (i32 x = 0; x < tov_graphics_view_width(); x += static_cast<i32>(kStrip.w))
      sprite_draw_frame(strip_ref_, px(x), px(40));
    tile_draw_layer(map_, table_, view_origin_x, view_origin_y);
    tile_chains_splice_back();
    guest_rec<actor>(actor_)->x = static_cast<i32>(view_origin_x + px(ax));
    guest_rec<actor>(actor_)->y = static_cast<i32>(view_origin_y + px(ay));
    sprite_draw_actor_simple(actor_);
    tile_chains_splice_front();
    tov_graphics_scene_end();
    wr32(inbetween_tail, rd32(inbetween_tail) | kChainEnd);
    display_chain_draw(inbetween_chain_head(0));
  }
  std::string save(const std::string& name, const std::vector<u16>& bgr, u32 w, u32 h) {
    return tov_test::save_bgr555(dir.file(name), bgr, w, h);
  }
  std::string png(const art& a) {
    std::vector<u16> t;
    for (u32 y = 0; y < a.h; ++y)
      for (u32 x = 0; x < a.w; ++x) t.push_back(texel(a, x, y));
    const std::string bmp = save("art" + std::to_string(a.x) + ".bmp", t, a.w, a.h);
    const std::string f = dir.file("art" + std::to_string(a.x) + ".png");
    magick({bmp, "-transparent", "black", f});
    return f;
  }
  // The composite: black, the strip repeated along y 40, the back tiles from the view's offset
  // in their 32-pixel period, the actor, the front tiles (a 128-pixel period); w x h.
  std::string composite(u32 w, u32 h, i32 ox, i32 oy, i32 ax, i32 ay) {
    const std::string strip = png(kStrip), back = png(kBack), front = png(kFront), actor = png(kActor);
    const std::string strips = dir.file("strips.png"), backs = dir.file("backs.png"),
                      fronts = dir.file("fronts.png");
    const std::string row = dir.file("frontrow.png");
    const std::string big = std::to_string(w + 128) + "x" + std::to_string(h + 64);
    // Tiled with -tile and a reset: the transparent texels stay transparent.
    auto tiled = [&](const std::string& size, const std::string& pattern, const std::string& out) {
      magick({"-size", size, "xc:none", "-tile", pattern, "-draw", "color 0,0 reset", out});
    };
    tiled(std::to_string(w) + "x32", strip, strips);
    tiled(big, back, backs);
    magick({"-size", "128x32", "xc:none", front, "-geometry", "+64+0", "-composite", row});
    tiled(big, row, fronts);
    auto at = [](i32 x, i32 y) {
      return std::string(x < 0 ? "-" : "+") + std::to_string(std::abs(x)) + (y < 0 ? "-" : "+") +
             std::to_string(std::abs(y));
    };
    const std::string want = dir.file("want.bmp");
    magick({"-size",      std::to_string(w) + "x" + std::to_string(h),
            "xc:black",   strips,
            "-geometry",  at(0, 40),
            "-composite", backs,
            "-geometry",  at(-(ox % 32), -(oy % 32)),
            "-composite", actor,
            "-geometry",  at(ax, ay),
            "-composite", fronts,
            "-geometry",  at(-(ox % 128), -(oy % 32)),
            "-composite", "-alpha",
            "off",        want});
    return want;
  }
};

TEST_F(ScenePicture, LayersStripAndActorAt320x240) {
  frame(100, 50, 150, 100);
  std::vector<u16> view;
  for (u32 y = 0; y < 240; ++y)
    for (u32 x = 0; x < 320; ++x) view.push_back(vpixel(x, y));
  EXPECT_EQ(differing(save("view.bmp", view, 320, 240), composite(320, 240, 100, 50, 150, 100)), "0");
}

TEST_F(ScenePicture, LayersStripAndActorWidenedTo1280x720) {
  ASSERT_EQ(tov_graphics_set_render_size(1280, 720), 0);
  tov_graphics_packet_arena();
  packet_arena_reset();
  tov_graphics_camera_begin();
  frame(700, 400, 600, 300);
  const i32 ox = widened_x_, oy = widened_y_;
  EXPECT_LT(ox, 700);  // the view was widened
  // The target starts at the display zone's first line, packet line 8.
  const std::string target = save("target.bmp", target_picture(0), 1280, 720);
  const std::string want = dir.file("want720.bmp");
  magick({composite(1280, 728, ox, oy, 600, 300), "-crop", "1280x720+0+8", "+repage", want});
  EXPECT_EQ(differing(target, want), "0") << ox << "," << oy;
}

// The margin follows the view the host reports: mid-view of a 1920-pixel view is far past the
// 576 pixels of the narrow one.
TEST_F(ScenePicture, TurnedPlayerMidViewAt1920x1080) {
  guest_rec<actor>(actor_)->angle = 32 << 16;
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide);
    if (wide) ASSERT_EQ(tov_graphics_set_render_size(1920, 1080), 0);
    tov_graphics_packet_arena();
    packet_arena_reset();
    display_chain_reset();
    view_origin_x = px(100);
    view_origin_y = px(100);
    guest_rec<actor>(actor_)->x = static_cast<i32>(px(100 + 960));
    guest_rec<actor>(actor_)->y = static_cast<i32>(px(100 + 540));
    sprite_draw_actor(actor_);
    const u32 tail = current_tail;
    EXPECT_EQ(tail != current_chain_head(0), wide);
    if (wide) EXPECT_EQ(rd8(tail + 7), kPacketQuad);
  }
}

}  // namespace
