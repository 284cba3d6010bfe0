/*
 * Keeps pictures and palettes in fixed video-memory slots, with one pool for pictures and one for
 * each palette size. The slots of a pool form a ring around a sentinel, most recently used first:
 * a hit moves the slot to the front, a miss takes the last one, clears its former owner's slot
 * field and queues an upload. A slot's owner is the guest address of that 16-bit field, so the two
 * refer to each other and must change together. vram_cache_init must run before the fetches, and
 * reserving an area pulls picture slots out of the ring.
 */
#include "game/render/vram_cache.h"

#include <algorithm>
#include <cstring>

#include "game/gpu/vram_lib.h"
#include "game/render/arena.h"
#include "game/render/report.h"
#include "graphics/display_packet.h"
#include "graphics/video_memory.h"
#include "runtime/hle.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

// Guest address of three 8-byte link pairs, one per pool in the order of kPools; 0 until
// sentinel() first needs them.
u32 g_vram_sentinels = 0;

namespace {

struct pool {
  u32 table, count;
};
enum : u32 { kPoolPictures = 0, kPoolPalette16 = 1, kPoolPalette256 = 2 };
constexpr pool kPools[3] = {
    {picture_slot_table, kPictureSlots},
    {palette16_slot_table, kPalette16Slots},
    {palette256_slot_table, kPalette256Slots},
};

// Where vram_reserve_area tries its next rectangle, and the widest rectangle in the current
// column, which is how far x moves once the column is full.
struct reserve_cursor {
  i16 x, y, column_width;
};
reserve_cursor g_cursor = {320, 0, 0};

// A sentinel consists of just these two words, so both offsets must stay within its 8 bytes.
constexpr u32 kNext = offsetof(vram_slot, next), kPrevious = offsetof(vram_slot, previous);

u32 next_of(u32 s) { return rd32(s + kNext); }
u32 previous_of(u32 s) { return rd32(s + kPrevious); }

[[gnu::cold, gnu::noinline]] void make_sentinels() {
  g_vram_sentinels = hle_alloc_guest(8 * 3);
  if (!g_vram_sentinels) hle_fatal("vram_cache: cannot allocate the slot lists");
  // A sentinel linked to itself is an empty list; vram_cache_reset adds the slots.
  for (u32 i = 0; i < 3; ++i) {
    wr32(g_vram_sentinels + 8 * i + kNext, g_vram_sentinels + 8 * i);
    wr32(g_vram_sentinels + 8 * i + kPrevious, g_vram_sentinels + 8 * i);
  }
}

u32 sentinel(u32 which) {
  if (!g_vram_sentinels) [[unlikely]]
    make_sentinels();
  return g_vram_sentinels + 8 * which;
}

vram_slot* slot_rec(u32 s) { return guest_rec<vram_slot>(s); }
u32 slot_at(u32 which, u32 n) { return kPools[which].table + n * sizeof(vram_slot); }

// The slot's own links stay as they were, so the caller must insert it again or mark it as
// withdrawn.
void unlink(u32 s) {
  const u32 n = next_of(s), p = previous_of(s);
  wr32(p + kNext, n);
  wr32(n + kPrevious, p);
}

// The slot must be off the list. An empty list needs no special case, since first is then the
// sentinel itself.
void insert_front(u32 list, u32 s) {
  const u32 first = next_of(list);
  wr32(s + kNext, first);
  wr32(s + kPrevious, list);
  wr32(first + kPrevious, s);
  wr32(list + kNext, s);
}

void move_front(u32 list, u32 s) {
  if (next_of(list) == s) return;
  unlink(s);
  insert_front(list, s);
}

// Moving run[0], run[1], ... to the front in turn leaves a list as it was when it already
// begins list, run[n - 1], ..., run[0] with both links of each consistent: a resident run drawn
// again (the usual case) then needs no store. The walk that built the run proved each
// run[i].previous == run[i + 1]; everything read here is touched by the moves anyway.
bool run_in_front(u32 list, const u32* run, u32 n) {
  if (n < 2 || next_of(list) != run[n - 1] || previous_of(run[n - 1]) != list) return false;
  for (u32 k = n - 1; k > 0; --k)
    if (next_of(run[k]) != run[k - 1]) return false;
  return previous_of(next_of(run[0])) == run[0];
}

// A slot withdrawn for a reserved area is on no list (its next link is 0): a picture that still
// names one is damaged, and moving that slot would write through its zero links.
bool names_withdrawn_slot(u32 picture, u32 s) {
  if (next_of(s) != 0) [[likely]]
    return false;
  render_report("vram_cache: picture %08x names withdrawn slot %d\n",
                {picture, static_cast<u32>((s - picture_slot_table) / sizeof(vram_slot))});
  return true;
}

// The slot's occupant forgets its residency.
void tell_owner(u32 s) {
  vram_slot* r = slot_rec(s);
  // Writing -1 makes the owner's next fetch a miss. Clearing owner afterwards keeps a later
  // eviction from writing to that field again.
  if (r->owner) {
    wr16(r->owner, 0xFFFF);
    r->owner = 0;
  }
}

// The least recently used slot of a list, 0 when the list is empty.
u32 least_recent(u32 list) {
  const u32 s = previous_of(list);
  return s == list ? 0 : s;
}

// Bytes of one rectangle's pixel data at a depth (rows of w8 texels).
u32 rect_data_bytes(u32 rect, u32 depth) {
  // Widths round up to 8 texels: a 13 by 20 rectangle has 16-texel rows, so 160 bytes at depth 0,
  // 320 at depth 1 and 640 at depth 2.
  const u32 w8 = (rd8(rect + offsetof(sprite_picture_rect, width)) + 7u) & ~7u;
  const u32 h = rd8(rect + offsetof(sprite_picture_rect, height));
  return depth == 0 ? h * w8 / 2 : depth == 1 ? h * w8 : h * w8 * 2;
}

u32 rect_at(u32 picture, u32 i) { return picture + kPictureRects + i * sizeof(sprite_picture_rect); }
i16 rect_offset(u32 rect) { return static_cast<i16>(rd16(rect)); }

// Checks shared by both picture fetches; the picture's depth, or -1 after a report.
int picture_usable(u32 picture, u32 rects) {
  if (rects == 0) {
    render_report("vram_cache: picture %08x is empty\n", {picture});
    return -1;
  }
  const i16 field = guest_rec<sprite_picture>(picture)->slot;
  // -1 means not resident and passes. Other values outside the table are refused, because the
  // fetches turn the field straight into a slot address.
  if (field < -1 || field >= static_cast<i16>(kPictureSlots)) {
    render_report("vram_cache: picture %08x has slot %d\n", {picture, static_cast<u32>(field)});
    return -1;
  }
  const u32 depth = guest_rec<sprite_picture>(picture)->flags & kPictureDepthMask;
  if (depth == kDepthNone) {
    render_report("vram_cache: picture %08x has depth 3\n", {picture});
    return -1;
  }
  return static_cast<int>(depth);
}

// Unpacks `size` bytes of a packed picture into arena scratch; the block, or 0 when it cannot
// fit the arena.
u32 unpack_to_arena(u32 picture, u32 stream, u32 size) {
  if (size > packet_arena_bytes()) {
    render_report("vram_cache: picture %08x needs %d bytes\n", {picture, size});
    return 0;
  }
  const u32 block = packet_alloc(size);
  // The decoder only reports a bad stream, so the block is returned even when it was not filled to
  // the end.
  vram_cache_decode_rle(block, stream, size);
  return block;
}

void cache_module_reset() {
  // Zero also makes the next sentinel() call allocate a new set.
  g_vram_sentinels = 0;  // the guest heap is emptied after the modules
  g_cursor = {320, 0, 0};
}
TOV_ON_RESET(cache_module_reset);

// Jump targets inside the fetches, reached only by the routines' own jumps.
[[noreturn]] void fetch_interior(u32 entry) {
  hle_fatal("vram cache fetch: interior entry 0x%08X entered from outside its routine", entry);
}
RECOMP_ENTRY(0x43E661, fetch_interior);
RECOMP_ENTRY(0x43E68C, fetch_interior);
RECOMP_ENTRY(0x43E6B4, fetch_interior);
RECOMP_ENTRY(0x43E70A, fetch_interior);
RECOMP_ENTRY(0x43EB1F, fetch_interior);
RECOMP_ENTRY(0x43EE3E, fetch_interior);

}  // namespace

