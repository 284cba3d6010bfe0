#include "game/render/tiles.h"

#include <algorithm>
#include <cstring>

#include "game/gpu/vram_lib.h"
#include "game/render/arena.h"
#include "game/render/fade.h"
#include "game/render/span_cache.h"
#include "game/render/sprite_piece.h"
#include "game/render/vram_cache.h"
#include "graphics/display_packet.h"
#include "graphics/graphics_guest.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

namespace {

constexpr u32 kPixel = 0x10000;
constexpr u32 kDepth15 = 2;

// Twice the half-step's size in pixels, 16.16, as the game's 32-bit arithmetic forms it.
i32 margin(i16 half_step) { return static_cast<i32>(2u * static_cast<u32>(std::abs(half_step)) * kPixel); }
i32 wadd(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }

void side_chain_reset(tile_side_chain c) {
  wr32(c.head, kChainEnd);
  wr32(c.tail, c.head);
}

// What one tile number draws: looked up once per block, since a block repeats its tiles.
struct tile_look {
  bool drawable;
  tile_placement at;
  sprite_picture_rect r;
  u16 palette;
  u32 sprite_colour, quad_colour;
  // The sprite packet's fixed words: link 0 and colour; u, v and palette; width and height.
  u64 sprite_head;
  u32 sprite_uvp, sprite_size;
};

// A tile waiting for its packets: its cell's corner in whole pixels, its word (layer and
// mirrors), its look and whether a draw-mode pair goes before it.
struct queued_tile {
  i16 x, y;
  u16 word;
  u8 look;
  bool mode;
};

// One block's walk: the span windows, the tiles and cells looked up, the last palette fetched
// (a resident palette fetched again within the block answers the same word) and the tiles
// waiting for their packets.
//
// Tiles are queued and their packets written in runs, so that a run takes the arena once: when
// the whole run fits before the arena's end, one allocation places every packet where one
// allocation per packet would. A run ends before each tile look-up, since a palette fetch may
// allocate and write guest memory; level data lying where the drawing writes (the arena, the
// side chains, the arena's next word) puts the walk in step, each tile written before the next
// cell is read, as a walk without runs reads it.
struct block_pass {
  static constexpr u32 kLooks = 32, kCells = 32, kQueue = 2 * kBlockCells * kBlockCells;
  span_cache spans;
  u32 look_number[kLooks];  // the tile number each look holds, ~0u for none
  tile_look looks[kLooks];
  // The two tile words of cells already read, while no look-up has run since (0: none).
  u16 cell_seen[kCells];
  struct cell_words {
    u16 first, second;
    bool found;
  } cell_at[kCells];
  queued_tile queue[kQueue];
  bool in_step = false;
  u64 written_lo, written_hi;  // where the arena's allocations of this block can land
  u32 palette_handle = 0;
  u16 palette_word = 0;

