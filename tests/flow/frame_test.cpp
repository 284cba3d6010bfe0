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
#include "graphics/game_words.h"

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
      {0, 0, 320, 240, static_cast<u32>(-1), static_cast<u32>(-1)},  // the lower clamp comes first
      {50 << 16, 50 << 16, 200, 100, static_cast<u32>(-121), static_cast<u32>(-141)},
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
