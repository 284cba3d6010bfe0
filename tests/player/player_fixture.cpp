#include "player_fixture.h"

#include "game/actors/script_actor.h"
#include "game/collision/camera.h"
#include "game/collision/collision.h"
#include "game/collision/placed_frame.h"
#include "game/flow/loader.h"
#include "game/movement/movement.h"
#include "game/objects/objects.h"
#include "game/player/player.h"
#include "game/player/states.h"
#include "game/render/fade.h"
#include "runtime/recomp.h"
#include "support/actor_neighbours.h"

namespace player_test {

bool& real_family_states() {
  static bool real = false;
  return real;
}

std::function<u32(u32 a, placed_frame* out)>& placed_frame_answer() {
  static std::function<u32(u32, placed_frame*)> f;
  return f;
}

namespace {

u32 note(const char* name, std::vector<u32> args, u32 fallback = 0) {
  calls().push_back({name, args});
  const auto it = answers().find(name);
  return it != answers().end() ? it->second(args) : fallback;
}

template <class... A>
std::vector<u32> v(A... a) {
  return {static_cast<u32>(a)...};
}

}  // namespace

void PlayerTest::SetUp() {
  GameTest::SetUp();
  calls().clear();
  answers().clear();
  placed_frame_answer() = nullptr;
  real_family_states() = false;
  world_ = std::make_unique<tov_test::player_world>();
  tov_test::neighbour_log().clear();  // links the collision and tile-map doubles
}

void PlayerTest::TearDown() {
  world_.reset();
  answers().clear();
  GameTest::TearDown();
}

u32 PlayerTest::make_player(i32 s) { return pw().player(100, 200, s); }

void PlayerTest::frames(u32 a, u32 n) {
  for (u32 i = 0; i < n; ++i) player_update(a);
}

}  // namespace player_test

using player_test::note;
using player_test::v;