void vram_cache_init() {
  for (u32 i = 0; i < kPictureSlots; ++i) {
    vram_slot* r = slot_rec(slot_at(kPoolPictures, i));
    // Columns of 15 slots, each 16 units wide and 32 lines high, which leaves the lines from 480
    // down to the palettes. Slot 16 lands at (336, 32).
    r->x = static_cast<i16>(320 + 16 * (i / 15));
    r->y = static_cast<i16>(32 * (i % 15));
    // Cleared before the reset below, whose tell_owner would otherwise write through whatever the
    // field held.
    r->owner = 0;
    r->v = static_cast<u8>(r->y);
    r->previous = slot_at(kPoolPictures, i);  // listed (any non-zero value)
  }
  for (u32 i = 0; i < kPalette16Slots; ++i) {
    vram_slot* r = slot_rec(slot_at(kPoolPalette16, i));
    r->x = static_cast<i16>(320 + 16 * (i / 32));
    r->y = static_cast<i16>(480 + i % 32);
    r->owner = 0;
    // A palette's page word depends on its position alone, so it is worked out once here and the
    // fetches return it unchanged.
    r->page = vram_palette_word(r->x, r->y);
  }
  for (u32 i = 0; i < kPalette256Slots; ++i) {
    vram_slot* r = slot_rec(slot_at(kPoolPalette256, i));
    r->x = static_cast<i16>(512 + 256 * (i / 32));
    r->y = static_cast<i16>(480 + i % 32);
    r->owner = 0;
    r->page = vram_palette_word(r->x, r->y);
  }
  vram_cache_reset(1);
}

