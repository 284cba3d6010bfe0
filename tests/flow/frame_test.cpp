// The per-frame step traced against recording fakes: its order for a normal, a frozen, a
// pause-screen and a handshake-paused frame, the scroll clamp, abort requests, the demo's end,
// and a frame loop that allocates nothing.
#include "game/flow/frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "flow_world.h"
#include "game/flow/cycle.h"
#include "game/flow/flow.h"
#include "game/flow/screens.h"
#include "game/platform/display.h"
#include "game/platform/memory.h"
#include "game/platform/pad.h"
#include "game/render/tiles.h"
#include "game/render/vram_cache.h"
#include "graphics/display_packet.h"
#include "graphics/game_words.h"

extern "C" void __real__Z18camera_apply_shakev();
extern "C" void __real__Z18packet_arena_resetv();

namespace {
std::atomic<bool> g_count_new{false};
std::atomic<long> g_news{0};
}  // namespace

// The count replaces the program's allocator; the sanitizers keep their own.
#if !defined(__SANITIZE_ADDRESS__)
#define TOV_COUNTS_ALLOCATIONS 1
void* operator new(std::size_t n) {
  if (g_count_new) ++g_news;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

using flow_world::FlowTest;
using flow_world::kListHead;
using strings = std::vector<std::string>;

std::string lists(const char* walker, u32 first, u32 last) {
  std::string s;
  for (u32 n = first; n <= last; ++n)
    s += std::string(s.empty() ? "" : "|") + walker + " " + std::to_string(kListHead + n);
  return s;
}

// The trace with the walks of consecutive lists joined by "|".
strings joined(const strings& trace) {
  strings out;
  for (const std::string& e : trace) {
    const bool walk = e.rfind("update ", 0) == 0 || e.rfind("draw ", 0) == 0;
    if (walk && !out.empty() && out.back().compare(0, e.find(' '), e, 0, e.find(' ')) == 0 &&
        out.back()[e.find(' ')] == ' ')
      out.back() += "|" + e;
    else
      out.push_back(e);
  }
  return out;
}

class Frame : public FlowTest {};

TEST_F(Frame, TheStepsRunInTheirOrderForEachKindOfFrame) {
  const std::string scene_walk = "tile_draw_layer 0,0";
  const strings world = {
      "track_update 5111808", "track_update 5112064", lists("update", 0, 8), "player",
      "collision_pass",       "camera_follow",        lists("update", 9, 9), "camera_apply_shake"};
  const strings scene = {lists("draw", 0, 1),        scene_walk,
                         "tile_chains_splice_back",  lists("draw", 2, 7),
                         "tile_chains_splice_front", lists("draw", 8, 9)};
  auto frame = [&](bool moving, bool drawn, strings after_scene, strings end) {
    strings t = {"fade_start 8", "camera_begin"};
    if (moving) t.insert(t.end(), world.begin(), world.end());
    t.push_back("scene_begin");
    if (drawn) t.insert(t.end(), scene.begin(), scene.end());
    t.insert(t.end(), {"scene_end", "camera_remove_shake", "player_frame_hook"});
    t.insert(t.end(), after_scene.begin(), after_scene.end());
    t.insert(t.end(), end.begin(), end.end());
    return t;
  };
  const strings present = {"fade_step", "display_chain_flush 1", "screen_present 1",
                           "display_chain_cut_at_backdrop"};
  auto with = [](strings a, const strings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct kind {
    const char* name;
    u32 frozen, pause_screen, pause_request;
    strings expected;
    u32 counter_after;
  } kinds[] = {
      {"normal", 0, 0, 0, frame(true, true, {}, with(present, {"backdrop_draw 0"})), 5},
      {"frozen", 1, 0, 0, frame(false, true, {}, with(present, {"backdrop_draw 0"})), 4},
      // The pause screen's caption; the backdrop is kept.
      {"pause screen", 1, 1, 0, frame(false, false, {"text_print 160,110"}, present), 4},
      {"handshake", 0, 0, 1, frame(true, true, {}, with(present, {"backdrop_draw 0"})), 5},
  };
  for (const kind& k : kinds) {
    SCOPED_TRACE(k.name);
    trace().clear();
    fade_in_pending = 1;
    frame_counter = 4;
    game_frozen = k.frozen;
    pause_screen_active = k.pause_screen;
    g_pause_screen_idle = 1;
    pause_state = k.pause_request;
    wr16(video_, 0x7BDE);
    int parked_polls = 0;
    clock_->on_sleep = [&](u32 ms) {
      if (ms == 0 && pause_state == 2 && ++parked_polls == 3) pause_state = 0;  // the UI resumes
    };
    EXPECT_EQ(game_run_frame(record_), 1u);
    EXPECT_EQ(joined(trace()), k.expected);
    EXPECT_EQ(frame_counter.get(), k.counter_after);
    EXPECT_EQ(actor_update_walker.get(), kActorListUpdateEntry);
    EXPECT_EQ(actor_draw_walker.get(), kActorListDrawEntry);
    if (!k.pause_screen) EXPECT_EQ(tile_group_table.get(), 0x1234u);
    if (k.pause_request) {
      EXPECT_EQ(parked_polls, 3);  // parked at the pause point until released
      EXPECT_EQ(pause_state.get(), 0u);
      EXPECT_EQ(rd16(video_ + kPauseCopyOffset), 0x3DEF);  // the half-bright picture
      EXPECT_EQ(game_thread_alive.get(), 1u);
    }
  }
  EXPECT_TRUE(flow_world::g_player_handler_cleared);
  EXPECT_EQ(rd32(player_ + offsetof(actor, update)), flow_world::kPlayerUpdate);
}

TEST_F(Frame, SwitchesLeaveOutTheirSteps) {
  struct row {
    const char* name;
    guest_word<u32> word;
    u32 value;
    const char* missing;
  } rows[] = {
      {"tracks held", tracks_held, 1, "track_update"},
      {"hidden tiles", tiles_hidden, 1, "tile_draw_layer"},
      {"hidden tiles splice", tiles_hidden, 1, "tile_chains_splice_back"},
      {"no actors drawn", draw_actors, 0, "draw"},
      {"hub", hub_active, 1, "player_frame_hook"},
      {"keep backdrop", keep_backdrop_chain, 1, "display_chain_cut_at_backdrop"},
      {"no flash", fade_in_suppressed, 1, "fade_start"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    trace().clear();
    tracks_held = 0;
    tiles_hidden = 0;
    draw_actors = 1;
    hub_active = 0;
    keep_backdrop_chain = 0;
    fade_in_suppressed = 0;
    fade_in_pending = 1;
    r.word = r.value;
    game_run_frame(record_);
    EXPECT_TRUE(flow_fakes::only({r.missing}).empty());
    EXPECT_FALSE(flow_fakes::only({"scene_end"}).empty());
  }
}

TEST_F(Frame, TheViewIsClampedToTheMapAndHalfStepsRoundTowardZero) {
  struct row {
    i32 camera_x, camera_y;  // 16.16
    u32 width, height;
    u32 view_x, view_y;  // pixels
  } rows[] = {
      {(100 << 16) + 0x8000, 50 << 16, 1000, 600, 100, 50},  // the fraction is cleared
      {-(5 << 16), -(1 << 16), 1000, 600, 0, 0},
      {679 << 16, 359 << 16, 1000, 600, 679, 359},  // just inside
      {680 << 16, 360 << 16, 1000, 600, 679, 359},  // at width - 320: width - 321
      {900 << 16, 900 << 16, 1000, 600, 679, 359},
      {0, 0, 321, 241, 0, 0},
      {1 << 16, 1 << 16, 321, 241, 0, 0},
      // A map no larger than the screen keeps its view at 0, not 1 px or more before its edge.
      {0, 0, 320, 240, 0, 0},
      {50 << 16, 50 << 16, 200, 100, 0, 0},
      {50 << 16, 50 << 16, 320, 600, 0, 50},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.camera_x << "," << r.camera_y << " in " << r.width << "x"
                                    << r.height);
    map_size(r.width, r.height);
    camera_position_x = r.camera_x;
    camera_position_y = r.camera_y;
    game_run_frame(record_);
    EXPECT_EQ(view_origin_x.get(), r.view_x << 16);
    EXPECT_EQ(view_origin_y.get(), r.view_y << 16);
  }
  map_size(1000, 600);
  struct step {
    i32 from, to, half;
  } steps[] = {{0, 101, 50}, {101, 100, 0}, {100, 97, -1}, {97, 110, 6}};
  for (const step& s : steps) {
    view_origin_x = static_cast<u32>(s.from << 16);
    view_origin_y = static_cast<u32>(s.from << 16);
    camera_position_x = s.to << 16;
    camera_position_y = s.to << 16;
    parallax_origin_follows = 1;
    game_run_frame(record_);
    EXPECT_EQ(view_half_step_x.get(), s.half) << s.from << " -> " << s.to;
    EXPECT_EQ(view_half_step_y.get(), s.half);
    EXPECT_EQ(parallax_origin_x.get(), view_origin_x.get());
  }
}

// A map no larger than the screen on an axis keeps its view at 0 on that axis, from the level
// start through the frame's camera and view clamps, and the tile layer draws block column 0 at
// x 0 (and block row 0 at y 0): before, such a map's view stood 1 px before its edge and its
// first block was drawn 255 px to the left. The player starts far right and down, so every
// axis meets its clamp. Each block shows one tile in its first cell.
TEST_F(Frame, AMapNoLargerThanTheScreenKeepsItsViewAtZeroAndItsTilesInPlace) {
  struct row {
    u32 width, height;                       // px
    i32 view_x, view_y;                      // px
    std::vector<std::pair<i32, i32>> tiles;  // where the blocks' first cells are drawn
  } rows[] = {
      {319, 239, 0, 0, {{0, 0}, {256, 0}}},     {320, 240, 0, 0, {{0, 0}, {256, 0}}},
      {321, 241, 0, 0, {{0, 0}, {256, 0}}},     {640, 480, 319, 239, {{193, 17}}},
      {320, 480, 0, 239, {{0, 17}, {256, 17}}}, {640, 240, 319, 0, {{193, 0}}},
  };
  // One 32 x 32 tile of direct colour (no palette), placed in video memory; cell word 1 is
  // record 1 of group 0, whose first tile word is tile 1.
  const u32 table = scratch(kTileEntries * sizeof(tile_entry));
  const u32 picture = scratch(kPictureRects + 2 * sizeof(sprite_picture_rect) + 32 * 32 * 2);
  sprite_picture pic{};
  pic.width = pic.height = 32 << 16;
  pic.flags = 2;
  pic.slot = 0;
  guest_write(picture, pic);
  guest_write(picture + kPictureRects, sprite_picture_rect{36, 32, 32, 0, 0});
  guest_write(table + sizeof(tile_entry), tile_entry{picture, 0, 0});
  tile_placement_base = tile_placement_table;
  guest_write(tile_placement_table, tile_placement{10, 0, 0, 0, 0});
  const u32 records = scratch(2 * sizeof(tile_cell_record)), groups = scratch(4);
  tile_cell_record cell{};
  cell.first = 1;
  guest_write(records + sizeof(tile_cell_record), cell);
  wr32(groups, records);
  flow_fakes::g().real_tiles = true;
  flow_fakes::g().on["camera_apply_shake"] = [](u32) { __real__Z18camera_apply_shakev(); };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.width << "x" << r.height);
    const u32 columns = (r.width + 255) / 256, block_rows = (r.height + 255) / 256;
    const u32 map = scratch(sizeof(level_map_header) + 4 * columns * block_rows);
    level_map_header h{};
    h.width = r.width << 16;
    h.height = r.height << 16;
    h.width_blocks = columns;
    h.height_blocks = block_rows;
    const u32 lists = scratch(8), list = scratch(8);
    wr32(lists, list);
    wr32(lists + 4, 0);
    wr32(list, 0);
    h.tracks = lists;
    guest_write(map, h);
    for (u32 b = 0; b < columns * block_rows; ++b) {
      const u32 block = scratch(8 + 128);
      wr16(block + 8, 1);
      wr32(map + sizeof(level_map_header) + 4 * b, block);
    }
    level_data d = guest_read<level_data>(record_);
    d.map = map;
    d.tile_pages = groups;
    d.anim_tiles = table;
    guest_write(record_, d);
    flow_fakes::g().on["track_start_keys"] = [&](u32) {
      player_actor = player_;
      player_start_x = 2000 << 16;
      player_start_y = 2000 << 16;
    };
    level_init_state(record_);
    EXPECT_EQ(camera_position_x.get(), r.view_x << 16);
    EXPECT_EQ(camera_position_y.get(), r.view_y << 16);
    __real__Z18packet_arena_resetv();
    fade_in_pending = 0;
    game_run_frame(record_);
    EXPECT_EQ(view_origin_x.get(), static_cast<u32>(r.view_x << 16));
    EXPECT_EQ(view_origin_y.get(), static_cast<u32>(r.view_y << 16));
    std::vector<std::pair<i32, i32>> drawn;
    for (u32 at = kBackCurrent.head; at != rd32(kBackCurrent.tail) && drawn.size() < 100;) {
      at = rd32(at);
      if (rd8(at + 7) != kPacketSprite) continue;  // the draw-mode packets between them
      const sprite_packet p = guest_read<sprite_packet>(at);
      drawn.emplace_back(p.x, p.y);
    }
    EXPECT_EQ(drawn, r.tiles);
  }
  flow_fakes::g().real_tiles = false;
}