// --- the movement runtime: a plain model of the motion, everything else recorded
// The built movement routines are recorded through --wrap (tests/CMakeLists.txt).
extern "C" {
void __wrap__Z18player_enter_statej(u32 a) {
  note("player_enter_state", v(a));
  actor* p = actor_at(a);
  p->sprite_set = player_common_set;
  for (u32 i = 0; i < 4; ++i) p->snapshot[i] = 0;
}
// vx += ax, clamped to the limit, then x += vx (answer 1: the move is skipped).
void __wrap__Z22player_move_horizontalj(u32 a) {
  if (note("player_move_horizontal", v(a)) != 0) return;
  actor* p = actor_at(a);
  p->vx += p->ax;
  if (p->vx > p->vx_limit) p->vx = p->vx_limit;
  if (p->vx < -p->vx_limit) p->vx = -p->vx_limit;
  p->x += p->vx;
}
void __wrap__Z20player_move_verticalj(u32 a) {
  if (note("player_move_vertical", v(a)) != 0) return;
  actor* p = actor_at(a);
  p->vy += p->ay;
  if (p->vy > p->vy_limit) p->vy = p->vy_limit;
  p->y += p->vy;
}
void __wrap__Z25player_collide_horizontaljj(u32 level, u32 a) {
  note("player_collide_horizontal", v(level, a));
}
u32 __wrap__Z21player_step_to_groundjj(u32 level, u32 a) {
  return note("player_step_to_ground", v(level, a), 1);
}
u32 __wrap__Z20player_follow_groundj(u32 a) { return note("player_follow_ground", v(a)); }
void __wrap__Z15player_push_outj(u32 a) { note("player_push_out", v(a)); }
u32 __wrap__Z20player_land_callbackjj(u32 a, u32 cell) {
  note("player_land_callback", v(a, cell));
  return 1;
}
void __wrap__Z17player_edge_nudgej(u32 a) { note("player_edge_nudge", v(a)); }
u32 __wrap__Z17player_bump_reactj(u32 a) { return note("player_bump_react", v(a)); }
u32 __wrap__Z15player_in_waterj(u32 a) { return note("player_in_water", v(a)); }
void __wrap__Z17player_reset_posej(u32 a) { note("player_reset_pose", v(a)); }
void __wrap__Z22player_restore_uprightj(u32 a) { note("player_restore_upright", v(a)); }
u32 __wrap__Z20player_try_wall_grabj(u32 a) { return note("player_try_wall_grab", v(a)); }
u32 __wrap__Z17player_try_state4j(u32 a) { return note("player_try_state4", v(a)); }
u32 __wrap__Z18player_try_state56j(u32 a) { return note("player_try_state56", v(a)); }
i32 __wrap__Z22player_probe_ground_atjjii(u32 level, u32 a, i32 x, i32 y) {
  return static_cast<i32>(note("player_probe_ground_at", v(level, a, x, y)));
}
void __wrap__Z23player_water_transitionj(u32 a) { note("player_water_transition", v(a)); }
u32 __wrap__Z22player_touch_map_itemsj(u32 a) { return note("player_touch_map_items", v(a)); }
u32 __wrap__Z17player_play_voicej(u32 n) { return note("player_play_voice", v(n)); }
}
extern "C" void __wrap__Z17player_carry_itemj(u32 a) { note("player_carry_item", v(a)); }
// Answer 1: the headroom is blocked (scripted per update with an answer function).
extern "C" u32 __wrap__Z23player_headroom_blockedj(u32 a) { return note("player_headroom_blocked", v(a)); }
extern "C" u32 __wrap__Z15map_point_solidii(i32 x, i32 y) { return note("map_point_solid", v(x, y)); }
extern "C" u32 __wrap__Z19player_faces_tile87j(u32 a) { return note("player_faces_tile87", v(a)); }
// The power-up, attack and drawing routines are real: recorded by --wrap.
extern "C" {
void __wrap__Z13player_attackj(u32 a) { note("player_attack", v(a)); }
void __wrap__Z27player_clear_attack_requestj(u32 a) { note("player_clear_attack_request", v(a)); }
void __wrap__Z15player_use_itemj(u32 a) { note("player_use_item", v(a)); }
void __wrap__Z20player_start_powerupj(u32 a) {
  note("player_start_powerup", v(a, player_powerup_pending_kind));
}
void __wrap__Z21player_clear_powerupsj(u32 a) { note("player_clear_powerups", v(a)); }
void __wrap__Z11player_drawj(u32 a) { note("player_draw", v(a)); }
}

// --- collision and camera
// The registry and the camera mode are real: recorded by --wrap.
extern "C" void __wrap__Z20collision_reregisterjj(u32 a, u32 cls) {
  note("collision_reregister", v(a, cls));
  actor_at(a)->collision_node = cls != 0 ? 0x1000 : 0;
}
extern "C" void __wrap__Z21camera_set_state_modej(u32 a) { note("camera_set_state_mode", v(a)); }
// The tile probes and the camera's keep-in-view are real: the player tests link with --wrap for
// them, so they are recorded here in place of probing the map.
extern "C" u32 __wrap__Z19tile_probe_verticaljjj(u32 level, u32 a, u32 cb) {
  note("tile_probe_vertical", v(level, a, cb));
  return 0;
}
// Answer 1: the probe meets a wall and the callback runs.
extern "C" u32 __wrap__Z16tile_probe_aheadjjji(u32 level, u32 a, u32 cb, i32 offset) {
  if (note("tile_probe_ahead", v(level, a, cb, offset)) != 0) recomp_icall(cb, {a, 0});
  return 0;
}
// The surface routines are real.
extern "C" u32 __wrap__Z23player_stick_to_surfacej(u32 a) { return note("player_stick_to_surface", v(a)); }
extern "C" void __wrap__Z20player_ride_platformj(u32 a) { note("player_ride_platform", v(a)); }
// The placed frame is real; answer 0: no frame, else a box whose top is 40 px above y.
extern "C" u32 __wrap__Z18placed_frame_buildjP12placed_frame(u32 a, placed_frame* f) {
  using player_test::px;
  if (player_test::placed_frame_answer()) {
    note("placed_frame_build", v(a));
    return player_test::placed_frame_answer()(a, f);
  }
  const u32 r = note("placed_frame_build", v(a), 1);
  if (r != 0)
    *f = placed_frame{0,
                      0,
                      actor_at(a)->x,
                      actor_at(a)->y,
                      0,
                      0,
                      actor_at(a)->x - px(16),
                      actor_at(a)->x + px(16),
                      actor_at(a)->y - px(40),
                      actor_at(a)->y};
  return r;
}
extern "C" u32 __wrap__Z21camera_keep_in_view_xjj(u32 a, u32 x) {
  note("camera_keep_in_view_x", v(a, x));
  return 0;
}
extern "C" u32 __wrap__Z21camera_keep_in_view_yjj(u32 a, u32 x) {
  note("camera_keep_in_view_y", v(a, x));
  return 0;
}