// Rebuilds the three rings in table order and makes every listed slot's owner forget it, so all
// pictures and palettes upload again on their next fetch. Slots withdrawn for good stay out; the
// other withdrawn ones come back only when full is non-zero.
void vram_cache_reset(u32 full) {
  for (u32 which = 0; which < 3; ++which) {
    const u32 list = sentinel(which);
    u32 last = list;
    for (u32 i = 0; i < kPools[which].count; ++i) {
      const u32 s = slot_at(which, i);
      // The links double as state: previous is 0 for a slot withdrawn permanently, next alone is 0
      // for one withdrawn until a full reset. The test reads the old links, as a slot's next is
      // rewritten only after the following one is found.
      if (which == kPoolPictures && (previous_of(s) == 0 || (full == 0 && next_of(s) == 0))) continue;
      wr32(last + kNext, s);
      wr32(s + kPrevious, last);
      last = s;
      tell_owner(s);
    }
    // Closes the ring. If no slot was taken, last is still the sentinel and it links to itself.
    wr32(last + kNext, list);
    wr32(list + kPrevious, last);
  }
  g_cursor.x = 320;
  g_cursor.y = 0;
  frame_buffer_index = 0;
  display_chains_restart(0);
}

// Fetches a picture by its first rectangle alone and returns the slot's address, or 0 after a
// report.
u32 vram_cache_fetch_picture(u32 picture) {
  if (!guest_span_ok(picture, kPictureRects + sizeof(sprite_picture_rect))) {
    render_report("vram_cache: picture %08x is not readable\n", {picture});
    return 0;
  }
  const u32 first = rect_at(picture, 0);
  // A data offset of 0 in the first rectangle marks a picture with nothing to show.
  const int depth = picture_usable(picture, rect_offset(first) != 0 ? 1 : 0);
  if (depth < 0) return 0;
  sprite_picture* p = guest_rec<sprite_picture>(picture);
  const u32 list = sentinel(kPoolPictures);
  if (p->slot >= 0) {
    const u32 s = slot_at(kPoolPictures, static_cast<u32>(p->slot));
    if (names_withdrawn_slot(picture, s)) return 0;
    move_front(list, s);
    return s;
  }
  const bool packed = (p->flags & kPicturePacked) != 0;
  const u32 size = packed ? rect_data_bytes(first, static_cast<u32>(depth)) : 0;
  // Tested before a slot is taken, so a picture that is too big evicts nothing.
  if (size > packet_arena_bytes()) {
    render_report("vram_cache: picture %08x needs %d bytes\n", {picture, size});
    return 0;
  }
  const u32 s = least_recent(list);
  if (!s) {
    render_report("vram_cache: no picture slot is listed\n");
    return 0;
  }
  tell_owner(s);
  unlink(s);
  slot_rec(s)->owner = picture + offsetof(sprite_picture, slot);
  p->slot = static_cast<i16>((s - picture_slot_table) / sizeof(vram_slot));
  u32 source = picture;
  // Rectangle offsets count from the picture's start as if the pixels lay unpacked at byte 36.
  // Moving the base back by 36 makes offset 36 the first byte of the block.
  if (packed) source = unpack_to_arena(picture, picture + 36, size) - 36;
  upload_queue_add(s, first, source, static_cast<u32>(depth));
  insert_front(list, s);
  return s;
}

