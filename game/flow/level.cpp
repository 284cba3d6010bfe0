/*
 * Turns a loaded map item into memory the game can walk by address, and advances its tile
 * animation. level_queue_chunks comes first: it clears the level record and starts the sequence
 * that loads the members. Once the map word is set, level_setup_map works outwards from the map
 * header, fixing a reference in place before following it and refusing the item when a bound
 * fails. The addresses it stores in the record, and in the shared animated-tile table and slots,
 * are what the two step functions later read without bounds checks of their own.
 */
#include "game/flow/level.h"

#include <cstddef>
#include <cstdio>

#include "game/flow/level_start.h"
#include "game/flow/loader.h"
#include "game/flow/pending.h"
#include "game/flow/sprite_set.h"
#include "game/platform/crt.h"
#include "game/platform/files.h"
#include "graphics/game_words.h"
#include "runtime/memory.h"

namespace {

using place = loaded_item::place;

constexpr u32 kPlacementBytes = 8;
constexpr u32 kKeyBytes = 16;
constexpr u32 kAnimRecordBytes = 16;
constexpr u32 kAnimFrameBytes = 12;

// Phases add in wrapping 32-bit arithmetic, as the game's do.
i32 step_phase(i32 phase, i32 rate) {
  return static_cast<i32>(static_cast<u32>(phase) + static_cast<u32>(rate));
}

u32 field(u32 record, size_t offset) { return record + static_cast<u32>(offset); }

// Fixes a word that must name something (a zero is refused).
place need_fix(const loaded_item& item, u32 at, const char* what) {
  place p{};
  if (!item.fix(at, p)) item.refuse(at, what);
  return p;
}

// {kind, value} pairs up to a kind of 0; a negative kind has a reference as its value.
void fix_placements(const loaded_item& item, place list) {
  place p{};
  for (u32 i = 0;; ++i) {
    const u32 kind = item.word(list, kPlacementBytes * i);
    if (kind == 0) return;
    // Only the kind was read so far; this asks for the whole pair, 24 bytes for the third one,
    // before its value is touched.
    item.need(list, static_cast<u64>(kPlacementBytes) * (i + 1), list.addr + kPlacementBytes * i);
    if (kind & 0x80000000u) item.fix(list.addr + kPlacementBytes * i + 4, p);
  }
}

// Walks a list of words up to its closing zero, fixing each and handing its place on.
template <class Visit>
void walk_list(const loaded_item& item, place list, Visit visit) {
  for (u32 i = 0;; ++i) {
    if (item.word(list, 4 * i) == 0) return;
    place entry{};
    item.fix(list.addr + 4 * i, entry);
    visit(entry, list.addr + 4 * i, i);
  }
}

void fix_blocks(const loaded_item& item, place header) {
  const u32 h = header.addr;
  const u32 w = rd32(field(h, offsetof(level_map_header, width_blocks)));
  const u32 hgt = rd32(field(h, offsetof(level_map_header, height_blocks)));
  if (w == 0 || hgt == 0) item.refuse(h, "the map has no blocks");
  // The product is taken in 64 bits: 65536 by 65536 blocks would wrap to 0 in 32. The limit below
  // also keeps 4 * cells from wrapping.
  const u64 cells = static_cast<u64>(w) * hgt;
  if (cells > (u64{1} << 32)) item.refuse(h, "the map's block count is too large");
  item.need(header, sizeof(level_map_header) + 4 * cells, h);
  const u64 width = rd32(field(h, offsetof(level_map_header, width)));
  const u64 height = rd32(field(h, offsetof(level_map_header, height)));
  // The sizes are 16.16, so the block span is shifted to match: 4 blocks are 1024 px, or
  // 0x4000000. A size exactly equal to the span is accepted.
  if (width > (static_cast<u64>(w) * kMapBlockPixels << 16) ||
      height > (static_cast<u64>(hgt) * kMapBlockPixels << 16))
    item.refuse(h, "the map's size lies past its blocks");
  place p{};
  for (u64 i = 0; i < cells; ++i) {
    const u32 at = h + sizeof(level_map_header) + 4 * static_cast<u32>(i);
    place block{};
    if (!item.fix(at, block)) continue;  // an empty block
    item.need(block, kMapBlockBytes, at);
    item.fix(block.addr + 4, p);
  }
}

void fix_tracks(const loaded_item& item, u32 at) {
  place tracks{};
  if (!item.fix(at, tracks)) return;
  walk_list(item, tracks, [&](place track, u32 track_at, u32) {
    const u32 keys = item.word(track, 0);
    // A key's last word, at byte 12, names a placement list. Three keys take 4 + 48 = 52 bytes;
    // the product is made in 64 bits because a count of 0x10000000 would wrap to 0 and pass.
    item.need(track, 4 + static_cast<u64>(keys) * kKeyBytes, track_at);
    for (u32 k = 0; k < keys; ++k) {
      place list{};
      if (item.fix(track.addr + 4 + kKeyBytes * k + 12, list)) fix_placements(item, list);
    }
  });
}

void fix_attributes(const loaded_item& item, u32 at, u32 record) {
  place set{};
  if (!item.fix(at, set)) return;
  guest_rec<level_data>(record)->attribute_set = set.addr;
  item.need(set, 4, at);
  walk_list(item, item.after(set, 4, at), [](place, u32, u32) {});
}

// Counts the 16-byte frames of a tile timer before the one whose first half is 0xFFFF.
u32 timer_frames(const loaded_item& item, place frames, u32 at) {
  for (u32 n = 0;; ++n) {
    // Asking for the frame before reading it stops the count at the item's end when no 0xFFFF
    // frame closes the list.
    item.need(frames, static_cast<u64>(kTileFrameBytes) * (n + 1), at);
    if (rd16(frames.addr + kTileFrameBytes * n) == 0xFFFF) return n;
  }
}

void fix_tiles(const loaded_item& item, u32 at, u32 record) {
  place descriptor{};
  if (!item.fix(at, descriptor)) return;
  item.need(descriptor, 8, at);
  place pages{}, timers{};
  // Pages are counted first because the timers are checked against the count; with no page list it
  // stays 0 and any timer is refused.
  u32 page_count = 0;
  if (item.fix(descriptor.addr, pages)) {
    guest_rec<level_data>(record)->tile_pages = pages.addr;
    walk_list(item, pages, [&](place page, u32 page_at, u32) {
      item.need(page, kTilePageBytes, page_at);
      ++page_count;
    });
  }
  if (!item.fix(descriptor.addr + 4, timers)) return;
  guest_rec<level_data>(record)->tile_timers = timers.addr;
  for (u32 i = 0;; ++i) {
    const u32 t = timers.addr + sizeof(tile_timer) * i;
    if (item.word(timers, sizeof(tile_timer) * i) == 0) return;
    item.need(timers, static_cast<u64>(sizeof(tile_timer)) * (i + 1), t);
    const place frames = need_fix(item, t, "a tile timer has no frames");
    const tile_timer timer = guest_read<tile_timer>(t);
    // Tile 70 means page 70 >> 5 = 2, entry 70 & 31 = 6, so at least three pages are needed;
    // level_step_tile_timers uses the same shift without a check.
    if ((timer.tile >> 5) >= page_count) item.refuse(t, "a tile timer's page is past the tile pages");
    // A list with no frames refuses every frame number, so the stepper's wrap to frame 0 lands on
    // a real frame.
    if (timer.frame >= timer_frames(item, frames, t))
      item.refuse(t, "a tile timer's frame is past its frames");
  }
}

void fix_animators(const loaded_item& item, place animators, u32 at) {
  place p{};
  for (u32 i = 0;; ++i) {
    const u32 a = animators.addr + sizeof(tile_animator) * i;
    if (item.word(animators, sizeof(tile_animator) * i) == 0) return;
    item.need(animators, static_cast<u64>(sizeof(tile_animator)) * (i + 1), at);
    place frames = need_fix(item, a, "an animator has no frames");
    const tile_animator animator = guest_read<tile_animator>(a);
    if (animator.target < 1 || animator.target >= kAnimTiles)
      item.refuse(a, "an animator's target is outside 1..699");
    u32 count = 0;
    for (;; ++count) {
      const u32 f = frames.addr + kAnimFrameBytes * count;
      if (item.word(frames, kAnimFrameBytes * count) == 0) break;
      item.need(frames, static_cast<u64>(kAnimFrameBytes) * (count + 1), f);
      item.fix(f, p);
      // Only an odd second word is resolved and moved 4 bytes on. An even one is left alone, so
      // when two animators name the same frames the 4 is not added twice to an even address.
      if (rd32(f + 4) & 1) wr32(f + 4, item.resolve(rd32(f + 4), f + 4).addr + 4);
    }
    if (animator.frame >= count) item.refuse(a, "an animator's frame is past its frames");
  }
}

void fix_anim_tiles(const loaded_item& item, u32 at) {
  place sets{};
  if (!item.fix(at, sets)) return;
  walk_list(item, sets, [&](place set, u32 set_at, u32 k) {
    if (k >= kAnimTileSets) item.refuse(set_at, "more than 64 animated-tile sets");
    item.need(set, 4, set_at);
    place animators{};
    const bool has_animators = item.fix(set.addr, animators);
    anim_tile_slots.set(k, has_animators ? animators.addr : 0);
    for (u32 i = 0;; ++i) {
      const u32 r = set.addr + 4 + kAnimRecordBytes * i;
      // Records follow the set's first word: {index, graphics, second graphics, value}. The index
      // is read as signed, so zero or a negative one ends the list.
      const i32 index = static_cast<i32>(item.word(set, 4 + kAnimRecordBytes * i));
      if (index < 1) break;
      if (static_cast<u32>(index) >= kAnimTiles) item.refuse(r, "an animated-tile index of 700 or more");
      item.need(set, 4 + static_cast<u64>(kAnimRecordBytes) * (i + 1), r);
      const place a = need_fix(item, r + 4, "an animated tile has no graphics");
      const place b = need_fix(item, r + 8, "an animated tile has no second graphics");
      // An index in use already is overwritten: the later record wins.
      const u32 entry = anim_tile_table + sizeof(anim_tile_entry) * index;
      // The second graphics address is stored 4 bytes on, the same form fix_animators gives an
      // animator's frames, because a frame later replaces the whole entry.
      guest_write(entry, anim_tile_entry{a.addr, b.addr + 4, rd32(r + 12)});
      tile_graphics_relocate(a.addr);
    }
    if (has_animators) fix_animators(item, animators, set.addr);
  });
}

void fix_objects(const loaded_item& item, u32 at, u32 table) {
  place groups{};
  // Cleared before the early return, so a map without object groups does not leave the previous
  // level's definitions published.
  object_definitions = 0;
  if (!item.fix(at, groups)) return;
  walk_list(item, groups, [&](place group, u32, u32 g) {
    if (g == 0) object_definitions = group.addr;
    for (u32 i = 0;; ++i) {
      const u32 pair = group.addr + kPlacementBytes * i;
      const u32 set = item.word(group, kPlacementBytes * i);
      if (set == 0) return;
      item.need(group, static_cast<u64>(kPlacementBytes) * (i + 1), pair);
      place built{};
      if (set & 1)
        wr32(pair, sprite_set_build(table, set));
      else
        item.fix(pair, built);  // built already: must lie inside the item
      place list{};
      if (item.fix(pair + 4, list)) fix_placements(item, list);
    }
  });
}

}  // namespace

