// The player's four shots (burning, shock, freeze and plain): they fly under their own speed
// and gravity, trail particles, burst on the ground and convert the actors they hit.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Only actors with this flag are burned, shocked or frozen.
inline constexpr u32 kActorShotVulnerable = 0x400000;
// flags2: set on whatever a burning or plain shot hits.
inline constexpr u32 kActor2ShotHitMark = 0x8000;
// flags2: such a victim is not burned.
inline constexpr u32 kActor2BurnProof = 0x10000;

inline constexpr u32 kShotCullMargin = 0x200000;
inline constexpr u32 kPlainShotCullMargin = 0x30000000;
inline constexpr i32 kShotGroundDistance = -0xA0000;

// Sounds of the hits.
inline constexpr u32 kSoundBurnHit = 127;
inline constexpr u32 kSoundShockHit = 128;
inline constexpr u32 kSoundFreezeHit = 124;
inline constexpr u32 kVoiceFreezeHit = 79;

// Fields of a shot.
struct shot_fields {
  static constexpr u32 frame_step = 152, trail_timer = 156, look_ahead = 160;
};

// True when a partner rectangle of this kind can be hit: no bit set but bit 1.
inline bool shot_kind_hittable(u32 kind) { return (kind & ~2u & 0xFFFF) == 0; }
// The kind of the partner's rectangle of the current contact (+372), 0xFFFFFFFF without one.
u32 shot_partner_kind(u32 actor);
// One spark rising over each hit rectangle of the victim's current frame (at most three).
void shot_sparks_over_hitboxes(u32 victim);

void handler_no_op();
void shot_draw(u32 actor);

void shot_burn_init(u32 actor, u32 code);
void shot_burn_update(u32 actor);
void shot_burn_contact(u32 actor, u32 contact);
void shot_shock_init(u32 actor, u32 code);
void shot_shock_update(u32 actor);
void shot_shock_contact(u32 actor, u32 contact);
void shot_freeze_init(u32 actor, u32 code);
void shot_freeze_update(u32 actor);
void shot_plain_init(u32 actor, u32 code);
void shot_plain_update(u32 actor);
void shot_plain_draw(u32 actor);
void shot_plain_contact(u32 actor, u32 contact);
