// Program entry: the command line, its validation and the start-up sequence.
#include "app/startup.h"

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/autoplay.h"
#include "frontend/game_install.h"
#include "frontend/game_links.h"
#include "frontend/gamepad.h"
#include "frontend/identity.h"
#include "frontend/preferences.h"
#include "frontend/save_menu.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/flow/flow.h"
#include "game/flow/menu_text.h"
#include "game/platform/display.h"
#include "game/platform/settings.h"
#include "game/platform/sound.h"
#include "game/platform/switch_cases.h"
#include "game/render/arena.h"
#include "game/render/hud.h"
#include "game/render/vram_cache.h"
#include "game/routine_addresses.h"
#include "graphics/graphics_guest.h"
#include "graphics/movie_output.h"
#include "graphics/packet_gpu.h"
#include "graphics/render_size.h"
#include "graphics/renderer.h"
#include "hle/dsound/dsound.h"
#include "hle/screen/screen.h"
#include "hle/shims/platform_shims.h"
#include "hle/user32/user32.h"
#include "hle/winmm/movie.h"
#include "platform/filesystem.h"
#include "platform/screen.h"
#include "runtime/advapi32.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/input.h"
#include "runtime/kernel32_strings.h"
#include "runtime/kernel32_thread.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"
#include "runtime/services.h"

namespace {

constexpr int kStatusUsage = 64;
constexpr int kStatusFailure = 1;

// Usage line 5 spells each built renderer followed by a blank, except the last.
constexpr const char* kBuiltLabel[TOV_RENDERER_KINDS] = {"software ", "opengl ", "pvr ", "opengl12 ", "bgfx"};

constexpr const char* kMsgScreenshotNeedsSmoke = "[tov] --screenshot and --autoplay require --smoke-seconds";
constexpr const char* kMsgVerifyNeeds =
    "[tov] --verify-gameplay requires --headless, --autoplay and a smoke deadline, without --check";

bool same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

int fail_with(const char* message, int status) {
  std::fprintf(stderr, "%s\n", message);
  return status;
}

void print_usage(const char* program) {
  std::fprintf(stderr, "Usage: %s [--data VAK-directory] [--headless] [--trace] [--check]\n", program);
  std::fputs("       [--skip-movies] [--smoke-seconds 1..3600] [--screenshot file.bmp] [--autoplay]\n",
             stderr);
  std::fputs(
      "       [--verify-gameplay] [--render-size WIDTHxHEIGHT] [--renderer "
      "software|opengl|pvr|opengl12|bgfx]\n",
      stderr);
  std::fputs("       [--hardware-renderer (alias for this platform's packet GPU)]\n", stderr);
  const char* built[TOV_RENDERER_KINDS];
  for (int k = 0; k < TOV_RENDERER_KINDS; ++k) built[k] = tov_renderer_built[k] ? kBuiltLabel[k] : "";
  std::fprintf(stderr, "       Built packet renderers: %s%s%s%s%s\n", built[0], built[1], built[2], built[3],
               built[4]);
  std::fprintf(stderr, "       Default packet renderer: %s\n", renderer_names[tov_renderer_default]);
}

int usage_error(const char* program) {
  print_usage(program);
  return kStatusUsage;
}

int renderer_by_name(const char* name) {
  for (int k = 0; k < TOV_RENDERER_KINDS; ++k) {
    if (same(name, renderer_names[k])) return k;
  }
  return -1;
}

// The C library's unsigned conversion, whole text, 1..3600. A leading minus is refused:
// the conversion would wrap it around to a large (or, for huge texts, a small) count.
int parse_smoke_seconds(const char* text, u32* out) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '-') return -1;
  errno = 0;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  if (errno == ERANGE || *end != '\0' || v < 1 || v > 3600) return -1;
  *out = static_cast<u32>(v);
  return 0;
}

bool is_absolute_path(const char* p) {
  if (p[0] == '/' || p[0] == '\\') return true;
  return p[0] != '\0' && p[1] == ':' && (p[2] == '/' || p[2] == '\\');
}

