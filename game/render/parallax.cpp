#include "game/render/parallax.h"

#include "game/actors/pool.h"
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/flow/sprite_set.h"
#include "game/platform/ui_strings.h"
#include "game/render/report.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

constexpr u32 kMaxRefs = 4096;  // a reference run ends at its 0 word or here

i32 wadd(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
i32 wsub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }
i32 wmul(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b)); }

// The frame's count of element steps, shared by every layer drawn in the frame: it starts
// afresh when the frame counter has moved since the last layer (layers are drawn only while
// the game runs, so the counter moves every frame that draws them) and with every level.
struct frame_steps {
  bool open = false;
  i32 frame = 0;
  u32 left = 0;
};
frame_steps g_steps;
void steps_reset() { g_steps = {}; }
TOV_ON_RESET(steps_reset);

void steps_begin_layer() {
  const i32 now = frame_counter;
  if (g_steps.open && g_steps.frame == now) return;
  g_steps = {true, now, kParallaxFrameSteps};
}
// Takes n steps; false (and none left) when the frame has not that many.
bool steps_take(u32 n) {
  if (n > g_steps.left) {
    g_steps.left = 0;
    return false;
  }
  g_steps.left -= n;
  return true;
}

// The references of a 0-ended run at `list`: each replaced in place by what f makes of it.
template <class F>
void each_ref(u32 list, F&& f) {
  for (u32 i = 0; i < kMaxRefs && guest_span_ok(list + 4 * i, 4); ++i) {
    const u32 word = rd32(list + 4 * i);
    if (word == 0) return;
    f(list + 4 * i, word);
  }
}

// The element addresses of a strip, as far as its 0 word; each word read is a step of the
// frame's count (none left: 0).
u32 element_count(u32 strip) {
  const u32 list = strip + sizeof(parallax_strip);
  const u32 most = g_steps.left < kMaxRefs ? g_steps.left : kMaxRefs;
  u32 n = 0;
  while (n < most && guest_span_ok(list + 4 * n, 4) && rd32(list + 4 * n) != 0) ++n;
  steps_take(n + 1);
  return n;
}

sprite_set_cache_slot* slot(u32 n) { return guest_rec<sprite_set_cache_slot>(sprite_set_cache + 12 * n); }

