// The effect actor (type 92) behind every dust puff, spark, sparkle, burst particle and piece of
// debris: its per-frame routine, the three spawners and the six-particle burst of shots.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr u32 kEffectType = 92;

// Behaviour bits of an effect (its +112 word).
inline constexpr u32 kEffectSpin = 0x01;
inline constexpr u32 kEffectGrowX = 0x02;
inline constexpr u32 kEffectGrowY = 0x04;
inline constexpr u32 kEffectAnimate = 0x10;
inline constexpr u32 kEffectEndWithAnimation = 0x20;
inline constexpr i32 kEffectAnimateOnce = 48;  // puffs, debris and sparkles
inline constexpr i32 kEffectBurstParticle = 54;
inline constexpr u32 kEffectSparkBits = 0x46;

inline constexpr i32 kEffectNoLimit = 0x7FFF0000;

// Game data of the hit spark.
inline constexpr guest_word<i32> spark_growth{0x45B08C};
inline constexpr guest_word<i32> spark_lifetime{0x45B090};

// Effect fields, named over the actor record's per-type words.
struct effect_fields {
  static constexpr u32 frames_per_step = 152, step_counter = 156, spin_speed = 160, spin_accel = 164,
                       scale_x_speed = 168, scale_x_accel = 172, scale_y_speed = 176, scale_y_accel = 180;
};

// The player's record while it is live (not removed), else 0.
u32 live_player();

void effect_particle_update(u32 actor);
u32 effect_spawn_puff(i32 x, i32 y, u32 flags, i32 angle, u32 list);
void effect_spawn_hit_spark(u32 owner, i32 x, i32 y);
void effect_spawn_at_actor_box(u32 actor, u32 contact);
void effect_handler_noop();

void particle_burst(u32 source, u32 variant);