  block_pass() {
    std::fill(std::begin(look_number), std::end(look_number), ~0u);
    forget_cells();
    // A sane arena is [start, end); the bound past next covers a broken one, whose blocks land
    // past its end.
    const u32 start = packet_arena_start, end = packet_arena_end, next = packet_arena_next;
    written_lo = std::min(start, next);
    written_hi = std::max<u64>(end, static_cast<u64>(std::max(start, next)) + 0x10000);
  }
  u16 palette(u32 handle) {
    if (handle != palette_handle || palette_word == 0) {
      palette_handle = handle;
      palette_word = static_cast<u16>(vram_cache_fetch_palette(handle));
    }
    return palette_word;
  }
  void forget_cells() { std::fill(std::begin(cell_seen), std::end(cell_seen), u16{0}); }
  bool written_by_drawing(u32 addr, u32 len) const {
    const u64 lo = addr, hi = lo + len;
    auto meets = [lo, hi](u64 a, u64 b) { return lo < b && a < hi; };
    return meets(written_lo, written_hi) || meets(tile_layer_heads, tile_layer_tails + 16) ||
           meets(packet_arena_next.addr, packet_arena_next.addr + 4);
  }
  // Level data about to be read where the drawing writes: the queued tiles are written and the
  // walk goes in step from here.
  void read_in_step(u32 addr, u32 len, u32 queued, u32 bytes) {
    if (in_step || !written_by_drawing(addr, len)) return;
    flush(queued, bytes);
    in_step = true;
  }
  [[gnu::noinline]] bool read_cell(u32 groups, u32 cell, u16& first, u16& second, u32 queued, u32 bytes);
  [[gnu::noinline]] void look_up_into(u32 table, u32 number, u32 k);
  void walk(u32 table, u32 cells, i32 c0, i32 columns, i32 r0, i32 rows, i16 x0, i16 y0);
  [[gnu::noinline]] void flush(u32 queued, u32 bytes);
  template <class Take>
  void write_queue(u32 queued, Take&& take);
};

// The block word of block (column, row), or 0 outside the map or its readable table.
u32 block_at(u32 map, i32 column, i32 row) {
  if (!guest_span_ok(map, kMapBlocks)) return 0;
  const level_map m = guest_read<level_map>(map);
  if (column < 0 || row < 0 || column >= m.width || row >= m.height) return 0;
  const u32 word =
      map + kMapBlocks + 4 * (static_cast<u32>(row) * static_cast<u32>(m.width) + static_cast<u32>(column));
  return guest_span_ok(word, 4) ? rd32(word) : 0;
}

// The cell record of a non-zero cell through the group table; 0 when it is not there.
template <class Check>
u32 cell_record(u32 groups, u32 cell, Check&& ok) {
  const u32 group = groups + 4 * (cell >> 5);
  if (!ok(group, 4)) return 0;
  const u32 record = rd32(group) + (cell & 31) * sizeof(tile_cell_record);
  return ok(record, sizeof(tile_cell_record)) ? record : 0;
}
u32 cell_record(u32 groups, u32 cell) { return cell_record(groups, cell, guest_span_ok); }

// A sprite pair as three little-endian words each (link and colour; x, y, u, v and palette;
// width and height), built in registers and written in six stores.
static_assert(offsetof(sprite_packet, head.red) == 4 && offsetof(sprite_packet, x) == 8 &&
              offsetof(sprite_packet, u) == 12 && offsetof(sprite_packet, palette) == 14 &&
              offsetof(sprite_packet, width) == 16);
void sprite_pair_store(u32 first, const tile_look& t, i16 x, i16 y, i16 x2, i16 y2) {
  auto place = [&t](i16 px, i16 py) {
    return static_cast<u64>(static_cast<u16>(px)) | static_cast<u64>(static_cast<u16>(py)) << 16 |
           static_cast<u64>(t.sprite_uvp) << 32;
  };
  const u64 place1 = place(x, y), place2 = place(x2, y2);
  u8* const p = guest_host(first);
  std::memcpy(p, &t.sprite_head, 8);
  std::memcpy(p + 8, &place1, 8);
  std::memcpy(p + 16, &t.sprite_size, 4);
  std::memcpy(p + 20, &t.sprite_head, 8);
  std::memcpy(p + 28, &place2, 8);
  std::memcpy(p + 36, &t.sprite_size, 4);
}

// The quad pair of a mirrored tile at the cell whose top-left corner is (xi, yi).
void quad_tile_store(u32 first, const tile_look& t, u32 word, i16 xi, i16 yi, i16 dx, i16 dy) {
  const tile_placement& at = t.at;
  const sprite_picture_rect& r = t.r;
  quad_packet q{};
  std::memcpy(&q.head.red, &t.quad_colour, 4);
  q.palette = t.palette;
  q.page = at.page;
  const bool mx = (word & kTileMirrorX) != 0, my = (word & kTileMirrorY) != 0;
  const i16 xa = static_cast<i16>(mx ? xi + kCellPixels - r.x : xi + r.x);
  const i16 xb = static_cast<i16>(mx ? xa - r.width : xa + r.width);
  const i16 ya = static_cast<i16>(my ? yi + kCellPixels - r.y : yi + r.y);
  const i16 yb = static_cast<i16>(my ? ya - r.height : ya + r.height);
  q.x0 = q.x2 = xa;
  q.x1 = q.x3 = xb;
  q.y0 = q.y1 = ya;
  q.y2 = q.y3 = yb;
  q.u0 = q.u2 = at.u;
  q.u1 = q.u3 = static_cast<u8>(at.u + r.width - 1);
  q.v0 = q.v1 = at.v;
  q.v2 = q.v3 = static_cast<u8>(at.v + r.height - 1);
  quad_packet_store(first, q, 0, 0);
  quad_packet_store(first + sizeof(quad_packet), q, dx, dy);
}

tile_look look_up(u32 table, u32 number, block_pass& pass) {
  tile_look t{};
  if (number >= kTileEntries) return t;
  const u32 entry = table + number * sizeof(tile_entry);
  if (!pass.spans.ok(entry, sizeof(tile_entry))) return t;
  const tile_entry e = guest_read<tile_entry>(entry);
  if (e.picture == 0 || !pass.spans.ok(e.picture, kPictureRects + sizeof(sprite_picture_rect))) return t;
  const sprite_picture p = guest_read<sprite_picture>(e.picture);
  t.r = guest_read<sprite_picture_rect>(e.picture + kPictureRects);
  if (t.r.data_offset == 0 || p.origin_x < 0) return t;
  // An unplaced picture, or one of a table no longer loaded, has no texels to show.
  const u32 base = tile_placement_base;
  if (base == 0 || p.slot < 0 || static_cast<u32>(p.slot) >= kTileEntries) return t;
  t.at = guest_read<tile_placement>(base + 8 * static_cast<u32>(p.slot));
  if ((p.flags & kPictureDepthMask) != kDepth15) {
    t.palette = pass.palette(e.palette);
    if (t.palette == 0) return t;
  }
  const bool semi = (e.flags & kEffectSemi) != 0;
  const u32 tint = screen_tint & 0xFFFFFF;
  t.sprite_colour = tint | (semi ? 0x66u : 0x64u) << 24;
  t.quad_colour = tint | (semi ? 0x2Eu : 0x2Cu) << 24;
  t.sprite_head = static_cast<u64>(t.sprite_colour) << 32;
  t.sprite_uvp = static_cast<u32>(t.at.u | t.at.v << 8 | t.palette << 16);
  t.sprite_size = static_cast<u32>(t.r.width | t.r.height << 16);
  t.drawable = true;
  return t;
}

// The two tile words of a non-zero cell read through the group table, remembered while no
// look-up runs; false when its record is not there.
bool block_pass::read_cell(u32 groups, u32 cell, u16& first, u16& second, u32 queued, u32 bytes) {
  const u32 record = cell_record(groups, cell, [&](u32 a, u32 n) {
    if (!spans.ok(a, n)) return false;
    read_in_step(a, n, queued, bytes);
    if (in_step) queued = bytes = 0;
    return true;
  });
  if (record != 0) {
    first = rd16(record + offsetof(tile_cell_record, first));
    second = rd16(record + offsetof(tile_cell_record, second));
  }
  if (!in_step) {
    const u32 k = cell % kCells;
    cell_seen[k] = static_cast<u16>(cell);
    cell_at[k] = {first, second, record != 0};
  }
  return record != 0;
}

// A look-up may fetch a palette, which writes guest memory: cells read before it are read again.
void block_pass::look_up_into(u32 table, u32 number, u32 k) {
  look_number[k] = number;
  looks[k] = look_up(table, number, *this);
  forget_cells();
}

// Queues the tiles of the clipped cells, whose first is at (x0, y0) in whole pixels. The queue's
// length and bytes and the page each layer's sprites last set stay in locals, off memory.
void block_pass::walk(u32 table, u32 cells, i32 c0, i32 columns, i32 r0, i32 rows, i16 x0, i16 y0) {
  const u32 groups = tile_group_table;
  u32 queued = 0, bytes = 0;
  u16 back_page = 0xFFFF, front_page = 0xFFFF;
  auto draw = [&](u32 word, i16 xi, i16 yi) {
    const u32 number = word & kTileNumber, k = number % kLooks;
    if (look_number[k] != number) {
      flush(queued, bytes);  // a palette fetch may allocate: the tiles before it go first
      queued = bytes = 0;
      look_up_into(table, number, k);
    }
    const tile_look& t = looks[k];
    if (!t.drawable) return;
    const bool front = (word & kTileFront) != 0, mirrored = (word & (kTileMirrorX | kTileMirrorY)) != 0;
    // A sprite after another page is preceded by a draw-mode pair; a quad carries its page.
    const bool mode = !mirrored && t.at.page != (front ? front_page : back_page);
    (front ? front_page : back_page) = t.at.page;
    queue[queued++] = {xi, yi, static_cast<u16>(word), static_cast<u8>(k), mode};
    bytes += mirrored ? 2 * sizeof(quad_packet)
                      : 2 * sizeof(sprite_packet) + (mode ? 2 * sizeof(draw_mode_packet) : 0);
    if (in_step) {
      flush(queued, bytes);
      queued = bytes = 0;
    }
  };
  for (i32 row = 0; row < rows; ++row) {
    const i16 yi = static_cast<i16>(y0 + row * kCellPixels);
    const u32 line = cells + static_cast<u32>(r0 + row) * kBlockRowBytes + static_cast<u32>(c0) * 2;
    for (i32 column = 0; column < columns; ++column) {
      const u32 cell = rd16(line + static_cast<u32>(column) * 2);
      if (cell == 0) continue;
      u16 first = 0, second = 0;
      const u32 k = cell % kCells;
      if (!in_step && cell_seen[k] == cell) {
        if (!cell_at[k].found) continue;
        first = cell_at[k].first;
        second = cell_at[k].second;
      } else {
        const bool found = read_cell(groups, cell, first, second, queued, bytes);
        if (in_step) queued = bytes = 0;  // the queue was written on the way in step
        if (!found) continue;
      }
      const i16 xi = static_cast<i16>(x0 + column * kCellPixels);
      draw(first, xi, yi);
      draw(second, xi, yi);
    }
  }
  flush(queued, bytes);
}

void block_pass::flush(u32 queued, u32 bytes) {
  if (queued == 0) return;
  // Without passing the arena's end, no allocation of the run would wrap.
  if (static_cast<u64>(packet_arena_next.get()) + bytes <= packet_arena_end) {
    u32 at = packet_alloc(bytes);
    write_queue(queued, [&at](u32 n) {
      const u32 block = at;
      at += n;
      return block;
    });
  } else {
    write_queue(queued, packet_alloc);
  }
}

// Writes the queued tiles' packets, taking each packet's storage from take(n) in the order one
// allocation per packet takes it: a sprite pair, then its draw-mode pair.
template <class Take>
void block_pass::write_queue(u32 queued, Take&& take) {
  // The chains' tails: back current and in-between, front current and in-between.
  constexpr tile_side_chain chains[4] = {kBackCurrent, kBackInbetween, kFrontCurrent, kFrontInbetween};
  u32 tails[4];
  for (u32 i = 0; i < 4; ++i) tails[i] = rd32(chains[i].tail);
  auto append = [&tails](u32 layer, u32 first, u32 second) {
    wr32(tails[layer], first);
    tails[layer] = first;
    wr32(tails[layer + 1], second);
    tails[layer + 1] = second;
  };
  const i16 dx = view_half_step_x, dy = view_half_step_y;
  for (u32 i = 0; i < queued; ++i) {
    const queued_tile q = queue[i];
    const tile_look& t = looks[q.look];
    const u32 layer = (q.word & kTileFront) ? 2 : 0;
    if (q.word & (kTileMirrorX | kTileMirrorY)) {
      const u32 first = take(2 * sizeof(quad_packet));
      quad_tile_store(first, t, q.word, q.x, q.y, dx, dy);
      append(layer, first, first + sizeof(quad_packet));
      continue;
    }
    const u32 first = take(2 * sizeof(sprite_packet));
    const i16 x = static_cast<i16>(q.x + t.r.x), y = static_cast<i16>(q.y + t.r.y);
    sprite_pair_store(first, t, x, y, static_cast<i16>(x + dx), static_cast<i16>(y + dy));
    if (q.mode) {
      const u32 mode = take(2 * sizeof(draw_mode_packet));
      packet_set_draw_mode(mode, 0, 1, t.at.page);
      guest_write(mode + sizeof(draw_mode_packet), guest_read<draw_mode_packet>(mode));
      append(layer, mode, mode + sizeof(draw_mode_packet));
    }
    append(layer, first, first + sizeof(sprite_packet));
  }
  for (u32 i = 0; i < 4; ++i) wr32(chains[i].tail, tails[i]);
}

// Clips one axis of a block to the view widened by the margin m: the first cell, the number
// of cells and the corner of the first drawn cell.
void clip_axis(i32& at, i32 m, i32 view, i32& first, i32& count) {
  if (at < static_cast<i32>(0u - static_cast<u32>(m))) {
    const i32 d = static_cast<i32>(static_cast<u32>(at) + static_cast<u32>(m) + 31 * kPixel);
    const i32 k = d >> 21;
    first = -k;
    count = static_cast<i32>(kBlockCells) + k;
    at = static_cast<i32>(static_cast<u32>(at) - (static_cast<u32>(d) & ~(32 * kPixel - 1)));
  }
  const i32 right = static_cast<i32>(static_cast<u32>(m) + static_cast<u32>(view - kBlockPixels) * kPixel);
  if (at >= right)
    count -= static_cast<i32>(static_cast<u32>(at) - static_cast<u32>(m) -
                              static_cast<u32>(view - kBlockPixels) * kPixel) >>
             21;
}

[[noreturn]] void block_interior(u32 entry) {
  hle_fatal("tile_draw_block: interior entry 0x%08X entered from outside its routine", entry);
}
RECOMP_ENTRY(0x43FE52, block_interior);
RECOMP_ENTRY(0x43FE62, block_interior);
RECOMP_ENTRY(0x43FE96, block_interior);
RECOMP_ENTRY(0x43FF1E, block_interior);
RECOMP_ENTRY(0x43FF7B, block_interior);
RECOMP_ENTRY(0x440051, block_interior);
RECOMP_ENTRY(0x4400FC, block_interior);
RECOMP_ENTRY(0x4402B3, block_interior);
RECOMP_ENTRY(0x4402C2, block_interior);
RECOMP_ENTRY(0x4403A5, block_interior);
RECOMP_ENTRY(0x4403D5, block_interior);

void splice(tile_side_chain current, tile_side_chain inbetween) {
  const u32 head = rd32(current.head);
  if (!chain_link_is_end(head)) {
    wr32(current_tail.get(), head);
    current_tail = rd32(current.tail);
  }
  const u32 head2 = rd32(inbetween.head);
  if (!chain_link_is_end(head2)) {
    wr32(inbetween_tail.get(), head2);
    inbetween_tail = rd32(inbetween.tail);
  }
  draw_mode_cache = 0xFFFF;
}

}  // namespace

