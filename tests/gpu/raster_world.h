// A small world for the game's own rasterizers: the game's words in a fake image, a video
// memory with guard bytes on either side (checked after every test), the clip record, the
// row steps and the current texture page, and packets written into guest memory.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "game/gpu/quad_raster.h"
#include "graphics/display_packet.h"
#include "graphics/video_memory.h"
#include "runtime/memory.h"
#include "support/guest.h"

namespace raster_world {

// Gives raster tests one guest video memory between two guard areas, with the words the
// rasterizers read set to known values. SetUp creates the image before it writes game words, and
// sets vram before page(), which derives the page base from it. A test then sets clip, page,
// texels and palette, builds a packet, passes its guest address to a rasterizer and reads the
// result with px() or row(). TearDown compares both guards byte by byte, so a stray write fails
// even a test that expects nothing else.
inline constexpr u32 kGuard = 0x10000;
inline constexpr u32 kVramRange = 0x20000000;  // guard, video memory, guard
inline constexpr u8 kGuardByte = 0xA5;

// set_clip copies this record into guest memory as it is, so field order and sizes must stay.
// right and bottom are exclusive. width and height are separate words and may disagree with the
// edges; tests use that to show which of them limits a draw.
struct clip {
  i32 left, right, top, bottom, width, height;
};
inline constexpr clip kFullClip = {0, 1024, 0, 512, 1024, 512};
inline constexpr clip kScreenClip = {0, 320, 8, 232, 320, 224};

class RasterWorld : public tov_test::GuestTest {
 protected:
  std::optional<tov_test::fake_image> image;
  u32 vram = 0;
  u32 packet_at = 0;

  void SetUp() override {
    GuestTest::SetUp();
    image.emplace(0x400000, 0x100000);
    ASSERT_EQ(hle_vm_reserve(kVramRange, kVramBytes + 2 * kGuard), kVramRange);
    guest_fill(kVramRange, kGuardByte, kGuard);
    guest_fill(kVramRange + kGuard + kVramBytes, kGuardByte, kGuard);
    vram = kVramRange + kGuard;
    video_memory_pointer = vram;
    colour_modulation_table_build(guest_host(colour_modulation_table.addr));
    row_steps(kVramLineBytes, 0, 2 * kVramLineBytes, 0);
    set_clip(kFullClip);
    page(0, 0, kDepth15);
    // One slot of 64 bytes serves every packet: put() overwrites the previous one, so draw a
    // packet before building the next, and keep records within 64 bytes.
    packet_at = hle_alloc_guest(64);
  }
  void TearDown() override {
    // The distance in the message counts from the edge of video memory: below it, i = 0xFFFF
    // reports -1, the byte just before pixel (0, 0).
    for (u32 i = 0; i < kGuard; ++i) {
      ASSERT_EQ(rd8(kVramRange + i), kGuardByte) << "guard below video memory written at -" << kGuard - i;
      ASSERT_EQ(rd8(vram + kVramBytes + i), kGuardByte) << "guard above video memory written at +" << i;
    }
    image.reset();
    GuestTest::TearDown();
  }

  void set_clip(const clip& c) { guest_write(kRasterClipRectAddr, c); }
  void row_steps(i32 carry, i32 plain, i32 carry4, i32 plain4) {
    texture_row_step_table.set(kRowStepCarry, carry);
    texture_row_step_table.set(kRowStepPlain, plain);
    texture_row_step_table.set(kRowStepCarry4, carry4);
    texture_row_step_table.set(kRowStepPlain4, plain4);
  }
  // The current texture page, as the dispatcher sets it.
  void page(u32 px, u32 py, u32 depth) {
    const u32 word = page_word(px, py, depth);
    raster_page_base = vram + vram_page_offset(word);
    raster_page_depth = static_cast<u8>(vram_page_depth(word));
  }
  // Bits 0 to 3 hold the page column, bit 4 the page row, and the depth starts at bit 7. Column 9
  // of row 1 gives 9 | 16 = 25 before the depth is added.
  static constexpr u16 page_word(u32 px, u32 py, u32 depth) {
    return static_cast<u16>((px & 15) | (py & 1) << 4 | depth << 7);
  }

  u16 px(i64 x, i64 y) const { return rd16(vram + static_cast<u32>(y * kVramLineBytes + x * 2)); }
  void set_px(i64 x, i64 y, u16 c) { wr16(vram + static_cast<u32>(y * kVramLineBytes + x * 2), c); }
  void fill_px(i64 x, i64 y, i64 w, i64 h, u16 c) {
    for (i64 j = 0; j < h; ++j)
      for (i64 i = 0; i < w; ++i) set_px(x + i, y + j, c);
  }
  // The pixels of one row, x0 to x1 exclusive.
  std::vector<u16> row(i64 x0, i64 x1, i64 y) const {
    std::vector<u16> out;
    for (i64 x = x0; x < x1; ++x) out.push_back(px(x, y));
    return out;
  }
  // A byte of the current page's texture (row v, byte column b).
  void tex8(u32 b, u32 v, u8 value) { wr8(raster_page_base + v * kVramLineBytes + b, value); }
  void tex16(u32 u, u32 v, u16 value) { wr16(raster_page_base + v * kVramLineBytes + 2 * u, value); }
  void palette(u32 word, const std::vector<u16>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) wr16(vram + word * 32 + static_cast<u32>(2 * i), entries[i]);
  }

  u32 put(const void* rec, u32 size) {
    guest_copy_in(packet_at, rec, size);
    return packet_at;
  }
  u32 sprite(int x, int y, int u, int v, int w, int h, u16 clut = 0, u8 r = 128, u8 g = 128, u8 b = 128) {
    sprite_packet s = {};
    s.head = {kChainEnd, r, g, b, kPacketSprite};
    s.x = static_cast<i16>(x), s.y = static_cast<i16>(y);
    s.u = static_cast<u8>(u), s.v = static_cast<u8>(v);
    s.palette = clut;
    s.width = static_cast<i16>(w), s.height = static_cast<i16>(h);
    return put(&s, sizeof s);
  }
  struct corner {
    int x, y, u, v;
  };
  // Fields not set here, such as the quad's own page, stay 0; the texture page comes from page().
  u32 quad(const corner (&c)[4], u16 clut = 0, u8 r = 128, u8 g = 128, u8 b = 128) {
    quad_packet q = {};
    q.head = {kChainEnd, r, g, b, kPacketQuad};
    q.x0 = static_cast<i16>(c[0].x), q.y0 = static_cast<i16>(c[0].y);
    q.u0 = static_cast<u8>(c[0].u), q.v0 = static_cast<u8>(c[0].v);
    q.x1 = static_cast<i16>(c[1].x), q.y1 = static_cast<i16>(c[1].y);
    q.u1 = static_cast<u8>(c[1].u), q.v1 = static_cast<u8>(c[1].v);
    q.x2 = static_cast<i16>(c[2].x), q.y2 = static_cast<i16>(c[2].y);
    q.u2 = static_cast<u8>(c[2].u), q.v2 = static_cast<u8>(c[2].v);
    q.x3 = static_cast<i16>(c[3].x), q.y3 = static_cast<i16>(c[3].y);
    q.u3 = static_cast<u8>(c[3].u), q.v3 = static_cast<u8>(c[3].v);
    q.palette = clut;
    return put(&q, sizeof q);
  }
};

}  // namespace raster_world