// Scrolls, wraps and draws one strip; d is the window offset the previous strip left.
void scroll_strip(u32 strip, i32 period, i32 rem, i32 view_h, i32 cx, i32 dy, i32 ox, i32& d) {
  if (!guest_span_ok(strip, sizeof(parallax_strip))) return;
  parallax_strip* s = guest_rec<parallax_strip>(strip);
  const i32 b = wadd(wmul(s->rate_y, dy), s->drift_y);
  s->top = wsub(s->top, b);
  s->bottom = wsub(s->bottom, b);
  // Whole periods at once: the same as stepping one period at a time.
  if (s->top < 0) {
    const i64 k = (-static_cast<i64>(s->top) + period - 1) / period;
    s->top = static_cast<i32>(s->top + k * period);
    s->bottom = static_cast<i32>(static_cast<u32>(s->bottom) + static_cast<u32>(k * period));
  }
  if (s->top >= period) {
    const i64 k = s->top / period;
    s->top = static_cast<i32>(s->top - k * period);
    s->bottom = static_cast<i32>(static_cast<u32>(s->bottom) - static_cast<u32>(k * period));
  }
  bool visible = true;
  if (s->bottom >= rem && s->top <= wadd(rem, view_h))
    d = rem;
  else if (s->bottom >= wadd(rem, period) && s->top <= wadd(wadd(rem, period), view_h))
    d = wsub(rem, period);
  else
    visible = false;
  parallax_shift_y = static_cast<i16>(wsub(wadd(s->top, d), s->drawn_y) >> 17);
  s->drawn_y = wadd(s->top, d);
  if (!visible) return;
  const i32 dx = wsub(cx, s->last_origin_x >> 16);
  s->last_origin_x = ox;
  const i32 a = wadd(wmul(s->rate_x, dx), s->drift_x);
  s->offset = wadd(s->offset, a);
  parallax_shift_x = static_cast<i16>(wsub(0, a) >> 17);
  // The ring of elements: indexes within the list, a positive width in all. Its walks below
  // take their steps from the frame's count, and a strip that finds too few is cut where the
  // count ran out (drawn so far, its first index and offset as they stand), the same way
  // whenever the frame is the same.
  const u32 n = element_count(strip);
  const i32 last = s->last;
  if (last < 0 || static_cast<u32>(last) >= n || s->first < 0 || s->first > last) return;
  if (!steps_take(static_cast<u32>(last) + 1)) return;
  // The steps left, held here while the walks run and given back however the strip ends.
  struct held_steps {
    u32 left = g_steps.left;
    ~held_steps() { g_steps.left = left; }
    bool take() { return left != 0 && (--left, true); }
  } steps;
  auto element = [strip](i32 i) { return rd32(strip + sizeof(parallax_strip) + 4 * static_cast<u32>(i)); };
  auto width = [&](i32 i) {
    const u32 e = element(i);
    return guest_span_ok(e, sizeof(parallax_element)) ? guest_rec<parallax_element>(e)->width : 0;
  };
  i64 ring = 0;
  for (i32 i = 0; i <= last; ++i) ring += width(i);
  if (ring <= 0) return;
  while (s->offset < 0) {
    if (!steps.take()) return;
    s->first = s->first == 0 ? last : s->first - 1;
    s->offset = wadd(s->offset, width(s->first));
  }
  while (width(s->first) <= s->offset) {
    if (!steps.take()) return;
    s->offset = wsub(s->offset, width(s->first));
    s->first = s->first == last ? 0 : s->first + 1;
  }
  i32 j = s->first, start = s->first, x = wsub(0, s->offset);
  const i32 y = wadd(s->top, d);
  do {
    if (!steps.take()) return;
    const u32 e = element(j);
    if (!guest_span_ok(e, sizeof(parallax_element))) return;
    j += 1;
    parallax_element* el = guest_rec<parallax_element>(e);
    if (start >= 0) {
      el->accumulator = wadd(el->accumulator, el->rate);
      if (el->accumulator > 0x10000) {
        el->accumulator -= 0x10000;
        el->ref.frame = wadd(el->ref.frame, 1);
      }
    }
    sprite_draw_frame(e, static_cast<u32>(wadd(x, el->offset_x)), static_cast<u32>(wadd(y, el->offset_y)));
    x = wadd(x, el->width);
    if (j > last) j = 0;
    if (j == start) start = -1;
  } while (x < static_cast<i32>(static_cast<u32>(tov_graphics_view_width()) << 16));
}

}  // namespace

void sprite_set_cache_use(u32 actor, u32 code) {
  if (code != 0) return;
  actor_move_to_list(actor, rd32(actor + kParallaxList));
  const u32 key = rd32(actor + kParallaxMember);
  u32 free_slot = kSpriteSetCacheSlots;
  for (u32 n = 0; n < kSpriteSetCacheSlots; ++n) {
    const sprite_set_cache_slot* s = slot(n);
    if (s->item != 0 && s->member == key) {
      wr32(actor + kParallaxTable, s->table);
      return;
    }
    if (s->item == 0) free_slot = n;
  }
  if (free_slot == kSpriteSetCacheSlots) {
    app_debug_printf(sprite_set_cache_full_text);
    return;
  }
  const u32 table = sprite_set_cache_load(key, actor + kParallaxItem);
  wr32(actor + kParallaxTable, table);
  *slot(free_slot) = {rd32(actor + kParallaxItem), table, key};
}
RECOMP_CDECL(routine_address::sprite_set_cache_use, sprite_set_cache_use);

