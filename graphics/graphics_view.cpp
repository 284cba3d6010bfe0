// View widening: with a render size, scrolling levels show one logical pixel per render pixel.
// The game's camera is widened while the world draws, bounded by the same screen-lock
// barriers that stop the game's own camera; tile layers are drawn over the wider area; HUD
// items are re-anchored at an integer scale; backdrops of fixed screens are repeated.
#include <algorithm>
#include <cstdlib>

#include "graphics/display_packet.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "graphics/graphics_guest_state.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"

namespace {

// Positions are 16.16 fixed point, so 65536 is one pixel; i64 keeps the scaling products from
// overflowing 32 bits.
constexpr i64 kPixel = 65536;
constexpr i64 kBlock = 256 * kPixel;  // a map block of 256 pixels
constexpr u32 kFirstBarriers = 32, kFirstHudRanges = 32, kFirstBackdrops = 4;
constexpr u32 kTagX = 4, kTagY = 5, kTagKind = 12, kTagSkipped = 0x10000000;
constexpr u32 kMaxListPairs = 1u << 20;  // a parameter list longer than this is broken data

// The table is not copied, so it must outlive its use here.
const tov_graphics_game_routines* g_game_routines = nullptr;

struct bounds {
  i64 lo_x, lo_y, hi_x, hi_y;
};

// Slot order is shared with restore_camera and widen_camera. A half-step of -3 is kept as 0xFFFD
// and becomes -3 again through i16.
void save_camera(u32* saved) {
  saved[0] = view_origin_x;
  saved[1] = view_origin_y;
  saved[2] = parallax_origin_x;
  saved[3] = parallax_origin_y;
  saved[4] = static_cast<u16>(view_half_step_x.get());
  saved[5] = static_cast<u16>(view_half_step_y.get());
}

void restore_camera(const u32* saved) {
  view_origin_x = saved[0];
  view_origin_y = saved[1];
  parallax_origin_x = saved[2];
  parallax_origin_y = saved[3];
  view_half_step_x = static_cast<i16>(saved[4]);
  view_half_step_y = static_cast<i16>(saved[5]);
}

i64 s32(u32 v) { return static_cast<i32>(v); }

// A barrier narrows the bounds when it lies across the old 320x240 view on the other axis.
void camera_bound(i64 x, i64 y, u32 kind, const u32* saved, bounds* b) {
  // Kinds 0 to 3 limit left, right, top and bottom. The nearest barrier on or outside the old
  // view's edge wins: with ox at 1000 pixels, kind 0 at 900 and 950 leaves lo_x at 950, while one
  // at 1100 is ignored. So a barrier never cuts into the old view.
  const i64 ox = s32(saved[0]), oy = s32(saved[1]);
  const i64 w = 320 * kPixel, h = 240 * kPixel;
  switch (kind) {
    case 0:
      if (y >= oy && y < oy + h && x <= ox && x > b->lo_x) b->lo_x = x;
      break;
    case 1:
      if (y >= oy && y < oy + h && x >= ox + w && x < b->hi_x) b->hi_x = x;
      break;
    case 2:
      if (x >= ox && x < ox + w && y <= oy && y > b->lo_y) b->lo_y = y;
      break;
    case 3:
      if (x >= ox && x < ox + w && y >= oy + h && y < b->hi_y) b->hi_y = y;
      break;
    default:
      break;
  }
}

// Compares recorded ids with the guest address of a placement key; a match means the live record
// already counts.
bool barrier_registered(u32 key) {
  for (u32 i = 0; i < g_gg.barriers.count; ++i)
    if (g_gg.barriers.items[i].id == key) return true;
  return false;
}

// Reads a {tag, value} list ended by a zero tag; false when it runs off guest memory.
bool read_parameters(u32 list, bool skip_marked, i64* x, i64* y, u32* kind) {
  // Outputs keep their earlier values for tags the list lacks, so two lists can be chained. They
  // may be partly changed when false is returned.
  for (u32 n = 0; n < kMaxListPairs; ++n, list += 8) {
    if (!guest_span_ok(list, 8)) return false;
    const u32 tag = rd32(list), value = rd32(list + 4);
    if (tag == 0) return true;
    if (skip_marked && (tag & kTagSkipped)) continue;
    switch (tag & 0xFFFF) {
      case kTagX:
        *x = s32(value);
        break;
      case kTagY:
        *y = s32(value);
        break;
      case kTagKind:
        *kind = value;
        break;
      default:
        break;
    }
  }
  return false;
}

// Barrier objects of the level's placement tracks that have not been spawned yet.
void unspawned_barriers(const u32* saved, bounds* b) {
  const u32 tracks = activation_track_table, count = activation_track_count;
  if (!guest_items_ok(tracks, count, 4)) return;
  for (u32 t = 0; t < count; ++t) {
    const u32 track = rd32(tracks + 4 * t);
    if (!guest_span_ok(track, 12) || rd32(track + 4) != actor_spawn_placed_entry) continue;
    const u32 keys = rd32(track), nkeys = rd32(track + 8);
    if (!guest_items_ok(keys, nkeys, 16)) continue;
    for (u32 k = 0; k < nkeys; ++k) {
      const u32 key = keys + 16 * k;
      const u32 type_entry = actor_type_table + kActorTypeEntryBytes * (rd32(key + 4) & 0x3FFF);
      if (!guest_span_ok(type_entry, 4) || rd32(type_entry) != screen_lock_barrier_entry) continue;
      if (barrier_registered(key)) continue;
      const u32 at = rd32(key);
      // The first word packs whole pixels, x high and y low: 0x00640032 gives x 100 and y 50.
      i64 x = s32(at & 0xFFFF0000u), y = s32(at << 16);
      u32 kind = 0;
      const u32 index = rd32(key + 8) & 0xFFFF;
      if (index != 0) {
        // The index counts from 1 and the list pointer is the entry's second word, so index 1
        // reads object_definitions + 4.
        const u32 entry = object_definitions + 8 * index - 4;
        if (!guest_span_ok(entry, 4) || !read_parameters(rd32(entry), false, &x, &y, &kind)) continue;
      }
      // The key's own list is read last, so its values override the definition's. A broken list
      // drops the barrier instead of using a half-read position.
      const u32 list = rd32(key + 12);
      if (list != 0 && !read_parameters(list, true, &x, &y, &kind)) continue;
      camera_bound(x, y, kind, saved, b);
    }
  }
}

// Rounds towards minus infinity: -0.5 pixel becomes -1, not 0.
i64 clear_fraction(i64 v) { return v & ~static_cast<i64>(0xFFFF); }

// One axis of the widening: the new origin, the parallax move and the half-step.
void widen_axis(i64 lo, i64 hi, i64 view, i64 old_view, u32 saved_origin, i16 half, guest_word<u32> origin,
                guest_word<u32> parallax, guest_word<i16> half_step, i32* clip0, i32* clip1) {
  // The furthest origin at which the wide view still ends at hi; an area narrower than the view
  // gives lo.
  const i64 m = std::max(lo, hi - view * kPixel);
  // Half of the extra size goes to either side: 426 over 320 moves the origin back 53 pixels
  // before the limits apply.
  const i64 o = s32(saved_origin) - (view - old_view) * (kPixel / 2);
  const i64 t = clear_fraction(std::max(lo, std::min(m, o)));
  // The position two half-steps back is limited the same way, so the half-step shrinks at a limit:
  // with lo 0, o at 10 pixels and half 8, o2 is -6, tb is 0 and the new half-step is 5.
  const i64 o2 = o - static_cast<i64>(half) * 2 * kPixel;
  const i64 tb = clear_fraction(std::max(lo, std::min(m, o2)));
  origin = static_cast<u32>(t);
  parallax = static_cast<u32>(parallax.get() + static_cast<u32>(t - s32(saved_origin)));
  half_step = static_cast<i16>((t - tb) / (2 * kPixel));
  *clip0 = static_cast<i32>((lo + kPixel - 1 - t) / kPixel);
  *clip1 = static_cast<i32>((hi - t) / kPixel);
}

// Widens the camera for this scene, saving the six words first; false without scene or map.
bool widen_camera(u32* saved) {
  const u32 scene = gg_scene();
  const u32 map = gg_scene_map(scene);
  // Failures are found before anything is saved or changed, so false leaves nothing to restore.
  if (!scene || !map || !guest_span_ok(map + 4, 8)) return false;
  save_camera(saved);
  bounds b = {0, 0, s32(rd32(map + 4)), s32(rd32(map + 8))};
  // Barriers recorded for another scene or map are ignored, and the map's own size is the limit.
  if (scene == g_gg.camera_scene && map == g_gg.camera_map) {
    for (u32 i = 0; i < g_gg.barriers.count; ++i) {
      const tov_camera_barrier& r = g_gg.barriers.items[i];
      camera_bound(s32(r.x), s32(r.y), r.kind, saved, &b);
    }
    unspawned_barriers(saved, &b);
  }
  // The clip becomes left, top, right and bottom in pixels from the new origin: a 300-pixel map in
  // a 426-pixel view gives 0 and 300 across.
  g_gg.world_clip_active = 1;
  widen_axis(b.lo_x, b.hi_x, g_gg.render_width, 320, saved[0], static_cast<i16>(saved[4]), view_origin_x,
             parallax_origin_x, view_half_step_x, &g_gg.world_clip[0], &g_gg.world_clip[2]);
  widen_axis(b.lo_y, b.hi_y, g_gg.render_height + 16, 240, saved[1], static_cast<i16>(saved[5]),
             view_origin_y, parallax_origin_y, view_half_step_y, &g_gg.world_clip[1], &g_gg.world_clip[3]);
  g_gg.world_clip_scene = scene;
  g_gg.world_clip_map = map;
  return true;
}

bool narrow_view() { return g_gg.render_width == 0 || g_gg.transition_active || gg_fixed_screen(); }

// HUD items are widened except on fixed screens, where only the 'D' screen's are.
bool hud_widened() {
  if (g_gg.render_width == 0) return false;
  return !gg_fixed_screen() || (g_gg.fixed_level == 'D' && !g_gg.transition_active);
}

// Keeps the bounds of all ranges, so that the common allocation beyond them is seen at once.
void bound_backdrops() {
  // A wrapped range counts as the whole storage, because its parts lie at both ends.
  u32 lo = ~0u, hi = 0;
  for (u32 i = 0; i < g_gg.backdrops.count; ++i) {
    const tov_backdrop_range& r = g_gg.backdrops.items[i];
    const bool wrapped = r.end < r.start;
    lo = std::min(lo, wrapped ? g_gg.packet_address : r.start);
    hi = std::max(hi, wrapped ? g_gg.packet_address + g_gg.packet_bytes : r.end);
  }
  g_gg.backdrops_lo = lo;
  g_gg.backdrops_hi = hi;
}

void remember_backdrop(u32 start, u32 end) {
  // Overlapping or touching ranges are joined: [100, 200) and [200, 300) become [100, 300). The
  // search restarts after a join, since the grown range may touch one already passed.
  for (bool merged = true; merged;) {
    merged = false;
    for (u32 i = 0; i < g_gg.backdrops.count; ++i) {
      const tov_backdrop_range r = g_gg.backdrops.items[i];
      if (r.start <= end && r.end >= start) {
        start = std::min(start, r.start);
        end = std::max(end, r.end);
        g_gg.backdrops.remove_at(i);
        merged = true;
        break;
      }
    }
  }
  g_gg.backdrops.push({start, end}, kFirstBackdrops, "[renderer] cannot allocate screen backdrop ranges\n");
  bound_backdrops();
}

// Cuts [a, b) out of every recorded range; a wrapped range is first split at the storage's end.
void trim_backdrops(u32 a, u32 b) {
  // The count comes first because clearing the list leaves lo and hi at their old values.
  if (g_gg.backdrops.count == 0 || b <= g_gg.backdrops_lo || a >= g_gg.backdrops_hi) return;
  const u32 storage_end = g_gg.packet_address + g_gg.packet_bytes;
  for (u32 i = 0; i < g_gg.backdrops.count; ++i) {
    tov_backdrop_range& r = g_gg.backdrops.items[i];
    if (r.end < r.start) {
      const u32 tail_end = r.end;
      r.end = storage_end;
      g_gg.backdrops.push({g_gg.packet_address, tail_end}, kFirstBackdrops,
                          "[renderer] cannot allocate screen backdrop ranges\n");
    }
  }
  // Cutting [140, 160) out of [100, 200) shortens it to [100, 140) and appends [160, 200), which
  // the loop meets later and leaves alone.
  for (u32 i = 0; i < g_gg.backdrops.count;) {
    tov_backdrop_range& r = g_gg.backdrops.items[i];
    if (r.end <= a || r.start >= b) {
      ++i;
    } else if (r.start < a) {
      const u32 after = r.end;
      r.end = a;
      ++i;
      if (after > b)
        g_gg.backdrops.push({b, after}, kFirstBackdrops,
                            "[renderer] cannot allocate screen backdrop ranges\n");
    } else if (r.end > b) {
      r.start = b;
      ++i;
    } else {
      // The index stays, so the item now in this place is examined too.
      g_gg.backdrops.remove_at(i);
    }
  }
  bound_backdrops();
}

}  // namespace

