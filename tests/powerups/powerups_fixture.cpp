/*
 * Runs the power-up code against an actor world in which neighbouring functions are replaced at
 * link time by doubles. A call to a wrapped function lands in its __wrap_ double, which logs the
 * arguments and answers from scripted(), or, for a drawn sprite, keeps a copy of the record. SetUp
 * empties the log, the copies and the script before it builds the world; the player and the script
 * have to be in place before the code under test runs. A spawn still reaches the real function
 * after it is logged.
 */
#include "powerups_fixture.h"

#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/collision/placed_frame.h"
#include "game/flow/loader.h"
#include "game/movement/movement.h"
#include "game/movement/powerups.h"
#include "game/player/player.h"
#include "runtime/guest_mem.h"

namespace powerups_test {

std::vector<sprite>& sprites() {
  static std::vector<sprite> s;
  return s;
}

script& scripted() {
  static script s;
  return s;
}

void PowerupTest::SetUp() {
  GameTest::SetUp();
  // The log, the copies and the script live outside the fixture object and outlast a test, so
  // whatever the last test left is dropped here.
  calls().clear();
  sprites().clear();
  scripted() = {};
  world_ = std::make_unique<tov_test::actor_world>();
  for (u32 t : {10u, 57u, 58u, 66u, 56u, 67u, 92u, 234u, 304u, 400u, 401u, 402u, 403u}) world().type(t, 4);
  player_common_set = 0x20100000;
  player_powerup_current = -1;
  for (u32 i = 0; i < 3; ++i) player_powerup_history.set(i, -1);
  player_pending_sound = -1;
}

void PowerupTest::TearDown() {
  // Undoes SetUp in reverse: the world goes while the base fixture it was built on still stands.
  world_.reset();
  GameTest::TearDown();
}

// Goes through the wrapped actor_spawn, so this spawn is logged too and needs spawn_fails to be
// off.
u32 PowerupTest::player(i32 s, u32 flags) {
  player_ = actor_spawn(10, px(100), px(200), 0x20200000);
  actor* p = at(player_);
  p->state = s;
  p->scale_x = p->scale_y = 0x10000;
  p->anim = 3, p->frame = 2;
  player_actor = player_;
  state_flags(s, flags);
  return player_;
}

// One 32-bit word per state: state 3 has its flags at byte 12 of the table.
void PowerupTest::state_flags(i32 s, u32 flags) { wr32(player_state_flags + 4 * static_cast<u32>(s), flags); }

u32 PowerupTest::item(u32 type) { return actor_spawn(type, px(50), px(60), 0); }

// Builds the chain a palette reader follows: frame + 24 holds ref, ref holds record, and record +
// 12 holds the address of the colours. The block has room for 256 two-byte colours after the
// header.
u32 PowerupTest::frame_with_palette(const std::vector<u16>& colours, u32 header) {
  const u32 data = world().alloc(4 + 512);
  wr32(data, header);
  for (size_t i = 0; i < colours.size(); ++i) wr16(data + 4 + 2 * static_cast<u32>(i), colours[i]);
  const u32 record = world().alloc(16), ref = world().alloc(4), frame = world().alloc(36);
  // Points past the header word, which therefore sits 4 bytes before the address stored here.
  wr32(record + 12, data + 4);
  wr32(ref, record);
  wr32(frame + 24, ref);
  return frame;
}

}  // namespace powerups_test

using powerups_test::calls;
using powerups_test::scripted;

namespace {
void note(const char* name, std::vector<u32> args) { calls().push_back({name, std::move(args)}); }
u32 next(std::vector<u32>& q) {
  if (q.empty()) return 0;
  const u32 v = q.front();
  q.erase(q.begin());
  return v;
}
}  // namespace

extern "C" {
u32 __real__Z11actor_spawnjiij(u32 type, i32 x, i32 y, u32 set);

void __wrap__Z31tov_graphics_draw_player_spritej(u32 record) {
  // Copied by value, so later changes to the record do not alter what the test sees.
  powerups_test::sprites().push_back({record, guest_read<actor>(record)});
}
void __wrap__Z17sfx_play_at_actorjjij(u32 a, u32 effect, i32 level, u32 fifth) {
  note("sfx_play_at_actor", {a, effect, static_cast<u32>(level), fifth});
}
void __wrap__Z23sfx_play_at_actor_fixedjj(u32 a, u32 effect) { note("sfx_play_at_actor_fixed", {a, effect}); }
void __wrap__Z16app_debug_printfjSt16initializer_listIjE(u32 format, std::initializer_list<u32> args) {
  std::vector<u32> all{format};
  all.insert(all.end(), args.begin(), args.end());
  note("app_debug_printf", std::move(all));
}
u32 __wrap__Z10voice_playj(u32 n) {
  note("voice_play", {n});
  return 0;
}
void __wrap__Z17voice_queue_groupj(u32 n) { note("voice_queue_group", {n}); }
void __wrap__Z18palette_adjust_hsvjjjjj(u32 src, u32 dst, u32 h, u32 s, u32 v) {
  note("palette_adjust_hsv", {src, dst, h, s, v});
}
u32 __wrap__Z20actor_frame_hot_spotjjjjj(u32 a, u32 set, u32 index, u32 out_x, u32 out_y) {
  note("actor_frame_hot_spot", {a, set, index});
  // The output addresses stay out of the log; an unscripted pair answers 0 and leaves both outputs
  // untouched.
  const auto it = scripted().hot_spots.find({set, index});
  if (it == scripted().hot_spots.end()) return 0;
  wr32(out_x, static_cast<u32>(it->second.first));
  wr32(out_y, static_cast<u32>(it->second.second));
  return 1;
}
u32 __wrap__Z19actor_current_framej(u32 a) {
  note("actor_current_frame", {a});
  return scripted().frame;
}
u32 __wrap__Z27actor_current_frame_or_nullj(u32 a) {
  note("actor_current_frame_or_null", {a});
  return scripted().frame;
}
u32 __wrap__Z18placed_frame_buildjP12placed_frame(u32 a, placed_frame* f) {
  note("placed_frame_build", {a});
  if (!scripted().placed) return 0;
  f->box_x0 = scripted().box_x0, f->box_x1 = scripted().box_x1;
  f->box_y0 = scripted().box_y0, f->box_y1 = scripted().box_y1;
  return 1;
}
// The projection moves the actor by (7, 9) px and doubles its scale.
void __wrap__Z23camera_apply_projectionj(u32 a) {
  note("camera_apply_projection", {a});
  actor* p = actor_at(a);
  p->x += 7 << 16, p->y += 9 << 16, p->scale_x *= 2, p->scale_y *= 2;
}
u32 __wrap__Z10random_bitv() {
  // Drawn before the call is logged, so that the log carries the answer as well.
  const u32 r = next(scripted().random_bit);
  note("random_bit", {r});
  return r;
}
u32 __wrap__Z12random_belowj(u32 n) {
  const u32 r = next(scripted().random_below);
  note("random_below", {n, r});
  return r;
}
u32 __wrap__Z11actor_spawnjiij(u32 type, i32 x, i32 y, u32 set) {
  // Logged ahead of the failure check, so a refused spawn is counted too.
  note("actor_spawn", {type, static_cast<u32>(x), static_cast<u32>(y), set});
  if (scripted().spawn_fails) return 0;
  return __real__Z11actor_spawnjiij(type, x, y, set);
}
}