TEST_F(Frame, AnAbortRequestSendsOrdinaryLevelsToTheTitle) {
  struct row {
    u32 level;
    bool intro;
    u32 level_after;
    u8 abort_after;
    u32 result;
  } rows[] = {
      {62, false, 63, 1, 0}, {63, false, 63, 0, 1}, {69, false, 69, 0, 1},
      {70, false, 63, 1, 0}, {3, true, 3, 0, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "level " << r.level << (r.intro ? " in the intro" : ""));
    level_id = r.level;
    current_level = r.level;
    title_return_lock = r.intro ? 1 : 0;
    level_change_kind = 0;
    game_abort_request = 1;
    EXPECT_EQ(game_run_frame(record_), r.result);
    EXPECT_EQ(level_id.get(), r.level_after);
    EXPECT_EQ(game_abort_request.get(), r.abort_after);
    EXPECT_EQ(level_change_kind.get(), r.result == 0 ? 1u : 0u);
  }
}

TEST_F(Frame, ASubstateChangeEndsTheFrameLoopAndTheEndingIgnoresLevelChanges) {
  play_substate = kSubstateText;
  EXPECT_EQ(game_run_frame(record_), 0u);
  play_substate = kSubstateLevel;
  level_id = 4;
  EXPECT_EQ(game_run_frame(record_), 0u);
  g_level_change_check_off = 1;
  EXPECT_EQ(game_run_frame(record_), 1u);
}

