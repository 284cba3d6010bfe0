// Activation tracks. Only the keys between an old and a new window edge are visited, in the
// direction the window moved. Counts, y orders and edge indices come from level data or
// from an update that never ran: each is checked before it indexes the key array.
#include "game/actors/tracks.h"

#include <set>

#include "game/actors/diag.h"
#include "game/platform/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

std::set<u32> g_bad_order_tracks;  // tracks whose bad y order has been reported
void tracks_reset() { g_bad_order_tracks.clear(); }
TOV_ON_RESET(tracks_reset);

// Wraps on overflow, which signed arithmetic would leave undefined; positions and margins come
// from outside this code.
i32 add(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
i32 sub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }

// One update's view of a track.
struct walk {
  u32 track;
  activation_track* t;
  u32 keys;
  // Index of the last key, not the count; usable() has ruled out empty tracks, so it is at least
  // 0.
  i32 last;
  // Window edges in 16.16 with the margin included; a key lying exactly on an edge counts as
  // inside.
  i32 xlo, xhi, ylo, yhi;

  u32 key(i32 i) const { return keys + 16 * static_cast<u32>(i); }
  // Both coordinates come out as 16.16: a position word of 0x01400080 gives x = 0x1400000 (320 px)
  // and y = 0x800000 (128 px).
  i32 x(i32 i) const { return static_cast<i32>(rd32(key(i)) & 0xFFFF0000u); }
  i32 y(i32 i) const { return static_cast<i32>(rd32(key(i)) << 16); }
  // The key j-th in y order; false (and one line per track) when the entry is past the count.
  bool y_order(i32 j, i32* index) const {
    // The entry stored in key j is the index of the key ranked j-th by y, and says nothing about
    // key j's own y.
    const u32 k = rd32(key(j) + 4) >> 16;
    if (k > static_cast<u32>(last)) {
      if (g_bad_order_tracks.insert(track).second)
        actor_line("track 0x%08X: y-order entry %u of key %d is past its %d keys; vertical walk ended", track,
                   k, j, last + 1);
      return false;
    }
    *index = static_cast<i32>(k);
    return true;
  }
  bool y_at(i32 j, i32* v) const {
    i32 k = 0;
    if (!y_order(j, &k)) return false;
    *v = y(k);
    return true;
  }
  void fire(i32 i) const {
    // The spawned bit is what keeps a key from firing twice when both walks, or two updates, reach
    // it. The walks only test the bit and never set it.
    if ((rd32(key(i) + 4) & kKeySpawned) == 0) recomp_icall(t->handler, {key(i), track});
  }
  bool in_rows(i32 i) const { return y(i) >= ylo && y(i) <= yhi; }
  bool in_columns(i32 i) const { return x(i) >= xlo && x(i) <= xhi; }
};

// A track that can be walked: one with keys, all inside guest memory.
bool usable(u32 track) {
  if (track == 0 || !guest_span_ok(track, sizeof(activation_track))) return false;
  const activation_track* t = guest_rec<activation_track>(track);
  if (t->count <= 0) return false;
  // The count is known to be positive here, so the cast to unsigned cannot turn it into a huge
  // number.
  if (!guest_items_ok(t->keys, static_cast<u32>(t->count), 16)) {
    actor_line("track 0x%08X: its %d keys leave guest memory; not updated", track, t->count);
    return false;
  }
  return true;
}

// Sets each pair of indices around the low edge of the window, so that a following walk towards
// higher x and y fires everything inside. With keys at x = 10, 50 and 90 and a window of 40 to
// 100, left becomes 0 and right 1, and the walk then visits 50 and 90.
void place_at_window(walk& w) {
  i32 i = 0;
  if (w.x(0) < w.xlo)
    while (w.x(i) < w.xlo && i < w.last) ++i;
  w.t->left = i >= 1 ? i - 1 : 0;
  w.t->right = i;
  i32 j = 0, v = 0;
  if (w.y_at(0, &v) && v < w.ylo)
    while (w.y_at(j, &v) && v < w.ylo && j < w.last) ++j;
  w.t->top = j >= 1 ? j - 1 : 0;
  w.t->bottom = j;
}

// Fires keys at the leading edge, then pulls the trailing index along without firing. Both indices
// come to rest one key outside the window where such a key exists, so the next walk starts at the
// first key not yet reached. A dx of 0 does nothing.
void walk_horizontal(walk& w, i32 dx) {
  activation_track* t = w.t;
  if (dx < 0) {
    i32 i = t->left;
    while (w.x(i) >= w.xlo) {
      if (w.in_rows(i)) w.fire(i);
      if (i == 0) break;
      --i;
    }
    t->left = i;
    i32 j = t->right;
    while (w.x(j) > w.xhi) {
      // Key 0 itself is beyond the right edge here, so the index stays on it instead of going one
      // past.
      if (j == 0) {
        t->right = 0;
        return;
      }
      --j;
    }
    t->right = j < w.last ? j + 1 : j;
  } else if (dx > 0) {
    i32 i = t->right;
    while (w.x(i) <= w.xhi) {
      if (w.in_rows(i)) w.fire(i);
      if (i == w.last) break;
      ++i;
    }
    t->right = i;
    i32 j = t->left;
    while (w.x(j) < w.xlo) {
      if (j == w.last) {
        t->left = w.last;
        return;
      }
      ++j;
    }
    t->left = j > 0 ? j - 1 : 0;
  }
}

