// A small world for the renderer front end: the game's data in a fake image, the arena and
// chains reset as a game starts, and builders for sprite pictures, palettes and run-length
// streams (an encoder written apart from the decoder).
#pragma once

#include <memory>
#include <vector>

#include "game/gpu/chain.h"
#include "game/render/arena.h"
#include "game/render/vram_cache.h"
#include "graphics/display_packet.h"
#include "graphics/video_memory.h"
#include "support/game_kit.h"

namespace render_test {

// What the renderer's neighbours were asked (recorded by --wrap, render_doubles.cpp): the
// banner, the frame flush and whole-member file loads, which answer `member_block`.
struct neighbours {
  int banners = 0, flushes = 0, loads = 0;
  u32 last_file = 0, last_member = 0;
  u32 member_block = 0;
  // The arena's next word as the allocation hook found it, and the end it was given.
  u32 hook_saw_next = 0, hook_end = 0;
};
inline neighbours g_neighbours;

struct rect_spec {
  u8 width, height;
  i16 x, y;
};

// Rows of w8 = (width + 7) & ~7 texels at the depth: the bytes of one rectangle's pixels.
inline u32 rect_bytes(const rect_spec& r, u32 depth) {
  const u32 w8 = (r.width + 7u) & ~7u;
  return depth == 0 ? r.height * w8 / 2 : depth == 1 ? r.height * w8 : r.height * w8 * 2;
}

// Run-length stream of 32-bit units: L, control bytes, data words. Runs of equal words become
// fills, the rest literals; a count of 128 is written as 0.
inline std::vector<u8> rle_encode(const std::vector<u8>& raw, u32 max_run = 128) {
  std::vector<u32> words((raw.size() + 3) / 4, 0);
  std::memcpy(words.data(), raw.data(), raw.size());
  std::vector<u8> control;
  std::vector<u32> data;
  size_t i = 0;
  while (i < words.size()) {
    size_t run = 1;
    while (i + run < words.size() && run < max_run && words[i + run] == words[i]) ++run;
    if (run >= 2) {
      control.push_back(static_cast<u8>(0x80 | (run & 0x7F)));
      data.push_back(words[i]);
      i += run;
      continue;
    }
    size_t lit = 1;
    while (i + lit < words.size() && lit < max_run &&
           !(i + lit + 1 < words.size() && words[i + lit] == words[i + lit + 1]))
      ++lit;
    control.push_back(static_cast<u8>(lit & 0x7F));
    for (size_t k = 0; k < lit; ++k) data.push_back(words[i + k]);
    i += lit;
  }
  while (control.size() % 4) control.push_back(0);
  const u32 l = static_cast<u32>(4 + control.size());
  std::vector<u8> out(4);
  std::memcpy(out.data(), &l, 4);
  out.insert(out.end(), control.begin(), control.end());
  for (u32 w : data) {
    const u8* b = reinterpret_cast<const u8*>(&w);
    out.insert(out.end(), b, b + 4);
  }
  return out;
}

class RenderTest : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_neighbours = {};
    image_ = std::make_unique<tov_test::game_image>();
    image_->install();
    // The software dispatcher's table sends every packet to the empty handler: the frame's
    // chains are walked but draw nothing unless a test routes them.
    wr32(packet_handler_addresses, kHandlerNone);
    packet_arena_reset();
    display_chain_reset();
  }

  // A picture record with its rectangle list and pixels (unpacked, or packed into one stream
  // after the list when `packed`); pixels[i] holds rectangle i's bytes (zeros when missing).
  u32 picture(u32 depth, const std::vector<rect_spec>& rects, const std::vector<std::vector<u8>>& pixels = {},
              bool packed = false, u8 extra_flags = 0) {
    const u32 list = 20 + 8 * static_cast<u32>(rects.size()) + 8;
    std::vector<u8> raw;
    std::vector<u32> offsets;
    for (size_t i = 0; i < rects.size(); ++i) {
      offsets.push_back(list + static_cast<u32>(raw.size()));
      std::vector<u8> px(rect_bytes(rects[i], depth), 0);
      if (i < pixels.size())
        std::copy(pixels[i].begin(), pixels[i].begin() + std::min(px.size(), pixels[i].size()), px.begin());
      raw.insert(raw.end(), px.begin(), px.end());
    }
    std::vector<u8> body = packed ? rle_encode(raw) : raw;
    const u32 p = scratch(list + static_cast<u32>(body.size()) + 16);
    sprite_picture rec{};
    rec.width = rects.empty() ? 0 : rects[0].width << 16;
    rec.height = rects.empty() ? 0 : rects[0].height << 16;
    rec.flags = static_cast<u8>(depth | (packed ? kPicturePacked : 0) | extra_flags);
    rec.slot = -1;
    guest_write(p, rec);
    for (size_t i = 0; i < rects.size(); ++i) {
      const sprite_picture_rect r{static_cast<i16>(offsets[i]), rects[i].width, rects[i].height, rects[i].x,
                                  rects[i].y};
      guest_write(p + 20 + 8 * static_cast<u32>(i), r);
    }
    if (!body.empty()) guest_copy_in(p + list, body.data(), body.size());
    return p;
  }

  // A palette_handle of 16 (pool 0) or 256 colours, not resident.
  u32 palette(bool big, u16 first = 0x1234) {
    const u32 n = big ? 256 : 16;
    const u32 block = scratch(4 + 2 * n);
    wr8(block, big ? 1 : 0);
    wr16(block + 2, 0xFFFF);
    for (u32 i = 0; i < n; ++i) wr16(block + 4 + 2 * i, static_cast<u16>(first + i));
    return block + 4;
  }

  // The packets of a chain, closed or still being built (then it ends at its tail).
  static std::vector<u32> chain(u32 head, bool building = true) {
    std::vector<u32> out;
    if (building && (head == current_tail || head == inbetween_tail)) return out;
    for (u32 p = rd32(head) & kChainLinkMask; p != kChainEnd && out.size() < 100000;
         p = rd32(p) & kChainLinkMask) {
      out.push_back(p);
      if (building && (p == current_tail || p == inbetween_tail)) break;
    }
    return out;
  }
  static std::vector<u32> upload_nodes() {
    std::vector<u32> out;
    if (upload_tail == upload_queue_head) return out;
    for (u32 n = rd32(upload_queue_head); n != 0; n = n == upload_tail ? 0 : rd32(n)) out.push_back(n);
    return out;
  }
  static i16 slot_field(u32 picture) { return guest_rec<sprite_picture>(picture)->slot; }
  static vram_slot slot(u32 s) { return guest_read<vram_slot>(s); }
  static u32 picture_slot(u32 n) { return picture_slot_table + 20 * n; }

  std::unique_ptr<tov_test::game_image> image_;
};

}  // namespace render_test
