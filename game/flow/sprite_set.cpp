/*
 * Turns a loaded sprite set into linked data by replacing packed references, marked by a set low
 * bit, with addresses, and later hands back the video-memory slots its pieces hold.
 * sprite_set_build goes down from scripts and animations to frames, box tables and pieces,
 * checking frames, pieces and box tables against the item before it reads them. Converted words
 * are recognised and left alone, so a shared record or a repeated build is not converted twice.
 * sprite_set_release depends on the linked addresses, so it comes after the build and walks the
 * same zero-ended lists with guarded reads.
 */
#include "game/flow/sprite_set.h"

#include <cstddef>

#include "game/flow/loader.h"
#include "game/flow/pending.h"
#include "game/platform/ui_strings.h"
#include "runtime/guest_mem.h"

namespace {

using place = loaded_item::place;

constexpr u32 kFrameBytes = sizeof(sprite_frame);
constexpr u32 kPieceBytes = sizeof(sprite_piece);

// A script begins with a run of label words, byte offsets from its start; a word above 65,535
// (an address: the run was converted already) or zero ends it.
void convert_labels(const loaded_item& item, place script) {
  // A script at 0x500000 whose first label is 0x20 gets 0x500020 in that word. On a second build
  // the word is above the limit, so the run ends there and the base is not added again.
  for (u32 i = 0;; ++i) {
    const u32 at = script.addr + 4 * i;
    const u32 label = item.word(script, 4 * i);
    if (label == 0 || label > kScriptLabelMax) return;
    place target = script;
    // One byte more than the label is asked for, because the byte the label points at must itself
    // lie in the item: label 0x20 needs 0x21 bytes.
    item.need(target, static_cast<u64>(label) + 1, at);
    wr32(at, script.addr + label);
  }
}

void link_pieces(const loaded_item& item, place list) {
  for (u32 i = 0;; ++i) {
    const u32 at = list.addr + 4 * i;
    if (item.word(list, 4 * i) == 0) return;
    place piece{};
    item.fix(at, piece);
    item.need(piece, kPieceBytes, at);
    const u32 picture_at = piece.addr + offsetof(sprite_piece, picture);
    // Frames can share a piece, so the same one may be reached again within a single build;
    // without this test its graphics would be relocated twice.
    if ((rd32(picture_at) & 1) == 0) continue;  // built already
    place picture{};
    item.fix(picture_at, picture);
    const u32 palette_at = piece.addr + offsetof(sprite_piece, palette);
    // A palette that resolves to 0x500100 is stored as 0x500104, and sprite_set_release passes
    // that stored word on unchanged.
    if (rd32(palette_at) & 1) wr32(palette_at, item.resolve(rd32(palette_at), palette_at).addr + 4);
    sprite_graphics_relocate(picture.addr);
  }
}

void link_frame(const loaded_item& item, place frame, u32 at) {
  item.need(frame, kFrameBytes, at);
  const u32 f = frame.addr;
  const u32 flags = rd32(f + offsetof(sprite_frame, flags));
  place p{};
  // Both tests are needed: without the flag bit the word is no reference, and with the low bit
  // clear it is already an address.
  if ((flags & 1) && (rd32(f + offsetof(sprite_frame, link_a)) & 1))
    item.fix(f + offsetof(sprite_frame, link_a), p);
  if ((flags & 2) && (rd32(f + offsetof(sprite_frame, link_b)) & 1))
    item.fix(f + offsetof(sprite_frame, link_b), p);
  place boxes{};
  const bool has_boxes = item.fix(f + offsetof(sprite_frame, boxes), boxes, true);
  if (rd32(f + offsetof(sprite_frame, extra)) & 1) item.fix(f + offsetof(sprite_frame, extra), p);
  place pieces{};
  const bool has_pieces = item.fix(f + offsetof(sprite_frame, pieces), pieces, true);
  // The zero is also what makes sprite_set_release pass over this frame.
  if (!has_pieces) wr32(f + offsetof(sprite_frame, pieces), 0);  // no reference: no pieces
  if (has_boxes) {
    item.need(boxes, 8, f + offsetof(sprite_frame, boxes));
    // This is a last index, not a count: 2 asks for 12 bytes and visits entries 0, 1 and 2, while
    // -1 means an empty table.
    const i32 last = static_cast<i32>(rd32(boxes.addr));
    place table{};
    if (item.fix(boxes.addr + 4, table, true)) {
      if (last >= 0) item.need(table, 4 * (static_cast<u64>(last) + 1), boxes.addr + 4);
      for (i64 j = 0; j <= last; ++j) {
        const u32 entry = table.addr + 4 * static_cast<u32>(j);
        if (rd32(entry) & 1) item.fix(entry, p);
      }
    }
  }
  if (has_pieces) link_pieces(item, pieces);
}

// Walks a list of references up to its closing zero word, fixing each entry and handing its
// place to `visit`.
template <class Visit>
void walk_list(const loaded_item& item, place list, Visit visit) {
  for (u32 i = 0;; ++i) {
    const u32 at = list.addr + 4 * i;
    if (item.word(list, 4 * i) == 0) return;
    place entry{};
    item.fix(at, entry);
    visit(entry, at, i);
  }
}

}  // namespace

u32 sprite_set_build(u32 table, u32 set_ref) {
  const loaded_item item(table, "sprite set", set_ref);
  place header = item.resolve(set_ref, table);
  item.need(header, sizeof(sprite_set), header.addr);
  const u32 h = header.addr;
  app_debug_stub(h);
  place animations{}, scripts{}, extra{};
  const bool has_animations = item.fix(h + offsetof(sprite_set, animations), animations);
  const bool has_scripts = item.fix(h + offsetof(sprite_set, scripts), scripts);
  // The word is touched only when has_table is non-zero; otherwise its content is not a reference.
  if (rd32(h + offsetof(sprite_set, has_table)) != 0) item.fix(h + offsetof(sprite_set, table), extra);
  if (has_scripts) walk_list(item, scripts, [&](place script, u32, u32) { convert_labels(item, script); });
  if (has_animations) {
    walk_list(item, animations, [&](place animation, u32, u32) {
      walk_list(item, animation, [&](place frame, u32 at, u32) { link_frame(item, frame, at); });
    });
  }
  return h;
}

namespace {
// The word at `at` when it lies in guest memory: the release walks a set whose words the build
// (or damage to the item since) may have left naming anything.
bool read_word(u32 at, u32& v) {
  if (!guest_span_ok(at, 4)) return false;
  v = rd32(at);
  return true;
}
}  // namespace

void sprite_set_release(u32 set) {
  u32 animations = 0;
  if (!read_word(set + offsetof(sprite_set, animations), animations) || animations == 0)
    return;  // a set without animations holds no pieces
  // Each level stops at a zero word or at the first address that cannot be read, so a broken inner
  // list is cut short and the walk goes on with the next entry of the list above it.
  for (u32 a = animations, frames = 0; read_word(a, frames) && frames != 0; a += 4) {
    for (u32 f = frames, frame = 0; read_word(f, frame) && frame != 0; f += 4) {
      u32 pieces = 0;
      if (!read_word(frame + offsetof(sprite_frame, pieces), pieces) || pieces == 0) continue;
      for (u32 p = pieces, piece = 0; read_word(p, piece) && piece != 0; p += 4) {
        u32 picture = 0, palette = 0;
        if (read_word(piece + offsetof(sprite_piece, picture), picture) && picture != 0)
          vram_cache_release_picture(picture);
        if (read_word(piece + offsetof(sprite_piece, palette), palette) && palette != 0)
          vram_cache_release_palette(palette);
      }
    }
  }
}
