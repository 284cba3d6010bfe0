#include "game/render/tiles.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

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

// Sixteen bytes of a packet as 16-bit lanes: one lane-wise add moves a sprite pair's corners,
// wrapping as the game's 16-bit coordinates do.
using packet_lanes = u16 __attribute__((vector_size(16)));
using word_lanes = u32 __attribute__((vector_size(16)));

// A sprite pair's 40 bytes: two rows of lanes and the last 8 bytes. Row 0 is the first copy's
// link, colour, x (lane 4), y (lane 5), u and v, palette; row 1 its width and height, then the
// second copy's link, colour, x (lane 6), y (lane 7); the tail the second copy's u and v, palette,
// width and height.
static_assert(offsetof(sprite_packet, x) == 8 && offsetof(sprite_packet, y) == 10 &&
              offsetof(sprite_packet, u) == 12 && offsetof(sprite_packet, palette) == 14 &&
              offsetof(sprite_packet, width) == 16 && sizeof(sprite_packet) == 20);
struct sprite_pair_image {
  packet_lanes rows[2];
  u64 tail;
};

// What one tile number draws: looked up once per block, since a block repeats its tiles.
struct tile_look {
  bool drawable;
  tile_placement at;
  sprite_picture_rect r;
  u16 palette;
  u32 sprite_colour, quad_colour;
  // The sprite pair at a cell whose corner is (0, 0), both copies unshifted.
  sprite_pair_image sprite;
};

// A layer's two side chains while a block is walked: their tails and the page its sprites last
// set, held in registers and stored at the walk's stops.
struct open_layer {
  tile_side_chain current, inbetween;
  u32 current_tail = 0, inbetween_tail = 0;
  u16 page = 0xFFFF;
  void load() {
    current_tail = rd32(current.tail);
    inbetween_tail = rd32(inbetween.tail);
  }
  void store() const {
    wr32(current.tail, current_tail);
    wr32(inbetween.tail, inbetween_tail);
  }
  // mem: guest_host(0), held by the walk.
  void append(u8* mem, u32 first, u32 second) {
    std::memcpy(mem + current_tail, &first, 4);
    current_tail = first;
    std::memcpy(mem + inbetween_tail, &second, 4);
    inbetween_tail = second;
  }
};