void level_queue_chunks(u32 source, u32 record, u32 member) {
  // The record is reached through a word of the executable: one naming no memory ends the game.
  if (record == 0 || !guest_span_ok(record, sizeof(level_data))) {
    std::fprintf(stderr, "[data] the level record at 0x%08X is not in guest memory\n", record);
    std::fflush(stderr);
    crt_exit(kLoaderExitCode);
  }
  // The 32 bytes are the eight words up to tile_timers; the ninth, anim_tiles, is set below. A
  // zero map tells the sequencer to wait, and a zero tile_timers keeps the tile stepper idle while
  // loading.
  guest_fill(record, 0, 32);
  level_data* r = guest_rec<level_data>(record);
  r->anim_tiles = anim_tile_table;
  r->source = source;
  // Last, because for the intro it reads the source word back from the record to queue its member.
  level_start_begin(record, member);
}

u32 level_open_chunk(u32 source, u32 member, u32 table_word, u32 completion_word) {
  const u32 mark = hle_scratch_mark();
  const u32 open = hle_scratch(sizeof(open_member));
  // Stays 0 when the member cannot be opened, which then counts as skipped like a small one: 2047
  // bytes returns 0, 2048 is queued and returns 1. A caller has a completion word to wait on only
  // after a 1.
  u32 size = 0;
  if (file_open_member(source, open, member)) size = guest_read<open_member>(open).size;
  file_close_member(open);
  hle_scratch_release(mark);
  if (size <= kSmallMember) return 0;
  loader_queue(source, member, table_word, completion_word);
  return 1;
}