u32 vram_cache_fetch_picture_alt(u32 picture) {
  return vram_cache_fetch_picture_counted(picture, sprite_picture_rect_count(picture));
}

// Fetches a picture of several rectangles, one slot each, and returns the first rectangle's slot;
// the others follow through the previous links. Both the hit and the miss end with the run at the
// front of the list in reverse order, which that walk depends on.
u32 vram_cache_fetch_picture_counted(u32 picture, u32 rects) {
  const int depth = picture_usable(picture, rects);
  if (depth < 0) return 0;
  sprite_picture* p = guest_rec<sprite_picture>(picture);
  const u32 list = sentinel(kPoolPictures);
  u32 run[kMaxPictureRects];
  if (p->slot >= 0) {
    // The run: each slot's previous is the next rectangle's slot, as the miss linked them.
    run[0] = slot_at(kPoolPictures, static_cast<u32>(p->slot));
    if (names_withdrawn_slot(picture, run[0])) return 0;
    u32 n = 1;
    for (u32 s = previous_of(run[0]); n < rects && vram_is_picture_slot(s); s = previous_of(s)) run[n++] = s;
    if (!run_in_front(list, run, n))
      for (u32 i = 0; i < n; ++i) move_front(list, run[i]);
    return run[0];
  }
  u32 size = 0, source = picture;
  const u32 stream = rect_at(picture, rects) + sizeof(sprite_picture_rect);
  const bool packed = (p->flags & kPicturePacked) != 0;
  if (packed) {
    i32 highest = 0;
    for (u32 i = 0; i < rects; ++i) {
      const u32 rect = rect_at(picture, i);
      // Rectangles may share pixels, so only an offset above all earlier ones adds to the size.
      // With offsets 36, 196 and 36 and 160 bytes each, the total is 320.
      if (rect_offset(rect) > highest) {
        highest = rect_offset(rect);
        size += rect_data_bytes(rect, static_cast<u32>(depth));
      }
    }
    if (size > packet_arena_bytes()) {
      render_report("vram_cache: picture %08x needs %d bytes\n", {picture, size});
      return 0;
    }
  }
  // Enough listed slots for the whole run, before any is taken.
  u32 s = list;
  // Collects from the least recently used end without changing anything, so running out of slots
  // leaves the cache as it was.
  for (u32 i = 0; i < rects; ++i) {
    s = previous_of(s);
    if (s == list) {
      render_report("vram_cache: no %d picture slots are listed\n", {rects});
      return 0;
    }
    run[i] = s;
  }
  // The same shift of base as for a single rectangle, with the stream's distance from the picture
  // in place of 36.
  if (packed) source = picture + (unpack_to_arena(picture, stream, size) - stream);
  for (u32 i = 0; i < rects; ++i) {
    tell_owner(run[i]);
    upload_queue_add(run[i], rect_at(picture, i), source, static_cast<u32>(depth));
  }
  // Only the first slot records the picture. It is the oldest of the run in the list, so eviction
  // reaches it before the others and the picture forgets the whole run in time.
  slot_rec(run[0])->owner = picture + offsetof(sprite_picture, slot);
  p->slot = static_cast<i16>((run[0] - picture_slot_table) / sizeof(vram_slot));
  for (u32 i = 0; i < rects; ++i) move_front(list, run[i]);
  return run[0];
}

