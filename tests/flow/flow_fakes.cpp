/*
 * Logs the calls the game flow makes as text in call order, so a test can compare whole sequences
 * of steps. Plain wrappers go through note(), which appends an entry and then runs the behaviour
 * stored under the same name; those needing another format or an answer do that part themselves.
 * The level data's wrappers share the behaviours but log into g_calls and g_call_args. This state
 * outlives a single test, so it has to be cleared before each one.
 */
#include "flow_fakes.h"

// Routines that are built are recorded through the linker's --wrap (tests/CMakeLists.txt);
// the others replace their weak stand-ins.

#include <cstdio>
#include <initializer_list>

#include "game/flow/pending.h"
#include "game/platform/memory.h"

namespace flow_fakes {

calls& g() {
  static calls c;
  return c;
}

// Drops the trace, behaviours and switches together. g_calls, g_call_args and g_idle_ready lie
// outside the struct, so FlowTest::SetUp resets them itself.
void reset() { g() = calls{}; }

// A prefix must end at a space or at the entry's end: "scene" does not pick "scene_end", while
// "text_print" picks "text_print 160,80".
std::vector<std::string> only(const std::vector<std::string>& prefixes) {
  std::vector<std::string> out;
  for (const std::string& e : g().trace)
    for (const std::string& p : prefixes)
      if (e.compare(0, p.size(), p) == 0 && (e.size() == p.size() || e[p.size()] == ' ')) {
        out.push_back(e);
        // An entry that matches two prefixes is still listed once.
        break;
      }
  return out;
}

// Compares whole entries, argument included, so "update" does not count "update 28672".
int count(const std::string& entry) {
  int n = 0;
  for (const std::string& e : g().trace) n += e == entry;
  return n;
}

namespace {
// Quiet returns before the behaviour lookup too, because building the map's string key may
// allocate. The entry is stored before the behaviour runs, so calls made by the behaviour follow
// it in the trace.
void note(const char* name) {
  if (g().quiet) return;
  g().trace.emplace_back(name);
  if (auto it = g().on.find(name); it != g().on.end()) it->second(0);
}
// The argument is printed as unsigned decimal: track 0x4E0000 appears as "track_update 5111808".
void note(const char* name, u32 arg) {
  if (g().quiet) return;
  char line[64];
  std::snprintf(line, sizeof line, "%s %u", name, arg);
  g().trace.emplace_back(line);
  if (auto it = g().on.find(name); it != g().on.end()) it->second(arg);
}
}  // namespace

}  // namespace flow_fakes

using flow_fakes::g;
using flow_fakes::note;

