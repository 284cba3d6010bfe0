/*
 * Drives a level's start as states 0 to 9 held in the single g_seq, so one start runs at a time.
 * level_start_begin sets the state, then level_start_step is called until it returns 1; a state
 * that has to wait returns 0 and is tried again. Members 1 to 3 pass one after another through a
 * shared pair of guest words to their consumers, while the map goes straight into the level
 * record. Music, voices and idle set are then chosen from the level's attributes, or from variant
 * tables for the levels that borrow them.
 */
#include "game/flow/level_start.h"

#include <cstddef>
#include <cstdio>

#include "game/actors/random.h"
#include "game/flow/flow.h"
#include "game/flow/level.h"
#include "game/flow/loader.h"
#include "game/flow/pending.h"
#include "game/platform/crt.h"
#include "game/platform/files.h"
#include "game/platform/settings.h"
#include "game/platform/sound.h"
#include "game/platform/voice.h"
#include "game/player/player.h"
#include "graphics/game_words.h"
#include "runtime/memory.h"
#include "runtime/reset.h"

u32 g_intro_loading = 0;
u32 g_music_hold = 0;
u32 g_demo_requested = 0;
u32 g_demo_reading = 0;
u32 g_idle_override = 0;
u32 g_music_extra = 0;

namespace {

// The auxiliary item's words (members 1-3 in turn), in guest memory since the loader writes
// them by address.
#pragma pack(push, 1)
struct aux_item {
  u32 table;
  u32 completion;
};
#pragma pack(pop)

struct sequencer {
  u32 state;
  u32 level;
  u32 aux;  // guest aux_item
  // 0 when the last member was missing or too small to queue, so step_member has nothing to wait
  // for.
  u32 aux_queued;
  u32 music_requested;
  u32 voice_group;
  u32 pick;  // the random variant, 0-2
  u32 intro;
  u32 saved_run_flags[3];
};
sequencer g_seq;

void level_start_reset() {
  g_seq = {};
  g_intro_loading = g_music_hold = g_demo_requested = g_demo_reading = g_idle_override = g_music_extra = 0;
}
TOV_ON_RESET(level_start_reset);

// Allocated on first use. level_start_begin keeps the address, so later starts reuse the pair; a
// reset zeroes it and the next call allocates again.
aux_item* aux() {
  if (g_seq.aux == 0) g_seq.aux = hle_alloc_guest(sizeof(aux_item));
  return guest_rec<aux_item>(g_seq.aux);
}
// The comma runs aux() first, so the address is set before the offset is added to it.
u32 aux_table_word() { return (aux(), g_seq.aux) + offsetof(aux_item, table); }
u32 aux_completion_word() { return (aux(), g_seq.aux) + offsetof(aux_item, completion); }

u32 attr(u32 id, u32 byte) { return rd8(level_attr_record(id) + byte); }

// Entry `index` of a ten-entry table of the game indexed by a level's variant.
u32 variant(u32 table, u32 index) {
  if (index >= kVariants) {
    std::fprintf(stderr, "[data] level variant %u is outside the variant tables (0..9)\n", index);
    crt_exit(kLoaderExitCode);
  }
  return rd32(table + 4 * index);
}
// Flags of 0x13 give index 3, a table word 12 bytes in. The mask lets 10 to 15 through, which
// variant refuses by ending the game.
u32 substitute_variant(u32 table) { return variant(table, rd16(level_attr_record(level_substitute)) & 15); }
// Uses the pick drawn in start_voices_or_demo without drawing again, so the idle set matches the
// voices chosen before it.
u32 random_variant(u32 table) { return rd32(table + 4 * g_seq.pick); }

bool random_level() {
  return g_seq.level == kLevelDemo && (attr(kLevelDemo, kAttrFlags2) & kAttrRandomVariant);
}

// Waits for the auxiliary item when one was queued, then hands its table and first data
// word to `consume` and queues the next member (or, for member 4, the map).
template <class Consume>
bool step_member(u32 source, u32 next, Consume consume) {
  aux_item* a = aux();
  if (g_seq.aux_queued != 0) {
    if (a->completion == 0) return false;
    // Both values are copied out before the next member is queued, because that queueing is given
    // the same two words.
    const u32 table = a->table, first = rd32(a->completion);
    if (next != 0) g_seq.aux_queued = level_open_chunk(source, next, aux_table_word(), aux_completion_word());
    consume(table, first);
  } else if (next != 0) {
    g_seq.aux_queued = level_open_chunk(source, next, aux_table_word(), aux_completion_word());
  }
  return true;
}

void start_music() {
  u32 music;
  if (g_seq.level == kLevelVariantMusic)
    music = substitute_variant(variant_music_66);
  else if (g_seq.level == kLevelDemo)
    music = substitute_variant(variant_music_68);
  else
    music = attr(g_seq.level, kAttrMusic);
  // music_requested stays 0 here, so state 5 does not wait for music that was not asked for.
  if (music == 0) return;
  g_seq.music_requested = 1;
  music_request(static_cast<i32>(music));
  g_music_extra = attr(g_seq.level, kAttrMusicExtra);
}

void start_voices_or_demo() {
  if (g_demo_requested != 0) {
    if (demo_index >= kDemoFiles) {
      std::fprintf(stderr, "[data] demo %u is outside the demo table (0..2)\n", demo_index.get());
      crt_exit(kLoaderExitCode);
    }
    chunk_read_start(numbered_files_source, rd32(demo_members + 4 * demo_index), demo_chunk_record,
                     demo_buffer, kDemoBufferBytes);
    g_demo_requested = 0;
    g_demo_reading = 1;
    return;
  }
  u32 group;
  if (random_level()) {
    g_seq.pick = random_below(kRandomVariants);
    group = random_variant(random_voices_68);
  } else if (g_seq.level == kLevelDemo) {
    group = substitute_variant(variant_voices_68);
  } else {
    group = attr(g_seq.level, kAttrVoices);
  }
  g_seq.voice_group = group;
  if (group == 0) return;
  voice_set_group(group);
  voice_service();
}

void start_idle_set() {
  u32 set = g_idle_override;
  if (set == 0) {
    if (random_level())
      set = random_variant(random_idle_68);
    else if (g_seq.level == kLevelDemo)
      set = substitute_variant(variant_idle_68);
    else
      set = attr(g_seq.level, kAttrIdleSet);
  }
  level_idle_set = set;  // the player's idle timer and its choice of set read it
  if (set != 0) idle_set_request(set);
}

}  // namespace

