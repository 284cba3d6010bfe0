// The slot cache: which slot a miss takes, what an upload node says, the reservations, the
// resets, and the run-length decoder against an encoder written apart.
#include <gtest/gtest.h>

#include <random>

#include "game/gpu/vram_lib.h"
#include "render_fixture.h"

namespace {

using render_test::rect_spec;
using render_test::RenderTest;

// Drives a cache that gives pictures and palettes places in video memory and queues an upload for
// each one that is not there yet. A picture names its slot and the slot names its owner, and the
// two must agree; picture slots also sit on a ring ordered by use, which decides what a miss
// evicts. The tests fetch, reserve and reset, then read the ring, the slot records and the upload
// nodes from guest memory. A second fixture runs the decoder that unpacks pictures, with guard
// bytes behind its output.
class VramCache : public RenderTest {
 protected:
  // Slots listed from the most recently used.
  static std::vector<u32> listed() {
    std::vector<u32> out;
    u32 s = most_recent();
    // The sentinel is not a picture slot, so it ends the walk; the size limit ends it if the links
    // loop, leaving one entry too many to be noticed.
    while (vram_is_picture_slot(s) && out.size() <= kPictureSlots) {
      out.push_back(s);
      s = rd32(s);
    }
    return out;
  }
  static u32 most_recent() {
    // The previous of every listed slot leads to the sentinel, whose next is the most recent.
    for (u32 i = 0; i < kPictureSlots; ++i) {
      const u32 s = picture_slot(i);
      const u32 p = rd32(s + 4);
      // A withdrawn slot has its next link at 0 and is passed over. The match is the front slot,
      // whose previous is the sentinel; with no slot listed the result is 0.
      if (p != 0 && rd32(s) != 0 && !vram_is_picture_slot(p)) return rd32(p);
    }
    return 0;
  }
  u32 one_rect(u32 depth = 0, u8 w = 64, u8 h = 32) { return picture(depth, {{w, h, 0, 0}}); }
};

TEST_F(VramCache, MissesTakeTheLeastRecentSlotFromTheHighEnd) {
  const u32 first = one_rect();
  const u32 s = vram_cache_fetch_picture(first);
  ASSERT_NE(s, 0u);
  EXPECT_EQ(slot(s).x, 1008);
  EXPECT_EQ(slot(s).y, 448);
  // Slots run down columns of 15, 32 lines apart, from (320, 0): column (1008 - 320) / 16 = 43 and
  // row 448 / 32 = 14 give 43 * 15 + 14 = 659.
  EXPECT_EQ(slot_field(first), 659);
  // The owner is the address of the picture's slot field, so an eviction can write -1 there
  // directly.
  EXPECT_EQ(slot(s).owner, first + 18);
  EXPECT_EQ(most_recent(), s);
  std::vector<u32> more;
  for (u32 i = 1; i < kPictureSlots; ++i) {
    more.push_back(one_rect());
    ASSERT_NE(vram_cache_fetch_picture(more.back()), 0u);
  }
  EXPECT_EQ(slot_field(first), 659);
  EXPECT_EQ(slot(picture_slot(0)).owner, more.back() + 18);  // the last miss took (320, 0)
  const u32 evicting = one_rect();
  EXPECT_EQ(vram_cache_fetch_picture(evicting), s);  // the 661st evicts the first
  EXPECT_EQ(slot_field(first), -1);
  EXPECT_EQ(slot_field(evicting), 659);
}

TEST_F(VramCache, AResidentFetchMovesToTheFrontAndQueuesNothing) {
  const u32 a = one_rect(), b = one_rect();
  const u32 sa = vram_cache_fetch_picture(a);
  vram_cache_fetch_picture(b);
  const u32 nodes = static_cast<u32>(upload_nodes().size());
  const u32 next = packet_arena_next;
  EXPECT_EQ(vram_cache_fetch_picture(a), sa);
  EXPECT_EQ(upload_nodes().size(), nodes);
  EXPECT_EQ(packet_arena_next.get(), next);
  EXPECT_EQ(most_recent(), sa);
}

TEST_F(VramCache, UploadNodesLeaveAMarginForMirroredQuads) {
  struct row {
    u32 depth;
    u8 w, h;
    i16 x, y, width;
    u8 u, v;
  };
  // A picture narrower or lower than its slot is moved in from the edge, leaving room for the
  // texel a mirrored quad reads early. At 4 bits, 24 texels are 6 units, so x becomes 321 and u 4;
  // at 15 bits the step is two units, x 322 and u 2. A full 16 units or 32 lines stays at the
  // edge.
  const row rows[] = {
      {0, 24, 20, 321, 1, 6, 4, 1},  {0, 64, 32, 320, 0, 16, 0, 0}, {1, 24, 32, 321, 0, 12, 2, 0},
      {1, 32, 31, 320, 1, 16, 0, 1}, {2, 8, 32, 322, 0, 8, 2, 0},   {2, 16, 32, 320, 0, 16, 0, 0},
  };
  for (const row& r : rows) {
    const u32 p = picture(r.depth, {{r.w, r.h, 0, 0}});
    const u32 s = picture_slot(0);  // (320, 0)
    upload_queue_add(s, p + 20, p, r.depth);
    const upload_node n = guest_read<upload_node>(upload_nodes().back());
    EXPECT_EQ(n.x, r.x) << r.depth << " " << int(r.w);
    EXPECT_EQ(n.y, r.y);
    EXPECT_EQ(n.width, r.width);
    EXPECT_EQ(n.height, r.h);
    EXPECT_EQ(n.pixels, p + 20 + 16);
    EXPECT_EQ(slot(s).u, r.u);
    EXPECT_EQ(slot(s).v, r.v);
    EXPECT_EQ(slot(s).page, (320 >> 6) | r.depth << 7);
  }
  // Slots in the lower half get the page's y bit.
  upload_queue_add(picture_slot(8), one_rect() + 20, 0, 1);
  EXPECT_EQ(slot(picture_slot(8)).page, ((320 >> 6) | 0x10 | 1 << 7));
}

TEST_F(VramCache, PalettesGoToTheirPools) {
  const u32 big = palette(true), small = palette(false);
  const u32 wb = vram_cache_fetch_palette(big), ws = vram_cache_fetch_palette(small);
  const auto nodes = upload_nodes();
  ASSERT_EQ(nodes.size(), 2u);
  const upload_node nb = guest_read<upload_node>(nodes[0]), ns = guest_read<upload_node>(nodes[1]);
  EXPECT_TRUE(nb.x == 512 || nb.x == 768);
  EXPECT_EQ(nb.width, 256);
  EXPECT_EQ(nb.height, 1);
  EXPECT_EQ(nb.pixels, big);
  EXPECT_EQ(wb, vram_palette_word(nb.x, nb.y));
  EXPECT_EQ(ns.width, 16);
  EXPECT_GE(ns.x, 320);
  EXPECT_LT(ns.x, 512);
  EXPECT_GE(ns.y, 480);
  EXPECT_EQ(ws, vram_palette_word(ns.x, ns.y));
  EXPECT_EQ(vram_cache_fetch_palette(big), wb);  // resident: nothing more queued
  EXPECT_EQ(upload_nodes().size(), 2u);
  vram_cache_release_palette(big);
  EXPECT_EQ(static_cast<i16>(rd16(big - 2)), -1);
  // Damaged slot fields give no word and draw nothing.
  wr16(small - 2, 384);
  // Twelve columns of 16 units by 32 lines make 384 small places, so 384 is one past the last.
  EXPECT_EQ(vram_cache_fetch_palette(small), 0u);
  wr16(small - 2, 0xFFFE);
  EXPECT_EQ(vram_cache_fetch_palette(small), 0u);
}

TEST_F(VramCache, ReserveAreaKeepsPagesWhole) {
  vram_rect tall{0, 0, 16, 250}, small{0, 0, 16, 16};
  u32 r = scratch(8);
  guest_write(r, tall);
  vram_reserve_area(r);
  EXPECT_EQ(guest_read<vram_rect>(r).x, 320);
  EXPECT_EQ(guest_read<vram_rect>(r).y, 0);
  guest_write(r, small);
  vram_reserve_area(r);  // cursor at (320, 250): moved below line 256
  EXPECT_EQ(guest_read<vram_rect>(r).x, 320);
  EXPECT_EQ(guest_read<vram_rect>(r).y, 256);

  vram_cache_reset(1);
  guest_write(r, vram_rect{0, 0, 32, 480});
  vram_reserve_area(r);
  guest_write(r, vram_rect{0, 0, 40, 16});
  vram_reserve_area(r);  // next column at x 352; 40 wide would cross the page at 384
  // 352 + 40 = 392 passes the page edge at 320 + 64 = 384, so the area starts there.
  EXPECT_EQ(guest_read<vram_rect>(r).x, 384);
  EXPECT_EQ(guest_read<vram_rect>(r).y, 0);
}

TEST_F(VramCache, ReservationsWithdrawSlotsUntilTheRightReset) {
  const u32 p = one_rect();
  const u32 s = vram_cache_fetch_picture(p);
  const u32 r = scratch(8);
  guest_write(r, vram_rect{1008, 448, 16, 32});
  // The last argument sets how long a withdrawal lasts: 0 until reset (1), 1 until the cache is
  // initialised again.
  vram_reserve_rect(r, 0);
  EXPECT_EQ(slot_field(p), -1);
  EXPECT_EQ(slot(s).next, 0u);
  EXPECT_EQ(slot(s).owner, 0u);
  EXPECT_EQ(listed().size(), kPictureSlots - 1);
  vram_cache_reset(0);
  EXPECT_EQ(listed().size(), kPictureSlots - 1);
  vram_cache_reset(1);
  EXPECT_EQ(listed().size(), kPictureSlots);
  // A permanent withdrawal stays through reset (1); 2 x 2 slots under 20 x 40 at (330, 20).
  guest_write(r, vram_rect{330, 20, 20, 40});
  vram_reserve_rect(r, 1);
  EXPECT_EQ(listed().size(), kPictureSlots - 4);
  vram_cache_reset(1);
  EXPECT_EQ(listed().size(), kPictureSlots - 4);
  vram_cache_init();
  EXPECT_EQ(listed().size(), kPictureSlots);
}

TEST_F(VramCache, AResetTellsTheOwners) {
  const u32 p = one_rect(), q = palette(false);
  vram_cache_fetch_picture(p);
  vram_cache_fetch_palette(q);
  vram_cache_reset(0);
  // Without -1 in the owners, a later fetch would take slots the reset has given up as still
  // resident.
  EXPECT_EQ(slot_field(p), -1);
  EXPECT_EQ(static_cast<i16>(rd16(q - 2)), -1);
}

TEST_F(VramCache, AMultiRectangleRunIsLinkedInOrder) {
  const u32 p = picture(0, {{64, 32, 0, 0}, {64, 32, 64, 0}, {16, 8, 0, 32}});
  const u32 s1 = vram_cache_fetch_picture_alt(p);
  ASSERT_NE(s1, 0u);
  // Each slot of the run goes to the front in turn, so previous leads from the first rectangle to
  // the last.
  const u32 s2 = slot(s1).previous, s3 = slot(s2).previous;
  EXPECT_EQ(slot(s1).y, 448);
  EXPECT_EQ(slot(s2).y, 416);
  EXPECT_EQ(slot(s3).y, 384);
  EXPECT_EQ(most_recent(), s3);
  EXPECT_EQ(slot(s1).owner, p + 18);
  // The first slot alone carries the owner; the others are reached through the run.
  EXPECT_EQ(slot(s2).owner, 0u);
  const auto nodes = upload_nodes();
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(guest_read<upload_node>(nodes[0]).y, 448);
  EXPECT_EQ(guest_read<upload_node>(nodes[2]).y, 385);  // 8 lines high: one line of margin
  // For three rectangles, 32 bytes precede the pixels, and each 64 x 32 rectangle takes 64 * 32 /
  // 2 = 1024 bytes.
  EXPECT_EQ(guest_read<upload_node>(nodes[2]).pixels, p + 20 + 32 + 1024 + 1024);
  // Fetched again after other pictures: the run moves to the front in the same order.
  vram_cache_fetch_picture(one_rect());
  EXPECT_EQ(vram_cache_fetch_picture_alt(p), s1);
  EXPECT_EQ(most_recent(), s3);
  EXPECT_EQ(slot(s1).previous, s2);
  EXPECT_EQ(slot(s2).previous, s3);
  EXPECT_EQ(upload_nodes().size(), 4u);
}

TEST_F(VramCache, EmptyAndDamagedPicturesGiveNoSlot) {
  EXPECT_EQ(vram_cache_fetch_picture(picture(0, {})), 0u);
  const u32 p = one_rect();
  // Indices end at 659; -1 means not resident, so -2 is as invalid as 660.
  guest_rec<sprite_picture>(p)->slot = 660;
  EXPECT_EQ(vram_cache_fetch_picture(p), 0u);
  guest_rec<sprite_picture>(p)->slot = -2;
  EXPECT_EQ(vram_cache_fetch_picture_alt(p), 0u);
  EXPECT_EQ(vram_cache_fetch_picture(0x7FFF0000), 0u);  // not guest memory
  EXPECT_TRUE(upload_nodes().empty());
  // A picture still naming a slot a reservation withdrew (a stale copy of its record).
  guest_rec<sprite_picture>(p)->slot = -1;
  const u32 held = vram_cache_fetch_picture(p);
  // The reservation writes -1 to the picture, so the number is kept here to be put back as the
  // stale copy.
  const i16 named = slot_field(p);
  const u32 area = scratch(8);
  guest_write(area, vram_rect{slot(held).x, slot(held).y, 16, 32});
  vram_reserve_rect(area, 0);
  for (const bool alt : {false, true}) {
    guest_rec<sprite_picture>(p)->slot = named;
    EXPECT_EQ(alt ? vram_cache_fetch_picture_alt(p) : vram_cache_fetch_picture(p), 0u);
  }
  EXPECT_EQ(listed().size(), kPictureSlots - 1);
  // Every slot withdrawn: a miss finds none.
  const u32 r = scratch(8);
  guest_write(r, vram_rect{0, 0, 1024, 512});
  vram_reserve_rect(r, 0);
  EXPECT_EQ(vram_cache_fetch_picture(one_rect()), 0u);
  EXPECT_EQ(vram_cache_fetch_picture_alt(picture(0, {{8, 8, 0, 0}, {8, 8, 8, 0}})), 0u);
}

TEST_F(VramCache, PackedPicturesAreUnpackedIntoTheArena) {
  for (u32 depth = 0; depth < 3; ++depth) {
    std::vector<u8> px(render_test::rect_bytes({24, 20, 0, 0}, depth));
    // Runs of 37 bytes do not end on word boundaries, so words of mixed bytes fall between the
    // repeated ones.
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<u8>(i / 37 * 3);
    const u32 p = picture(depth, {{24, 20, 0, 0}}, {px}, true);
    ASSERT_NE(vram_cache_fetch_picture(p), 0u);
    const upload_node n = guest_read<upload_node>(upload_nodes().back());
    std::vector<u8> out(px.size());
    guest_copy_out(out.data(), n.pixels, out.size());
    EXPECT_EQ(out, px) << depth;
  }
  std::vector<u8> a(1024, 7), b(512);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<u8>(i);
  const u32 p = picture(0, {{64, 32, 0, 0}, {64, 16, 0, 32}}, {a, b}, true);
  ASSERT_NE(vram_cache_fetch_picture_alt(p), 0u);
  const auto nodes = upload_nodes();
  std::vector<u8> out(512);
  guest_copy_out(out.data(), guest_read<upload_node>(nodes.back()).pixels, 512);
  EXPECT_EQ(out, b);
}

// --- the run-length decoder ---------------------------------------------------------------

class RunLength : public RenderTest {
 protected:
  std::vector<u8> decode(const std::vector<u8>& stream, u32 size, u32 guard = 16) {
    const u32 s = scratch(static_cast<u32>(stream.size()));
    guest_copy_in(s, stream.data(), stream.size());
    const u32 d = scratch(size + guard);
    guest_fill(d, 0xEE, size + guard);
    vram_cache_decode_rle(d, s, size);
    std::vector<u8> out(size + guard);
    guest_copy_out(out.data(), d, out.size());
    return out;
  }
};

TEST_F(RunLength, RoundTripsAgainstTheTestEncoder) {
  std::mt19937 rng(7);
  struct row {
    const char* name;
    u32 bytes;
    int kind;  // 0 random, 1 long runs, 2 mixed, 3 one value
  };
  // A count covers at most 128 words, so 129 equal words need a second run.
  const row rows[] = {{"random", 1024, 0},       {"long runs", 2048, 1}, {"mixed", 4096, 2},
                      {"one value", 512 * 4, 3}, {"a word", 4, 0},       {"129 words", 129 * 4, 3}};
  for (const row& r : rows) {
    std::vector<u8> raw(r.bytes);
    for (size_t i = 0; i < raw.size(); ++i) {
      const u32 word = static_cast<u32>(i / 4);
      raw[i] = r.kind == 0   ? static_cast<u8>(rng())
               : r.kind == 1 ? static_cast<u8>(word / 200)
               : r.kind == 2 ? static_cast<u8>((word / 5) % 3 == 0 ? rng() : word / 50)
                             : 0x5A;
    }
    const std::vector<u8> out = decode(render_test::rle_encode(raw), r.bytes);
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), out.begin())) << r.name;
    EXPECT_EQ(out[r.bytes], 0xEE) << r.name;
  }
  // Counts of 128 are written as 0 by the encoder: both runs and literals.
  std::vector<u8> lit(128 * 4);
  // Neighbouring words differ by 53 in each byte, so there is no run to find and all 128 words are
  // literals.
  for (size_t i = 0; i < lit.size(); ++i) lit[i] = static_cast<u8>(i * 13 + i / 4);
  const auto stream = render_test::rle_encode(lit);
  EXPECT_EQ(stream[4], 0);
  EXPECT_TRUE(std::equal(lit.begin(), lit.end(), decode(stream, 512).begin()));
}