const tov_graphics_game_routines* tov_graphics_set_game_routines(const tov_graphics_game_routines* routines) {
  const tov_graphics_game_routines* before = g_game_routines;
  g_game_routines = routines;
  return before;
}

int tov_graphics_view_width() { return narrow_view() ? 320 : g_gg.render_width; }
int tov_graphics_view_height() { return narrow_view() ? 240 : g_gg.render_height + 16; }

void tov_graphics_camera_begin() {
  // The stored scene and map let widen_camera tell whether the barriers still belong to the
  // current level.
  g_gg.barriers.clear();
  g_gg.camera_scene = gg_scene();
  g_gg.camera_map = gg_scene_map(g_gg.camera_scene);
  g_gg.world_clip_active = 0;
}

void tov_graphics_camera_barrier(u32 actor) {
  if (g_gg.render_width == 0 || gg_fixed_screen()) return;
  const u32 scene = gg_scene();
  if (scene != g_gg.camera_scene || gg_scene_map(scene) != g_gg.camera_map) tov_graphics_camera_begin();
  if (!guest_span_ok(actor, 400)) return;
  const tov_camera_barrier b = {rd32(actor + 120), rd32(actor + 124), rd32(actor + 152), rd32(actor + 396)};
  // A non-zero id marks a barrier reported before, whose record is replaced; those with id 0
  // cannot be told apart and are appended.
  if (b.id != 0) {
    for (u32 i = 0; i < g_gg.barriers.count; ++i) {
      if (g_gg.barriers.items[i].id == b.id) {
        g_gg.barriers.items[i] = b;
        return;
      }
    }
  }
  g_gg.barriers.push(b, kFirstBarriers, "[renderer] cannot allocate camera barriers\n");
}