u32 level_attr_record(u32 id) {
  // The id is unsigned, so -1 is refused too; level 68 lies 68 * 8 = 544 bytes into the table.
  if (id >= kLevelCount) {
    std::fprintf(stderr, "[data] level %d is outside the level table (0..143)\n", static_cast<i32>(id));
    crt_exit(kLoaderExitCode);
  }
  return level_attr + kLevelAttrBytes * id;
}

void level_start_begin(u32 record, u32 member) {
  g_seq.level = level_id;
  g_seq.intro = g_intro_loading != 0 ? 1 : 0;
  // The intro enters at state 4 and so skips state 3, where the map is normally queued; its member
  // is queued below instead.
  g_seq.state = g_seq.intro ? 4 : 0;
  g_seq.aux_queued = 0;
  g_seq.music_requested = 0;
  g_seq.voice_group = 0;
  if (g_seq.intro)
    loader_queue(rd32(record), member, record + offsetof(level_data, map_blocks),
                 record + offsetof(level_data, map));
}

u32 level_start_state() { return g_seq.state; }

void level_start_restore_run_flags() {
  // Meaningful only after state 4 of a title level start; after a reset the saved words are 0 and
  // would switch all three off.
  effects_enabled = g_seq.saved_run_flags[0];
  voice_enabled = g_seq.saved_run_flags[1];
  music_enabled = g_seq.saved_run_flags[2];
}

u32 level_start_step(u32 record) {
  // Both results are dropped; the calls run on waiting steps too, and ahead of the draw in state
  // 5.
  random_below(2);
  random_bit();
  const u32 source = guest_read<level_data>(record).source;
  switch (g_seq.state) {
    case 0:
      g_seq.aux_queued = level_open_chunk(source, kMemberSound, aux_table_word(), aux_completion_word());
      break;
    case 1:
      if (!step_member(source, kMemberTiles, [](u32 table, u32) { sound_release_loaded_item(table); }))
        return 0;
      break;
    case 2:
      if (!step_member(source, kMemberSprites,
                       [](u32 table, u32 first) { tile_graphics_load(table, first); }))
        return 0;
      break;
    case 3:
      // No next member is given because the map is queued below, into the record's own words and
      // with no size test.
      if (!step_member(source, 0, [](u32 table, u32 first) { sprite_graphics_load(table, first); })) return 0;
      loader_queue(source, kMemberMap, record + offsetof(level_data, map_blocks),
                   record + offsetof(level_data, map));
      break;
    case 4:
      if (guest_read<level_data>(record).map == 0) return 0;
      if (g_seq.level == kTitleLevel) {
        g_seq.saved_run_flags[0] = effects_enabled;
        g_seq.saved_run_flags[1] = voice_enabled;
        g_seq.saved_run_flags[2] = music_enabled;
        effects_enabled = 1;
        voice_enabled = 1;
        music_enabled = 1;
      } else {
        effects_enabled = option_effects;
        voice_enabled = option_voice;
        music_enabled = option_music;
      }
      if (!g_seq.intro && g_music_hold == 0) start_music();
      break;
    case 5:
      if (g_seq.music_requested != 0 && music_is_ready() == 0) return 0;
      if (!g_seq.intro) start_voices_or_demo();
      break;
    case 6:
      if (g_demo_reading != 0) {
        if (chunk_read_poll(demo_chunk_record) != 1) return 0;
      } else if (g_seq.voice_group != 0) {
        // The voice load is serviced on each poll before it is asked whether it has finished.
        voice_service();
        if (voice_group_loaded() == 0) return 0;
      }
      g_seq.voice_group = 0;
      if (attr(g_seq.level, kAttrFlags) & kAttrPlayerSet) level_request_player_set();
      break;
    case 7:
      if (level_poll_player_set() == 0) return 0;
      if (!g_seq.intro) start_idle_set();
      break;
    case 8:
      if (idle_set_poll() == 0) return 0;
      break;
    case 9: {
      // The random bit is cleared only now because state 7 still tests it for the idle set. The
      // state is not advanced, so a further call returns 1 again.
      const u32 flags2 = level_attr_record(kLevelDemo) + kAttrFlags2;
      wr8(flags2, rd8(flags2) & ~kAttrRandomVariant);
      return 1;
    }
    default:
      return 0;
  }
  g_seq.state += 1;
  return 0;
}