// The first word of a stream is the offset L of its data words, and control bytes start at byte 4.
// The high bit marks a fill, the low seven bits count words: 0x90 repeats one word 16 times, 0x7F
// copies 127 words.
TEST_F(RunLength, OverlappingAndOvershootingStreams) {
  // L = 4: the control byte read is the data word's first byte (0x81: one fill word).
  const std::vector<u8> overlap = {4, 0, 0, 0, 0x81, 0x22, 0x33, 0x44};
  const auto out = decode(overlap, 4);
  EXPECT_EQ(std::vector<u8>(out.begin(), out.begin() + 5), (std::vector<u8>{0x81, 0x22, 0x33, 0x44, 0xEE}));
  // A fill of 16 words into 6 bytes is cut at the size.
  const std::vector<u8> fill = {8, 0, 0, 0, 0x90, 0, 0, 0, 1, 2, 3, 4};
  const auto cut = decode(fill, 6);
  EXPECT_EQ(std::vector<u8>(cut.begin(), cut.begin() + 7), (std::vector<u8>{1, 2, 3, 4, 1, 2, 0xEE}));
  // A stream at the very end of guest memory whose literal runs past it: nothing is read
  // outside, the output keeps what it had.
  const u32 s = image_->base() + image_->size() - 12;
  const std::vector<u8> short_literal = {8, 0, 0, 0, 0x7F, 0, 0, 0, 9, 9, 9, 9};
  guest_copy_in(s, short_literal.data(), short_literal.size());
  const u32 d = scratch(64);
  guest_fill(d, 0xEE, 64);
  vram_cache_decode_rle(d, s, 64);
  // The literal asks for 127 words where one remains, and even that one is not copied.
  EXPECT_EQ(rd8(d), 0xEE);
}

}  // namespace