// Takes the address of a palette's colours, whose pool byte and slot field lie just before it, and
// returns the palette's page word, or 0 on failure. A pool byte of 0 selects 16 colours, anything
// else 256.
u32 vram_cache_fetch_palette_full(u32 handle) {
  if (!guest_span_ok(handle - kPalettePoolByte, kPalettePoolByte)) {
    render_report("vram_cache: palette %08x is not readable\n", {handle});
    return 0;
  }
  const u32 which = rd8(handle - kPalettePoolByte) == 0 ? kPoolPalette16 : kPoolPalette256;
  const u32 field_at = handle - kPaletteSlotField;
  const i16 field = static_cast<i16>(rd16(field_at));
  if (field < -1 || field >= static_cast<i16>(kPools[which].count)) {
    render_report("vram_cache: palette %08x has slot %d\n", {handle, static_cast<u32>(field)});
    return 0;
  }
  const u32 list = sentinel(which);
  if (field >= 0) {
    // There is no test for a withdrawn slot as with pictures, because vram_reserve_rect takes
    // slots from the picture list alone.
    const u32 s = slot_at(which, static_cast<u32>(field));
    move_front(list, s);
    return slot_rec(s)->page;
  }
  const u32 s = least_recent(list);
  if (!s) return 0;  // palette pools are always listed after vram_cache_init
  tell_owner(s);
  slot_rec(s)->owner = field_at;
  wr16(field_at, static_cast<u16>((s - kPools[which].table) / sizeof(vram_slot)));
  const u32 node = packet_alloc(sizeof(upload_node));
  upload_node* n = guest_rec<upload_node>(node);
  n->next = 0;
  n->x = slot_rec(s)->x;
  n->y = slot_rec(s)->y;
  n->width = which == kPoolPalette16 ? 16 : 256;
  n->height = 1;
  // The node holds the address, not the colours, so they must stay in place until the queue has
  // been carried out.
  n->pixels = handle;
  chain_append(upload_tail, node);
  move_front(list, s);
  return slot_rec(s)->page;
}

// Cuts the tie between picture and slot from both sides. Without it, a later eviction would write
// -1 into memory that may no longer hold the picture. The slot keeps its place in the list and is
// reused in turn.
void vram_cache_release_picture(u32 picture) {
  if (!guest_span_ok(picture, kPictureRects)) return;
  sprite_picture* p = guest_rec<sprite_picture>(picture);
  if (p->slot < 0 || p->slot >= static_cast<i16>(kPictureSlots)) return;
  slot_rec(slot_at(kPoolPictures, static_cast<u32>(p->slot)))->owner = 0;
  p->slot = -1;
}
RECOMP_CDECL(vram_cache_release_picture_address, vram_cache_release_picture);

void vram_cache_release_palette(u32 handle) {
  if (!guest_span_ok(handle - kPalettePoolByte, kPalettePoolByte)) return;
  const u32 which = rd8(handle - kPalettePoolByte) == 0 ? kPoolPalette16 : kPoolPalette256;
  const i16 field = static_cast<i16>(rd16(handle - kPaletteSlotField));
  if (field < 0 || field >= static_cast<i16>(kPools[which].count)) return;
  // Both sides are cleared here too, so that a later eviction does not write to a palette that is
  // gone.
  slot_rec(slot_at(which, static_cast<u32>(field)))->owner = 0;
  wr16(handle - kPaletteSlotField, 0xFFFF);
}
RECOMP_CDECL(vram_cache_release_palette_address, vram_cache_release_palette);