// Stores the screenshot path; a relative one is taken from the directory the program was
// started in (start-up has not changed the current directory yet).
int set_screenshot(const char* value, char* out) {
  if (is_absolute_path(value)) {
    const size_t n = std::strlen(value);
    if (n >= kStartupPathSize) return fail_with("[tov] screenshot path is too long", kStatusUsage);
    std::memcpy(out, value, n + 1);
    return kStartupContinue;
  }
  char cwd[kStartupPathSize];
  if (tov_host_working_directory(cwd, sizeof cwd) != 0) return kStatusFailure;
  char joined[kStartupPathSize];
  const int n = std::snprintf(joined, sizeof joined, "%s/%s", cwd, value);
  if (n < 0 || static_cast<u32>(n) >= kStartupPathSize) return kStatusUsage;
  std::memcpy(out, joined, static_cast<size_t>(n) + 1);
  return kStartupContinue;
}

int validate(const tov_startup_settings& s) {
  if (!tov_renderer_built[s.renderer_kind]) {
    std::fprintf(stderr, "[tov] %s renderer was excluded at build time\n", renderer_names[s.renderer_kind]);
    return kStatusUsage;
  }
  if (s.screenshot[0] && !s.smoke_seconds) return fail_with(kMsgScreenshotNeedsSmoke, kStatusUsage);
  if (!s.autoplay) {
    if (s.verify_gameplay) return fail_with(kMsgVerifyNeeds, kStatusUsage);
    return kStartupContinue;
  }
  if (!s.smoke_seconds) return fail_with(kMsgScreenshotNeedsSmoke, kStatusUsage);
  if (!s.skip_movies) return fail_with("[tov] timed --autoplay requires --skip-movies", kStatusUsage);
  if (s.verify_gameplay && (!s.headless || s.check)) return fail_with(kMsgVerifyNeeds, kStatusUsage);
  return kStartupContinue;
}

}  // namespace

int tov_startup_parse(int argc, char** argv, tov_startup_settings* s) {
  const char* program = argc > 0 && argv[0] ? argv[0] : "tov";
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (same(a, "--data")) {
      if (!value) return usage_error(program);
      s->data_dir = value;
      ++i;
    } else if (same(a, "--headless")) {
      s->headless = 1;
    } else if (same(a, "--trace")) {
      s->trace = 1;
    } else if (same(a, "--check")) {
      s->check = 1;
    } else if (same(a, "--skip-movies")) {
      s->skip_movies = 1;
    } else if (same(a, "--hardware-renderer")) {
      s->renderer_kind = tov_renderer_hardware;
      s->renderer_chosen = 1;
    } else if (same(a, "--renderer")) {
      const int kind = value ? renderer_by_name(value) : -1;
      if (kind < 0)
        return fail_with("[tov] --renderer requires software, opengl, pvr, opengl12 or bgfx", kStatusUsage);
      s->renderer_kind = kind;
      s->renderer_chosen = 1;
      ++i;
    } else if (same(a, "--render-size")) {
      if (!value || tov_renderer_parse_size(value, &s->render_width, &s->render_height) != 0) {
        return fail_with(
            "[tov] --render-size requires WIDTHxHEIGHT: 1..8192 per axis, at most 16777216 pixels",
            kStatusUsage);
      }
      s->render_size_chosen = 1;
      ++i;
    } else if (same(a, "--autoplay")) {
      s->autoplay = 1;
    } else if (same(a, "--verify-gameplay")) {
      s->verify_gameplay = 1;
    } else if (same(a, "--smoke-seconds")) {
      if (!value) return usage_error(program);
      if (parse_smoke_seconds(value, &s->smoke_seconds) != 0) {
        return fail_with("[tov] --smoke-seconds must be between 1 and 3600", kStatusUsage);
      }
      ++i;
    } else if (same(a, "--screenshot")) {
      if (!value) return usage_error(program);
      const int st = set_screenshot(value, s->screenshot);
      if (st != kStartupContinue) return st;
      ++i;
    } else if (same(a, "--help")) {
      print_usage(program);
      return 0;
    } else {
      return usage_error(program);
    }
  }
  return validate(*s);
}