TEST_F(Frame, ADemoEndsOnARealControlOrWhenItsStreamRunsOut) {
  const u32 stream = scratch(16);
  const u8 bytes[] = {1, 200, 0, 0, 0, 0, 3};  // hold the empty pad for 200 frames, then the end
  guest_copy_in(stream, bytes, sizeof bytes);
  for (const bool by_control : {true, false}) {
    SCOPED_TRACE(by_control ? "a control" : "the stream's end");
    level_id = 68;
    current_level = 68;
    demo_running = 1;
    pad_slot_play_stream(0, stream, 0);
    flow_world::g_pad_word = 0;
    trace().clear();
    frame_counter = 0x10;  // the caption's frames
    EXPECT_EQ(game_run_frame(record_), 1u);
    EXPECT_EQ(flow_fakes::only({"text_print"}), (strings{"text_print 160,80", "text_print 160,100"}));
    if (by_control)
      flow_world::g_pad_word = 0x00040000;
    else
      pad_slot_stop_stream(0);  // as the stream's end byte leaves it
    EXPECT_EQ(game_run_frame(record_), 0u);
    EXPECT_EQ(level_id.get(), 63u);
    EXPECT_EQ(level_change_kind.get(), 1u);
  }
}

TEST_F(Frame, AHundredFramesAllocateNothing) {
#if !defined(TOV_COUNTS_ALLOCATIONS)
  GTEST_SKIP() << "the sanitizers' allocator is not counted";
#endif
  demo_running = 0;
  flow_fakes::g().quiet = true;
  frame_deadline = 0;
  game_run_frame(record_);  // first use of every lazily made record
  const u32 guest_blocks = alloc_count;
  clock_.reset();  // the clock's doubles note every call
  doubles_.reset();
  g_count_new = true;
  ::operator delete(::operator new(8));  // the count sees this program's allocations
  EXPECT_EQ(g_news.exchange(0), 1);
  for (int i = 0; i < 100; ++i) {
    frame_deadline = 0;  // no pacing wait: the clock's doubles note their calls
    camera_position_x = (i * 7) << 16;
    ASSERT_EQ(game_run_frame(record_), 1u);
  }
  g_count_new = false;
  EXPECT_EQ(g_news.load(), 0);
  EXPECT_EQ(alloc_count.get(), guest_blocks);
}

}  // namespace
