#include "game/actors/path.h"

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/diag.h"
#include "game/actors/pending_scripts.h"
#include "game/actors/script_reader.h"
#include "game/collision/collision.h"
#include "game/collision/solid.h"
#include "game/flow/flow.h"
#include "game/movement/movement.h"
#include "game/objects/objects.h"
#include "game/player/player.h"
#include "game/render/fade.h"
#include "runtime/guest_mem.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

actor* rec(u32 a) { return actor_at(a); }
i32 add(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
// Wrapping negation, as the game's: the step byte 0x40 gives 0x80000000, its own negation.
i32 neg(i32 v) { return static_cast<i32>(0u - static_cast<u32>(v)); }

// Paths found whole inside committed memory, by start and length word, kept while no memory
// is released: a path walked every frame is then checked with one read of its length.
struct proven_path {
  u64 key = 0;  // releases << 32 | start; start 0 is never kept
  u16 length = 0;
};
constexpr u32 kProvenPaths = 16;
thread_local proven_path g_proven_paths[kProvenPaths];
void proven_paths_reset() {
  for (proven_path& p : g_proven_paths) p = {};
}
TOV_ON_RESET(proven_paths_reset);

u64 proven_key(u32 start) { return static_cast<u64>(guest_release_count()) << 32 | start; }
proven_path& proven_slot(u32 start) { return g_proven_paths[(start >> 1) % kProvenPaths]; }

// The readable stretch of a path: from its start mark to its end mark, both included. Reads
// outside it count as reaching a mark; with no path start, any readable pair may be read.
struct path_view {
  u32 start = 0, lo = 0, hi = 0;
  bool ok = false;

  explicit path_view(u32 path_start) : start(path_start) {
    if (start == 0) return;
    if (!proven(start) && !checked(start)) return;
    ok = true;
    lo = start + 2;
    hi = lo + rd16(start);
  }
  // A kept start is still committed, so its length word may be read; the same length spans the
  // same bytes.
  static bool proven(u32 start) {
    const proven_path& p = proven_slot(start);
    if (p.key != proven_key(start)) return false;
    return p.length == rd16(start);
  }
  // The full checks, for a path not proven yet.
  static bool checked(u32 start) {
    const u64 key = proven_key(start);
    if (!guest_span_cached(start, 2)) {
      actor_line("path 0x%08X lies outside guest memory; not walked", start);
      return false;
    }
    const u32 lo = start + 2, hi = start + rd16(start) + 2;
    if (hi < lo || !guest_span_cached(lo, hi - lo + 2)) {
      actor_line("path 0x%08X runs outside guest memory; not walked", start);
      return false;
    }
    proven_slot(start) = {key, rd16(start)};
    return true;
  }
  bool inside(u32 pos) const { return start == 0 ? guest_span_cached(pos, 2) : pos >= lo && pos <= hi; }
  bool mark(u32 pos) const { return !inside(pos) || rd8(pos) == kPathMark; }
  // The wrap pair and the read after it, by the direction.
  u32 wrap(bool reverse) const { return reverse ? start + rd16(start) : start + 4; }
};

i32 step_of(u8 b) { return static_cast<i32>(static_cast<u32>(b) << 25); }

// The pair at pos, or no move when the wrap pair itself lies outside the marks.
void read_pair(const path_view& v, u32 pos, i32& dx, i32& dy) {
  if (!v.inside(pos)) {
    dx = dy = 0;
    return;
  }
  dx = step_of(rd8(pos));
  dy = step_of(rd8(pos + 1));
}

bool ridden(u32 a) {
  const u32 player = player_actor;
  if (player == 0 || !guest_span_cached(player, kActorBytes)) return false;
  return rec(player)->support == a || a == player_carrier || a == player_sensor_solid2 ||
         a == player_sensor_solid;
}

}  // namespace

u32 actor_path_advance(u32 a, i32 n) {
  actor* r = rec(a);
  const path_view v(r->path_start);
  u32 pos = r->path_pos;
  if (r->path_start != 0 && !v.ok) return pos;
  const bool reverse = (r->path_flags & kPathReverse) != 0;
  for (i32 i = 0; i < n; ++i) {
    u32 pair = pos;
    pos = reverse ? pos - 2 : pos + 2;
    if (v.mark(pair)) {
      r->flags2 |= kActor2PathEnd;
      if (r->path_start == 0) {
        // No path to wrap in: the mark ends the walk there.
        if (!v.inside(pair)) actor_line("path position 0x%08X lies outside guest memory; walk ended", pair);
        pos = pair;
        break;
      }
      pair = v.wrap(reverse);
      pos = reverse ? pair - 2 : pair + 2;
      if (r->path_flags & kPathStopAtEnd) {
        r->path_pos = pair;
        r->pending_state = r->state + 1;
        return static_cast<u32>(r->state + 1);
      }
    }
    i32 dx, dy;
    read_pair(v, pair, dx, dy);
    if (reverse) {
      dx = neg(dx);
      dy = neg(dy);
    }
    r->x = add(r->x, dx >> 9);
    r->y = add(r->y, dy >> 9);
  }
  r->path_pos = pos;
  return pos;
}
RECOMP_CDECL(0x434190, actor_path_advance);

