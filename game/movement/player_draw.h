// Pieces of the player drawing shared by its files: the effect copy, the sprite call and the
// power-up sequence's head and tail.
#pragma once

#include "game/actors/actor.h"
#include "game/movement/powerups.h"
#include "runtime/machine.h"
#include "runtime/types.h"

// A copy of the whole actor record on the guest stack, for drawing an effect in another pose,
// place or colour; never linked into a list, gone at the end of the scope.
class effect_copy {
 public:
  explicit effect_copy(u32 a) {
    g_esp -= kEffectCopyBytes;
    addr_ = g_esp;
    guest_write<actor>(addr_, guest_read<actor>(a));
  }
  ~effect_copy() { g_esp += kEffectCopyBytes; }
  effect_copy(const effect_copy&) = delete;
  effect_copy& operator=(const effect_copy&) = delete;
  u32 addr() const { return addr_; }
  actor* operator->() const { return actor_at(addr_); }

 private:
  u32 addr_;
};

// Every sprite of the player goes through the host's widened drawing.
void player_sprite(u32 record);
// The colour data of a frame record's palette (frame +24, its first word, the record's +12),
// 0 when a link is 0 or unreadable.
u32 frame_palette_colours(u32 frame);

// The sequence's head (before the main pass) and tail (after it).
void powerup_sequence_head(u32 a);
void powerup_sequence_tail(u32 a);