// --- the start-up sequence ---------------------------------------------------------------
namespace {

// The game's start-up argument, a text in the executable's data (24 bytes with its NUL).
constexpr guest_array<char, 24> start_argument{0x454FD0};

// What the steps share; it lives in tov_main's frame for the whole run (the guest command
// line is handed on without a copy).
struct startup_run {
  tov_startup_settings* s;
  const char* game_folder;
  char default_folder[kStartupPathSize];
  char executable[kStartupPathSize];  // TOV.exe in the game folder, whatever its letter case
  char settings_file[kStartupPathSize];
  char command_line[128];
  int renderer_open;
  int gamepad_open;
};

bool interactive_run(const tov_startup_settings& s) {
  if (s.check || s.headless || s.smoke_seconds) return false;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return !driver || !same(driver, "dummy");
}

// Without --data: the default folder, checked or imported by the front end.
int step_game_folder(startup_run& r) {
  if (r.s->data_dir) {
    r.game_folder = r.s->data_dir;
    return kStartupContinue;
  }
  if (tov_default_game_folder(r.default_folder, sizeof r.default_folder) != 0)
    return fail_with("[setup] cannot resolve the default game folder", kStatusFailure);
  const int prepared = tov_prepare_game(r.default_folder, interactive_run(*r.s));
  if (prepared == 1) return 0;  // the user cancelled the import
  if (prepared != 0) return kStatusFailure;
  r.game_folder = r.default_folder;
  return kStartupContinue;
}

// Enter the game folder and check TOV.exe against the supported digest.
int step_enter_game_folder(startup_run& r) {
  if (tov_host_enter_directory(r.game_folder) != 0) return kStatusFailure;
  char found[kStartupPathSize];
  const bool resolved = tov_fs_resolve_nocase(".", "TOV.exe", found, sizeof found) == 0;
  std::snprintf(r.executable, sizeof r.executable, "%s", resolved ? found + 2 : "TOV.exe");  // without "./"
  return tov_verify_executable(r.executable) == 0 ? kStartupContinue : kStatusFailure;
}

// From here on a fatal error ends the process through the crash handler.
int step_diagnostics(startup_run& /*r*/) {
  tov_host_install_diagnostics();
  return kStartupContinue;
}

int step_shim_tables(startup_run& r) {
  win32hle_trace = r.s->trace;
  recomp_host_init();
  tov_register_platform_shims();
  tov_movie_register(r.s->skip_movies);
  return kStartupContinue;
}

// Strict with --check (2 on failure), else permissive (1 on failure).
int step_boot(startup_run& r) {
  const int status = r.s->check ? recomp_host_boot(r.executable) : recomp_host_boot_permissive(r.executable);
  return status ? status : kStartupContinue;
}

// The argument is read only as far as the mapped image holds it: an executable too small to
// reach it gets an empty one instead of a fault.
int step_guest_command_line(startup_run& r) {
  const u64 image_end = static_cast<u64>(g_img.base) + g_img.span;
  const u32 at = start_argument.addr;
  u64 n = 0;
  if (g_img.span != 0 && at >= g_img.base && at < image_end) n = image_end - at;
  if (n > start_argument.size() - 1) n = start_argument.size() - 1;
  std::snprintf(r.command_line, sizeof r.command_line, "TOV.exe %.*s", static_cast<int>(n),
                n ? guest_str(at) : "");
  hle_set_command_line(r.command_line);
  return kStartupContinue;
}

// With --check: the routines that the executable's data reaches by their true address but that
// still have only a stand-in, by group, each group's names on the line after its count.
void report_stand_ins() {
  constexpr const char* kGroups[] = {"title",  "HUD", "tiles", "parallax", "barriers",
                                     "camera", "hub", "paths", "player"};
  u32 total = 0;
  for (const routine_address::stand_in_routine& r : routine_address::kStandInRoutines)
    if (r.group[0] != 0 && recomp_true_address(r.address) == 0) ++total;
  std::fprintf(stderr, "[tov] %u routines reached from the executable's data have only a stand-in\n", total);
  for (const char* group : kGroups) {
    u32 n = 0;
    std::string names;
    for (const routine_address::stand_in_routine& r : routine_address::kStandInRoutines) {
      if (std::strcmp(r.group, group) != 0 || recomp_true_address(r.address) != 0) continue;
      ++n;
      names += ' ';
      names += r.name;
    }
    if (n == 0) continue;
    std::fprintf(stderr, "[tov]   %s: %u\n", group, n);
    std::fprintf(stderr, "[tov]    %s\n", names.c_str());
  }
}

int step_announce(startup_run& r) {
  std::fprintf(stderr, "[tov] %u statically recompiled functions; original x86 is never executed\n",
               recomp_dispatch_count());
  if (r.s->check) {
    report_stand_ins();
    switch_cases_report();
  }
  return r.s->check ? 0 : kStartupContinue;
}

int step_settings(startup_run& r) {
  if (tov_host_settings_path(r.settings_file, sizeof r.settings_file) < 0) return kStatusFailure;
  if (hle_reg_load(r.settings_file) != 0) return kStatusFailure;
  return kStartupContinue;
}

// The game words the front end reads and writes, which it cannot name itself.
void link_front_end() {
  tov_game_links& g = g_game_links;
  const guest_word<u32> switches[3] = {option_effects, option_voice, option_music};
  const guest_word<u32> levels[3] = {effects_volume, voice_volume, music_volume};
  for (int i = 0; i < 3; ++i) {
    g.option_switch[i] = switches[i].addr;
    g.option_level[i] = levels[i].addr;
  }
  // The game's key records 6, 5, 4 and 7 hold the keys of Tongue Lash, Tailwhip, Jump and Run.
  const u32 records[4] = {6, 5, 4, 7};
  for (int i = 0; i < 4; ++i) g.key_word[i] = key_binding_at(records[i]) + offsetof(key_binding, code);
  static_assert(offsetof(key_binding, value_name) - offsetof(key_binding, code) == kGameKeyNameOffset);
  g.password_xor_table = password_xor_table.addr;
  g.password_buffer = password_buffer.addr;
  g.stream_request = stream_request.addr;
  g.player_actor = player_actor.addr;
  g.music_buffer = music_buffer.addr;
  g.music_attenuation = music_attenuation.addr;
  // A text item is an actor: its string (+156), text flags (+180) and colour (+188) are per-type
  // words of the record.
  static_assert(offsetof(actor, local1) == 156 && offsetof(actor, local7) == 180 &&
                offsetof(actor, effect_value) == 188);
  g.text_item = {kActorBytes,
                 offsetof(actor, type),
                 offsetof(actor, frame),
                 offsetof(actor, draw),
                 offsetof(actor, x),
                 offsetof(actor, y),
                 offsetof(actor, local0),
                 offsetof(actor, local1),
                 offsetof(actor, local7),
                 offsetof(actor, effect_value),
                 offsetof(actor, scale_x),
                 offsetof(actor, scale_y)};
  g.volume_routine[0] = sound_set_effects_volume_address;
  g.volume_routine[1] = sound_set_voice_volume_address;
  g.volume_routine[2] = sound_set_music_volume_address;
  g.actor_find = actor_find_address;
  g.text_draw = menu_text_actor_address;
  g.static_backdrop = title_static_draw_address;
  g.hand_draw = hud_hand_draw_address;
  g.hand_register = hud_sprite_register_address;
  g.chain_flush = display_chain_flush_address;
  g.screen_present = screen_present_address;
  g.game_present = app_present_frame_address;
  g.release_picture = vram_cache_release_picture_address;
  g.release_palette = vram_cache_release_palette_address;
}

// Loaded inside the machine: the options code reaches the registry through guest calls. A
// stored renderer or size applies unless the command line named one.
int step_host_options(startup_run& r) {
  link_front_end();
  mach_enter();
  const int loaded = tov_options_load();
  mach_leave();
  if (loaded != 0) return kStatusFailure;
  g_host_input_links.prefs_valid = [] { return static_cast<int>(g_prefs.valid); };
  g_host_input_links.controls_keyboard = tov_controls_keyboard;
  g_screen_prefs_valid = &g_prefs.valid;
  g_screen_prefs_display = &g_prefs.display;
  tov_startup_apply_stored(r.s, g_prefs.renderer, static_cast<int>(g_prefs.width),
                           static_cast<int>(g_prefs.height));
  return kStartupContinue;
}

int step_save_decks(startup_run& r) {
  return tov_save_init(r.settings_file, monitor) == 0 ? kStartupContinue : kStatusFailure;
}

// The SDL screen (none when headless) at 320x240. The window emulation's key injection is what
// host input reaches the game through.
int step_renderer(startup_run& r) {
  g_host_input_links.desktop_key_code = tov_desktop_key_code;
  g_host_input_links.input_key = hle_input_key;
  if (tov_renderer_init(tov_renderer_backend_get(), r.s->headless) != 0 || tov_renderer_resize(320, 240) != 0)
    hle_fatal("renderer initialization failed: %s", tov_renderer_error());
  r.renderer_open = 1;
  tov_movie_set_output(tov_graphics_movie_output());
  return kStartupContinue;
}

// The video choices of the Options menu and the display mode, once the window exists. The
// render size comes back from the preferences: without one chosen or stored, the desktop's default.
int step_video_options(startup_run& r) {
  if (tov_options_video_init(r.s->renderer_kind, r.s->render_width, r.s->render_height) != 0)
    return kStatusFailure;
  r.s->render_width = static_cast<int>(g_prefs.width);
  r.s->render_height = static_cast<int>(g_prefs.height);
  return kStartupContinue;
}

// Graphics and renderer down, as a failed video step leaves them.
int video_failed(startup_run& r, int status) {
  tov_graphics_shutdown();
  tov_renderer_shutdown();
  r.renderer_open = 0;
  return status;
}

// Render size and the packet-GPU backend.
int step_video(startup_run& r) {
  const tov_startup_settings& s = *r.s;
  const int kind = s.renderer_kind;
  if (s.render_width != 0) {
    if (tov_graphics_set_render_size(s.render_width, s.render_height) != 0)
      return video_failed(r, kStatusFailure);
    std::fprintf(stderr, "[renderer] level viewport %dx%d (one logical pixel per render pixel)\n",
                 s.render_width, s.render_height);
  }
  int selected = 0;
  if (kind == TOV_RENDERER_OPENGL12) selected = tov_packet_gpu_select_gldc(s.headless);
  if (kind == TOV_RENDERER_BGFX) selected = tov_packet_gpu_select_bgfx();
  if (selected != 0) return video_failed(r, kStatusFailure);
  if (kind != TOV_RENDERER_SOFTWARE && tov_graphics_enable_gpu() != 0) return video_failed(r, kStatusFailure);
  if (tov_graphics_gpu_owned() && (s.screenshot[0] || s.verify_gameplay)) {
    std::fprintf(stderr,
                 "[tov] GPU-owned output cannot provide CPU screenshots or pixel-based --verify-gameplay; "
                 "capture and verify emulator scanout externally\n");
    return video_failed(r, kStatusUsage);
  }
  std::fprintf(stderr, "[renderer] selected %s packet backend\n", renderer_names[kind]);
  return kStartupContinue;
}

// The controller merged with the keyboard onto the game's keys (headless runs poll none).
int step_gamepad(startup_run& r) {
  g_host_input_links.gamepad_key = tov_gamepad_key;
  if (r.s->headless) return kStartupContinue;
  if (tov_gamepad_init(0) != 0) return kStatusFailure;
  r.gamepad_open = 1;
  return kStartupContinue;
}

// The start time and the harness: the frame observer with a smoke deadline, the menu predicate
// of the bindings, the exit hook of verified runs, and the monitor as the pump hook, run once now.
int step_harness(startup_run& r) {
  tov_startup_settings& s = *r.s;
  s.started = tov_host_ticks_ms();
  tov_harness_configure({s.smoke_seconds, s.autoplay, s.verify_gameplay, s.screenshot, s.started});
  if (s.smoke_seconds) tov_renderer_observe(observe_frame);
  tov_controls_menu_hook = menu_input;
  if (s.verify_gameplay) hle_on_exit = early_gameplay_exit;
  hle_set_pump_hook(monitor);
  monitor();
  return kStartupContinue;
}

// The game normally ends the process from inside; this goes on only when its entry point
// returns. The save decks, gamepad, graphics and renderer are shut down here by their steps.
int step_run_game(startup_run& r) {
  const int status = static_cast<int>(recomp_host_run());
  if (r.s->verify_gameplay) early_gameplay_exit(static_cast<u32>(status));
  if (r.gamepad_open) tov_gamepad_shutdown();
  r.gamepad_open = 0;
  tov_save_shutdown();
  tov_graphics_shutdown();
  if (r.renderer_open) tov_renderer_shutdown();
  r.renderer_open = 0;
  return status;
}

using startup_step = int (*)(startup_run&);

// In start-up order; each answers kStartupContinue or the run's exit status.
constexpr startup_step kSteps[] = {
    step_game_folder,        step_enter_game_folder, step_diagnostics, step_shim_tables,  step_boot,
    step_guest_command_line, step_announce,          step_settings,    step_host_options, step_save_decks,
    step_renderer,           step_video_options,     step_video,       step_gamepad,      step_harness,
    step_run_game,
};

}  // namespace