namespace {

// Glide steps by every rule of the path, from pos on.
void glide_steps(actor* r, path_view v, u32 a, u32 pos, i32 steps) {
  const bool slope = (r->path_flags & kPathSlopeSpeed) != 0;
  auto clamp = [r] {
    if (r->path_max != 0 && r->path_accum > r->path_max) r->path_accum = r->path_max;
  };
  u32 turns = 0;  // uncounted slope turns in a row
  while (steps > 0) {
    u32 pair = pos;
    pos = (r->path_flags & kPathReverse) ? pos - 2 : pos + 2;
    if (v.mark(pair)) {
      r->flags2 |= kActor2PathEnd;
      if (r->path_flags & kPathPingPong) r->path_flags ^= kPathReverse;
      const bool reverse = (r->path_flags & kPathReverse) != 0;
      pair = v.wrap(reverse);
      pos = reverse ? pair - 2 : pair + 2;
      if (r->path_flags & kPathStopAtEnd) {
        r->path_pos = pair;
        r->pending_state = r->state + 1;
        return;
      }
    }
    i32 dx, dy;
    read_pair(v, pair, dx, dy);
    if (r->path_flags & kPathReverse) {
      dx = neg(dx);
      dy = neg(dy);
    }
    r->ay = dx;
    bool turned = false;
    if (slope) {
      if (dy > 0) r->path_accum = add(r->path_accum, r->path_speed);
      if (dy < 0) r->path_accum = add(r->path_accum, neg(r->path_speed));
      clamp();
      if (r->path_accum <= 0) {
        r->path_accum = neg(r->path_accum);
        r->path_flags ^= kPathReverse;
        ++steps;
        pos = pair;  // the pair just used is read again in the new direction
        turned = true;
      }
    }
    r->x = add(r->x, dx >> 9);
    r->y = add(r->y, dy >> 9);
    --steps;
    if (!turned) {
      turns = 0;
    } else if (++turns == 2) {
      // With no speed left the turns would alternate for ever.
      actor_line("actor 0x%08X turns twice on its path without speed; glide ended for this frame", a);
      break;
    }
  }
  r->path_pos = pos;
}

}  // namespace

void actor_path_glide(u32 a) {
  actor* r = rec(a);
  if (r->path_start == 0) return;
  if ((r->path_flags & kPathWaitForRider) && (r->path_flags & kPathRidden) == 0) {
    if (!ridden(a)) return;
    if (r->path_flags & kPathKeepGoing) r->path_flags |= kPathRidden;
  }
  const path_view v(r->path_start);
  if (!v.ok) return;
  const bool slope = (r->path_flags & kPathSlopeSpeed) != 0;
  auto clamp = [r] {
    if (r->path_max != 0 && r->path_accum > r->path_max) r->path_accum = r->path_max;
  };
  if (!slope) {
    r->path_accum = add(r->path_accum, r->path_speed);
    clamp();
    if (r->path_accum < 0) r->path_accum = 0;
  }
  const i32 t = add(r->path_frac, r->path_accum);
  i32 steps = t >> 16;
  r->path_frac = t & 0xFFFF;
  u32 pos = r->path_pos;
  // The common case, forward steps between the marks, runs on host copies of the words it
  // changes; a mark, the path's end or a slope takes the full rules of glide_steps. A path over
  // the actor's own record reads the words the steps write, so it takes them from the start.
  const bool in_record = v.lo < static_cast<u64>(a) + kActorBytes && a < static_cast<u64>(v.hi) + 2;
  auto plain = [&v](u32 p) { return p >= v.lo && p <= v.hi && rd8(p) != kPathMark; };
  if ((r->path_flags & (kPathSlopeSpeed | kPathReverse)) == 0 && !in_record && steps > 0 && plain(pos)) {
    i32 x = r->x, y = r->y, dx;
    do {
      dx = step_of(rd8(pos));
      x = add(x, dx >> 9);
      y = add(y, step_of(rd8(pos + 1)) >> 9);
      pos += 2;
    } while (--steps > 0 && plain(pos));
    r->x = x;
    r->y = y;
    r->ay = dx;
  }
  if (steps > 0)
    glide_steps(r, v, a, pos, steps);
  else
    r->path_pos = pos;
}
RECOMP_CDECL(0x434260, actor_path_glide);
