// The player drawing and the attack on fuzzed frames, palettes, power-up words and angles: four
// frame records whose palette links, palette headers, colours and hot spots come from the input,
// the effect tables of the image, the power-up and shot words, the hurt display, the freeze and
// the sequence, for eight frames of the draw handler and the attack. Every loop ends, every read
// stays inside guest memory.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_world.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/movement/movement.h"
#include "game/movement/powerups.h"
#include "game/objects/breakables.h"
#include "game/player/player.h"
#include "graphics/game_words.h"
#include "runtime/guest_mem.h"

namespace {

// Builds a small guest world from one input and runs the player's attack and draw handler on it
// for eight frames. Four frame records are shared by two sprite sets; the tables are filled next,
// then the player is spawned and its words set. A single reader supplies all the values in
// sequence, so adding, dropping or moving a read changes what the later bytes of an existing input
// mean. The shot mode and the trail count start in range and are checked after every frame.
constexpr u32 kData = 0x20000000, kDataBytes = 0x40000;
constexpr u32 kFrames = 4, kAnims = 40, kSlots = 3;
constexpr u32 kShotRecords = 0x47F000;  // palette records of the image
constexpr u32 kCaseWords[] = {0x41637C, 0x4163AE, 0x4163D0, 0x4163E8, 0x41640B, 0x416431, 0x416436,  0x4164A1,
                              0x4164C4, 0x4164E7, 0x416539, 0x416569, 0x41657F, 0x4166E9, 0x416711,  0x416A6C,
                              0x416AFE, 0x4225CF, 0x422635, 0x42265F, 0x4226A3, 0x4226F5, 0x12345678};

// The index wraps round the 23 entries: byte 25 picks entry 2, 0x4163D0.
u32 case_word(fuzz_reader& in) { return kCaseWords[in.byte() % (sizeof kCaseWords / sizeof kCaseWords[0])]; }

// A link: 0, the given record, or a raw word.
u32 link(fuzz_reader& in, u32 good) {
  // One byte value in eight gives 0, three quarters give the good record, and the last eighth
  // takes a further word as a raw address, so most chains stay whole while some break.
  const u8 b = in.byte();
  return b < 32 ? 0 : b < 224 ? good : in.word();
}

u32 frame(fuzz_reader& in, fuzz_arena& arena) {
  // The colour block is a header word followed by 256 colours of two bytes, hence 4 + 512.
  const u32 f = arena.take(36), ref = arena.take(4), record = arena.take(16), colours = arena.take(4 + 512);
  wr32(colours, in.byte() < 128 ? 0 : in.word());
  // The step is 1 to 8, so up to seven colours are skipped at a time; a byte of 10 moves on by 3.
  // Skipped entries are not written here.
  for (u32 i = 0; i < 256; i += 1 + in.byte() % 8) wr16(colours + 4 + 2 * i, static_cast<u16>(in.word()));
  // The link points past the header, at the first colour, so the header word lies four bytes
  // before the linked address. The path is frame + 24, ref, record, record + 12, and each of its
  // three links is drawn separately and may break on its own.
  wr32(record + 12, link(in, colours + 4));
  wr32(ref, link(in, record));
  wr32(f + 24, link(in, ref));
  // Hot-spot sets 0-3, each of 0-2 points.
  const u32 table = arena.take(8), sets = arena.take(16);
  // The first word runs from 0 to 4, while the array behind the second holds four set pointers.
  wr32(table, in.byte() % 5), wr32(table + 4, sets);
  for (u32 s = 0; s < 4; ++s) {
    const u32 n = in.byte() % 3, set = arena.take(4 + 16);
    wr32(set, n);
    // Each point takes two words, so two points fill the 16 bytes after the count. The mask keeps
    // bit 31 and the low 22 bits: 0xFFFFFFFF becomes 0x803FFFFF, and values without bit 31 stay
    // below 0x400000.
    for (u32 k = 0; k < 2 * n; ++k) wr32(set + 4 + 4 * k, in.word() & 0x803FFFFF);
    wr32(sets + 4 * s, set);
  }
  wr32(f + 20, link(in, table));
  return f;
}

u32 sprite_set_of(fuzz_reader& in, fuzz_arena& arena, const u32* frames) {
  // Both pointer tables have one word more than the loops fill.
  const u32 anims = arena.take(4 * (kAnims + 1)), set = arena.take(20);
  for (u32 a = 0; a < kAnims; ++a) {
    const u32 slots = arena.take(4 * (kSlots + 1));
    for (u32 s = 0; s < kSlots; ++s) wr32(slots + 4 * s, frames[in.byte() % kFrames]);
    wr32(anims + 4 * a, slots);
  }
  wr32(set, anims);
  return set;
}

}  // namespace