void tile_draw_layer(u32 map, u32 table, u32 x, u32 y) {
  if (tov_graphics_draw_tiles(map, table, x, y)) return;
  const i32 ox = static_cast<i32>(x), oy = static_cast<i32>(y);
  const i32 mx = std::min(margin(view_half_step_x), ox), my = std::min(margin(view_half_step_y), oy);
  side_chain_reset(kFrontCurrent);
  side_chain_reset(kFrontInbetween);
  side_chain_reset(kBackInbetween);
  side_chain_reset(kBackCurrent);
  if (!guest_span_ok(map, kMapBlocks)) return;
  const level_map m = guest_read<level_map>(map);
  const i32 c0 = static_cast<i32>(static_cast<u32>(ox) - static_cast<u32>(mx)) >> 24;
  const i32 r0 = static_cast<i32>(static_cast<u32>(oy) - static_cast<u32>(my)) >> 24;
  const i32 rows = static_cast<i64>(m.height) - (oy >> 24) == 1 ? 1 : 2;
  const i32 columns = static_cast<i32>(std::min<i64>(static_cast<i64>(m.width) - c0, 3));
  i32 x0 = -(ox & 0xFF0000), y0 = -(oy & 0xFF0000);
  if (wadd(mx, x0) > 0) x0 -= kBlockPixels * kPixel;
  if (wadd(my, y0) > 0) y0 -= kBlockPixels * kPixel;
  for (i32 row = 0; row < rows; ++row) {
    i32 bx = x0;
    for (i32 column = 0; column < columns; ++column) {
      const u32 block = block_at(map, c0 + column, r0 + row);
      if (block != 0) tile_draw_block(block, table, static_cast<u32>(bx), static_cast<u32>(y0));
      bx += kBlockPixels * kPixel;
    }
    y0 += kBlockPixels * kPixel;
  }
}