void level_setup_map(u32 record) {
  for (u32 i = 0; i < kAnimTiles; ++i) wr32(anim_tile_table + sizeof(anim_tile_entry) * i, 0);
  for (u32 k = 0; k < kAnimTileSets; ++k) anim_tile_slots.set(k, 0);
  const u32 table = guest_read<level_data>(record).map_blocks;
  const loaded_item item(table);
  place data = item.data();
  item.need(data, 4, data.addr);
  place header = need_fix(item, data.addr, "the map has no header");
  guest_rec<level_data>(record)->map = header.addr;
  // This goes first: its bounds check covers the whole 44-byte header, from which the fixers below
  // take their references.
  fix_blocks(item, header);
  const u32 h = header.addr;
  fix_tracks(item, field(h, offsetof(level_map_header, tracks)));
  fix_attributes(item, field(h, offsetof(level_map_header, attribute_set)), record);
  fix_tiles(item, field(h, offsetof(level_map_header, tile_descriptor)), record);
  fix_anim_tiles(item, field(h, offsetof(level_map_header, anim_sets)));
  fix_objects(item, field(h, offsetof(level_map_header, object_groups)), table);
}

void level_free_map(u32 record) {
  level_data* r = guest_rec<level_data>(record);
  const u32 table = r->map_blocks;
  r->map_blocks = 0;  // released once only
  loader_release_blocks(table);
}

