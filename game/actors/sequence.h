// Sequence scripts: the byte stream of a cut-scene, whose action bytes run ready-made script
// threads of the action table on the sequence actor and whose commands drive the scripted
// camera, fades, voices, the player and the level's end.
#pragma once

#include "game/actors/actor.h"
#include "game/collision/script_camera.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr u32 action_table = 0x49FBA0;  // 32-byte thread images
inline constexpr u32 kActions = 46;            // the records the installer and controller fill
inline constexpr guest_word<u32> sequence_stream{0x49FB98};

// Dispatch tables in the executable's code section: the handler index of command byte b, the
// 25 stream-command handlers and the 11 posted-command handlers (1-11).
inline constexpr u32 sequence_command_index = 0x43079B;
inline constexpr u32 sequence_command_targets = 0x43079C;
inline constexpr u32 sequence_post_targets = 0x430898;
inline constexpr u32 kSequencePosted = 11;

inline constexpr guest_word<i32> sequence_frame{0x45B138};
inline constexpr guest_word<i32> sequence_wait{0x45B134};
inline constexpr guest_word<i32> sequence_last_action{0x45B098};
inline constexpr guest_word<u32> sequence_pad_lock{0x45B12C};
inline constexpr guest_word<u32> sequence_resume_label{0x463E10};
inline constexpr guest_word<u32> sequence_hit_label{0x463D78};
inline constexpr guest_word<u32> sequence_timer_a_on{0x45B120};
inline constexpr guest_word<i32> sequence_timer_a{0x458C7C};
inline constexpr guest_word<u32> sequence_timer_b_on{0x45B124};
inline constexpr guest_word<i32> sequence_timer_b{0x458C80};
inline constexpr guest_word<u32> sequence_voice_override{0x458C84};
inline constexpr guest_word<i32> sequence_depth_before{0x463E08};
inline constexpr u32 sequence_scratch_thread = 0x463E98;
// The installer actor and the sequence's extra actor, which the scripted camera follows.
inline constexpr guest_word<u32> sequence_installer = camera_target_chosen;
inline constexpr guest_word<u32> sequence_extra = camera_target_c;

// Commands and action bytes read in one step before it is taken for a loop.
inline constexpr u32 kSequenceStepLimit = 1u << 20;

// Reads the signed 16-bit value at the position held in the word at p, advancing it by 2.
i32 sequence_read_i16(u32 p);
void sequence_script_step(u32 actor);
u32 sequence_action_start(u32 actor, u32 n);
void sequence_script_install(u32 actor, u32 code);
