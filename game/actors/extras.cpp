#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/actors/script_actor.h"
#include "game/actors/sequence.h"
#include "game/actors/staging.h"
#include "game/collision/fixed.h"
#include "game/flow/loader.h"  // player_common_set
#include "runtime/machine.h"
#include "runtime/recomp.h"

namespace {

constexpr u32 kSparkleType = 92, kExtraType = 229;
constexpr i32 kSparkleAnim = 32, kSparkleState = 48;
constexpr u32 kSparkleScatter = 0x30000;  // speeds below 3 px per frame
constexpr i32 kNoLimit = 0x7FFF0000;
constexpr i32 kNeverCulled = 0x30000000;
constexpr u8 kStreamPickRecord9 = 6;

actor* rec(u32 a) { return actor_at(a); }

i32 coin_signed(u32 v) {
  const u32 r = random_below(2);
  const i32 s = static_cast<i32>(random_below(v));
  return r != 0 ? s : wneg(s);
}

// Hot spot 0 of set 0 of the actor's current frame, through two locals on the guest stack as
// the game keeps them.
bool hot_spot0(u32 a, i32& dx, i32& dy) {
  g_esp -= 8;
  const u32 out = g_esp;
  const bool found = actor_frame_hot_spot(a, 0, 0, out, out + 4) != 0;
  if (found) dx = guest_read<i32>(out), dy = guest_read<i32>(out + 4);
  g_esp += 8;
  return found;
}

void take_action(u32 extra, u32 n) {
  guest_copy_in(extra + offsetof(actor, script_main), guest_host(action_table + 32 * n),
                sizeof(anim_script_thread));
}

// An extra of type 229 at the spawner's hot spot, with the spawner's sprite set; 0 when the
// frame has no hot spot or the pool is empty.
u32 spawn_at_hot_spot(u32 a) {
  i32 dx = 0, dy = 0;
  if (!hot_spot0(a, dx, dy)) return 0;
  const actor* r = rec(a);
  return actor_spawn(kExtraType, wadd(r->x, dx), wadd(r->y, dy), r->sprite_set);
}

}  // namespace

void effect_spawn_sparkle(u32 a, u32 still) {
  const u32 s = actor_spawn(kSparkleType, rec(a)->x, rec(a)->y, player_common_set);
  if (s == 0) return;
  actor* r = rec(s);
  if (still != 0) {
    r->local0 = 8;
  } else {
    r->flags |= kActorMoveX | kActorMoveY;
    r->vx_limit = kNoLimit;
    r->vx = coin_signed(kSparkleScatter);
    r->vy_limit = kNoLimit;
    r->vy = coin_signed(kSparkleScatter);
    r->local0 = 3;
  }
  r->anim = kSparkleAnim;
  r->state = kSparkleState;
  if (rec(a)->flags2 & kActor2Transform) r->flags2 |= kActor2Transform;
  actor_place_after(s, a);
}

u32 sequence_spawn_extra_at_hot_spot(u32 a) {
  const u32 h = spawn_at_hot_spot(a);
  if (h == 0) return 0;
  sequence_extra = h;
  actor* r = rec(h);
  r->anim = 14;
  r->frame = 0;
  r->update = kExtraSpinUpdateEntry;
  // The next stream byte is only looked at: the next step reads it as its own.
  const u32 at = sequence_stream;
  const bool pick9 = at != 0 && guest_span_ok(at, 1) && rd8(at) == kStreamPickRecord9;
  take_action(h, pick9 ? 9 : 10);
  r->flags = rec(a)->flags;
  r->cull_margin = kNeverCulled;
  r->flags2 |= kActor2Transform;
  return h;
}

u32 sequence_spawn_extra_at(u32 a, i32 x, i32 y) {
  const u32 h = actor_spawn(kExtraType, x, y, rec(a)->sprite_set);
  if (h == 0) return 0;
  actor* r = rec(h);
  r->anim = 13;
  r->frame = 0;
  r->update = kExtraUpdateEntry;
  take_action(h, 32);
  r->cull_margin = kNeverCulled;
  return h;
}

u32 sequence_spawn_extra_variant(u32 a) {
  const u32 h = spawn_at_hot_spot(a);
  if (h == 0) return 0;
  actor* r = rec(h);
  r->anim = 17;
  r->frame = 0;
  r->update = kActorScriptUpdateEntry;
  const i32 v = rec(a)->local4;
  take_action(h, v == 1 ? 26 : v == 2 ? 27 : 28);
  r->cull_margin = kNeverCulled;
  return h;
}

void sequence_extra_spin_update(u32 a) {
  actor* r = rec(a);
  r->angle = static_cast<i32>((static_cast<u32>(r->angle) + 0x1E0000) & 0xFF0000);
  effect_spawn_sparkle(a, 0);
  actor_script_update(a);
}
RECOMP_CDECL(kExtraSpinUpdateEntry, sequence_extra_spin_update);

void sequence_extra_update(u32 a) {
  // Not drawn last frame, as far as the renderer knows: it draws at the exact position.
  if (rec(a)->anim == 12) rec(a)->last_draw_frame = 0;
  actor_script_update(a);
}
RECOMP_CDECL(kExtraUpdateEntry, sequence_extra_update);
