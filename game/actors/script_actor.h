// Script-driven actors: running a script thread, starting the two threads from the sprite
// set, the per-frame step with its link slots, and the standard update, draw and contact
// handlers of the types whose behaviour lives in scripts.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Scratch threads shared by every actor: per-frame links, the trigger and contacts.
inline constexpr u32 link_scratch_thread = 0x464258;
inline constexpr u32 trigger_scratch_thread = 0x4641F0;
inline constexpr u32 contact_scratch_thread = 0x464280;

// Per event number: the condition routine and the event's name (trace only).
inline constexpr u32 script_condition_table = 0x45F00C;
inline constexpr u32 script_event_names = 0x45B57C;
inline constexpr guest_word<u32> script_trace_switch{0x464278};
inline constexpr guest_word<i32> script_trace_type{0x4642A0};
inline constexpr u32 script_trace_format = 0x45B5F0;

inline constexpr guest_word<i32> glow_phase{0x45B5EC};
inline constexpr guest_word<i32> glow_countdown{0x45B5E8};
inline constexpr u32 glow_palette = 0x464214;  // 32 16-bit colours
inline constexpr guest_word<u32> glow_palette_tag{0x464210};

// Events with a fixed meaning here.
inline constexpr i32 kEventAttack = 1;
inline constexpr i32 kEventHurtPlayer = 13;
inline constexpr i32 kEventClass11 = 16;
inline constexpr i32 kEventAttacked = 18;
inline constexpr i32 kEventClass5 = 19;
inline constexpr i32 kEventTrigger = 26;

// The draw handler other code installs by address (the arc volley's pieces).
inline constexpr u32 kActorScriptDrawGlowEntry = 0x434080;
// The standard update's entry, which spawners store as an update handler.
inline constexpr u32 kActorScriptUpdateEntry = 0x4339C0;

u32 actor_run_script(u32 actor, u32 thread, u32 pc, i32 event);
void actor_script_start_or_trigger(u32 actor, u32 mode);
void actor_script_start_with_path(u32 actor, u32 mode);
void actor_script_step(u32 actor);
void actor_script_update(u32 actor);
void actor_script_update_glide(u32 actor);
void actor_script_draw(u32 actor);
void actor_script_draw_spin(u32 actor);
void actor_draw_glow(u32 actor);
void actor_script_draw_glow(u32 actor);
void actor_script_contact(u32 actor, u32 record);
void actor_script_contact_solid(u32 actor, u32 record);

// The frame's start: previous position, the snapshot words and the previous-frame flag.
void actor_take_snapshot(u32 actor);
// After the step: support lasts while support2 is renewed every frame.
void actor_support_reset(u32 actor);
// The condition of event e for the actor (an entry of 0, or past memory, is false).
bool actor_event_holds(u32 actor, i32 event);
// The actor's position plus those of all its ancestors.
void actor_absolute_position(u32 actor, i32& x, i32& y);
