// The player with its halo, its shot tint and two after-images through the frame's road, drawn
// by the game's rasterizers into video memory and judged by ImageMagick against its composite
// of the sprite pictures: the back halo, the tinted player (each colour the 5-bit halved sum of
// its own and the tint's), the after-images oldest first and the front halo, at neutral draw
// colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/pe_build.h"
#include "game/actors/actor.h"
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/flow/sprite_set.h"
#include "game/gpu/chain.h"
#include "game/movement/movement.h"
#include "game/movement/powerups.h"
#include "game/player/player.h"
#include "game/render/arena.h"
#include "game/render/fade.h"
#include "game/render/object_graphics.h"
#include "game/render/sprite_piece.h"
#include "game/render/sprites.h"
#include "game/render/vram_cache.h"
#include "graphics/frame_fixture.h"
#include "runtime/services.h"
#include "support/picture.h"
#include "support/process.h"

namespace {

using tov_test::magick;

constexpr i32 px(i32 v) { return static_cast<i32>(static_cast<u32>(v) << 16); }
constexpr u32 kNeutral = 0x808080;
constexpr u32 kPlainEffect = 0x100;  // brightness 1 (neutral), opaque, not tinted
constexpr u32 kSize = 16;
constexpr u16 kTint = 0x7C00;
constexpr u32 kShotRecord = 0x47F000;
constexpr i32 kX = 100, kY = 80;  // the player in the view

// Three 8-bit pictures on pages 10 to 12: the player, the back and the front halo.
enum art : u32 { kPlayer, kBack, kFront };

class PlayerPicture : public frame_test::FrameTest {
 protected:
  tov_test::temp_dir dir{};
  u32 palette_ = 0, player_ = 0;

  static u8 texel(art a, u32 x, u32 y) {
    if (a == kPlayer) return (x + y) % 7 == 0 ? 0 : static_cast<u8>(1 + (x + 3 * y) % 200);
    if (a == kBack) return static_cast<u8>(201 + (x * y) % 40);
    const bool ring = (x < 3 || x > 12 || y < 3 || y > 12);
    return ring ? static_cast<u8>(241 + (x + y) % 14) : 0;
  }
  static u16 colour(u32 index) {
    if (index == 0) return 0;
    return static_cast<u16>(((index * 7) & 31) | ((index * 13) & 31) << 5 | (((index * 3) & 15) + 1) << 10);
  }
  static u16 tinted(u32 index) {
    if (index == 0) return 0;
    u16 c = 0x8000;
    for (u32 shift : {0u, 5u, 10u})
      c |= static_cast<u16>((((colour(index) >> shift) & 31) / 2 + ((kTint >> shift) & 31) / 2) << shift);
    return c;
  }
  u32 picture(art a) {
    const u32 p = hle_alloc_guest(20 + 16);
    guest_fill(p, 0, 36);
    sprite_picture rec{};
    rec.width = px(kSize);
    rec.height = px(kSize);
    rec.flags = kDepth8 | kPictureFixed;
    rec.slot = static_cast<i16>(a);
    guest_write(p, rec);
    guest_write(p + 20, sprite_picture_rect{36, kSize, kSize, 0, 0});
    return p;
  }
  u32 frame(art a) {
    const u32 piece = hle_alloc_guest(20), list = hle_alloc_guest(8), f = hle_alloc_guest(36);
    guest_write(piece, sprite_piece_drawn{0, 0, picture(a), palette_, 0});
    wr32(list, piece);
    wr32(list + 4, 0);
    guest_fill(f, 0, 36);
    wr32(f + offsetof(sprite_frame, pieces), list);
    return f;
  }

