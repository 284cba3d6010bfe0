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

void side_chain_append(tile_side_chain c, u32 packet) {
  wr32(rd32(c.tail), packet);
  wr32(c.tail, packet);
}

// The layer a tile word goes to: its two side chains and the page its sprites last set.
struct layer {
  tile_side_chain current, inbetween;
  u16 cache;
};

// One block's walk: both layers, the span windows and the last palette fetched (a resident
// palette fetched again within the block answers the same word).
// What one tile number draws: looked up once per block, since a block repeats its tiles.
struct tile_look {
  u32 number = ~0u;
  bool drawable = false;
  tile_placement at{};
  sprite_picture_rect r{};
  u16 palette = 0;
  u32 sprite_colour = 0, quad_colour = 0;
};

struct block_pass {
  static constexpr u32 kLooks = 32;
  layer back{kBackCurrent, kBackInbetween, 0xFFFF}, front{kFrontCurrent, kFrontInbetween, 0xFFFF};
  span_cache spans;
  tile_look looks[kLooks];
  u32 palette_handle = 0;
  u16 palette_word = 0;
  u16 palette(u32 handle) {
    if (handle != palette_handle || palette_word == 0) {
      palette_handle = handle;
      palette_word = static_cast<u16>(vram_cache_fetch_palette(handle));
    }
    return palette_word;
  }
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

void emit_sprite_tile(layer& l, const tile_placement& at, u32 colour, u16 palette, i16 x, i16 y, u8 w, u8 h) {
  sprite_packet s{};
  std::memcpy(&s.head.red, &colour, 4);
  s.x = x;
  s.y = y;
  s.u = at.u;
  s.v = at.v;
  s.palette = palette;
  s.width = w;
  s.height = h;
  const u32 first = packet_alloc(2 * sizeof(sprite_packet)), second = first + sizeof(sprite_packet);
  sprite_packet_store(first, s, 0, 0);
  sprite_packet_store(second, s, view_half_step_x, view_half_step_y);
  if (at.page != l.cache) {
    const u32 mode = packet_alloc(2 * sizeof(draw_mode_packet)), mode2 = mode + sizeof(draw_mode_packet);
    packet_set_draw_mode(mode, 0, 1, at.page);
    guest_write(mode2, guest_read<draw_mode_packet>(mode));
    l.cache = at.page;
    side_chain_append(l.current, mode);
    side_chain_append(l.inbetween, mode2);
  }
  side_chain_append(l.current, first);
  side_chain_append(l.inbetween, second);
}

void emit_quad_tile(layer& l, const tile_placement& at, u32 colour, u16 palette, i16 xi, i16 yi,
                    const sprite_picture_rect& r, u32 word) {
  quad_packet q{};
  std::memcpy(&q.head.red, &colour, 4);
  q.palette = palette;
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
  const u32 first = packet_alloc(2 * sizeof(quad_packet)), second = first + sizeof(quad_packet);
  quad_packet_store(first, q, 0, 0);
  quad_packet_store(second, q, view_half_step_x, view_half_step_y);
  l.cache = at.page;
  side_chain_append(l.current, first);
  side_chain_append(l.inbetween, second);
}

tile_look look_up(u32 table, u32 number, block_pass& pass) {
  tile_look t;
  t.number = number;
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
  t.drawable = true;
  return t;
}

// One tile word at the cell whose top-left corner is (xi, yi) in whole pixels.
void draw_tile(u32 table, u32 word, i16 xi, i16 yi, block_pass& pass) {
  const u32 number = word & kTileNumber;
  tile_look& t = pass.looks[number % block_pass::kLooks];
  if (t.number != number) t = look_up(table, number, pass);
  if (!t.drawable) return;
  layer& l = (word & kTileFront) ? pass.front : pass.back;
  if ((word & (kTileMirrorX | kTileMirrorY)) == 0)
    emit_sprite_tile(l, t.at, t.sprite_colour, t.palette, static_cast<i16>(xi + t.r.x),
                     static_cast<i16>(yi + t.r.y), t.r.width, t.r.height);
  else
    emit_quad_tile(l, t.at, t.quad_colour, t.palette, xi, yi, t.r, word);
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
  const u32 groups = tile_group_table;
  for (i32 row = 0; row < rows; ++row) {
    const i16 yi = static_cast<i16>((by >> 16) + row * kCellPixels);
    for (i32 column = 0; column < columns; ++column) {
      const u32 cell =
          rd16(cells + static_cast<u32>(r0 + row) * kBlockRowBytes + static_cast<u32>(c0 + column) * 2);
      if (cell == 0) continue;
      const u32 record = cell_record(groups, cell, [&pass](u32 a, u32 n) { return pass.spans.ok(a, n); });
      if (record == 0) continue;
      const tile_cell_record rec = guest_read<tile_cell_record>(record);
      const i16 xi = static_cast<i16>((bx >> 16) + column * kCellPixels);
      draw_tile(table, rec.first, xi, yi, pass);
      draw_tile(table, rec.second, xi, yi, pass);
    }
  }
}

void tile_chains_splice_back() { splice(kBackCurrent, kBackInbetween); }
void tile_chains_splice_front() { splice(kFrontCurrent, kFrontInbetween); }

u32 tile_attribute_at(u32 map, u32 groups, i32 x, i32 y) {
  return tile_lookup::of(map, groups, false).at(x, y, guest_span_ok);
}

u32 tile_cell_record_of(u32 groups, u32 cell) { return cell_record(groups, cell); }

u32 tile_cell_at(u32 map, i32 x, i32 y) {
  const u32 block = block_at(map, x >> 24, y >> 24);
  if (block == 0) return 0;
  const u32 cell = block + 8 + ((static_cast<u32>(x) >> 21) & 7) * 2 + ((static_cast<u32>(y) >> 21) & 7) * 16;
  return guest_span_ok(cell, 2) ? cell : 0;
}
