// The native commands of the animation scripts, reached through the command table of the game
// data. Each is command(pc, actor) -> pc': it reads its operands from pc (the address after
// its 2-byte number), works with the accumulator and the actor, and returns where the script
// goes on.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Handler tables of the game data, indexed by a byte operand (0-3).
inline constexpr u32 script_update_handlers = 0x458C90;
inline constexpr u32 script_contact_handlers = 0x458CA0;
inline constexpr u32 script_draw_handlers = 0x458CB0;
inline constexpr u32 script_collision_handlers = 0x458CC0;
inline constexpr u32 kScriptHandlerEntries = 4;

// Debug texts of the game data.
inline constexpr u32 script_detach_message = 0x458E3C;
inline constexpr u32 script_detach_remove_message = 0x458E28;
inline constexpr u32 script_bad_switch_format = 0x458E4C;
inline constexpr u32 script_debug_value_format = 0x458E6C;
inline constexpr u32 script_debug_message = 0x458E84;

// The tile switch groups 1-3: state and toggle count.
inline constexpr u32 tile_switch_state_words[3] = {0x4A27BC, 0x4A27CC, 0x4A27C8};
inline constexpr u32 tile_switch_count_words[3] = {0x4A27C0, 0x4A27C4, 0x4A27D0};

// The contact record while the attack-contact scripts run.
inline constexpr guest_word<u32> script_contact_record{0x45B570};

// Operand readers over a guest word that holds the read address (advanced past the value).
u32 script_read_u32(u32 pc_word);
u32 script_read_u16(u32 pc_word);

// --- accumulator and fields
u32 script_cmd_add_field(u32 pc, u32 actor);
u32 script_cmd_sub_field(u32 pc, u32 actor);
u32 script_cmd_field_difference(u32 pc, u32 actor);
u32 script_cmd_modulo_field(u32 pc, u32 actor);
u32 script_cmd_shift_right(u32 pc, u32 actor);
u32 script_cmd_random_below(u32 pc, u32 actor);
u32 script_cmd_variable_array(u32 pc, u32 actor);
u32 script_cmd_get_sprite_set(u32 pc, u32 actor);
u32 script_cmd_set_sprite_set(u32 pc, u32 actor);
u32 script_cmd_definition_sprite_set(u32 pc, u32 actor);
u32 script_cmd_set_anim(u32 pc, u32 actor);
u32 script_cmd_set_frame(u32 pc, u32 actor);
u32 script_cmd_x_motion(u32 pc, u32 actor);
u32 script_cmd_store_spawner(u32 pc, u32 actor);
u32 script_cmd_get_linked_field(u32 pc, u32 actor);
u32 script_cmd_set_linked_field(u32 pc, u32 actor);
u32 script_cmd_set_linked_field_immediate(u32 pc, u32 actor);
// --- relations
u32 script_cmd_parent_field(u32 pc, u32 actor);
u32 script_cmd_parent_anim(u32 pc, u32 actor);
u32 script_cmd_parent_frame(u32 pc, u32 actor);
u32 script_cmd_partner_type(u32 pc, u32 actor);
u32 script_cmd_partner_field(u32 pc, u32 actor);
u32 script_cmd_copy_field_to_parent(u32 pc, u32 actor);
u32 script_cmd_copy_field_to_root(u32 pc, u32 actor);
u32 script_cmd_copy_field_to_children(u32 pc, u32 actor);
u32 script_cmd_player_dx(u32 pc, u32 actor);
u32 script_cmd_player_dy(u32 pc, u32 actor);
u32 script_cmd_attach_to_spawner(u32 pc, u32 actor);
u32 script_cmd_detach(u32 pc, u32 actor);
u32 script_cmd_detach_and_remove(u32 pc, u32 actor);
// --- lists, handlers and collision
u32 script_cmd_move_to_list(u32 pc, u32 actor);
u32 script_cmd_place_before_parent(u32 pc, u32 actor);
u32 script_cmd_set_update(u32 pc, u32 actor);
u32 script_cmd_set_contact(u32 pc, u32 actor);
u32 script_cmd_set_draw(u32 pc, u32 actor);
u32 script_cmd_set_collision_handler(u32 pc, u32 actor);
u32 script_cmd_set_collision_class(u32 pc, u32 actor);
u32 script_cmd_notify_spawned(u32 pc, u32 actor);
// --- hot spots, ground and map
u32 script_cmd_move_by_hot_spot(u32 pc, u32 actor);
u32 script_cmd_to_hot_spot(u32 pc, u32 actor);
u32 script_cmd_snap_to_ground(u32 pc, u32 actor);
u32 script_cmd_tile_flags_at_fields(u32 pc, u32 actor);
u32 script_cmd_cell_attribute_at(u32 pc, u32 actor);
u32 script_cmd_solid_at(u32 pc, u32 actor);
u32 script_cmd_toggle_tile_switch(u32 pc, u32 actor);
u32 script_cmd_shatter_tiles(u32 pc, u32 actor);
// --- player
u32 script_cmd_player_diagonal(u32 pc, u32 actor);
u32 script_cmd_player_die(u32 pc, u32 actor);
u32 script_cmd_player_splash(u32 pc, u32 actor);
u32 script_cmd_proximity_voice(u32 pc, u32 actor);
// --- drawing and effects
u32 script_cmd_draw_now(u32 pc, u32 actor);
u32 script_cmd_draw_warped(u32 pc, u32 actor);
u32 script_cmd_tint_palette(u32 pc, u32 actor);
u32 script_cmd_static_draw(u32 pc, u32 actor);
u32 script_cmd_static_vanish(u32 pc, u32 actor);
u32 script_cmd_path_restart(u32 pc, u32 actor);
u32 script_cmd_arc_volley_step(u32 pc, u32 actor);
u32 script_cmd_contact_effect(u32 pc, u32 actor);
u32 script_cmd_fade(u32 pc, u32 actor);
// --- text
u32 script_cmd_spell_field_text(u32 pc, u32 actor);
u32 script_cmd_spell_number(u32 pc, u32 actor);
// --- sound and voice
u32 script_cmd_sound_at_actor(u32 pc, u32 actor);
u32 script_cmd_sound_at_actor_level(u32 pc, u32 actor);
u32 script_cmd_sound(u32 pc, u32 actor);
u32 script_cmd_voice_queue(u32 pc, u32 actor);
u32 script_cmd_voice_play(u32 pc, u32 actor);
u32 script_cmd_voice_set_group(u32 pc, u32 actor);
u32 script_cmd_voice_group_loaded(u32 pc, u32 actor);
u32 script_cmd_voice_idle(u32 pc, u32 actor);
u32 script_cmd_voice_clear(u32 pc, u32 actor);
// --- score, progress and input
u32 script_cmd_award_points(u32 pc, u32 actor);
u32 script_cmd_award_type_points(u32 pc, u32 actor);
u32 script_cmd_level_progress(u32 pc, u32 actor);
u32 script_cmd_collectible_status(u32 pc, u32 actor);
u32 script_cmd_collectible_pending(u32 pc, u32 actor);
u32 script_cmd_restart_point_clear(u32 pc, u32 actor);
u32 script_cmd_clear_pad(u32 pc, u32 actor);
// --- debug
u32 script_cmd_debug_value(u32 pc, u32 actor);
u32 script_cmd_debug_message(u32 pc, u32 actor);