void tov_startup_apply_stored(tov_startup_settings* s, int stored_kind, int stored_width, int stored_height) {
  // A stored renderer this build does not have (a settings file from another build) is
  // ignored rather than refused: the settings were not given on this command line.
  if (!s->renderer_chosen && stored_kind >= 0 && stored_kind < TOV_RENDERER_KINDS &&
      tov_renderer_built[stored_kind])
    s->renderer_kind = stored_kind;
  if (!s->render_size_chosen && stored_width != 0) {
    s->render_width = stored_width;
    s->render_height = stored_height;
  }
}

int tov_main(int argc, char** argv) {
  startup_run run{};
  run.s = &g_startup;
  int status = tov_startup_parse(argc, argv, run.s);
  for (const startup_step step : kSteps) {
    if (status != kStartupContinue) break;
    status = step(run);
  }
  return status;
}

// --- boot operations ---------------------------------------------------------------------
// The 13 library tables in import-shim order: a table's place fixes the pseudo addresses of its
// rows, so the order never changes.
constexpr const char* kLibraryTables[] = {
    "win32hle_kernel32", "win32hle_kernel32_ext", "win32hle_kernel32_crt", "win32hle_module",
    "win32hle_gdidc",    "win32hle_gdi32",        "win32hle_user32",       "win32hle_winmm",
    "win32hle_lz32",     "win32hle_ole32",        "win32hle_storage",      "win32hle_advapi32",
    "win32hle_dsound",
};

void recomp_host_init() {
  for (const char* name : kLibraryTables) {
    const tov_hle_export* rows = hle_table(name);
    if (!rows) hle_fatal("library table %s is not linked into this program", name);
    win32hle_register(rows);
  }
  hle_dsound_register_com();
}

int recomp_host_main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <image.exe> [args...]\n", argc > 0 && argv[0] ? argv[0] : "recomp");
    return kStatusUsage;
  }
  recomp_host_init();
  if (recomp_host_boot(argv[1]) != 0) return 2;
  return static_cast<int>(recomp_host_run());
}