// --- effects, collectibles, fades, scripts
// The effects and the collectibles are real: recorded by --wrap.
extern "C" u32 __wrap__Z17effect_spawn_puffiijij(i32 x, i32 y, u32 flip, i32 angle, u32 list) {
  note("effect_spawn_puff", v(x, y, flip, angle, list));
  return 0;
}
extern "C" void __wrap__Z25effect_spawn_at_actor_boxjj(u32 a, u32 record) {
  note("effect_spawn_at_actor_box", v(a, record));
}
extern "C" void __wrap__Z25pending_collectible_clearv() { note("pending_collectible_clear", {}); }
extern "C" void __wrap__Z23restart_point_clear_allv() { note("restart_point_clear_all", {}); }
// The screen fade is real: the player tests record it by --wrap.
extern "C" void __wrap__Z10fade_startjjjjjjj(u32 n, u32 c0, u32 c1, u32 c2, u32 c3, u32 c4, u32 c5) {
  note("fade_start", v(n, c0, c1, c2, c3, c4, c5));
}
// Answer 1: the script ends in this step (a --wrap double of the script-driven actors' step).
extern "C" void __wrap__Z17actor_script_stepj(u32 a) {
  if (note("actor_script_step", v(a)) != 0) actor_at(a)->script_main.pc = 0;
}

// --- the states of the wall and tube families (--wrap): they record and take their state
// number, unless a test of those families asks for the real ones
#define FAKE_ENTER(n)                                                                     \
  extern "C" void __real__Z20player_enter_state##n##j(u32 a);                             \
  extern "C" void __wrap__Z20player_enter_state##n##j(u32 a) {                            \
    if (player_test::real_family_states()) return __real__Z20player_enter_state##n##j(a); \
    note("player_enter_state" #n, v(a));                                                  \
    actor_at(a)->state = n;                                                               \
  }
FAKE_ENTER(46)
FAKE_ENTER(61)
FAKE_ENTER(80)
#undef FAKE_ENTER

// --- wrapped neighbours (tests/player/CMakeLists: --wrap)
extern "C" {
u32 __wrap__Z10voice_playj(u32 n) { return note("voice_play", v(n)); }
void __wrap__Z17voice_queue_groupj(u32 n) { note("voice_queue_group", v(n)); }
void __wrap__Z17voice_clear_groupv() { note("voice_clear_group", {}); }
void __wrap__Z17sfx_play_at_actorjjij(u32 a, u32 effect, i32 level, u32 fifth) {
  note("sfx_play_at_actor", v(a, effect, level, fifth));
}
void __wrap__Z12loader_queuejjjj(u32 source, u32 item, u32 blocks, u32 result) {
  wr32(result, 0);
  note("loader_queue", v(source, item, blocks, result));
}
void __wrap__Z21loader_release_blocksj(u32 blocks) { note("loader_release_blocks", v(blocks)); }
u32 __wrap__Z16sprite_set_buildjj(u32 blocks, u32 data) {
  return note("sprite_set_build", v(blocks, data), 0x7000);
}
void __wrap__Z18sprite_set_releasej(u32 set) { note("sprite_set_release", v(set)); }
void __wrap__Z16app_debug_printfjSt16initializer_listIjE(u32 format, std::initializer_list<u32> args) {
  std::vector<u32> a{format};
  a.insert(a.end(), args.begin(), args.end());
  note("app_debug_printf", a);
}
}