void tov_graphics_scene_begin() {
  // camera_active blocks a second widening, which would save the widened camera over the game's
  // own values.
  if (g_gg.render_width == 0 || g_gg.camera_active || g_gg.transition_active || gg_fixed_screen()) return;
  if (widen_camera(g_gg.saved_camera)) {
    if (g_gg.targets[0]) tov_raster_clear(g_gg.targets[0]);
    g_gg.camera_active = 1;
  }
}

// Does nothing unless scene_begin widened the camera. world_clip_active stays set until
// camera_begin or gg_view_forget clears it.
void tov_graphics_scene_end() {
  if (!g_gg.camera_active) return;
  restore_camera(g_gg.saved_camera);
  g_gg.camera_active = 0;
}

void tov_graphics_draw_player_sprite(u32 actor) {
  if (!g_game_routines || !g_game_routines->sprite_draw_actor)
    hle_fatal("the game's routines for the widened drawing are not installed");
  // Between scene_begin and scene_end the camera is already wide; otherwise it is widened for this
  // one call, with a local save area.
  if (g_gg.render_width == 0 || g_gg.camera_active || gg_fixed_screen()) {
    g_game_routines->sprite_draw_actor(actor);
    return;
  }
  u32 saved[kCameraWords];
  const bool widened = widen_camera(saved);
  g_game_routines->sprite_draw_actor(actor);
  if (widened) restore_camera(saved);
}

