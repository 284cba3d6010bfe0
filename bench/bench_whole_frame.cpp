// One whole frame of the smoke road's level 3 (tests/smoke: the game-shaped image and the data
// folder road_data.py writes): the game thread's frame step with its actor and tile drawing,
// the chain walk and the software raster of the frame, at a render size; beside it a memset of a
// frame of that size followed by a memcpy of it (the floor any frame costs).
//
// The set-up boots the image as start-up does (shim tables, boot, headless renderer, render size)
// and runs the game's own set-up and level cycle on this thread, entering level 3 as the hub's
// entrance does; the timer and the window's threads are not started, so nothing else runs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "frontend/identity.h"
#include "game/actors/pool.h"
#include "game/collision/camera.h"
#include "game/collision/collision.h"
#include "game/flow/cycle.h"
#include "game/flow/flow.h"
#include "game/flow/frame.h"
#include "game/flow/level_start.h"
#include "game/flow/loader.h"
#include "game/platform/app_words.h"
#include "game/platform/display.h"
#include "game/platform/files.h"
#include "game/platform/memory.h"
#include "game/platform/pad.h"
#include "game/render/arena.h"
#include "game/render/fade.h"
#include "game/render/font.h"
#include "game/render/screen.h"
#include "graphics/graphics_guest.h"
#include "graphics/renderer.h"
#include "hle/shims/platform_shims.h"
#include "hle/winmm/movie.h"
#include "runtime/boot.h"
#include "runtime/hle.h"
#include "runtime/kernel32_strings.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"
#include "runtime/reset.h"
#include "runtime/services.h"
#include "smoke/road_image.h"
#include "support/process.h"

std::string g_road_digest;

// This program supports the road's image (the smoke run below starts the program on it).
const tov_release& tov_release_values() {
  static tov_release r;
  r = {g_road_digest.c_str(), nullptr, 0};
  return r;
}

namespace {

constexpr u32 kLevel = smoke_road::kGraveyard;
constexpr u32 kSubstateEnter = 2;  // the hub's entrance hands the level on in this sub-state
constexpr int kWarmFrames = 60;    // the player lands on the floor before the frames are measured

// What the renderer presents: the frames counted and the size of the last.
struct presented {
  u64 frames = 0;
  u32 width = 0, height = 0;
} g_presented;
void count_present(const tov_renderer_framebuffer* fb) {
  ++g_presented.frames;
  g_presented.width = fb->width;
  g_presented.height = fb->height;
}

// The road's folder, built once per process.
const std::string& road_folder() {
  static const std::string folder = [] {
    static tov_test::temp_dir dir;
    std::string error;
    const std::string exe = smoke_road::write_road_folder(dir.path, smoke_road::smoke_image(), &error);
    if (exe.empty()) return std::string();
    g_road_digest = tov_test::file_sha256_hex(exe);
    return dir.path;
  }();
  return folder;
}

// Level 3 of the road, booted at a render size; the machine is held while it lives.
class road_level {
 public:
  explicit road_level(int width, int height) : saved_(g_img) {
    char cwd[4096];
    ok_ = getcwd(cwd, sizeof cwd) != nullptr && !road_folder().empty();
    if (!ok_) return;
    cwd_ = cwd;
    hle_mem_init();
    tov_reset_all();
    ok_ = tov_host_enter_directory(road_folder().c_str()) == 0;
    if (!ok_) return;
    if (hle_resolve("GetTickCount") == 0) recomp_host_init();
    tov_register_platform_shims();
    tov_movie_register(1);
    ok_ = recomp_host_boot_permissive("TOV.exe") == 0 &&
          tov_renderer_init(tov_renderer_backend_get(), 1) == 0 && tov_renderer_resize(320, 240) == 0 &&
          tov_graphics_set_render_size(width, height) == 0;
    if (!ok_) return;
    tov_renderer_observe(count_present);
    hle_set_command_line("TOV.exe");
    mach_enter();
    entered_ = true;
    app_instance = g_img.base;
    start();
  }
  ~road_level() {
    if (cwd_.empty()) return;
    if (entered_) mach_leave();
    tov_renderer_observe(nullptr);
    tov_graphics_shutdown();
    tov_renderer_shutdown();
    tov_reset_all();
    g_img = saved_;
    tov_host_enter_directory(cwd_.c_str());
  }
  road_level(const road_level&) = delete;
  road_level& operator=(const road_level&) = delete;

  bool ok() const { return ok_; }
  // One frame as the level's frame loop runs it, paced as a first frame (no wait).
  u32 frame() {
    frame_deadline = 0;
    return game_run_frame(record_);
  }

