// The player's draw handler: the sound queued during the frame, the drawing (projected for the
// draw alone under the scripted camera), the hurt display's countdown that holds the game
// frozen after a hit, and the air bubbles released from the frame's hot spots in water.
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/actors/sfx.h"
#include "game/collision/fixed.h"
#include "game/collision/projection.h"
#include "game/flow/flow.h"
#include "game/movement/movement.h"
#include "game/movement/powerups.h"
#include "game/objects/breakables.h"
#include "game/objects/effects.h"
#include "game/player/player.h"
#include "game/routine_addresses.h"
#include "runtime/guest_mem.h"
#include "runtime/machine.h"
#include "runtime/recomp.h"

namespace ra = routine_address;

namespace {

inline constexpr u32 kBubbleSet = 2;
inline constexpr u32 kBubbleSound = 220;
inline constexpr u32 kSecondPair = 0x100, kSometimes = 0x200, kRise = 0x400;

struct bubble_tuning_words {
  i32 a, b;          // speed range of most states
  i32 a_alt, b_alt;  // ... of states with flag 0x100
  i32 frame, colour;
};
static_assert(sizeof(bubble_tuning_words) == 24);

void release_bubbles(u32 a) {
  const actor* p = actor_at(a);
  const u32 f = player_state_word(player_state_flags, p->state);
  if (bubble_last_frame == p->frame && bubble_last_anim == p->anim) return;
  if ((f & kSometimes) != 0 && (random_bit() & 3) != 0) return;
  bubble_last_frame = p->frame;
  bubble_last_anim = p->anim;
  const bubble_tuning_words k = guest_read<bubble_tuning_words>(bubble_spawn_tuning);
  // The hot spot's offset goes to two locals on the guest stack, as the game keeps them.
  g_esp -= 8;
  const u32 out = g_esp;
  for (u32 n = 0; n < 2; ++n) {
    if (actor_frame_hot_spot(a, kBubbleSet, n, out, out + 4) == 0) break;
    if (player_create_word2 >= kBubbleLimit) continue;  // the live bubbles
    p = actor_at(a);
    const u32 bubble = actor_spawn(kEffectType, wadd(p->x, static_cast<i32>(rd32(out))),
                                   wadd(p->y, static_cast<i32>(rd32(out + 4))), effect_sprite_set);
    if (bubble == 0) continue;
    actor* b = actor_at(bubble);
    b->notify = ra::bubble_removed;
    b->draw = ra::bubble_draw;
    b->frame = k.frame;
    b->effect_value = k.colour;
    b->flags |= kActorNotifyOnRemoval;
    const u32 r = (f & kSecondPair) != 0 ? random_below(static_cast<u32>(wadd(k.a_alt, k.b_alt)))
                                         : random_below(static_cast<u32>(wadd(k.a, k.b)));
    const i32 speed = wmul(static_cast<i32>(r), kPixel);
    b = actor_at(bubble);
    if ((f & kRise) != 0)
      b->vy = wneg(speed);
    else
      b->vx = b->x > actor_at(a)->x ? speed : wneg(speed);
    sfx_play_at_actor_fixed(a, kBubbleSound);
    actor_place_after(bubble, a);
    player_create_word2 = player_create_word2 + 1;
  }
  g_esp += 8;
}

}  // namespace

void player_draw_handler(u32 a) {
  const i32 sound = player_pending_sound;
  if (sound >= 0) {
    sfx_play_at_actor(a, static_cast<u32>(sound), 128, 96);
    player_pending_sound = -1;
  }
  const u32 flags = player_state_word(player_state_flags, actor_at(a)->state);
  if ((flags & kStateNotDrawn) != 0) return;
  if ((actor_at(a)->flags2 & kActor2Transform) == 0) {
    player_draw(a);
  } else {
    const actor kept = guest_read<actor>(a);
    camera_apply_projection(a);
    player_draw(a);
    actor* p = actor_at(a);
    p->x = kept.x, p->y = kept.y, p->scale_x = kept.scale_x, p->scale_y = kept.scale_y;
  }
  if (game_frozen == 1 && player_hurt_pause != 0) {
    player_hurt_pause = player_hurt_pause - 1;
    if (player_hurt_pause == 0) {
      game_frozen = game_frozen - static_cast<u32>(player_hurt_pause_freezes.get());
      player_hurt_pause_freezes = 0;
    }
  }
  if (player_hurt_pause != 0) return;
  if (effect_sprite_set != 0 && (actor_at(a)->flags2 & kActor2InWater) != 0) release_bubbles(a);
}
RECOMP_CDECL(ra::player_draw_handler, player_draw_handler);
// The player's type names its true address: spawning copies the type's draw word to the actor.
namespace {
constexpr u32 kPlayerActorType = 1;
recomp_slot player_type_draw_word() {
  return actor_type_word_in_image(kPlayerActorType, offsetof(actor_type_entry, draw));
}
}  // namespace
RECOMP_ALIAS_AT_BOOT(player_type_draw_word, ra::player_draw_handler, "the draw word of actor type 1",
                     player_draw_handler);