u32 tov_graphics_draw_tiles(u32 map, u32 table, u32 x, u32 y) {
  // Returning 0 leaves guest memory unchanged; 1 means the layer lists were reset here, even if
  // the map proves unreadable.
  if (g_gg.render_width == 0 || gg_fixed_screen()) return 0;
  if (!g_game_routines || !g_game_routines->tile_draw_block)
    hle_fatal("the game's routines for the widened drawing are not installed");
  for (u32 i = 0; i < 4; ++i) wr32(tile_layer_heads + 4 * i, kChainEnd);
  // The back layer's tails are crossed over, as the game's own reset leaves them.
  wr32(tile_layer_tails + 0, tile_layer_heads + 4);
  wr32(tile_layer_tails + 4, tile_layer_heads + 0);
  wr32(tile_layer_tails + 8, tile_layer_heads + 8);
  wr32(tile_layer_tails + 12, tile_layer_heads + 12);
  if (!guest_span_ok(map + 12, 8)) return 1;
  const i64 px = s32(x), py = s32(y);
  // The margin equals the distance between widen_axis's two view positions, so blocks visible from
  // either are covered.
  const i64 mx = 2 * std::abs(static_cast<i64>(view_half_step_x.get())) * kPixel;
  const i64 my = 2 * std::abs(static_cast<i64>(view_half_step_y.get())) * kPixel;
  const i64 width = rd32(map + 12), height = rd32(map + 16);
  // The first column rounds down and the exclusive last one rounds up: a view 426 wide at x 300
  // without margin gives 1 and 3, so columns 1 and 2 are drawn.
  const i64 c0 = px > mx ? (px - mx) / kBlock : 0;
  const i64 c1 = std::min(width, (px + mx + g_gg.render_width * kPixel + kBlock - 1) / kBlock);
  const i64 r0 = py > my ? (py - my) / kBlock : 0;
  const i64 r1 = std::min(height, (py + my + (g_gg.render_height + 16) * kPixel + kBlock - 1) / kBlock);
  // These registers are put back after each block, whatever the block routine leaves in them.
  const u32 ebx = g_ebx, esi = g_esi, edi = g_edi, ebp = g_ebp;
  for (i64 r = r0; r < r1; ++r) {
    for (i64 c = c0; c < c1; ++c) {
      const u32 word = map + 44 + static_cast<u32>(4 * (r * width + c));
      if (!guest_span_ok(word, 4)) continue;
      const u32 block = rd32(word);
      if (block == 0) continue;
      g_game_routines->tile_draw_block(block, table, static_cast<u32>(c * kBlock - px),
                                       static_cast<u32>(r * kBlock - py));
      g_ebx = ebx;
      g_esi = esi;
      g_edi = edi;
      g_ebp = ebp;
    }
  }
  return 1;
}