// The linker sends references to a wrapped symbol to its __wrap_ name, and extern "C" keeps that
// name exact. The rest is the C++ mangled name, where v means no parameters, j is u32 and i is
// i32, so changing a routine's signature means renaming its wrapper.
extern "C" void __wrap__Z13idle_set_freev() { note("idle_set_free"); }
extern "C" void __wrap__Z18packet_arena_resetv() { note("packet_arena_reset"); }
extern "C" void __wrap__Z19display_chain_resetv() { note("display_chain_reset"); }
extern "C" void __wrap__Z11screen_initv() { note("screen_init"); }
extern "C" void __wrap__Z21screen_clear_and_showv() { note("screen_clear_and_show"); }
extern "C" void __wrap__Z23screen_show_banner_oncev() { note("screen_show_banner_once"); }
extern "C" void __wrap__Z11screen_hidev() { note("screen_hide"); }
extern "C" void __wrap__Z14screen_presentj(u32 swap) { note("screen_present", swap); }
extern "C" void __wrap__Z19display_chain_flushj(u32 draw) { note("display_chain_flush", draw); }
extern "C" void __wrap__Z29display_chain_cut_at_backdropv() { note("display_chain_cut_at_backdrop"); }
extern "C" void __wrap__Z10fade_resetv() { note("fade_reset"); }
extern "C" void __wrap__Z10fade_startjjjjjjj(u32 frames, u32, u32, u32, u32, u32, u32) {
  note("fade_start", frames);
}
extern "C" void __wrap__Z9fade_stepv() { note("fade_step"); }
extern "C" void __wrap__Z8fade_runv() { note("fade_run"); }
extern "C" void __wrap__Z14transition_runv() { note("transition_run"); }
extern "C" void __wrap__Z9font_loadjjj(u32, u32, u32) { note("font_load"); }
extern "C" void __wrap__Z9font_freej(u32 f) { note("font_free", f); }
// Leaves no trace entry; the width is 0 until a test sets one.
extern "C" u32 __wrap__Z10text_widthj(u32) { return g().text_width; }
// Notes whole pixels from 16.16 positions; the cast to i32 keeps a negative position negative. No
// behaviour is run for this name.
extern "C" void __wrap__Z10text_printjjjSt16initializer_listIjE(u32 x, u32 y, u32,
                                                                std::initializer_list<u32>) {
  if (g().quiet) return;
  char line[64];
  std::snprintf(line, sizeof line, "text_print %d,%d", static_cast<i32>(x) >> 16, static_cast<i32>(y) >> 16);
  g().trace.emplace_back(line);
}
extern "C" void __wrap__Z13backdrop_drawj(u32 c) { note("backdrop_draw", c); }
extern "C" void __wrap__Z20backdrop_make_staticv() { note("backdrop_make_static"); }
extern "C" void __wrap__Z22sprite_set_cache_clearv() { note("sprite_set_cache_clear"); }
extern "C" void __wrap__Z20sprite_graphics_freev() { note("sprite_graphics_free"); }
extern "C" void __wrap__Z18tile_graphics_freev() { note("tile_graphics_free"); }
// Reaches the wrapped definition; calling the plain name from here would come back to the wrapper.
extern "C" void __real__Z15tile_draw_layerjjjj(u32 map, u32 table, u32 x, u32 y);
extern "C" void __wrap__Z15tile_draw_layerjjjj(u32 map, u32 table, u32 x, u32 y) {
  // Drawing comes before the quiet check, so quiet silences only the entry.
  if (g().real_tiles) __real__Z15tile_draw_layerjjjj(map, table, x, y);
  if (g().quiet) return;
  char line[64];
  std::snprintf(line, sizeof line, "tile_draw_layer %u,%u", x >> 16, y >> 16);
  g().trace.emplace_back(line);
}
extern "C" void __wrap__Z23tile_chains_splice_backv() { note("tile_chains_splice_back"); }
extern "C" void __wrap__Z24tile_chains_splice_frontv() { note("tile_chains_splice_front"); }
extern "C" void __wrap__Z17sprite_draw_actorj(u32 a) { note("sprite_draw_actor", a); }
extern "C" void __wrap__Z24sprite_draw_actor_simplej(u32 a) { note("sprite_draw_actor_simple", a); }
extern "C" void __wrap__Z16packet_fill_rectjjjjjjj(u32, u32, u32, u32, u32, u32, u32) {
  note("packet_fill_rect");
}
// Behaviours are looked up by the noted name, here "camera_begin", not by the routine's full name.
extern "C" void __wrap__Z25tov_graphics_camera_beginv() { note("camera_begin"); }
extern "C" void __wrap__Z24tov_graphics_scene_beginv() { note("scene_begin"); }
extern "C" void __wrap__Z22tov_graphics_scene_endv() { note("scene_end"); }
extern "C" void __wrap__Z23tov_graphics_hold_blackj(u32 f) { note("hold_black", f); }
extern "C" void __wrap__Z15actor_pool_initv() { note("actor_pool_init"); }
extern "C" void __wrap__Z16actor_remove_allv() { note("actor_remove_all"); }
extern "C" void __wrap__Z18actor_free_removedv() { note("actor_free_removed"); }
// The argument is a list's head word. With FlowTest's heads, lists 0 to 9 show as "update 28672"
// to "update 28681".
extern "C" void __wrap__Z17actor_list_updatej(u32 first) { note("update", first); }
extern "C" void __wrap__Z15actor_list_drawj(u32 first) { note("draw", first); }
// The block is allocated even when quiet, since only note() checks that switch.
extern "C" u32 __wrap__Z23activation_track_createjijiiiiii(u32 keys, i32, u32, i32, i32, i32, i32, i32, i32) {
  note("track_create", keys);
  return mem_alloc(60);  // the level's end frees it
}
extern "C" void __wrap__Z33activation_track_spawn_start_keysj(u32 t) { note("track_start_keys", t); }
extern "C" void __wrap__Z23activation_track_updatejiij(u32 t, i32, i32, u32 reset) {
  // A nonzero reset gets its own name, so a test can tell placing a track from its ordinary
  // update.
  note(reset ? "track_place" : "track_update", t);
}
extern "C" void __wrap__Z25sprite_set_registry_resetv() { note("sprite_set_registry_reset"); }
// Collision and the camera are real: the flow tests record them by --wrap.
extern "C" void __wrap__Z14collision_initv() { note("collision_init"); }
extern "C" void __wrap__Z14collision_passv() { note("collision_pass"); }
extern "C" void __wrap__Z13camera_followv() { note("camera_follow"); }
// The real routine stays unrun unless a behaviour calls its __real_ symbol, as the small-map frame
// test does for this one.
extern "C" void __wrap__Z18camera_apply_shakev() { note("camera_apply_shake"); }
extern "C" void __wrap__Z19camera_remove_shakev() { note("camera_remove_shake"); }
extern "C" void __wrap__Z21player_reset_new_gamev() { note("player_reset_new_game"); }
extern "C" void __wrap__Z18player_reset_statsv() { note("player_reset_stats"); }
extern "C" void __wrap__Z17player_frame_hookv() { note("player_frame_hook"); }

// --- the level data's routines ---------------------------------------------------------------
std::vector<std::string> g_calls;
// Runs parallel to g_calls: entry i is the first argument of call i, so both must be cleared
// together.
std::vector<u32> g_call_args;
u32 g_idle_ready = 1;
namespace {
// Unlike note(), this ignores quiet.
void level_note(const char* name, u32 arg) {
  g_calls.push_back(name);
  g_call_args.push_back(arg);
  if (auto it = g().on.find(name); it != g().on.end()) it->second(arg);
}
}  // namespace
extern "C" void __wrap__Z16vram_cache_resetj(u32 flag) { level_note("vram_cache_reset", flag); }
extern "C" void __wrap__Z26vram_cache_release_picturej(u32 p) { level_note("release_picture", p); }
extern "C" void __wrap__Z26vram_cache_release_palettej(u32 p) { level_note("release_palette", p); }
extern "C" void __wrap__Z24sprite_graphics_relocatej(u32 p) { level_note("sprite_graphics_relocate", p); }
extern "C" void __wrap__Z22tile_graphics_relocatej(u32 t) { level_note("tile_graphics_relocate", t); }
extern "C" void __wrap__Z18tile_graphics_loadjj(u32 t, u32) { level_note("tile_graphics_load", t); }
extern "C" void __wrap__Z20sprite_graphics_loadjj(u32 t, u32) { level_note("sprite_graphics_load", t); }
extern "C" void __wrap__Z16idle_set_requestj(u32 s) { level_note("idle_set_request", s); }
// The answer is read after the behaviour has run, so a behaviour that changes g_idle_ready affects
// this same poll.
extern "C" u32 __wrap__Z13idle_set_pollv() {
  level_note("idle_set_poll", 0);
  return g_idle_ready;
}