// The sprites, sounds and voices go nowhere.
extern "C" {
// These replace the real routines through the linker's --wrap option, which matches mangled names,
// so a changed parameter list needs a changed name here too.
void __wrap__Z31tov_graphics_draw_player_spritej(u32) {}
void __wrap__Z17sfx_play_at_actorjjij(u32, u32, i32, u32) {}
void __wrap__Z23sfx_play_at_actor_fixedjj(u32, u32) {}
u32 __wrap__Z10voice_playj(u32) { return 0; }
void __wrap__Z17voice_queue_groupj(u32) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_world_begin(kData, kDataBytes);
  fuzz_world_actors();
  fuzz_reader in{data, size};
  fuzz_arena arena{kData};

  u32 frames[kFrames];
  for (u32& f : frames) f = frame(in, arena);
  const u32 own = sprite_set_of(in, arena, frames);
  player_common_set = sprite_set_of(in, arena, frames);
  effect_sprite_set = in.byte() & 1 ? player_common_set : 0;

  // The image's tables: state rows, effect tables, cases, the sequence and the shots.
  for (u32 s = 0; s < 90; ++s) {
    wr32(player_state_flags + 4 * s, in.word());
    // Gives 0 to 41, two values more than the animations 0 to 39.
    wr32(player_state_draw_param + 4 * s, in.byte() % (kAnims + 2));
    wr32(player_state_body_offset + 4 * s, in.byte() & 1);
  }
  for (u32 i = 0; i < 4; ++i) {
    wr32(player_blink_colours + 4 * i, in.word());
    wr32(shot_tint_case_table + 4 * i, case_word(in));
    // Picks one of four records 64 bytes apart; the loop over kShotRecords below fills exactly
    // those 256 bytes as 128 halfwords.
    wr32(shot_palette_table + 4 * i, kShotRecords + 64 * (in.byte() % 4));
    wr32(shot_kind_table + 4 * i, 92);
    wr32(shot_speed_table + 4 * i, in.word());
    wr32(shot_sound_table + 4 * i, in.byte());
  }
  for (u32 i = 0; i < 4 * 64 / 2; ++i)
    wr16(kShotRecords + 2 * i, static_cast<u16>(in.byte() < 24 ? 0xFFFF : in.word()));
  for (u32 i = 0; i < 16; ++i) wr32(halo_colour_list + 4 * i, in.byte() < 40 ? 0 : in.word());
  for (u32 i = 0; i < 16 * 4; ++i) wr32(halo_mode_table + 4 * i, in.word());
  for (u32 i = 0; i < 16; ++i) wr32(trail_jitter_table + 4 * i, in.word());
  for (u32 i = 0; i < 8; ++i) wr32(trail_colour_table + 4 * i, in.word());
  wr32(trail_push_interval, in.byte() % 4);
  wr32(trail_keep_pose, in.byte() & 1);
  for (u32 i = 0; i < 6; ++i) wr32(bubble_spawn_tuning + 4 * i, in.byte());
  for (u32 r = 0; r < 12; ++r) {
    // Row 11 is always -1, so the table holds at least one such entry whatever the input. In the
    // other rows a first byte below 32 also gives -1, and otherwise a second byte gives a slot
    // from 0 to 2.
    wr32(powerup_sequence_table + 8 * r, r == 11          ? static_cast<u32>(-1)
                                         : in.byte() < 32 ? static_cast<u32>(-1)
                                                          : in.byte() % kSlots);
    wr32(powerup_sequence_table + 8 * r + 4, in.word());
  }
  wr32(powerup_step_interval, in.byte() % 3);
  for (u32 k = 0; k < 178; ++k) {
    // The three byte tables take 14, 11 and 9 different values, against 12, 9 and 7 entries in the
    // word tables filled below.
    wr8(powerup_collect_bytes + k, in.byte() % 14);
    wr8(powerup_grant_bytes + k, in.byte() % 11);
    wr8(powerup_end_bytes + k, in.byte() % 9);
  }
  for (u32 i = 0; i < 12; ++i) wr32(powerup_collect_words + 4 * i, case_word(in));
  for (u32 i = 0; i < 9; ++i) wr32(powerup_grant_words + 4 * i, case_word(in));
  for (u32 i = 0; i < 7; ++i) wr32(powerup_end_words + 4 * i, case_word(in));
  for (u32 s = 0; s < 40; ++s) wr8(launch_case_table + s, in.byte() % 8);
  for (u32 i = 0; i < 6; ++i) wr32(launch_case_words + 4 * i, case_word(in));
  for (u32 i = 0; i < 3; ++i) wr32(shot_spread_table + 4 * i, in.word());

  // The player and its words.
  for (const u32 t : {10u, 92u}) guest_write(actor_type_table + 24 * t, actor_type_entry{0, 0, 0, 0, 0, 3});
  // x and y are read in statements of their own because C++ does not fix the order in which
  // function arguments are evaluated; reading them inside the call could swap them between
  // compilers.
  const i32 x = static_cast<i32>(in.word());
  const i32 y = static_cast<i32>(in.word());
  const u32 p = actor_spawn(10, x, y, own);
  // Both ways out of the function go through mach_leave.
  if (p == 0) {
    mach_leave();
    return 0;
  }
  player_actor = p;
  actor* r = actor_at(p);
  r->state = static_cast<i32>(in.byte() % 90);
  // Runs from -1 to 40, one step outside the filled animations at either end; the frame below does
  // the same with -1 to 3.
  r->anim = static_cast<i32>(in.byte() % (kAnims + 2)) - 1;
  r->frame = static_cast<i32>(in.byte() % (kSlots + 2)) - 1;
  // Only the top two bits come from the input, and bit 2 is always set.
  r->flags = (in.word() & 0xC0000000u) | 4;
  r->flags2 = in.word() & 0x140;
  r->angle = static_cast<i32>(in.word());
  r->scale_x = static_cast<i32>(in.word());
  r->scale_y = static_cast<i32>(in.word());
  r->vx = static_cast<i32>(in.word());
  r->timer = static_cast<i32>(in.byte());
  game_frozen = in.byte() % 3;
  player_hurt_pause = in.byte() % 22;
  player_hurt_pause_freezes = static_cast<i32>(in.byte() % 2);
  player_powerup_sequence = in.byte() & 1;
  player_powerup_step = 0;
  player_powerup_pending_kind = static_cast<i32>(in.byte());
  player_powerup_pending = in.byte() & 1;
  player_powerup_freeze_share = in.byte() % 2;
  powerup_step_timer = static_cast<i32>(in.byte() % 4);
  player_halo_powerup = in.byte() & 1;
  halo_timer = static_cast<i32>(in.byte() % 9);
  halo_frame = static_cast<i32>(in.byte() % 3);
  player_shot_powerup = in.byte() & 1;
  player_shot_mode = static_cast<i32>(in.byte() % 4);
  shot_colour_index = static_cast<i32>(in.byte() % 8);
  shot_stripe_index = static_cast<i32>(in.byte() % 32);
  player_jump_powerup = in.byte() & 1;
  player_trail_powerup = in.byte() & 1;
  // The count may be 0 to 8 and the head 0 to 7, so the count starts inside the limits tested
  // after each frame.
  trail_count = static_cast<i32>(in.byte() % 9);
  trail_head = static_cast<i32>(in.byte() % 8);
  trail_frames_left = static_cast<i32>(in.byte()) * 3;
  player_alt_draw_request = in.byte() & 1;
  side_level_active = in.byte() & 1;
  player_shot_spread_index = static_cast<i32>(in.byte() % 3);
  // The first byte only decides between -1 and a sound; the number itself comes from a second byte
  // and can be anything from 0 to 255.
  player_pending_sound = in.byte() < 128 ? -1 : in.byte();

  for (u32 f = 0; f < 8; ++f) {
    frame_counter = static_cast<i32>(f);
    actor_at(p)->local2 = in.byte() & 1 ? 0 : 1;
    // The attack runs before the drawing, and nothing is reset between frames, so each frame
    // starts from the state the last one left.
    player_attack(p);
    player_draw_handler(p);
    if (player_shot_mode < 0 || player_shot_mode > 3) std::abort();
    if (trail_count < 0 || trail_count > 8) std::abort();
  }
  mach_leave();
  return 0;
}