void walk_vertical(walk& w, i32 dy) {
  activation_track* t = w.t;
  i32 v = 0, k = 0;
  if (dy < 0) {
    i32 j = t->top;
    while (w.y_at(j, &v) && v >= w.ylo) {
      // y_at has just accepted this entry, so the lookup cannot fail and its result needs no test.
      w.y_order(j, &k);
      if (w.in_columns(k)) w.fire(k);
      if (j == 0) break;
      --j;
    }
    t->top = j;
    i32 b = t->bottom;
    while (b > 0 && w.y_at(b, &v) && v > w.yhi) --b;
    // Unlike right in walk_horizontal, bottom rests on the last entry inside the window rather
    // than one past it, so the next walk down visits that entry again.
    t->bottom = b;
  } else if (dy > 0) {
    i32 j = t->bottom;
    while (w.y_at(j, &v) && v <= w.yhi) {
      w.y_order(j, &k);
      if (w.in_columns(k)) w.fire(k);
      if (j == w.last) break;
      ++j;
    }
    t->bottom = j;
    i32 top = t->top;
    while (w.y_at(top, &v) && v < w.ylo) {
      if (top == w.last) {
        t->top = w.last;
        return;
      }
      ++top;
    }
    t->top = top > 0 ? top - 1 : 0;
  }
}

}  // namespace

u32 activation_track_create(u32 keys, i32 count, u32 handler, i32 width, i32 height, i32 word12, i32 word16,
                            i32 margin, i32 spawn_margin) {
  const u32 track = mem_alloc(sizeof(activation_track));
  if (track == 0) return 0;
  // Set before the init call, which does not write keys or count. Only the address of the keys is
  // stored, so the array must outlive the track.
  guest_rec<activation_track>(track)->keys = keys;
  guest_rec<activation_track>(track)->count = count;
  activation_track_init(track, handler, width, height, word12, word16, margin, spawn_margin);
  return track;
}

void activation_track_init(u32 track, u32 handler, i32 width, i32 height, i32 word12, i32 word16, i32 margin,
                           i32 spawn_margin) {
  activation_track* t = guest_rec<activation_track>(track);
  t->handler = handler;
  t->word12 = word12, t->word16 = word16;
  // The -1 indices fail the placed test, so the first update places the window even when its reset
  // argument is 0.
  t->left = t->right = t->top = t->bottom = t->last_x = t->last_y = -1;
  t->width = width, t->height = height;
  t->margin = margin, t->spawn_margin = spawn_margin;
}

void activation_track_update(u32 track, i32 x, i32 y, u32 reset) {
  if (!usable(track)) return;
  activation_track* t = guest_rec<activation_track>(track);
  walk w{track, t, t->keys, t->count - 1, 0, 0, 0, 0};
  w.xlo = sub(x, t->margin);
  w.xhi = add(add(x, t->width), t->margin);
  w.ylo = sub(y, t->margin);
  w.yhi = add(add(y, t->height), t->margin);
  i32 dx = sub(x, t->last_x), dy = sub(y, t->last_y);
  // Indices that no update has placed yet (or that the data spoiled) are placed as a reset
  // places them.
  auto placed = [&](i32 i) { return i >= 0 && i <= w.last; };
  if (reset != 0 || !placed(t->left) || !placed(t->right) || !placed(t->top) || !placed(t->bottom)) {
    place_at_window(w);
    // The distance from the old position means nothing after a placement; 1 merely selects the
    // walk towards higher x and y.
    dx = 1, dy = 1;
  }
  walk_horizontal(w, dx);
  walk_vertical(w, dy);
  t = guest_rec<activation_track>(track);
  t->last_x = x, t->last_y = y;
}

void activation_track_spawn_start_keys(u32 track) {
  if (!usable(track)) return;
  const activation_track* t = guest_rec<activation_track>(track);
  // Read once before the calls, so a handler that changes the track record does not alter this
  // loop.
  const u32 keys = t->keys, handler = t->handler;
  const i32 count = t->count;
  activation_spawning_start_keys = 1;
  for (i32 i = 0; i < count; ++i) {
    const u32 key = keys + 16 * static_cast<u32>(i);
    // Start keys fire wherever they lie, with no test of the window or of the spawned bit.
    if ((rd32(key + 4) & kKeyStart) != 0) recomp_icall(handler, {key, track});
  }
  activation_spawning_start_keys = 0;
}
