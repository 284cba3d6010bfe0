#include "smoke/road_watch.h"

#include <atomic>
#include <cstdio>

#include "frontend/autoplay.h"
#include "frontend/gameplay.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/flow/flow.h"
#include "game/platform/display.h"
#include "graphics/game_words.h"
#include "graphics/renderer.h"
#include "runtime/guest_mem.h"
#include "runtime/machine.h"
#include "runtime/services.h"

extern "C" int __real__Z13hle_input_keyijj(int down, u32 key, u32 scan);

namespace smoke_road {

const std::vector<road_point>& road_points() {
  // The title once its logo has risen and its picture slid in; the hub and level 49 once the
  // level's fade from black is over; level 3 at the verdict, in the jump.
  static const std::vector<road_point> points = {
      {"title", 63, 55}, {"hub", 55, 12}, {"level49", 49, 12}, {"level3", 3, kAtVerdict}};
  return points;
}

namespace {

constexpr i32 kFirstFrame = 4;  // the frame counter's value in a level's first frame
// The player's ground states: standing, sliding, pushing, idling, walking, running.
constexpr i32 kGroundStates[] = {0, 9, 10, 11, 21, 22};

struct watch {
  bool armed = false;
  std::string dir;
  std::vector<bool> taken;
  enum { before_verdict, watching, released } verdict = before_verdict;
  i32 verdict_frame = 0;
  std::string path;  // the player's frames after the verdict
};
watch g_watch;
// Game frames paced since the watch was armed.
std::atomic<u32> g_game_frames{0};
// The shortest press of the key script (300 ms) in game frames. On a loaded machine the game
// thread falls behind the wall clock the script runs on, and a release would come after fewer
// frames: the jump's boost would end early and the jump, its verdict and its landing move.
constexpr u32 kShortestPressFrames = 300 / kFramePeriodMs;
struct pending_release {
  u32 key, scan, due;  // due: a count of g_game_frames
};
std::vector<pending_release> g_releases;  // the monitor's thread only
u32 g_pressed_at[256];                    // per virtual key, a count of g_game_frames

struct machine_held {
  machine_held() { mach_enter(); }
  ~machine_held() { mach_leave(); }
  machine_held(const machine_held&) = delete;
  machine_held& operator=(const machine_held&) = delete;
};

void save(const std::string& name, const tov_renderer_framebuffer& fb) {
  if (!fb.pixels) return;  // a GPU-owned picture has no pixels to compare
  const std::string path = g_watch.dir + "/" + name + ".bmp";
  if (tov_host_screenshot(path.c_str(), fb.pixels, static_cast<int>(fb.width), static_cast<int>(fb.height),
                          static_cast<int>(fb.pitch)) != 0)
    std::fprintf(stderr, "[road] cannot save the picture of %s\n", name.c_str());
}

void write_file(const std::string& name, const std::string& text) {
  if (FILE* f = std::fopen((g_watch.dir + "/" + name).c_str(), "w")) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
}

void write_landing(const char* line) {
  write_file("landing.txt", line);
  write_file("path.txt", g_watch.path);
  g_watch.verdict = watch::released;
}

// After each presented frame: the points due in it, and the player after the verdict.
void watch_frame(const tov_renderer_framebuffer& fb) {
  machine_held hold;
  const u32 level = level_id;
  const i32 frame = frame_counter.get() - kFirstFrame;
  const auto& points = road_points();
  for (size_t i = 0; i < points.size(); ++i)
    if (!g_watch.taken[i] && points[i].level == level && points[i].frame != kAtVerdict &&
        static_cast<i32>(points[i].frame) == frame) {
      save(points[i].name, fb);
      g_watch.taken[i] = true;
    }
  if (g_watch.verdict != watch::watching) return;
  const u32 player = player_actor;
  const i32 after = frame - g_watch.verdict_frame;
  if (level != kGameplayLevel || player == 0 || after <= 0) return;
  const actor* a = actor_at(player);
  bool ground = false;
  for (const i32 s : kGroundStates) ground = ground || a->state == s;
  char line[160];
  std::snprintf(line, sizeof line, "%2d x=%08X y=%08X state=%d\n", after, static_cast<u32>(a->x),
                static_cast<u32>(a->y), a->state);
  g_watch.path += line;
  // Whole pixels: the floor pushes the feet out of it by whole pixels, the fraction of the fall stays.
  if (ground && a->y >> 16 == kLevel3FloorY) {
    std::snprintf(line, sizeof line, "landed %d frames after the verdict: y=%d px, state %d\n", after,
                  kLevel3FloorY, a->state);
    write_landing(line);
  } else if (after > static_cast<i32>(kLandingFrames)) {
    std::snprintf(
        line, sizeof line,
        "did not land on the floor (y=%d px) within %u frames of the verdict: y=%.2f px, state %d\n",
        kLevel3FloorY, kLandingFrames, a->y / 65536.0, a->state);
    write_landing(line);
  }
}

// The verdict holds: its picture is taken, and the harness is told it does not hold yet until
// the player has landed (or failed to within its time).
int watch_verdict() {
  if (g_watch.verdict == watch::released) return 1;
  if (g_watch.verdict == watch::before_verdict) {
    tov_renderer_framebuffer fb{};
    if (tov_renderer_frame(&fb) == 0) {
      const auto& points = road_points();
      for (size_t i = 0; i < points.size(); ++i)
        if (points[i].frame == kAtVerdict && !g_watch.taken[i]) {
          save(points[i].name, fb);
          g_watch.taken[i] = true;
        }
    }
    g_watch.verdict_frame = frame_counter.get() - kFirstFrame;
    g_watch.verdict = watch::watching;
  }
  return 0;
}

}  // namespace

void send_due_releases() {
  const u32 now = g_game_frames.load(std::memory_order_relaxed);
  for (size_t i = 0; i < g_releases.size();) {
    if (static_cast<i32>(now - g_releases[i].due) < 0) {
      ++i;
      continue;
    }
    __real__Z13hle_input_keyijj(0, g_releases[i].key, g_releases[i].scan);
    g_releases.erase(g_releases.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void road_watch_arm(const std::string& out_dir) {
  g_watch = watch{};
  g_watch.armed = true;
  g_watch.dir = out_dir;
  g_watch.taken.assign(road_points().size(), false);
  g_game_frames = 0;
  g_releases.clear();
}

}  // namespace smoke_road

using smoke_road::g_game_frames;
using smoke_road::g_watch;

extern "C" void __real__Z13observe_framePK24tov_renderer_framebuffer(const tov_renderer_framebuffer* fb);
extern "C" void __wrap__Z13observe_framePK24tov_renderer_framebuffer(const tov_renderer_framebuffer* fb) {
  __real__Z13observe_framePK24tov_renderer_framebuffer(fb);
  if (g_watch.armed) smoke_road::watch_frame(*fb);
}

extern "C" int __real__Z19tov_gameplay_passedPK25tov_gameplay_record_statejj(
    const tov_gameplay_record_state* r, u32 level, u32 player);
extern "C" int __wrap__Z19tov_gameplay_passedPK25tov_gameplay_record_statejj(
    const tov_gameplay_record_state* r, u32 level, u32 player) {
  if (g_watch.armed) smoke_road::send_due_releases();
  const int passed = __real__Z19tov_gameplay_passedPK25tov_gameplay_record_statejj(r, level, player);
  return g_watch.armed && passed ? smoke_road::watch_verdict() : passed;
}

// A frame the pacing would leave undrawn is drawn all the same while the road is watched: the
// picture of a point must be there whatever the machine's load. The schedule is the game's.
extern "C" u32 __real__Z18display_pace_framev();
extern "C" u32 __wrap__Z18display_pace_framev() {
  const u32 draw = __real__Z18display_pace_framev();
  if (!g_watch.armed) return draw;
  g_game_frames.fetch_add(1, std::memory_order_relaxed);
  return 1;
}

// While the road is watched a key the script presses stays down for at least its shortest press
// in game frames: a release that comes sooner waits for the monitor's next look.
extern "C" int __wrap__Z13hle_input_keyijj(int down, u32 key, u32 scan) {
  if (!g_watch.armed || key >= 256) return __real__Z13hle_input_keyijj(down, key, scan);
  const u32 now = g_game_frames.load(std::memory_order_relaxed);
  if (down) {
    smoke_road::g_pressed_at[key] = now;
    return __real__Z13hle_input_keyijj(down, key, scan);
  }
  const u32 due = smoke_road::g_pressed_at[key] + smoke_road::kShortestPressFrames;
  if (static_cast<i32>(now - due) >= 0) return __real__Z13hle_input_keyijj(down, key, scan);
  smoke_road::g_releases.push_back({key, scan, due});
  return 0;
}
