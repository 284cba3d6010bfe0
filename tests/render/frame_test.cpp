// The packet arena's allocation rule, the chain pair through flush and present, the cut at the
// backdrop and the actors' in-between shift.
#include <gtest/gtest.h>

#include "game/actors/actor_words.h"
#include "game/render/sprite_piece.h"
#include "render_fixture.h"

namespace {

using render_test::RenderTest;

class Frame : public RenderTest {
 protected:
  // One flat rectangle pair in both chains.
  void fill() { packet_fill_rect(0, 0, 0, 8 << 16, 8 << 16, 0x7FFF, 0); }
  u32 buffer() const { return static_cast<u32>(frame_buffer_index.get()); }
};

TEST_F(Frame, AllocationTakesNextOrWrapsToTheStart) {
  struct row {
    u32 room, n;
    bool wraps;
  };
  const row rows[] = {{16, 16, false}, {16, 17, true}, {1, 0, false}, {0, 1, true}};
  for (const row& r : rows) {
    packet_arena_next = packet_arena_end - r.room;
    const u32 old = packet_arena_next;
    const u32 block = packet_alloc(r.n);
    EXPECT_EQ(block, r.wraps ? packet_block_start : old) << r.room << " " << r.n;
    EXPECT_EQ(packet_arena_next.get(), block + r.n);
    // The host hook is told the new end while the old next is still stored.
    EXPECT_EQ(render_test::g_neighbours.hook_saw_next, old);
    EXPECT_EQ(render_test::g_neighbours.hook_end, block + r.n);
  }
  EXPECT_EQ(packet_arena_bytes(), 70000u);
}

TEST_F(Frame, FlushWithoutADueFrameRunsUploadsButDrawsNothing) {
  const u32 handle = palette(false);
  ASSERT_NE(vram_cache_fetch_palette(handle), 0u);
  fill();
  ASSERT_EQ(upload_nodes().size(), 1u);
  display_chain_flush(1);
  EXPECT_EQ(rd32(upload_queue_head), 0u);
  EXPECT_EQ(upload_tail.get(), upload_queue_head);
  EXPECT_EQ(last_drawn_chain.get(), 0u);
  EXPECT_EQ(buffer(), 0u);
  EXPECT_EQ(current_tail.get(), current_chain_head(0));
  EXPECT_EQ(inbetween_tail.get(), inbetween_chain_head(0));
  // The chains were closed, then started again at the same head cells.
  EXPECT_EQ(rd8(current_chain_head(0) + 3), 0);
  EXPECT_EQ(chain(inbetween_chain_head(0), false).size(), 2u);  // dropped unseen: draw-mode and rectangle
}

TEST_F(Frame, FlushOfADueFrameFlipsTheBuffers) {
  struct row {
    u32 draw;
    int presents;  // presents before the second flush
  };
  for (const row r : {row{0, 1}, row{1, 1}, row{1, 0}}) {
    display_chain_reset();
    screen_present(0);
    fill();
    display_chain_flush(r.draw);
    EXPECT_EQ(last_drawn_chain.get(), inbetween_chain_head(0));
    EXPECT_EQ(buffer(), 1u);
    EXPECT_EQ(frame_due.get(), 0);
    EXPECT_EQ(current_tail.get(), current_chain_head(1));
    EXPECT_EQ(chain(inbetween_chain_head(0)).size(), 2u);
    for (int i = 0; i < r.presents; ++i) screen_present(0);
    display_chain_flush(r.draw);
    // Without a present in between the second flush finds no frame due.
    EXPECT_EQ(buffer(), r.presents ? 0u : 1u);
    EXPECT_EQ(last_drawn_chain.get(), r.presents ? inbetween_chain_head(1) : inbetween_chain_head(0));
  }
}

TEST_F(Frame, PresentSwapsTheDisplayBuffersOnlyWhenAsked) {
  screen_present(0);
  EXPECT_EQ(display_buffer_index.get(), 0u);
  EXPECT_EQ(frame_due.get(), 1);
  screen_present(1);
  EXPECT_EQ(display_buffer_index.get(), 1u);
  screen_present(1);
  EXPECT_EQ(display_buffer_index.get(), 0u);
}

TEST_F(Frame, CutLeavesTheLastDrawnChainAtTheBackdrop) {
  screen_present(0);
  fill();
  backdrop_tails_record();
  fill();
  fill();
  display_chain_flush(1);
  screen_present(1);
  ASSERT_EQ(chain(last_drawn_chain).size(), 6u);
  display_chain_cut_at_backdrop();
  EXPECT_EQ(chain(last_drawn_chain).size(), 2u);
  EXPECT_EQ(chain(current_chain_head(0)).size(), 2u);
}

TEST_F(Frame, CutForgetsTailsTheArenaCameRoundTo) {
  // A small arena: the next frames come round to the backdrop's packets.
  packet_arena_start = packet_block_start;
  packet_arena_next = packet_block_start;
  packet_arena_end = packet_block_start + 200;
  screen_present(0);
  fill();
  backdrop_tails_record();
  const u32 tail = backdrop_tail_inbetween;
  display_chain_flush(1);
  screen_present(1);
  for (int i = 0; i < 4; ++i) fill();  // 4 x 56 bytes: wraps over the first frame
  const u32 before = rd32(tail);
  display_chain_cut_at_backdrop();
  EXPECT_EQ(rd32(tail), before);
  // A backdrop recorded again is cut again.
  backdrop_tails_record();
  display_chain_cut_at_backdrop();
  EXPECT_EQ(rd32(backdrop_tail_inbetween) & kChainLinkMask, kChainEnd);
}

TEST_F(Frame, ActorShift) {
  struct row {
    const char* name;
    i32 dx, dy;  // 16.16 movement since the last drawing
    i16 half_x, half_y;
    u32 flags2;
    i32 last_frame;  // relative to the frame counter
    i16 sx, sy;
  };
  const row rows[] = {
      {"moved right", 6 << 16, 0, 2, 0, 0, -1, 1, 0},
      {"moved left", -(6 << 16), 0, 0, 0, 0, -1, -3, 0},
      {"moved up, fraction", 0, -0x18000, 0, -1, 0, -1, 0, 0},
      {"too far", 150 << 16, 80 << 16, 0, 0, 0, -1, 0, 0},
      {"no shift flag", 6 << 16, 0, 0, 0, 0x1000000, -1, 0, 0},
      {"not drawn last frame", 6 << 16, 0, 0, 0, 0, -2, 0, 0},
  };
  const u32 a = scratch(516);
  frame_counter = 1000;
  for (const row& r : rows) {
    wr32(a + 120, static_cast<u32>(0x100000 + r.dx));
    wr32(a + 124, static_cast<u32>(0x200000 + r.dy));
    wr32(a + 504, 0x100000);
    wr32(a + 508, 0x200000);
    wr32(a + 224, r.flags2);
    wr32(a + 500, static_cast<u32>(1000 + r.last_frame));
    view_half_step_x = r.half_x;
    view_half_step_y = r.half_y;
    const inbetween_shift s = actor_inbetween_shift(a);
    EXPECT_EQ(s.x, r.sx) << r.name;
    EXPECT_EQ(s.y, r.sy) << r.name;
  }
}

}  // namespace