// Queues one rectangle's pixels for its slot and sets the slot's u, v and page for drawing.
// Video-memory x counts 16-bit units, so a 16-unit slot holds 64, 32 or 16 texels across at depths
// 0, 1 and 2.
void upload_queue_add(u32 slot, u32 rect, u32 source, u32 depth) {
  const u32 node = packet_alloc(sizeof(upload_node));
  chain_append(upload_tail, node);
  vram_slot* s = slot_rec(slot);
  const sprite_picture_rect* r = guest_rec<sprite_picture_rect>(rect);
  upload_node* n = guest_rec<upload_node>(node);
  n->next = 0;
  n->x = s->x;
  n->y = s->y;
  n->height = r->height;
  if (r->height < 32) ++n->y;
  // One unit of margin before a picture narrower or lower than its slot: the mirrored quads
  // sample one texel before the origin.
  const u32 w8 = (r->width + 7u) & ~7u;
  u32 u = 0;
  if (depth == 0) {
    n->width = static_cast<i16>(w8 / 4);
    if (w8 < 64) ++n->x;
    // u is the texel column within the 64-unit page: a narrow picture in the slot at x 336 starts
    // at 337, and 337 * 4 = 1348 leaves 68.
    u = (static_cast<u32>(n->x) * 4) & 0xFF;
  } else if (depth == 1) {
    n->width = static_cast<i16>(w8 / 2);
    if (w8 < 32) ++n->x;
    u = (static_cast<u32>(n->x) * 2) & 0x7E;
  } else {
    n->width = static_cast<i16>(w8);
    // w8 is a multiple of 8, so this catches a width of 8 and shifts it by two units.
    if (w8 < 14) n->x = static_cast<i16>(n->x + 2);
    u = static_cast<u32>(n->x) & 0x3F;
  }
  s->v = static_cast<u8>(n->y);
  s->u = static_cast<u8>(u);
  // Taken from the slot's own corner, since the margin does not leave the slot. A slot at (336,
  // 288) at depth 1 gives 5 | 0x10 | 0x80 = 0x95.
  s->page = static_cast<u16>(((s->x >> 6) & 15) | ((s->y >> 4) & 0x10) | (depth << 7));
  n->pixels = source + static_cast<u32>(static_cast<i32>(r->data_offset));
}

// Unpacks words steered by control bytes. The stream's first word is the offset of the data words;
// control bytes start at byte 4. The low 7 bits of a control byte count words, 0 standing for 128,
// and the top bit repeats one data word instead of copying several. So 0x83 writes one word three
// times, and 0x03 copies three words.
void vram_cache_decode_rle(u32 destination, u32 stream, u32 size) {
  // Each run reads at most what it writes, plus one word for a cut run: when the control bytes
  // and data words are there as a whole, the runs need no check of their own. Streams keep their
  // control bytes right before their data, so one span from the stream's start usually covers
  // both; otherwise each area is checked apart.
  const u32 runs_max = (size + 3) / 4;
  // Header, control bytes, up to 3 bytes of padding, the data and one spare word: 136 bytes for a
  // size of 100. The sum is 64-bit so that a huge size cannot wrap and pass the check.
  const u64 usual = 4 + static_cast<u64>(runs_max) + 3 + 4 * static_cast<u64>(runs_max) + 4;
  const bool usual_ok = usual <= 0xFFFFFFFFu && guest_span_ok(stream, static_cast<u32>(usual));
  if (!guest_span_ok(destination, size) || (!usual_ok && !guest_span_ok(stream, 4))) {
    render_report("vram_cache: run-length stream %08x cannot be unpacked\n", {stream});
    return;
  }
  u8* out = guest_host(destination);
  const u32 data_offset = rd32(stream);
  u32 control = stream + 4, data = stream + data_offset;
  const bool whole = (usual_ok && data_offset >= 4 && data_offset <= 4 + runs_max + 3) ||
                     (guest_span_ok(control, runs_max) && guest_items_ok(data, runs_max, 4, 4));
  u32 done = 0;
  bool broken = false, overshoot = false;
  while (done < size) {
    if (!whole && !guest_span_ok(control, 1)) {
      broken = true;
      break;
    }
    const u8 c = rd8(control++);
    const u32 n = (c & 0x7F) ? (c & 0x7F) : 128;
    const u32 want = 4 * n, room = size - done;
    if (want > room) overshoot = true;
    // The last run is cut at the end of the output and reported below, so a bad count cannot write
    // past size.
    const u32 bytes = std::min(want, room);
    if (c & 0x80) {
      if (!whole && !guest_span_ok(data, 4)) {
        broken = true;
        break;
      }
      // The word four times over, stored 16 bytes at a time.
      u8 pattern[16];
      for (u32 k = 0; k < 16; k += 4) std::memcpy(pattern + k, guest_host(data), 4);
      data += 4;
      u8* to = out + done;
      u32 i = 0;
      for (; i + 16 <= bytes; i += 16) std::memcpy(to + i, pattern, 16);
      // The remaining 0 to 15 bytes start on a word boundary, so the pattern is still in step.
      std::memcpy(to + i, pattern, bytes - i);
    } else {
      if (!whole && !guest_span_ok(data, bytes)) {
        broken = true;
        break;
      }
      std::memmove(out + done, guest_host(data), bytes);
      data += want;
    }
    done += bytes;
  }
  // Reading more control bytes than fit before the data means that data was taken for control
  // bytes.
  const bool control_overlaps = static_cast<u64>(control - stream) > data_offset;
  if (broken || overshoot || control_overlaps)
    render_report("vram_cache: run-length stream %08x does not end where expected\n", {stream});
}