// One block's walk: the span windows, the tiles and cells looked up and the last palette
// fetched (a resident palette fetched again within the block answers the same word).
//
// The packets are written as one run of the arena, allocated when the run closes: before each
// tile look-up, since a palette fetch may allocate and write guest memory, and at the block's
// end. The side chains' tails are held in registers and stored at the same points. Level data
// lying where the drawing writes (the arena, the side chains, the arena's next word) puts the
// walk in step: each packet is allocated as it is taken, the tails are stored after every cell
// and no cell is remembered, so every read finds what it would after one allocation per packet.
struct block_pass {
  static constexpr u32 kLooks = 32, kCells = 32;
  span_cache spans;
  u32 look_number[kLooks];  // the tile number each look holds, ~0u for none
  tile_look looks[kLooks];
  struct cell_words {
    u16 first, second;
    bool found;  // false: the cell's record is not there
  };
  // The two tile words of cells already read, while no look-up has run since (0: none).
  u16 cell_seen[kCells];
  cell_words cell_at[kCells];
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
  // Whether palette(handle) answers without a fetch.
  bool palette_known(u32 handle) const { return handle == palette_handle && palette_word != 0; }
  u16 palette(u32 handle) {
    if (!palette_known(handle)) {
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
  // Level data about to be read where the drawing writes: the walk goes in step from here.
  void read_in_step(u32 addr, u32 len) { in_step = in_step || written_by_drawing(addr, len); }
  // A read taken quietly, without the walk's stop before it, when nothing it reads lies where
  // drawing writes and it writes nothing (a stop would change nothing it sees); else it is
  // left to be taken after a stop. The record's words go into first and second (0 when it is
  // missing), out-words of the caller: a returned record would go through the stack in pieces
  // read back whole.
  enum class read { done, missing, needs_stop };
  [[gnu::noinline]] read read_cell(u32 groups, u32 cell, u16& first, u16& second, bool quiet);
  // A quiet look-up stops the walk (before_fetch) only when it must fetch a palette: then, as
  // after any look-up that is not quiet, the cells are read again and the walk reloads what
  // the fetch may have written (fetched).
  template <class Stop>
  [[gnu::noinline]] read look_up_into(u32 table, u32 number, u32 k, bool quiet, Stop& before_fetch,
                                      bool& fetched);
  void walk(u32 table, u32 cells, i32 c0, i32 columns, i32 r0, i32 rows, i16 x0, i16 y0);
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

// The quad pair of a mirrored tile at the cell whose top-left corner is (xi, yi).
void quad_tile_store(u32 first, const tile_look& t, u32 word, i16 xi, i16 yi, i16 dx, i16 dy) {
  const tile_placement& at = t.at;
  const sprite_picture_rect& r = t.r;
  const bool mx = (word & kTileMirrorX) != 0, my = (word & kTileMirrorY) != 0;
  const i16 xa = static_cast<i16>(mx ? xi + kCellPixels - r.x : xi + r.x);
  const i16 xb = static_cast<i16>(mx ? xa - r.width : xa + r.width);
  const i16 ya = static_cast<i16>(my ? yi + kCellPixels - r.y : yi + r.y);
  const i16 yb = static_cast<i16>(my ? ya - r.height : ya + r.height);
  const quad_shape q{t.quad_colour,
                     t.palette,
                     at.page,
                     {xa, xb, xa, xb},
                     {ya, ya, yb, yb},
                     at.u,
                     static_cast<u8>(at.u + r.width - 1),
                     at.v,
                     static_cast<u8>(at.v + r.height - 1)};
  quad_copy_store(guest_host(first), q, 0, 0);
  quad_copy_store(guest_host(first + sizeof(quad_packet)), q, dx, dy);
}

// Fills the look in place: one built on the stack and copied would be read back in 16-byte
// pieces over its narrower stores. Quiet: false when it would read where drawing writes (the
// look is then to be made again after a stop); before_fetch is called before a palette fetch.
template <class Stop>
bool look_up(u32 table, u32 number, block_pass& pass, tile_look& t, bool quiet, Stop& before_fetch) {
  t = tile_look{};
  auto clear = [&](u32 addr, u32 len) { return !quiet || !pass.written_by_drawing(addr, len); };
  if (number >= kTileEntries) return true;
  const u32 entry = table + number * sizeof(tile_entry);
  if (!pass.spans.ok(entry, sizeof(tile_entry))) return true;
  if (!clear(entry, sizeof(tile_entry))) return false;
  const tile_entry e = guest_read<tile_entry>(entry);
  if (e.picture == 0 || !pass.spans.ok(e.picture, kPictureRects + sizeof(sprite_picture_rect))) return true;
  if (!clear(e.picture, kPictureRects + sizeof(sprite_picture_rect)) || !clear(tile_placement_base.addr, 4) ||
      !clear(screen_tint.addr, 4))
    return false;
  // The picture's fields are read one by one: a record read whole goes through the stack.
  const i32 origin_x = guest_read<i32>(e.picture + offsetof(sprite_picture, origin_x));
  const u8 flags = rd8(e.picture + offsetof(sprite_picture, flags));
  const i16 slot = guest_read<i16>(e.picture + offsetof(sprite_picture, slot));
  // Built from locals, stored once: the look's own fields read back would wait on their stores.
  const sprite_picture_rect r = guest_read<sprite_picture_rect>(e.picture + kPictureRects);
  t.r = r;
  if (r.data_offset == 0 || origin_x < 0) return true;
  // An unplaced picture, or one of a table no longer loaded, has no texels to show.
  const u32 base = tile_placement_base;
  if (base == 0 || slot < 0 || static_cast<u32>(slot) >= kTileEntries) return true;
  const u32 place = base + 8 * static_cast<u32>(slot);
  if (!clear(place, sizeof(tile_placement))) return false;
  const tile_placement at = guest_read<tile_placement>(place);
  t.at = at;
  u16 palette = 0;
  if ((flags & kPictureDepthMask) != kDepth15) {
    if (quiet && !pass.palette_known(e.palette)) before_fetch();
    palette = pass.palette(e.palette);
    t.palette = palette;
    if (palette == 0) return true;
  }
  const bool semi = (e.flags & kEffectSemi) != 0;
  const u32 tint = screen_tint & 0xFFFFFF;
  const u32 colour = tint | (semi ? 0x66u : 0x64u) << 24;
  t.sprite_colour = colour;
  t.quad_colour = tint | (semi ? 0x2Eu : 0x2Cu) << 24;
  // The rows are built from 32-bit words, each two lanes (lanes set one by one would go
  // through the stack).
  const u32 xy = static_cast<u32>(static_cast<u16>(r.x)) | static_cast<u32>(static_cast<u16>(r.y)) << 16;
  const u32 uv = static_cast<u32>(at.u) | static_cast<u32>(at.v) << 8;
  const u32 uv_palette = uv | static_cast<u32>(palette) << 16;
  const u32 size = static_cast<u32>(r.width) | static_cast<u32>(r.height) << 16;
  t.sprite.rows[0] = reinterpret_cast<packet_lanes>(word_lanes{0, colour, xy, uv_palette});
  t.sprite.rows[1] = reinterpret_cast<packet_lanes>(word_lanes{size, 0, colour, xy});
  t.sprite.tail = uv_palette | static_cast<u64>(size) << 32;
  t.drawable = true;
  return true;
}

// The two tile words of a non-zero cell read through the group table, remembered while no
// look-up runs; not found when its record is not there.
block_pass::read block_pass::read_cell(u32 groups, u32 cell, u16& first, u16& second, bool quiet) {
  bool blocked = false;
  const u32 record = cell_record(groups, cell, [&](u32 a, u32 n) {
    if (!spans.ok(a, n)) return false;
    if (!quiet) {
      read_in_step(a, n);
    } else if (written_by_drawing(a, n)) {
      blocked = true;
      return false;
    }
    return true;
  });
  if (blocked) return read::needs_stop;
  first = record != 0 ? rd16(record + offsetof(tile_cell_record, first)) : 0;
  second = record != 0 ? rd16(record + offsetof(tile_cell_record, second)) : 0;
  if (!in_step) {
    cell_seen[cell % kCells] = static_cast<u16>(cell);
    cell_at[cell % kCells] = cell_words{first, second, record != 0};
  }
  return record != 0 ? read::done : read::missing;
}

// Cells read before a look-up are read again after it: its palette fetch may write them. A
// quiet look-up writes nothing.
template <class Stop>
block_pass::read block_pass::look_up_into(u32 table, u32 number, u32 k, bool quiet, Stop& before_fetch,
                                          bool& fetched) {
  fetched = !quiet;
  auto stop = [&] {
    before_fetch();
    fetched = true;
  };
  if (!look_up(table, number, *this, looks[k], quiet, stop)) {
    look_number[k] = ~0u;  // the look was overwritten in part
    return read::needs_stop;
  }
  look_number[k] = number;
  if (fetched) forget_cells();
  return read::done;
}

// Draws the tiles of the clipped cells, whose first is at (x0, y0) in whole pixels. The run and
// both layers are locals no call sees, so that they stay in registers.
void block_pass::walk(u32 table, u32 cells, i32 c0, i32 columns, i32 r0, i32 rows, i16 x0, i16 y0) {
  const u32 groups = tile_group_table;
  // The reservation does not move: its base is held here rather than read again after every
  // store (a byte store may alias any global).
  u8* const mem = guest_host(0);
  packet_run arena;
  if (in_step) arena.allocate_each();
  open_layer back{kBackCurrent, kBackInbetween}, front{kFrontCurrent, kFrontInbetween};
  back.load();
  front.load();
  // The half-step, read again after every call that may write guest memory; as lanes, it moves
  // the second copy's corner (lanes 6 and 7).
  i16 dx = 0, dy = 0;
  packet_lanes half_step{};
  auto read_half_step = [&] {
    dx = view_half_step_x;
    dy = view_half_step_y;
    // Built from one 32-bit word, as the corners are: lanes set one by one go through 16-bit
    // stack slots read back whole.
    const u32 d = static_cast<u32>(static_cast<u16>(dx)) | static_cast<u32>(static_cast<u16>(dy)) << 16;
    half_step = reinterpret_cast<packet_lanes>(word_lanes{0, 0, 0, d});
  };
  read_half_step();
  // Where the walk leaves for a call that may read or write guest memory, the arena's next word
  // and the tails are brought up to date.
  auto stop = [&] {
    arena.close();
    back.store();
    front.store();
  };
  // The lanes a sprite pair at a cell adds to its image at (0, 0), but for the half-step.
  struct corners {
    packet_lanes first, second;
  };
  // A sprite pair at the cell of the corner lanes.
  auto store_pair = [&](u32 first, const sprite_pair_image& image, const corners& corner)
      __attribute__((always_inline)) {
    const packet_lanes row0 = image.rows[0] + corner.first;
    const packet_lanes row1 = image.rows[1] + corner.second + half_step;
    u8* const p = mem + first;
    std::memcpy(p, &row0, 16);
    std::memcpy(p + 16, &row1, 16);
    std::memcpy(p + 32, &image.tail, 8);
  };
  // One tile at the cell whose corner is (xi, yi).
  auto emit = [&](open_layer & l, const tile_look& t, u32 word, i16 xi, i16 yi, const corners& corner)
      __attribute__((always_inline)) {
    if (word & (kTileMirrorX | kTileMirrorY)) {
      const u32 first = arena.take(2 * sizeof(quad_packet));
      quad_tile_store(first, t, word, xi, yi, dx, dy);
      l.page = t.at.page;
      l.append(mem, first, first + sizeof(quad_packet));
      return;
    }
    const u32 first = arena.take(2 * sizeof(sprite_packet));
    store_pair(first, t.sprite, corner);
    // A sprite after another page is preceded by a draw-mode pair.
    if (t.at.page != l.page) {
      l.page = t.at.page;
      const u32 mode = arena.take(2 * sizeof(draw_mode_packet)), mode2 = mode + sizeof(draw_mode_packet);
      packet_set_draw_mode(mode, 0, 1, t.at.page);
      // The copy goes word by word, as the packet's words were written.
      for (u32 i = 0; i < sizeof(draw_mode_packet); i += 4) wr32(mode2 + i, rd32(mode + i));
      l.append(mem, mode, mode2);
    }
    l.append(mem, first, first + sizeof(sprite_packet));
  };
  auto draw = [&](u32 word, i16 xi, i16 yi, const corners& corner) __attribute__((always_inline)) {
    const u32 number = word & kTileNumber, k = number % kLooks;
    if (look_number[k] != number) {
      // A palette fetch may allocate and write guest memory: the walk stops before it and
      // reloads after it.
      bool fetched = false;
      if (in_step || look_up_into(table, number, k, true, stop, fetched) == block_pass::read::needs_stop) {
        stop();
        look_up_into(table, number, k, false, stop, fetched);
      }
      if (fetched) {
        back.load();
        front.load();
        read_half_step();
      }
    }
    const tile_look& t = looks[k];
    if (!t.drawable) return;
    if (word & kTileFront)
      emit(front, t, word, xi, yi, corner);
    else
      emit(back, t, word, xi, yi, corner);
  };
  // The last cell drawn through the look-ups, while drawing it again takes the same steps with
  // every look-up answered from the caches and no draw-mode pair: its sprite pairs in order and
  // their layers. Runs of one cell, common in a level's fills, are drawn from here.
  struct repeat_cell {
    u32 cell = ~0u;  // none
    u32 pairs = 0;
    bool front[2] = {};
    sprite_pair_image image[2];  // the first `pairs` are set
  } repeat;
  // What the cell just drawn repeats as: none when its record, to be read again after a
  // look-up, now reads otherwise or only after a stop, when it would make a look-up, draw a
  // quad, or two pages in one layer (a draw-mode pair each time).
  auto plan_repeat = [&](u32 cell, bool found, u32 first, u32 second) {
    repeat.cell = ~0u;
    repeat.pairs = 0;
    if (in_step) return;
    if (cell_seen[cell % kCells] != cell) {
      // A look-up since its words were read makes its next visit read them again; read now
      // (quietly, so from where nothing drawn lands), they are what that visit would find:
      // nothing but packets is written before it.
      u16 first_now, second_now;
      const read r = read_cell(groups, cell, first_now, second_now, true);
      if (r == read::needs_stop || (r == read::done) != found || first_now != first || second_now != second)
        return;
    }
    if (found) {
      u16 page = 0;
      for (const u32 word : {first, second}) {
        const u32 number = word & kTileNumber;
        if (look_number[number % kLooks] != number) return;
        const tile_look& t = looks[number % kLooks];
        if (!t.drawable) continue;
        if (word & (kTileMirrorX | kTileMirrorY)) return;
        const bool in_front = (word & kTileFront) != 0;
        if (repeat.pairs == 1 && repeat.front[0] == in_front && page != t.at.page) return;
        page = t.at.page;
        repeat.front[repeat.pairs] = in_front;
        repeat.image[repeat.pairs] = t.sprite;
        ++repeat.pairs;
      }
    }
    repeat.cell = cell;
  };
  // A cell of the clipped block: its row and column among the clipped ones.
  struct place {
    i32 row, column;
  };
  auto line_of = [&](i32 row) {
    return cells + static_cast<u32>(r0 + row) * kBlockRowBytes + static_cast<u32>(c0) * 2;
  };
  // The corner word of a cell: x in the low half, y in the high, as the 16-bit lanes take them.
  auto corner_word = [&](place at) {
    const i16 xi = static_cast<i16>(x0 + at.column * kCellPixels),
              yi = static_cast<i16>(y0 + at.row * kCellPixels);
    return static_cast<u32>(static_cast<u16>(xi)) | static_cast<u32>(static_cast<u16>(yi)) << 16;
  };
  // The corner in lanes 4 and 5 for the first copy and 6 and 7 for the second, built from one
  // 32-bit word (lanes set one by one would go through the stack).
  auto corners_of = [](u32 xy) {
    return corners{reinterpret_cast<packet_lanes>(word_lanes{0, 0, xy, 0}),
                   reinterpret_cast<packet_lanes>(word_lanes{0, 0, 0, xy})};
  };
  // The repeats of the plan from a cell of it on, row by row, zeros skipped: the first other
  // cell, or the first the open run has no room for (rows past the last when the block ends).
  // The layers are chosen before the loop, so that the pairs' lanes stay in registers; each
  // column moves the pairs' corners 32 pixels right in their lanes.
  //
  // The run's packets lie back to back, so the packet that follows one in its chain is known
  // before it is drawn: the same pair of the next cell drawn, or the cell's other pair when
  // both go to one layer. Each packet is stored with that link in its lanes, the tails are
  // linked to the first cell and the last cell's links ended (0, as a pair is stored) when the
  // run stops: the bytes one cell at a time would leave. A tail whose link word lies where the
  // run may write would be linked over the packets in another order: the cell is left to the
  // walk one cell at a time.
  auto repeats = [&](auto pairs, auto front0, auto front1, place from) {
    constexpr u32 n = decltype(pairs)::value;
    constexpr u32 pair_bytes = 2 * sizeof(sprite_packet), bytes = n * pair_bytes;
    constexpr bool shared = n == 2 && front0 == front1;  // the first pair links to the second
    open_layer& l0 = front0 ? front : back;
    open_layer& l1 = front1 ? front : back;
    const u32 start = arena.free_at();
    u32 at = start;
    const u64 left = arena.free_bytes();
    auto link = [mem](u32 tail, u32 packet) { std::memcpy(mem + tail, &packet, 4); };
    auto pair_link = [&](open_layer& l, u32 first) {
      link(l.current_tail, first);
      link(l.inbetween_tail, first + sizeof(sprite_packet));
    };
    if constexpr (n > 0) {
      if (left < bytes) return from;
      auto in_run = [&](u32 tail) { return tail + u64{4} > at && tail < at + left; };
      if (in_run(l0.current_tail) || in_run(l0.inbetween_tail) || in_run(l1.current_tail) ||
          in_run(l1.inbetween_tail))
        return from;
      pair_link(l0, at);
      if constexpr (!shared && n == 2) pair_link(l1, at + pair_bytes);
    }
    const u32 cell = repeat.cell;
    const u64 last = at + left - bytes;  // the last byte a cell's packets may start at
    auto add_words = [](packet_lanes v, word_lanes w) {
      return reinterpret_cast<packet_lanes>(reinterpret_cast<word_lanes>(v) + w);
    };
    // The links of the first cell's pairs, and what a drawn cell adds to them.
    const u32 next0 = at + (shared ? pair_bytes : bytes), next1 = at + (shared ? bytes : pair_bytes + bytes);
    const word_lanes step_first{bytes, 0, 0, 0}, step_second{0, bytes, 0, 0};
    const packet_lanes step0{0, 0, 0, 0, kCellPixels, 0, 0, 0}, step1{0, 0, 0, 0, 0, 0, kCellPixels, 0};
    // Pair i's image at the run's first cell with its links, none past the plan's pairs.
    auto image = [&](u32 i, u32 next) {
      sprite_pair_image m{};
      if (i < n) {
        m.rows[0] = add_words(repeat.image[i].rows[0], word_lanes{next, 0, 0, 0});
        m.rows[1] = add_words(repeat.image[i].rows[1] + half_step,
                              word_lanes{0, next + static_cast<u32>(sizeof(sprite_packet)), 0, 0});
        m.tail = repeat.image[i].tail;
      }
      return m;
    };
    const sprite_pair_image pair0 = image(0, next0), pair1 = image(1, next1);
    const packet_lanes first0 = pair0.rows[0], second0 = pair0.rows[1], first1 = pair1.rows[0],
                       second1 = pair1.rows[1];
    const u64 t0 = pair0.tail, t1 = pair1.tail;
    auto put = [mem](u32 first, packet_lanes row0, packet_lanes row1, u64 tail)
        __attribute__((always_inline)) {
      u8* const p = mem + first;
      std::memcpy(p, &row0, 16);
      std::memcpy(p + 16, &row1, 16);
      std::memcpy(p + 32, &tail, 8);
    };
    place p = from;
    // The corner word moves down a row by a 32-bit add to its high half (which wraps as the
    // 16-bit y does) and back to the first column: kept whole, never in 16-bit pieces.
    const u32 first_x = corner_word({0, 0}) & 0xFFFF;
    u32 xy = corner_word(p);
    // The links move with the cells drawn, the corners with the columns.
    word_lanes links_first{}, links_second{};
    for (;;) {
      const corners corner = corners_of(xy);
      packet_lanes a0 = add_words(first0 + corner.first, links_first);
      packet_lanes b0 = add_words(second0 + corner.second, links_second);
      packet_lanes a1 = add_words(first1 + corner.first, links_first);
      packet_lanes b1 = add_words(second1 + corner.second, links_second);
      const u8* const line = mem + line_of(p.row);
      for (; p.column < columns; ++p.column) {
        u16 c;
        std::memcpy(&c, line + 2 * p.column, 2);
        if (c != 0) {
          if (c != cell || at > last) break;
          if constexpr (n >= 1) put(at, a0, b0, t0);
          if constexpr (n >= 2) put(at + pair_bytes, a1, b1, t1);
          at += bytes;
          a0 = add_words(a0, step_first);
          b0 = add_words(b0, step_second);
          a1 = add_words(a1, step_first);
          b1 = add_words(b1, step_second);
        }
        a0 += step0;
        b0 += step1;
        a1 += step0;
        b1 += step1;
      }
      if (p.column < columns || ++p.row == rows) break;
      p.column = 0;
      xy = ((xy & 0xFFFF0000) + (static_cast<u32>(kCellPixels) << 16)) | first_x;
      links_first = word_lanes{at - start, 0, 0, 0};
      links_second = word_lanes{0, at - start, 0, 0};
    }
    // The last cell's pairs that link to the next cell end their chains.
    auto end_pair = [&](open_layer& l, u32 first) {
      link(first, 0);
      link(first + sizeof(sprite_packet), 0);
      l.current_tail = first;
      l.inbetween_tail = first + sizeof(sprite_packet);
    };
    if constexpr (n >= 1 && !shared) end_pair(l0, at - bytes);
    if constexpr (n == 2) end_pair(l1, at - bytes + pair_bytes);
    arena.skip(at - start);
    return p;
  };
  auto draw_repeats = [&](place from) -> place {
    using yes = std::true_type;
    using no = std::false_type;
    if (repeat.pairs == 0) return repeats(std::integral_constant<u32, 0>{}, no{}, no{}, from);
    const std::integral_constant<u32, 1> one;
    if (repeat.pairs == 1)
      return repeat.front[0] ? repeats(one, yes{}, no{}, from) : repeats(one, no{}, no{}, from);
    const std::integral_constant<u32, 2> two;
    if (repeat.front[0])
      return repeat.front[1] ? repeats(two, yes{}, yes{}, from) : repeats(two, yes{}, no{}, from);
    return repeat.front[1] ? repeats(two, no{}, yes{}, from) : repeats(two, no{}, no{}, from);
  };
  place at{0, 0};
  while (at.row < rows) {
    if (at.column == columns) {
      at = {at.row + 1, 0};
      continue;
    }
    const u32 cell = rd16(line_of(at.row) + static_cast<u32>(at.column) * 2);
    if (cell == 0) {
      ++at.column;
      continue;
    }
    if (cell == repeat.cell) {
      const place end = draw_repeats(at);
      if (end.row != at.row || end.column != at.column) {
        at = end;
        continue;
      }
    }
    const u32 xy = corner_word(at);
    const i16 xi = static_cast<i16>(xy), yi = static_cast<i16>(xy >> 16);
    const corners corner = corners_of(xy);
    u16 first = 0, second = 0;
    bool found;
    const u32 k = cell % kCells;
    if (!in_step && cell_seen[k] == cell) {
      found = cell_at[k].found;
      first = cell_at[k].first;
      second = cell_at[k].second;
    } else {
      read r = in_step ? read::needs_stop : read_cell(groups, cell, first, second, true);
      if (r == read::needs_stop) {
        stop();  // the record is read as it would be after the tiles before it
        r = read_cell(groups, cell, first, second, false);
        if (in_step) arena.allocate_each();
      }
      found = r == read::done;
    }
    if (found) {
      draw(first, xi, yi, corner);
      draw(second, xi, yi, corner);
      if (in_step) stop();
    }
    plan_repeat(cell, found, first, second);
    ++at.column;
  }
  stop();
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
  // A negative width gives no columns (its difference would wrap when narrowed).
  const i32 columns = static_cast<i32>(std::clamp<i64>(static_cast<i64>(m.width) - c0, 0, 3));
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
  pass.read_in_step(cells, kBlockCells * kBlockRowBytes);
  pass.walk(table, cells, c0, columns, r0, rows, static_cast<i16>(bx >> 16), static_cast<i16>(by >> 16));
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