void level_step_tile_timers(u32 record) {
  const level_data r = guest_read<level_data>(record);
  if (r.tile_timers == 0) return;
  for (u32 t = r.tile_timers; rd32(t) != 0; t += sizeof(tile_timer)) {
    tile_timer timer = guest_read<tile_timer>(t);
    timer.phase = step_phase(timer.phase, timer.rate);
    // The test is strict, so a phase of exactly 0x10000 waits. At rate 0x8000 from 0, the third
    // step reaches 0x18000, advances and leaves 0x8000; after that every second step advances. One
    // call moves a timer at most one frame, whatever the rate.
    if (timer.phase > static_cast<i32>(kPhaseStep)) {
      timer.phase -= kPhaseStep;
      timer.frame += 1;
      if (rd16(timer.frames + kTileFrameBytes * timer.frame) == 0xFFFF) timer.frame = 0;
      const u32 page = rd32(r.tile_pages + 4 * (timer.tile >> 5));
      for (u32 i = 0; i < kTileFrameBytes; i += 4)
        wr32(page + 16 * (timer.tile & 31) + i, rd32(timer.frames + kTileFrameBytes * timer.frame + i));
    }
    guest_write(t, timer);
  }
}

void level_step_anim_tiles() {
  for (u32 k = 0; k < kAnimTileSets; ++k) {
    const u32 list = anim_tile_slots.get(k);
    // Not the end of the slots: a set without animators leaves 0 here and later sets may have
    // some.
    if (list == 0) continue;
    for (u32 a = list; rd32(a) != 0; a += sizeof(tile_animator)) {
      tile_animator animator = guest_read<tile_animator>(a);
      animator.phase = step_phase(animator.phase, animator.rate);
      if (animator.phase > static_cast<i32>(kPhaseStep)) {
        animator.phase -= kPhaseStep;
        animator.frame += 1;
        if (rd32(animator.frames + kAnimFrameBytes * animator.frame) == 0) animator.frame = 0;
        const anim_tile_entry frame =
            guest_read<anim_tile_entry>(animator.frames + kAnimFrameBytes * animator.frame);
        guest_write(anim_tile_table + sizeof(anim_tile_entry) * animator.target, frame);
      }
      guest_write(a, animator);
    }
  }
}