void tile_draw_block(u32 block, u32 table, u32 x, u32 y) {
  block_pass pass;
  const i32 vw = tov_graphics_view_width(), vh = tov_graphics_view_height();
  const i32 mx = margin(view_half_step_x), my = margin(view_half_step_y);
  i32 bx = static_cast<i32>(x), by = static_cast<i32>(y);
  if (!(bx < wadd(vw * static_cast<i32>(kPixel), mx) && by < wadd(vh * static_cast<i32>(kPixel), my))) return;
  i32 c0 = 0, columns = kBlockCells, r0 = 0, rows = kBlockCells;
  clip_axis(bx, mx, vw, c0, columns);
  clip_axis(by, my, vh, r0, rows);
  // A margin past 2^31 (half-steps of 16,384 px and more) wraps negative and would start the
  // clip before the block's first cell: such a view draws nothing of it.
  if (columns <= 0 || rows <= 0 || c0 < 0 || r0 < 0 || c0 >= static_cast<i32>(kBlockCells) ||
      r0 >= static_cast<i32>(kBlockCells))
    return;
  columns = std::min(columns, static_cast<i32>(kBlockCells) - c0);
  rows = std::min(rows, static_cast<i32>(kBlockCells) - r0);
  const u32 cells = block + 8;
  if (!pass.spans.ok(cells, kBlockCells * kBlockRowBytes)) return;
  pass.read_in_step(cells, kBlockCells * kBlockRowBytes, 0, 0);
  pass.walk(table, cells, c0, columns, r0, rows, static_cast<i16>(bx >> 16), static_cast<i16>(by >> 16));
}

void tile_chains_splice_back() { splice(kBackCurrent, kBackInbetween); }
void tile_chains_splice_front() { splice(kFrontCurrent, kFrontInbetween); }

u32 tile_attribute_at(u32 map, u32 groups, i32 x, i32 y) {
  const u32 cell_word = tile_cell_at(map, x, y);
  const u32 first = guest_span_ok(groups, 4) ? rd32(groups) : 0;
  if (cell_word == 0) return first;
  const u32 cell = rd16(cell_word);
  if (cell == 0) return first;
  const u32 record = cell_record(groups, cell);
  return record != 0 ? record : first;
}

u32 tile_cell_record_of(u32 groups, u32 cell) { return cell_record(groups, cell); }

u32 tile_cell_at(u32 map, i32 x, i32 y) {
  const u32 block = block_at(map, x >> 24, y >> 24);
  if (block == 0) return 0;
  const u32 cell = block + 8 + ((static_cast<u32>(x) >> 21) & 7) * 2 + ((static_cast<u32>(y) >> 21) & 7) * 16;
  return guest_span_ok(cell, 2) ? cell : 0;
}
