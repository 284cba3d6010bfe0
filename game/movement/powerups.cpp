// Power-ups and held items: queueing a power-up kind, starting the frozen sequence that grants
// it, the history of shot kinds, and taking, using and carrying items.
#include "game/movement/powerups.h"

#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/actors/sfx.h"
#include "game/flow/flow.h"
#include "game/movement/movement.h"
#include "game/platform/ui_strings.h"
#include "game/player/player.h"
#include "runtime/guest_mem.h"
#include "runtime/machine.h"
#include "runtime/memory.h"

namespace {

inline constexpr i32 kUseSound = 109, kHealthSound = 145;
inline constexpr u32 kCarrySet = 1;

bool is_powerup_item(i32 type) { return type >= kPowerupItemFirst && type <= kPowerupItemLast; }

void queue_kind(i32 type) {
  player_powerup_pending = 1;
  player_powerup_pending_kind = type - kPowerupKindBase;
}

// The game's text for an item touched while another is held lies at an address not known
// here: this stands in for it.
constexpr char kSecondItemText[] = "item touched while another is held\n";

}  // namespace

void player_start_powerup(u32) {
  if (player_powerup_pending == 0) return;
  game_frozen = game_frozen + 1;
  player_powerup_freeze_share = player_powerup_freeze_share + 1;
  player_powerup_step = 0;
  player_powerup_pending = 0;
  player_powerup_sequence = 1;
}

void player_clear_powerups(u32 a) {
  player_trail_powerup = 0;
  player_shot_powerup = 0;
  player_dormant_powerup = 0;
  player_jump_powerup = 0;
  player_halo_powerup = 0;
  if (a != 0 && player_scaling_active != 0) {
    actor* p = actor_at(a);
    p->scale_x = p->scale_y = 0x10000;
  }
}

void player_retire_powerup() {
  const i32 current = player_powerup_current;
  if (current < 0) return;
  player_powerup_history.set(2, player_powerup_history.get(1));
  player_powerup_history.set(1, player_powerup_history.get(0));
  player_powerup_history.set(0, current);
  player_powerup_current = -1;
}

void player_use_item(u32) {
  const u32 item = player_held_item;
  if (item == 0) return;
  player_pending_sound = kUseSound;
  const i32 type = actor_at(item)->type;
  if (is_powerup_item(type) || type == kUseOnlyPowerupItem || type == kHealthItem) {
    queue_kind(type);
    actor_remove_auto(item);
    return;
  }
  item_use_signal = 1;
}

void player_take_item(u32 item) {
  if (player_held_item != 0) {
    const u32 mark = hle_scratch_mark();
    app_debug_printf(hle_scratch_copy(kSecondItemText, sizeof kSecondItemText));
    hle_scratch_release(mark);
    return;
  }
  const i32 type = actor_at(item)->type;
  if (is_powerup_item(type)) {
    queue_kind(type);
    player_start_powerup(0);
    player_held_item = item;
  } else if (type == kHealthItem) {
    sfx_play_at_actor(item, kHealthSound, 128, 96);
    if (player_health < player_max_health) player_health = player_health + 1;
    player_held_item = item;
  }
}

void player_carry_item(u32 a) {
  const u32 item = player_held_item;
  if (item == 0) return;
  // The offset goes to two locals on the guest stack, as the game keeps them.
  g_esp -= 8;
  const u32 out = g_esp;
  if (actor_frame_hot_spot(a, kCarrySet, 0, out, out + 4) != 0) {
    const actor* p = actor_at(a);
    actor* r = actor_at(item);
    r->x = static_cast<i32>(static_cast<u32>(p->x) + rd32(out));
    r->y = static_cast<i32>(static_cast<u32>(p->y) + rd32(out + 4));
  }
  g_esp += 8;
}