u32 tov_graphics_hud_begin(u32 actor, u32 anchor, u32 both) {
  // After a return of 1, hud_end must run for the same actor before the next hud_begin, because
  // saved_hud holds one actor.
  if (!hud_widened() || !guest_span_ok(actor, 208)) return 0;
  const i64 W = g_gg.render_width, H = g_gg.render_height;
  const u32 old_x = rd32(actor + 120), old_y = rd32(actor + 124);
  const u32 old_sx = rd32(actor + 200), old_sy = rd32(actor + 204);
  g_gg.saved_hud[0] = old_x;
  g_gg.saved_hud[1] = old_y;
  g_gg.saved_hud[2] = old_sx;
  g_gg.saved_hud[3] = old_sy;
  // The largest 16.16 scale at which a 320x224 picture fits the render size.
  i64 m = std::min(W * kPixel / 320, H * kPixel / 224);
  // Counts thirds of the spare width: anchor 1 goes to the right edge, 2 to one third, 3 to two
  // thirds, others to the left.
  const i64 a = anchor == 1 ? 3 : anchor == 2 ? 1 : anchor == 3 ? 2 : 0;
  g_gg.hud_start = packet_arena_next;
  g_gg.hud_scale = 0;
  const i64 rel_x = s32(old_x) - s32(camera_position_x),
            rel_y = s32(old_y) - s32(camera_position_y) - 8 * kPixel;
  i64 nx;
  if (m >= kPixel) {
    // From scale 1 up, whole scale and offset are recorded for the packets instead of changing the
    // actor's size: 426x240 gives scale 1 and, for anchor 1, hud_x 106.
    g_gg.hud_scale = static_cast<u32>(m >> 16);
    g_gg.hud_x = static_cast<i32>(a * (W - static_cast<i64>(g_gg.hud_scale) * 320) / 3);
    nx = rel_x;
    m = kPixel;
  } else {
    // Below scale 1 the actor itself is shrunk and moved: at 400x168, m is 0.75 and 160 pixels are
    // spare, so anchor 1 takes rel_x 100 to 235.
    nx = m * rel_x / kPixel + (W * kPixel - m * 320) * a / 3;
  }
  wr32(actor + 120, static_cast<u32>(clear_fraction(nx) + s32(view_origin_x)));
  // The 8 pixels taken off rel_y return after scaling, so they are not scaled themselves.
  wr32(actor + 124, static_cast<u32>(s32(view_origin_y) + ((m * rel_y / kPixel) >> 16 << 16) + 8 * kPixel));
  // With both set, m multiplies the actor's own scale; otherwise it replaces it.
  wr32(actor + 200, static_cast<u32>(both ? m * s32(old_sx) / kPixel : m));
  wr32(actor + 204, static_cast<u32>(m * (both ? s32(old_sy) : kPixel) / kPixel));
  return 1;
}

