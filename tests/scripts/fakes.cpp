// Recording doubles of the routines the scripts call in other subsystems, linked in place of
// their stand-ins.
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/pending_scripts.h"
#include "game/player/player.h"
#include "support/actor_neighbours.h"

namespace {
// Stands in for routines of other subsystems and appends one entry per call, a name with its
// arguments as u32 words, to the shared neighbour log. The wrappers do none of the real work, so a
// test sees what a script asked for and not its effect. Tests pick entries by name and read
// arguments by position, so a new value belongs at the end of a list. Those that must return
// something give a fixed value.
void record(const char* name, std::vector<u32> args) {
  tov_test::neighbour_log().push_back({name, std::move(args)});
}
// Needed because a braced list of u32 does not accept an i32 variable. Negative values wrap, so -1
// is logged as 0xFFFFFFFF.
u32 w(i32 v) { return static_cast<u32>(v); }
// What a draw sees of the actor.
std::vector<u32> drawn(u32 a) {
  // Copied at the time of the call, since a command may change the actor for the draw and restore
  // it afterwards.
  const actor* r = actor_at(a);
  return {a, w(r->anim), w(r->frame), w(r->x), w(r->y), w(r->effect_value), r->colour_table};
}
}  // namespace

extern "C" void __wrap__Z11player_hurtv() { record("player_hurt", {}); }
extern "C" void __wrap__Z10player_diev() { record("player_die", {}); }
extern "C" void __wrap__Z20collision_reregisterjj(u32 a, u32 c) { record("collision_reregister", {a, c}); }
extern "C" void __wrap__Z15map_move_step_xj(u32 a) { record("map_move_step_x", {a}); }
extern "C" void __wrap__Z15map_move_step_yj(u32 a) { record("map_move_step_y", {a}); }
extern "C" void __wrap__Z12path_restartj(u32 a) { record("path_restart", {a}); }
extern "C" void __wrap__Z18solid_contact_stepjj(u32 a, u32 r) { record("solid_contact_step", {a, r}); }
extern "C" void __wrap__Z23camera_apply_projectionj(u32 a) { record("camera_apply_projection", {a}); }
extern "C" void __wrap__Z24sprite_draw_actor_simplej(u32 a) { record("sprite_draw_actor_simple", drawn(a)); }
extern "C" void __wrap__Z24sprite_draw_actor_warpedjjjjjjjjjj(u32 a, u32 piece, i32 x0, i32 y0, i32 x1,
                                                              i32 y1, i32 x2, i32 y2, i32 x3, i32 y3) {
  // The seven words of the actor come first, then the piece at index 7 and the four corners as x,
  // y pairs at 8 to 15.
  std::vector<u32> args = drawn(a);
  for (u32 v : {piece, w(x0), w(y0), w(x1), w(y1), w(x2), w(y2), w(x3), w(y3)}) args.push_back(v);
  record("sprite_draw_actor_warped", args);
}
extern "C" void __wrap__Z18palette_adjust_hsvjjjjj(u32 s, u32 d, i32 h, i32 sa, i32 v) {
  record("palette_adjust_hsv", {s, d, w(h), w(sa), w(v)});
}
extern "C" void __wrap__Z19palette_cycle_actorj(u32 a) { record("palette_cycle_actor", {a}); }
extern "C" void __wrap__Z10fade_startjjjjjjj(u32 n, u32 c0, u32 c1, u32 c2, u32 c3, u32 c4, u32 c5) {
  record("fade_start", {n, c0, c1, c2, c3, c4, c5});
}
extern "C" void __wrap__Z15menu_spell_textiijjjijj(i32 x, i32 y, u32 style, u32 a, u32 b, i32 c, u32 text,
                                                   u32 actor) {
  // Logs the first four bytes of the text and not its address, so the entry stays valid if the
  // buffer is reused. Longer texts are cut to those four bytes.
  record("menu_spell_text", {w(x), w(y), style, a, b, w(c), rd32(text), actor});
}
extern "C" void __wrap__Z18score_award_pointsjijj(u32 a, i32 v, u32, u32) {
  // The two unnamed parameters are left out, so the entry has two arguments.
  record("score_award_points", {a, w(v)});
}
extern "C" void __wrap__Z23score_award_type_pointsjj(u32 a, u32) { record("score_award_type_points", {a}); }
extern "C" void __wrap__Z19player_spawn_splashj(u32 a) { record("player_spawn_splash", {a}); }
extern "C" u32 __wrap__Z22player_proximity_voicejj(u32 a, u32 g) {
  // The third word is no parameter but the actor's x during the call, which shows the position the
  // command had set for it.
  record("player_proximity_voice", {a, g, w(actor_at(a)->x)});
  return 0;
}
extern "C" u32 __wrap__Z18tile_block_shatterii(i32 x, i32 y) {
  record("tile_block_shatter", {w(x), w(y)});
  return 0;
}
extern "C" void __wrap__Z23actor_start_static_drawj(u32 a) { record("actor_start_static_draw", {a}); }
extern "C" void __wrap__Z25actor_start_static_vanishj(u32 a) { record("actor_start_static_vanish", {a}); }
extern "C" void __wrap__Z24actor_tree_static_vanishj(u32 a) { record("actor_tree_static_vanish", {a}); }
extern "C" u32 __wrap__Z15arc_volley_stepj(u32 a) {
  record("arc_volley_step", {a});
  // Returns 1 where most doubles with a result return 0, so a caller that tests the result takes
  // its nonzero path.
  return 1;
}
extern "C" void __wrap__Z25effect_spawn_at_actor_boxjj(u32 a, u32 r) {
  record("effect_spawn_at_actor_box", {a, r});
}
extern "C" u32 __wrap__Z18collectible_statusj(u32 i) {
  record("collectible_status", {i});
  // The same answer for every index, so a test cannot tell collectibles apart by status, only by
  // the logged index.
  return 2;
}
extern "C" void __wrap__Z23pending_collectible_addj(u32 e) { record("pending_collectible_add", {e}); }
extern "C" void __wrap__Z19restart_point_clearv() { record("restart_point_clear", {}); }
extern "C" u32 __wrap__Z32sequence_spawn_extra_at_hot_spotj(u32 a) {
  record("sequence_spawn_extra_at_hot_spot", {a});
  return 0;
}
extern "C" u32 __wrap__Z23sequence_spawn_extra_atjii(u32 a, i32 x, i32 y) {
  // The coordinates are logged as passed, in the caller's own units.
  record("sequence_spawn_extra_at", {a, w(x), w(y)});
  return 0;
}
extern "C" u32 __wrap__Z28sequence_spawn_extra_variantj(u32 a) {
  record("sequence_spawn_extra_variant", {a});
  return 0;
}
