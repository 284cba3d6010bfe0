// Tile and object graphics: pixel blocks of a loaded member placed once in video memory at the
// reservation cursor, and the pictures tied to their places as they are linked.
#include <vector>

#include "game/flow/loader.h"
#include "game/gpu/vram_lib.h"
#include "game/render/member_refs.h"
#include "game/render/object_graphics.h"
#include "game/render/report.h"
#include "game/render/tiles.h"
#include "game/render/vram_cache.h"
#include "runtime/hle.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

using place = loaded_item::place;

// The lists a load resolved, for its upload pass; kept from load to load, so that a refusal,
// which leaves the load at the game's exit, leaves nothing behind.
std::vector<place> g_lists;

// Entries the last load placed: relocation hands out no more than these.
u32 g_tiles_placed = 0;
u32 g_objects_placed = 0;
void level_graphics_reset() {
  g_tiles_placed = 0;
  g_objects_placed = 0;
  g_lists.clear();
}
TOV_ON_RESET(level_graphics_reset);

// A list of the member, named by the word at `at`: inside the item's data (one in its block
// table is refused, since resolving it in place would overwrite the table the loader gives the
// blocks back by), and walked only as far as its 0 word inside its block (loaded_item).
place member_list(const loaded_item& item, u32 at, u32 ref) {
  if (item.names_table(ref)) item.refuse(at, "a list names the item's block table");
  return item.reach(ref, at);
}

// The item's first data word, right after its block table: the root reference's place.
u32 first_word(const loaded_item& item) { return item.table() + 4 * (item.blocks() + 1); }

// Resolves a list's words in place; its place is kept for the upload pass.
void resolve_list(const loaded_item& item, u32 item_table, place list, std::vector<place>& lists) {
  item.each_word(list, [item_table](u32 at, u32 word) { wr32(at, member_resolve_ref(item_table, word)); });
  lists.push_back(list);
}

// Reserves and uploads one pixel block ({u16 width, u16 height, pixels}); its place, or false
// for an empty block.
bool place_block(u32 block, i16& x, i16& y) {
  if (!guest_span_ok(block, 4)) return false;
  const u16 width = rd16(block), height = rd16(block + 2);
  if (width == 0) return false;
  const u32 mark = hle_scratch_mark();
  const u32 rect = hle_scratch(sizeof(vram_rect));
  guest_write(rect, vram_rect{0, 0, static_cast<i16>(width), static_cast<i16>(height)});
  vram_reserve_area(rect);
  vram_upload_rect(rect, block + 4);
  const vram_rect r = guest_read<vram_rect>(rect);
  hle_scratch_release(mark);
  x = r.x;
  y = r.y;
  return true;
}

void write_place(u32 entry, i16 x, i16 y) {
  wr16(entry + 4, static_cast<u16>(x));
  wr16(entry + 6, static_cast<u16>(y));
}

void write_texels(u32 entry, u32 depth) {
  const i16 x = static_cast<i16>(rd16(entry + 4)), y = static_cast<i16>(rd16(entry + 6));
  wr16(entry, placement_page_word(x, y, depth));
  wr8(entry + 2, placement_u(x, depth));
  wr8(entry + 3, static_cast<u8>(y & 255));
}

// The object-graphics table: lists grouped by 0 words, ended by the second 0 word, which must
// come inside the table's block as a list's does.
template <class F>
void each_object_list(const loaded_item& item, place table, F&& f) {
  u32 zeros = 0;
  for (u64 i = 0; zeros < 2; ++i) {
    item.need(table, 4 * i + 4, table.addr);
    const u32 at = table.addr + static_cast<u32>(4 * i), word = rd32(at);
    if (word == 0)
      ++zeros;
    else
      f(at, word);
  }
}

[[noreturn]] void load_interior(u32 entry) {
  hle_fatal("sprite_graphics_load: interior entry 0x%08X entered from outside its routine", entry);
}
RECOMP_ENTRY(0x440F06, load_interior);
RECOMP_ENTRY(0x440FAF, load_interior);

}  // namespace