 private:
  // The game thread's start (game_main, game_run), then the cycle's entry into the level.
  void start() {
    // The window's display and its video memory (the entry makes them before the game thread).
    ok_ = display_create() != 0;
    display_palette_setup();
    ok_ = ok_ && video_memory_base != 0;
    if (!ok_) return;
    packet_arena_reset();
    display_chain_reset();
    screen_init();
    pad_init_slots();
    game_mode = 2;
    level_id = kTitleLevel;
    play_substate = kSubstateLevel;
    display_chain_reset();
    screen_clear_and_show();
    file_load_resident();
    demo_buffer = mem_alloc(kDemoBufferBytes);
    fade_reset();
    font_load(hle_alloc_guest(sizeof(font_record)), numbered_files_source, 1);
    actor_pool_init();
    collision_init();
    loader_init_pool();
    player_reset_new_game();
    level_id = kLevel;
    play_substate = kSubstateEnter;
    level_change_kind = 1;
    game_run_intro();  // loads the level and waits its start
    level_request_player_set();
    while (level_poll_player_set() == 0)
      if (!flow_wait()) return;
    level_load();
    level_prepare();
    record_ = level_main_record();
    g_camera_origin_x = 160 << 16;
    g_camera_origin_y = 192 << 16;
    level_init_state(record_);
    display_clear_frame();
    for (int i = 0; i < kWarmFrames; ++i) ok_ = ok_ && frame() != 0;
    ok_ = ok_ && current_level == kLevel && player_actor != 0;
  }

  tov_pe_image saved_;
  bool ok_ = false, entered_ = false;
  std::string cwd_;
  u32 record_ = 0;
};

void BM_WholeFrame(benchmark::State& state) {
  road_level level(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!level.ok()) {
    state.SkipWithError("the road's level 3 did not start (see the messages above)");
    return;
  }
  g_presented = {};
  for (auto _ : state) {
    if (level.frame() == 0) {
      state.SkipWithError("the level ended during the frames");
      break;
    }
    benchmark::ClobberMemory();
  }
  // Every frame reaches the renderer at the render size.
  state.counters["presents"] =
      static_cast<double>(g_presented.frames) / static_cast<double>(state.iterations());
  state.counters["width"] = g_presented.width;
  state.counters["height"] = g_presented.height;
}
BENCHMARK(BM_WholeFrame)
    ->Args({320, 240})
    ->Args({640, 480})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);

// The floor: a frame of the render size cleared and copied once (RGB565).
void BM_WholeFrameFloorMemsetMemcpy(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(1)) * 2;
  std::vector<u8> frame(bytes), out(bytes);
  u8 shade = 0;
  for (auto _ : state) {
    std::memset(frame.data(), ++shade, bytes);
    std::memcpy(out.data(), frame.data(), bytes);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WholeFrameFloorMemsetMemcpy)
    ->Args({640, 480})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);

// The CPU (user + system, every thread) a headless verified smoke run of the road spends per
// frame of level 3: the program runs in a child on the road's folder with the key script; the
// CPU it has used when level 3's first frame is seen is taken from what it uses in all, and the
// rest is divided by the level-3 frames its verdict line counts. One run per repetition.
void BM_SmokeRoadLevel3CpuPerFrame(benchmark::State& state) {
  const std::string& folder = road_folder();
  if (folder.empty()) {
    state.SkipWithError("the road's folder could not be built");
    return;
  }
  for (auto _ : state) {
    int err[2];
    if (pipe(err) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    const pid_t child = fork();
    if (child == 0) {
      dup2(err[1], 2);
      close(err[0]);
      close(err[1]);
      setenv("XDG_DATA_HOME", (folder + "/xdg").c_str(), 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      hle_mem_init();
      tov_reset_all();
      std::vector<std::string> args = {"tov",
                                       "--data",
                                       folder,
                                       "--headless",
                                       "--skip-movies",
                                       "--autoplay",
                                       "--verify-gameplay",
                                       "--smoke-seconds",
                                       "120"};
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      g_startup = tov_startup_settings{};
      std::_Exit(tov_main(static_cast<int>(args.size()), argv.data()));
    }
    close(err[1]);
    FILE* in = fdopen(err[0], "r");
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    double at_level = -1;
    long frames = -1;
    char line[1024];
    while (in && std::fgets(line, sizeof line, in)) {
      if (at_level < 0 && std::strncmp(line, "[smoke] scene=3 ", 16) == 0) {
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::istringstream fields(all.substr(all.rfind(')') + 2));
        std::string field;
        double user = 0, system = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
          if (i == 14) user = std::stod(field);
          if (i == 15) system = std::stod(field);
        }
        at_level = (user + system) / tick;
      }
      const char* verdict = std::strstr(line, "[smoke] first-graveyard=PASS level-index=3 frames=");
      if (verdict)
        frames = std::strtol(verdict + std::strlen("[smoke] first-graveyard=PASS level-index=3 frames="),
                             nullptr, 10);
    }
    if (in) std::fclose(in);
    int status = 0;
    rusage use{};
    wait4(child, &status, 0, &use);
    const double total = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || frames <= 0 || at_level < 0) {
      state.SkipWithError("the smoke run did not pass its level-3 verdict");
      return;
    }
    state.SetIterationTime((total - at_level) / static_cast<double>(frames));
    state.counters["level3_frames"] = static_cast<double>(frames);
    state.counters["cpu_s"] = total;
    state.counters["cpu_before_level3_s"] = at_level;
  }
}
BENCHMARK(BM_SmokeRoadLevel3CpuPerFrame)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
