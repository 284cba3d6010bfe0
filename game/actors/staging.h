// The cast of scripted sequences: extras that perform one action record, sparkles, the
// cut-scene controller with its beam, the props that bob, burst and hand items over, and the
// prop that breaks into burning pieces.
#pragma once

#include "game/collision/script_camera.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// --- extras and sparkles
void effect_spawn_sparkle(u32 actor, u32 still);
u32 sequence_spawn_extra_at_hot_spot(u32 actor);
u32 sequence_spawn_extra_at(u32 actor, i32 x, i32 y);
u32 sequence_spawn_extra_variant(u32 actor);
void sequence_extra_spin_update(u32 actor);
void sequence_extra_update(u32 actor);
inline constexpr u32 kExtraSpinUpdateEntry = 0x42F6E0;
inline constexpr u32 kExtraUpdateEntry = 0x42F7E0;

// --- the cut-scene controller and its beam
// The controller that last started, which a scripted camera mode follows.
inline constexpr guest_word<u32> cutscene_controller = camera_target_b;
inline constexpr guest_word<u32> beam_on{0x45B128};
// The beam of the last draw: its floor end and its start, world 16.16.
inline constexpr guest_word<i32> beam_end_x{0x463F00};
inline constexpr guest_word<i32> beam_start_x{0x463F04};
inline constexpr guest_word<i32> beam_end_y{0x463F08};
inline constexpr guest_word<i32> beam_start_y{0x463F0C};
inline constexpr guest_word<u32> sequence_stream_word_463EB8{0x463EB8};
inline constexpr i32 kBeamFloorY = 0x2400000;  // every beam ends on this line (576 px)
inline constexpr i32 kControllerRole = 64;

void cutscene_controller_notify(u32 actor, u32 code);
void cutscene_controller_draw(u32 actor);
void cutscene_controller_contact(u32 actor, u32 record);
void beam_draw(u32 actor, i32 angle);
u32 segment_crosses_actor_box(u32 actor, i32 top, i32 bottom, i32 left, i32 right, i32 x1, i32 y1, i32 x2,
                              i32 y2);
u32 beam_hits_player(u32 ignored);

// --- sequence props
inline constexpr guest_word<u8> prop_release_a{0x45B0A0};
inline constexpr guest_word<u8> prop_release_b{0x45B0A4};
inline constexpr guest_word<u8> prop_ready_a{0x45B0AC};
inline constexpr guest_word<u8> prop_ready_b{0x45B0A8};
inline constexpr guest_word<u32> prop_burst_flag{0x45B130};
inline constexpr guest_word<i32> installer_counter{0x45B13C};
inline constexpr guest_array<i32, 10> prop_bob_table{0x45B0B0};  // game data: y steps in pixels
inline constexpr i32 kInstallerRole = 1024, kBurstPropRole = 128;

void cutscene_prop_update(u32 actor);
void burst_prop_contact(u32 actor, u32 record);
void prop_bob_start(u32 actor);
void prop_bob_update(u32 actor);
void actor_draw_projected(u32 actor);
void actor_draw_projected_marked(u32 actor);
void actor_draw_projected_clipped(u32 actor);

// --- the breakable prop
inline constexpr i32 kPieceRole = 512;
void breakable_prop_update(u32 actor);
