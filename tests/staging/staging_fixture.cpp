/*
 * Builds the world the staging tests run in and records, instead of performing, the draws, hurts,
 * fades, static effects and script updates that the tested code asks for. The __wrap_ functions
 * follow the linker's --wrap naming, so calls to the wrapped routines land here and are appended
 * to one shared log. SetUp must create the actor world before it registers types and sprite sets,
 * and the helpers below it work on that same world.
 */
#include "staging_fixture.h"

#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/collision/projection.h"
#include "game/collision/script_camera.h"
#include "game/flow/loader.h"
#include "game/render/fade.h"
#include "graphics/game_words.h"

namespace {
u32 w(i32 v) { return static_cast<u32>(v); }
void record(const char* name, std::vector<u32> args) {
  tov_test::neighbour_log().push_back({name, std::move(args)});
}
// What a draw sees of the actor.
std::vector<u32> drawn(u32 a) {
  // The fields are copied at the moment of the draw, so a later move or animation step leaves the
  // logged entry as it was.
  const actor* r = actor_at(a);
  return {a, w(r->anim), w(r->frame), w(r->x), w(r->y), w(r->effect_value), w(r->scale_x), w(r->scale_y)};
}
}  // namespace

extern "C" void __wrap__Z17sprite_draw_actorj(u32 a) { record("sprite_draw_actor", drawn(a)); }
extern "C" void __wrap__Z24sprite_draw_actor_warpedjjjjjjjjjj(u32 a, u32 piece, u32 x0, u32 y0, u32 x1,
                                                              u32 y1, u32 x2, u32 y2, u32 x3, u32 y3) {
  std::vector<u32> args = drawn(a);
  for (u32 v : {piece, x0, y0, x1, y1, x2, y2, x3, y3}) args.push_back(v);
  record("sprite_draw_actor_warped", args);
}
extern "C" void __wrap__Z11player_hurtv() { record("player_hurt", {}); }
extern "C" void __wrap__Z10fade_startjjjjjjj(u32 n, u32 c0, u32 c1, u32 c2, u32 c3, u32 c4, u32 c5) {
  record("fade_start", {n, c0, c1, c2, c3, c4, c5});
}
extern "C" void __wrap__Z23actor_start_static_drawj(u32 a) { record("actor_start_static_draw", {a}); }
extern "C" void __wrap__Z25actor_start_static_vanishj(u32 a) { record("actor_start_static_vanish", {a}); }
extern "C" void __wrap__Z19actor_script_updatej(u32 a) { record("actor_script_update", {a}); }

namespace staging_test {

void StagingTest::SetUp() {
  GameTest::SetUp();
  world_ = std::make_unique<tov_test::actor_world>();
  tov_test::neighbour_log().clear();
  world().type(kPropType, 2).type(92, 7).type(229, 3).type(232, 4).type(234, 4);
  player_common_set = world().sprite_set({{world().frame()}}, false);
  camera_zoom = 0x10000;
  camera_position_x = 0;
  camera_position_y = 0;
}

void StagingTest::TearDown() {
  // The world goes before the base fixture is torn down, the reverse of the order in SetUp.
  world_.reset();
  GameTest::TearDown();
}

u32 StagingTest::frame(const hot_spots& spots) {
  return spots.empty() ? world().frame() : world().frame({spots});
}

u32 StagingTest::prop_of(i32 x_px, i32 y_px, const std::vector<std::vector<u32>>& animations) {
  const u32 set = world().sprite_set(animations, false);
  return actor_spawn(kPropType, px(x_px), px(y_px), set);
}

void StagingTest::fill_pool() {
  // A spawn that returns 0 means no record is left, which is the only way out of this loop.
  while (actor_spawn(kPropType, 0, 0, 0) != 0) {
  }
}

std::vector<u32> StagingTest::members(u32 n) {
  std::vector<u32> out;
  // The first word of a node is its link to the next. A node whose link is 0 is the end mark and
  // isn't listed, so an empty list gives an empty result. The limit of 200 ends the walk on a list
  // that loops.
  for (u32 node = actor_lists.get(n).head; rd32(node) != 0 && out.size() < 200; node = rd32(node))
    out.push_back(node);
  return out;
}

std::vector<u32> StagingTest::of_type(i32 type) {
  std::vector<u32> out;
  for (u32 n = 0; n < kActorLists; ++n)
    for (u32 a : members(n))
      if (actor_at(a)->type == type && (actor_at(a)->flags & kActorRemoved) == 0) out.push_back(a);
  return out;
}

}  // namespace staging_test