// Finds room for a rectangle, writes its position back into it and withdraws the picture slots it
// covers until a full reset. Rectangles stack downwards in columns from x 320.
void vram_reserve_area(u32 rect) {
  if (!guest_span_ok(rect, sizeof(vram_rect))) return;
  vram_rect* r = guest_rec<vram_rect>(rect);
  int cx = g_cursor.x, cy = g_cursor.y, cw = g_cursor.column_width;
  const int w = r->width, h = r->height;
  if (cy <= 256 && cy + h > 256) cy = 256;  // no rectangle straddles the 256-line page edge
  // Lines from 480 on hold the palettes, so a rectangle reaching past that starts the next column.
  if (cy + h > 480) {
    cx += cw;
    cy = 0;
    cw = 0;
  }
  // True when the last unit falls in a later page than cx. At cx 368 with width 32 it is 399,
  // whose page starts at 384, so the rectangle moves there.
  if (((cx + w - 1) & ~63) > cx) {  // nor a 64-unit texture page
    cx = (cx + w - 1) & 0xFFC0;
    cy = 0;
    cw = 0;
  }
  cw = std::max(cw, w);
  r->x = static_cast<i16>(cx);
  r->y = static_cast<i16>(cy);
  g_cursor = {static_cast<i16>(cx), static_cast<i16>(cy + h), static_cast<i16>(cw)};
  vram_reserve_rect(rect, 0);
}

// Withdraws every listed picture slot that overlaps the rectangle. A permanent withdrawal survives
// all resets until vram_cache_init runs again.
void vram_reserve_rect(u32 rect, u32 permanent) {
  if (!guest_span_ok(rect, sizeof(vram_rect))) return;
  const vram_rect r = guest_read<vram_rect>(rect);
  const u32 list = sentinel(kPoolPictures);
  u32 s = next_of(list);
  // The step count bounds the walk even if damaged links never lead back to the sentinel.
  for (u32 steps = 0; s != list && steps < kPictureSlots; ++steps) {
    // Read first, because a withdrawn slot's next link is set to 0 below.
    const u32 after = next_of(s);
    const vram_slot* v = slot_rec(s);
    // Touching edges do not count. A 16 by 32 rectangle at (328, 16) takes four slots: x 320 and
    // 336, y 0 and 32.
    if (v->y < r.y + r.height && v->y + 32 > r.y && v->x < r.x + r.width && v->x + 16 > r.x) {
      // Must come before the zeroing, since unlink reaches the neighbours through the slot's own
      // links.
      unlink(s);
      if (permanent) wr32(s + kPrevious, 0);
      tell_owner(s);
      wr32(s + kNext, 0);
    }
    s = after;
  }
}
