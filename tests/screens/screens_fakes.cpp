/*
 * Stands in at link time for renderer, sound, menu and game routines: with the linker's --wrap
 * option, a call to a symbol goes to its __wrap_ twin. The doubles share one state, which holds
 * both the log they append to and the answers a test sets beforehand. A test therefore resets,
 * sets its answers, runs the code and then reads the log in call order. The C++ names are spelled
 * mangled, so a changed parameter list needs a changed name here.
 */
#include "screens_fakes.h"

#include "game/actors/actor.h"
#include "runtime/guest_mem.h"

namespace screens_fakes {

state& g() {
  static state s;
  return s;
}
// Assigns a fresh state, so the preset answers go along with the log; set answers after calling
// it.
void reset() { g() = state{}; }
std::vector<call> of(const std::string& name) {
  std::vector<call> out;
  for (const call& c : g().log)
    if (c.name == name) out.push_back(c);
  return out;
}
std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const call& c : g().log) out.push_back(c.name);
  return out;
}

}  // namespace screens_fakes

namespace {
using screens_fakes::g;
void note(const char* name, std::vector<i32> args = {}) { g().log.push_back({name, std::move(args)}); }
i32 s(u32 v) { return static_cast<i32>(v); }
// Copies the fields at the moment of the draw, since callers change them between draws and put
// them back. The order must stay that of the enum kActor to kSet, by which tests index args.
void drawn(const char* name, u32 a) {
  const actor* r = actor_at(a);
  note(name, {s(a), r->anim, r->frame, r->x, r->y, r->scale_x, r->scale_y, r->effect_value, r->angle,
              s(r->sprite_set)});
}
}  // namespace

extern "C" {
void __wrap__Z24sprite_draw_actor_simplej(u32 a) { drawn("simple", a); }
void __wrap__Z24sprite_draw_actor_scaledj(u32 a) { drawn("scaled", a); }
void __wrap__Z17sprite_draw_actorj(u32 a) { drawn("full", a); }
u32 __wrap__Z22tov_graphics_hud_beginjjj(u32 a, u32 anchor, u32 both) {
  note("hud_begin", {s(a), s(anchor), s(both)});
  return g().hud_widened;
}
void __wrap__Z20tov_graphics_hud_endj(u32 a) { note("hud_end", {s(a)}); }
void __wrap__Z8sfx_playji(u32 effect, i32 level) { note("sfx", {s(effect), level}); }
u32 __wrap__Z17camera_cull_actorj(u32 a) {
  note("cull", {s(a)});
  return g().cull;
}
int __wrap__Z23tov_options_scaled_textv() { return g().scaled_text; }
int __wrap__Z15tov_save_choosev() {
  note("choose");
  return g().save_choice;
}
void __wrap__Z16tov_save_optionsv() { note("options"); }
void __wrap__Z19tov_save_checkpointj(u32 p) {
  note("checkpoint", {s(p)});
  // Keeps the characters rather than the guest address, so later writes to that memory do not
  // alter the record.
  g().checkpoints.push_back(guest_str(p));
}
void __wrap__Z22tov_options_title_initv() { note("options_title_init"); }
void __wrap__Z21player_reset_new_gamev() { note("player_reset_new_game"); }
void __wrap__Z17voice_queue_groupj(u32 group) { note("voice_queue_group", {s(group)}); }
u32 __wrap__Z10voice_playj(u32 clip) {
  note("voice_play", {s(clip)});
  return 1;
}
u32 __wrap__Z21level_poll_player_setv() {
  note("poll_player_set");
  // Counts down before answering 1: a player_set_polls of 2 gives 0, 0, 1.
  if (g().player_set_polls == 0) return 1;
  --g().player_set_polls;
  return 0;
}
u32 __wrap__Z17app_request_closev() {
  note("request_close");
  return 1;
}
void __wrap__Z18level_update_musicj(u32 stop) { note("update_music", {s(stop)}); }
void __wrap__Z10music_stopv() { note("music_stop"); }
void __wrap__Z17progress_new_gamev() { note("new_game"); }
u32 __wrap__Z17password_validatej(u32 code) {
  note("validate", {s(code)});
  return g().password_valid;
}
// A fixed 40 px in 16.16, whatever the text; the rising-number test relies on a quarter of it
// being 10 px.
u32 __wrap__Z10text_widthj(u32) { return 40 << 16; }
void __wrap__Z16text_draw_stringjjjj(u32 x, u32 y, u32 text, u32) { note("text", {s(x), s(y), s(text)}); }
}