void tile_graphics_load(u32 item, u32 ref) {
  const loaded_item it(item);
  const place root = member_list(it, first_word(it), ref);
  std::vector<place>& lists = g_lists;
  lists.clear();
  it.each_word(root, [&](u32 at, u32 word) {
    const place list = member_list(it, at, word);
    wr32(at, list.addr);
    resolve_list(it, item, list, lists);
  });
  tile_placement_base = tile_placement_table;
  u32 k = 0, surplus = 0;
  for (const place& list : lists) {
    it.each_word(list, [&](u32, u32 block) {
      i16 x, y;
      if (k >= kTileEntries) {
        if (guest_span_ok(block, 2) && rd16(block) != 0) ++surplus;
        return;
      }
      if (!place_block(block, x, y)) return;
      write_place(tile_placement_table + 8 * k, x, y);
      ++k;
    });
  }
  if (surplus)
    render_report("tile_graphics_load: %d pixel blocks past the 700 places are not placed\n", {surplus});
  g_tiles_placed = k;
  loader_release_blocks(item);
  tile_placement_next = 0;
}

void tile_graphics_relocate(u32 picture) {
  if (!guest_span_ok(picture, kPictureRects + 2)) return;
  const sprite_picture p = guest_read<sprite_picture>(picture);
  if (p.slot >= 0 || static_cast<i16>(rd16(picture + kPictureRects)) == 0) return;
  const u32 i = tile_placement_next, base = tile_placement_base;
  if (base == 0 || i >= g_tiles_placed) return;  // no place left: the picture stays unplaced
  tile_placement_next = i + 1;
  guest_rec<sprite_picture>(picture)->slot = static_cast<i16>(i);
  write_texels(base + 8 * i, p.flags & kPictureDepthMask);
}

void tile_graphics_free() {
  if (tile_placement_base != 0) tile_placement_base = 0;
}

void sprite_graphics_load(u32 item, u32 ref) {
  const loaded_item it(item);
  const place table = member_list(it, first_word(it), ref);
  std::vector<place>& lists = g_lists;
  lists.clear();
  each_object_list(it, table, [&](u32 at, u32 word) {
    const place list = member_list(it, at, word);
    wr32(at, list.addr);
    resolve_list(it, item, list, lists);
  });
  sprite_fixed_slot_base = sprite_fixed_slot_table;
  u32 k = 0, surplus = 0;
  for (const place& list : lists) {
    it.each_word(list, [&](u32, u32 graphic) {
      i16 x, y;
      if (k >= kFixedSlotEntries) {
        if (guest_span_ok(graphic, 2) && rd16(graphic) != 0) ++surplus;
        return;
      }
      if (!place_block(graphic, x, y)) return;
      write_place(sprite_fixed_slot_table + 8 * k, x, y);
      ++k;
    });
  }
  if (surplus)
    render_report("sprite_graphics_load: %d graphics past the 1000 places are not placed\n", {surplus});
  g_objects_placed = k;
  loader_release_blocks(item);
  sprite_fixed_slot_next = 0;
}

void sprite_graphics_relocate(u32 picture) {
  if (!guest_span_ok(picture, kPictureRects)) return;
  const sprite_picture p = guest_read<sprite_picture>(picture);
  if (p.slot >= 0 || !(p.flags & kPictureFixed)) return;
  const u32 rects = sprite_picture_rect_count(picture), next = sprite_fixed_slot_next;
  const u32 base = sprite_fixed_slot_base;
  if (base == 0 || next + rects > g_objects_placed) return;  // no places left: stays unplaced
  guest_rec<sprite_picture>(picture)->slot = static_cast<i16>(next);
  for (u32 r = 0; r < rects; ++r) write_texels(base + 8 * (next + r), p.flags & kPictureDepthMask);
  sprite_fixed_slot_next = next + rects;
}

void sprite_graphics_free() {
  if (sprite_fixed_slot_base != 0) sprite_fixed_slot_base = 0;
}