void tov_graphics_hud_end(u32 actor) {
  if (!hud_widened() || !guest_span_ok(actor, 208)) return;
  const u32 next = packet_arena_next;
  // Equal addresses mean no packets were allocated. Scale 0 is recorded when hud_begin shrank the
  // actor itself.
  if (next != g_gg.hud_start)
    g_gg.hud_ranges.push({g_gg.hud_start, next, g_gg.hud_scale, g_gg.hud_x}, kFirstHudRanges,
                         "[renderer] cannot allocate HUD packet ranges\n");
  g_gg.hud_scale = 0;
  wr32(actor + 120, g_gg.saved_hud[0]);
  wr32(actor + 124, g_gg.saved_hud[1]);
  wr32(actor + 200, g_gg.saved_hud[2]);
  wr32(actor + 204, g_gg.saved_hud[3]);
}

void tov_graphics_backdrop_begin() {
  g_gg.backdrop_active = 0;
  if (g_gg.render_width == 0) return;
  if (!g_gg.transition_active && !gg_fixed_screen()) return;
  const u32 scene = gg_scene(), map = gg_scene_map(scene);
  // Ranges survive repeated calls within one scene and map, and are dropped when either changes.
  if (scene != g_gg.backdrop_scene || map != g_gg.backdrop_map) {
    g_gg.backdrops.clear();
    g_gg.backdrop_scene = scene;
    g_gg.backdrop_map = map;
  }
  g_gg.backdrop_active = 1;
}

void tov_graphics_backdrop_end() { g_gg.backdrop_active = 0; }

void tov_graphics_packet_allocated(u32 next) {
  if (g_gg.render_width == 0 || !g_gg.packet_storage) return;
  // Must run before packet_arena_next advances, since the old value is the allocation's start. A
  // lower next means the arena wrapped and the allocation starts at packet_address.
  const u32 old = packet_arena_next;
  const u32 start = next < old ? g_gg.packet_address : old;
  if (start >= next) return;
  // New packets overwrite old ones, so their ranges are cut first; the reverse order would cut out
  // the range just remembered.
  trim_backdrops(start, next);
  if (g_gg.backdrop_active) remember_backdrop(start, next);
}

void tov_graphics_packet_arena() {
  g_gg.hold_black = 0;
  g_gg.backdrop_active = 0;
  // The arena restarts, so ranges recorded by address no longer describe its packets.
  g_gg.backdrops.clear();
  g_gg.backdrop_scene = g_gg.backdrop_map = 0;
  g_gg.hud_ranges.clear();
  if (g_gg.packet_storage) {
    packet_arena_next = g_gg.packet_address;
    packet_arena_start = g_gg.packet_address;
    packet_arena_end = g_gg.packet_address + g_gg.packet_bytes;
  }
}

void tov_graphics_transition_begin() {
  g_gg.transition_active = 1;
  gg_clear_targets();
}

void tov_graphics_transition_end() { g_gg.transition_active = 0; }

void gg_view_forget() {
  // Comes first, while camera_active and the saved words are still valid; otherwise the game would
  // keep the widened camera.
  if (g_gg.camera_active) restore_camera(g_gg.saved_camera);
  g_gg.camera_active = 0;
  g_gg.barriers.release();
  g_gg.hud_ranges.release();
  g_gg.backdrops.release();
  g_gg.backdrop_active = 0;
  g_gg.backdrop_scene = g_gg.backdrop_map = 0;
  g_gg.camera_scene = g_gg.camera_map = 0;
  g_gg.world_clip_active = 0;
  g_gg.world_clip_scene = g_gg.world_clip_map = 0;
  g_gg.fixed_level = g_gg.fixed_scene = g_gg.fixed_map = 0;
  g_gg.frame_scene = g_gg.frame_map = 0;
  g_gg.transition_active = 0;
  g_gg.hud_scale = 0;
}