namespace {

using place = loaded_item::place;

// Links one layer: its strips and their elements are resolved in place, and every record and
// list must lie inside the item's data (the strips and elements are written every frame), so a
// damaged member is refused before it can write over a block table or a neighbour.
u32 build_layer(const loaded_item& item, u32 ref, u32 at) {
  place layer = item.reach(ref, at);
  item.need(layer, sizeof(parallax_layer), at);
  item.each_word(item.after(layer, sizeof(parallax_layer), at), [&item](u32 strip_at, u32 word) {
    place strip = item.reach(word, strip_at);
    item.need(strip, sizeof(parallax_strip), strip_at);
    wr32(strip_at, strip.addr);
    item.each_word(item.after(strip, sizeof(parallax_strip), strip_at), [&item](u32 element_at, u32 word2) {
      place element = item.reach(word2, element_at);
      item.need(element, sizeof(parallax_element), element_at);
      wr32(element_at, element.addr);
      const u32 set_at = element.addr + offsetof(sprite_frame_ref, set);
      wr32(set_at, sprite_set_build(item.table(), rd32(set_at)));
    });
  });
  return layer.addr;
}

}  // namespace

u32 sprite_set_cache_load(u32 member, u32 item_out) {
  const u32 record = level_record;
  if (record == 0 || !guest_span_ok(item_out, 4)) return 0;
  const u32 mark = hle_scratch_mark();
  const u32 ref_cell = hle_scratch(4);
  wr32(ref_cell, 0);
  // The loader stores the item at item_out and, once the member is resident, the address of
  // its root reference at ref_cell.
  loader_queue(rd32(record), member, item_out, ref_cell);
  loader_idle_stub();
  while (rd32(ref_cell) == 0) {
    loader_pump();
    tov_guest_wait();
  }
  const u32 root_at = rd32(ref_cell);
  hle_scratch_release(mark);
  const loaded_item item(rd32(item_out));
  const place table = item.reach(rd32(root_at), root_at);
  item.each_word(table, [&item](u32 at, u32 word) { wr32(at, build_layer(item, word, at)); });
  return table.addr;
}

u32 sprite_set_cache_build(u32 item, u32 ref) {
  const loaded_item it(item);
  return build_layer(it, ref, it.table());
}

void sprite_set_cache_release(u32 item) {
  if (item != 0) loader_release_blocks(item);
}

void sprite_set_cache_clear() {
  steps_reset();
  for (u32 n = 0; n < kSpriteSetCacheSlots; ++n) {
    if (slot(n)->item == 0) continue;
    sprite_set_cache_release(slot(n)->item);
    slot(n)->item = 0;
  }
}

void parallax_layer_update(u32 actor) {
  if (parallax_enabled == 0) return;
  const u32 table = rd32(actor + kParallaxTable);
  if (table == 0 || !guest_span_ok(table, 4) || rd32(table) == 0) return;  // spawned without layer data
  parallax_scroll_layer(rd32(table), parallax_origin_x, parallax_origin_y);
}
RECOMP_CDECL(routine_address::parallax_layer_update, parallax_layer_update);

void parallax_scroll_layer(u32 layer, u32 x, u32 y) {
  if (!guest_span_ok(layer, sizeof(parallax_layer))) return;
  parallax_layer* l = guest_rec<parallax_layer>(layer);
  const i32 ox = static_cast<i32>(x), oy = static_cast<i32>(y);
  const i32 cx = ox >> 16, dy = wsub(oy >> 16, l->last_origin_y >> 16);
  l->last_origin_y = oy;
  const i32 period = static_cast<i32>(l->period);
  if (period <= 0) return;  // no wrap would ever end
  const i32 rem = static_cast<i32>(l->base % l->period);
  const i32 view_h = static_cast<i32>(static_cast<u32>(tov_graphics_view_height()) << 16);
  steps_begin_layer();
  i32 d = 0;
  each_ref(layer + sizeof(parallax_layer),
           [&](u32, u32 strip) { scroll_strip(strip, period, rem, view_h, cx, dy, ox, d); });
}

void parallax_noop_handler() {}
RECOMP_CDECL(routine_address::parallax_noop_handler, parallax_noop_handler);