  void SetUp() override {
    FrameTest::SetUp();
    packet_arena_reset();
    display_chain_reset();
    screen_tint = kNeutral;
    for (u32 i = 0; i < 32; ++i) wr32(brightness_table + 4 * i, kNeutral);
    for (u32 a = 0; a < 3; ++a) {
      for (u32 y = 0; y < kSize; ++y)
        for (u32 x = 0; x < kSize; x += 2)
          pixel(640 + 64 * a + x / 2, y,
                static_cast<u16>(texel(art(a), x, y) | texel(art(a), x + 1, y) << 8));
      wr16(sprite_fixed_slot_table + 8 * a, static_cast<u16>((10 + a) | kDepth8 << 7));
      wr8(sprite_fixed_slot_table + 8 * a + 2, 0);
      wr8(sprite_fixed_slot_table + 8 * a + 3, 0);
    }
    sprite_fixed_slot_base = sprite_fixed_slot_table;
    // One 256-colour palette for every picture, not yet in video memory.
    palette_ = hle_alloc_guest(4 + 512) + 4;
    wr32(palette_ - 4, 0xFFFFFF01u);
    for (u32 i = 0; i < 256; ++i) wr16(palette_ + 2 * i, colour(i));
    // The sprite set: animation 3 the player, 35 and 36 the halo's front and back.
    const u32 anims = hle_alloc_guest(4 * 41), set = hle_alloc_guest(20);
    guest_fill(anims, 0, 4 * 41);
    const u32 player_frame = frame(kPlayer);
    // Its box puts the halo's middle 20 px to the right.
    wr32(player_frame + 0, static_cast<u32>(px(12))), wr32(player_frame + 8, static_cast<u32>(px(28)));
    for (const auto& [anim, f] :
         {std::pair{3u, player_frame}, std::pair{35u, frame(kFront)}, std::pair{36u, frame(kBack)}}) {
      const u32 slots = hle_alloc_guest(8);
      wr32(slots, f);
      wr32(slots + 4, 0);
      wr32(anims + 4 * anim, slots);
    }
    for (u32 anim = 0; anim < 40; ++anim)
      if (rd32(anims + 4 * anim) == 0) wr32(anims + 4 * anim, rd32(anims + 12));
    guest_fill(set, 0, 20);
    wr32(set, anims);
    player_common_set = set;

    player_ = hle_alloc_guest(kActorBytes);
    guest_fill(player_, 0, kActorBytes);
    actor* p = actor_at(player_);
    p->type = 10, p->sprite_set = set, p->anim = 3, p->frame = 0;
    p->x = px(kX), p->y = px(kY), p->scale_x = p->scale_y = 0x10000;
    p->last_draw_frame = -5;  // not drawn last frame: no in-between shift
    view_origin_x = 0;
    view_origin_y = 0;
    view_half_step_x = 0;
    view_half_step_y = 0;
    frame_counter = 1;  // no sounds

    // Neutral draw colours everywhere; the halo, the tint and two recorded poses.
    for (u32 i = 0; i < 4; ++i) wr32(player_blink_colours + 4 * i, kPlainEffect);
    wr32(halo_colour_list, kPlainEffect);
    wr32(halo_mode_table, 0x10000), wr32(halo_mode_table + 4, 0x10000);
    player_halo_powerup = 1;
    halo_timer = 8, halo_frame = 2;
    wr32(shot_palette_table, kShotRecord);
    wr16(kShotRecord + 4, 0), wr16(kShotRecord + 6, kTint), wr16(kShotRecord + 8, 0xFFFF);
    wr32(shot_tint_case_table, kTintBlend);
    player_shot_powerup = 1;
    player_shot_mode = 0;
    player_trail_powerup = 1;
    trail_frames_left = 500, trail_push_timer = 100;
    trail_count = 2, trail_head = 2;
    for (u32 n = 0; n < 2; ++n) {
      trail_x.set(n, px(kX - 24 + 12 * static_cast<i32>(n))), trail_y.set(n, px(kY + 6));
      trail_sprite_set.set(n, set);
      wr32(trail_colour_table + 4 * n, kPlainEffect);
    }
  }

  std::string save(const std::string& name, const std::vector<u16>& bgr, u32 w, u32 h) {
    return tov_test::save_bgr555(dir.file(name), bgr, w, h);
  }
  // The picture of an art in its own colours or tinted, transparent where its index is 0.
  std::string png(art a, bool tint) {
    std::vector<u16> t;
    for (u32 y = 0; y < kSize; ++y)
      for (u32 x = 0; x < kSize; ++x) t.push_back(tint ? tinted(texel(a, x, y)) : colour(texel(a, x, y)));
    const std::string name = "art" + std::to_string(a) + (tint ? "t" : "");
    const std::string bmp = save(name + ".bmp", t, kSize, kSize);
    const std::string f = dir.file(name + ".png");
    magick({bmp, "-transparent", "black", f});
    return f;
  }
  static std::string at(i32 x, i32 y) { return "+" + std::to_string(x) + "+" + std::to_string(y); }
};

TEST_F(PlayerPicture, HaloTintAndTrailEqualTheComposite) {
  player_draw(player_);
  // The palettes go to video memory, then the chain is drawn.
  frame_due = 1;
  display_chain_flush(1);
  std::vector<u16> view;
  for (u32 y = 0; y < 240; ++y)
    for (u32 x = 0; x < 320; ++x) view.push_back(vpixel(x, y));
  const std::string got = save("view.bmp", view, 320, 240);
  const std::string back = png(kBack, false), player = png(kPlayer, true), trail = png(kPlayer, false),
                    front = png(kFront, false), want = dir.file("want.bmp");
  magick({"-size",      "320x240",
          "xc:black",   back,
          "-geometry",  at(kX + 20, kY),
          "-composite", player,
          "-geometry",  at(kX, kY),
          "-composite", trail,
          "-geometry",  at(kX - 24, kY + 6),
          "-composite", trail,
          "-geometry",  at(kX - 12, kY + 6),
          "-composite", front,
          "-geometry",  at(kX + 20, kY),
          "-composite", "-alpha",
          "off",        want});
  const auto r = tov_test::run_process({tov_test::find_tool("compare"), "-metric", "AE", got, want, "null:"});
  EXPECT_EQ(r.err, "0");
  EXPECT_EQ(actor_at(player_)->x, px(kX)) << "the player as it was";
}

}  // namespace
