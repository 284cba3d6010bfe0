/*
 * Init handlers choose what drives a placed object, and the updates pass their motion to
 * object_update_frame as a lambda. Path objects combine up to three sources: two script threads, a
 * fractional frame counter and a path, in an order that differs between platforms and hazards. The
 * start marker acts once, at spawn. The oscillator adds up no movement: it computes its position
 * from frame_counter around a centre, so oscillator_init must save that centre before the first
 * update.
 */
#include "game/objects/movers.h"

#include <cstddef>

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/anim_script.h"
#include "game/actors/frames.h"
#include "game/actors/map.h"
#include "game/actors/path.h"
#include "game/actors/pool.h"
#include "game/actors/script_actor.h"
#include "game/actors/tracks.h"  // activation_spawning_start_keys
#include "game/collision/camera.h"
#include "game/collision/fixed.h"
#include "game/collision/solid.h"
#include "game/flow/cycle.h"  // arrival_marker_number, player_start_x/_y
#include "game/flow/flow.h"   // checkpoint_number, frame_counter
#include "game/flow/sprite_set.h"
#include "game/objects/pending.h"  // player_entry_x/_y
#include "game/objects/shots.h"    // handler_no_op
#include "game/objects/update_frame.h"
#include "game/player/player.h"  // level_start_kind, player_hurt
#include "game/render/sprites.h"
#include "graphics/game_words.h"  // level_record
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

namespace {

// Field roles of the path objects and the prop.
i32& frame_speed(actor* r) { return r->local0; }       // +152
// For path objects vy holds a fraction of a frame and no vertical speed. The prop keeps its
// fraction in local1, so the two accessors can't be exchanged.
i32& path_frame_accum(actor* r) { return r->vy; }      // +140
i32& prop_frame_accum(actor* r) { return r->local1; }  // +156

// The first record {main pc, second pc} of the sprite set's script table, 0 when there is none.
u32 first_script_record(u32 set) {
  // Each pointer is tested for null and for a readable span before it is followed. A failed test
  // gives 0, which sends script_start to its frame speed fallback.
  if (set == 0 || !guest_span_ok(set + offsetof(sprite_set, scripts), 4)) return 0;
  const u32 table = rd32(set + offsetof(sprite_set, scripts));
  if (table == 0 || !guest_span_ok(table, 4)) return 0;
  const u32 rec = rd32(table);
  return rec != 0 && guest_span_ok(rec, 8) ? rec : 0;
}

// Both threads start from the set's first script when it has one (the scripts animate);
// otherwise a placement without a frame speed plays a quarter frame per update.
void script_start(u32 a) {
  actor* r = actor_at(a);
  const u32 rec = first_script_record(r->sprite_set);
  if (rec != 0 && rd32(rec) != 0) {
    r->script_main.pc = rd32(rec);
    // A second word of 0 leaves script_second as the placement set it.
    if (const u32 second = rd32(rec + 4)) r->script_second.pc = second;
    // Zero switches frame_step off, so the frame number is left to the scripts.
    frame_speed(r) = 0;
  } else if (frame_speed(r) == 0) {
    frame_speed(r) = kMoverDefaultFrameSpeed;
  }
}

// A frame whose first word has bit 0 carries a path at its word +28.
void take_frame_path(actor* r, u32 frame) {
  if (frame == 0 || !guest_span_ok(frame, offsetof(sprite_frame, link_a) + 4)) return;
  // A frame without the bit leaves path_start as placed, so an object can still bring its own
  // path.
  if ((rd32(frame) & 1) != 0) r->path_start = rd32(frame + offsetof(sprite_frame, link_a));
}

// The first frame of the set's first animation, 0 when the set has none.
u32 first_frame_of_set(u32 set) {
  // Follows set, animation table and frame list in turn. A broken link gives 0, which
  // take_frame_path ignores.
  if (set == 0 || !guest_span_ok(set, 4)) return 0;
  const u32 anims = rd32(set + offsetof(sprite_set, animations));
  if (anims == 0 || !guest_span_ok(anims, 4)) return 0;
  const u32 frames = rd32(anims);
  if (frames == 0 || !guest_span_ok(frames, 4)) return 0;
  return rd32(frames);
}

void thread_step(u32 a, u32 offset) {
  const u32 thread = a + offset;
  const u32 pc = rd32(thread);
  // The returned address is stored as the point to resume from at the next update; once it is 0
  // the thread is skipped from then on.
  if (pc != 0) wr32(thread, anim_script_execute(a, thread, pc));
}
void threads_step(u32 a) {
  thread_step(a, offsetof(actor, script_main));
  thread_step(a, offsetof(actor, script_second));
}

// The accumulator gains the speed; past a whole frame the frame number moves on, unbounded.
void frame_step(actor* r, i32& accum, i32 speed) {
  if (speed == 0) return;
  accum = wadd(accum, speed);
  // At most one frame passes per call. With speed 0x4000 the fraction reaches 0x10000 on the
  // fourth update, which advances the frame and leaves 0. A negative speed doesn't reach the
  // threshold.
  if (accum > 0xFFFF) {
    accum = wsub(accum, 0x10000);
    r->frame = wadd(r->frame, 1);
  }
}

bool real_contact(u32 contact) { return guest_span_ok(contact, 4) && rd32(contact) != 0; }

// The kind of a hit rectangle: the low 16 bits of its first word.
u32 rect_kind(u32 rect) { return guest_span_ok(rect, 2) ? rd16(rect) : 0xFFFFFFFFu; }

}  // namespace

// --- the animated prop

void prop_anim_init(u32 a) { script_start(a); }
RECOMP_CDECL(0x43CCA0, prop_anim_init);

void prop_anim_update(u32 a) {
  object_update_frame(a, [a] {
    actor* r = actor_at(a);
    frame_step(r, prop_frame_accum(r), frame_speed(r));
  });
}
RECOMP_CDECL(0x43CD00, prop_anim_update);

RECOMP_CDECL(0x43CE10, handler_no_op);  // the prop's contact

void prop_anim_draw(u32 a) {
  if ((actor_at(a)->flags2 & kActor2PaletteCycle) != 0) palette_cycle_actor(a);
  sprite_draw_actor_simple(a);
}
RECOMP_CDECL(0x43CDE0, prop_anim_draw);

// --- the path objects

void path_object_init(u32 a) {
  script_start(a);
  path_restart(a);
}
RECOMP_CDECL(0x43CE20, path_object_init);
RECOMP_CDECL(0x43CFE0, path_object_init);

void path_platform_update(u32 a) {
  object_update_frame(a, [a] {
    // A platform may stand without a path, hence the test. It glides before its scripts run, while
    // the hazard update below glides last and without a test.
    if (actor_at(a)->path_start != 0) actor_path_glide(a);
    threads_step(a);
    actor* r = actor_at(a);
    frame_step(r, path_frame_accum(r), frame_speed(r));
  });
}
RECOMP_CDECL(0x43CE90, path_platform_update);

void path_hazard_update(u32 a) {
  object_update_frame(a, [a] {
    threads_step(a);
    actor* r = actor_at(a);
    frame_step(r, path_frame_accum(r), frame_speed(r));
    actor_path_glide(a);
  });
}
RECOMP_CDECL(0x43D050, path_hazard_update);
RECOMP_CDECL(0x43D3E0, path_hazard_update);

void frame_path_platform_init(u32 a) {
  actor* r = actor_at(a);
  // The path has to be in place before path_restart. It comes from the set's first frame here, and
  // from the actor's current frame in frame_path_hazard_init.
  take_frame_path(r, first_frame_of_set(r->sprite_set));
  if (frame_speed(r) == 0) frame_speed(r) = kMoverDefaultFrameSpeed;
  path_restart(a);
}
RECOMP_CDECL(0x43D1E0, frame_path_platform_init);

void frame_path_platform_update(u32 a) {
  object_update_frame(a, [a] {
    if (actor_at(a)->path_start != 0) actor_path_glide(a);
    actor* r = actor_at(a);
    frame_step(r, path_frame_accum(r), frame_speed(r));
  });
}
RECOMP_CDECL(0x43D230, frame_path_platform_update);

void frame_path_hazard_init(u32 a) {
  take_frame_path(actor_at(a), actor_current_frame(a));
  script_start(a);
  path_restart(a);
}
RECOMP_CDECL(0x43D350, frame_path_hazard_init);

void path_object_draw(u32 a) { sprite_draw_actor_simple(a); }
RECOMP_CDECL(kPathObjectDrawEntry, path_object_draw);
RECOMP_CDECL(0x43D160, path_object_draw);
RECOMP_CDECL(0x43D320, path_object_draw);
RECOMP_CDECL(0x43D4F0, path_object_draw);

void path_platform_contact(u32 a, u32 contact) {
  // Without a real contact the platform must not act as solid ground.
  if (real_contact(contact)) solid_contact_step(a, contact);
}
RECOMP_CDECL(0x43CFC0, path_platform_contact);
RECOMP_CDECL(0x43D330, path_platform_contact);

void path_hazard_contact(u32 a, u32 contact) {
  if (!real_contact(contact)) return;
  const actor* r = actor_at(a);
  // The zero test comes first so that an absent partner can't match a player_actor of zero.
  if (r->partner == 0 || r->partner != player_actor) return;
  const u32 k = rect_kind(r->contact_kind), p = rect_kind(r->contact_info);
  // Kinds 1 and 7 in contact_kind hurt whatever contact_info holds; kinds 0 and 8 need a 0 or 8
  // there too. So 8 with 0 hurts and 8 with 1 doesn't. An unreadable rectangle reads as 0xFFFFFFFF
  // and matches nothing.
  const bool hurts = k == 1 || k == 7 || ((k == 0 || k == 8) && (p == 0 || p == 8));
  if (hurts) player_hurt();
}
RECOMP_CDECL(0x43D170, path_hazard_contact);
RECOMP_CDECL(0x43D500, path_hazard_contact);

// --- the start marker

void start_marker_init(u32 a) {
  actor* r = actor_at(a);
  if (activation_spawning_start_keys != 0) {
    if (r->local7 == checkpoint_number) {
      player_entry_x = r->x, player_entry_y = r->y;
      r->y = wadd(r->y, px(32));
      player_start_x = r->x;
      // Start kind 0 sets this apart from a restart marker, which writes 1 and later tests for it
      // before replaying its sequence.
      level_start_kind = 0;
      player_start_y = r->y;
      const i32 d = actor_ground_distance(level_record, a);
      // Ground less than 90 pixels away, above or below, pulls the start onto it; otherwise the
      // start stays 32 pixels under the marker.
      if (d <= 0x59FFFF && d >= -0x59FFFF) player_start_y = wadd(player_start_y, d);
    }
    actor_despawn(a);
    return;
  }
  if (static_cast<u32>(r->local7) == arrival_marker_number) {
    // The number is used up here, so a marker spawned later with the same number doesn't count as
    // the arrival point too.
    arrival_marker_number = 0xFFFFFFFEu;
    r->local4 = 1;
  }
  actor_script_start_or_trigger(a, 0);
}
RECOMP_CDECL(0x43D570, start_marker_init);

// --- the oscillating object

namespace {

// Field roles of the oscillator.
struct oscillator_axis {
  // Member pointers let swing serve both axes with one body.
  i32 actor::*pos;
  i32 actor::*centre;
  i32 actor::*speed;
  i32 actor::*amplitude;
  // The bit of local7 that selects the sine for this axis; when it is clear the axis follows a
  // triangle wave.
  u32 sine_flag;
  // Both start phases share local0: the high half belongs to x, the low half to y.
  u32 phase_shift;
};
// The even locals serve x and the odd ones y, so x has its centre in local2 and y in local1.
// oscillator_init has to write them in the same way.
constexpr oscillator_axis kAxisX{&actor::x, &actor::local2, &actor::local4, &actor::local6, 1, 16};
constexpr oscillator_axis kAxisY{&actor::y, &actor::local1, &actor::local3, &actor::local5, 2, 0};

void swing(actor* r, const oscillator_axis& ax) {
  const i32 amp = r->*ax.amplitude;
  // Zero amplitude leaves the coordinate untouched, so an object can swing on one axis alone.
  if (amp == 0) return;
  const u32 phase = (static_cast<u32>(r->local0) >> ax.phase_shift) & 0xFFFF;
  // Using the common frame counter keeps objects of equal speed in step, apart from their phases,
  // even after updates were skipped. The unsigned products here wrap without undefined behaviour.
  const u32 t = (phase + static_cast<u32>(frame_counter.get())) & 0xFFFF;
  const u32 p = t * static_cast<u32>(r->*ax.speed);
  const u32 centre = static_cast<u32>(r->*ax.centre);
  u32 v;
  if ((static_cast<u32>(r->local7) & ax.sine_flag) != 0) {
    // The amplitude is the full travel in whole pixels, so half of it goes to each side: 64 swings
    // 32 pixels either way. At speed 0x10000 one cycle takes 256 frames.
    v = centre + static_cast<u32>(oscillator_sine((p >> 16) & 0xFF)) * static_cast<u32>(amp >> 1);
  } else {
    u32 z = (p >> 16) & 0x1FF;
    // Folds the rising count so that it comes back down: 300 becomes 212. The whole cycle has 512
    // steps, twice as many as the sine at the same speed.
    if ((p & 0x1000000) != 0) z = 512 - z;
    // For amplitude 64, z = 0 gives 32 pixels below the centre value, z = 128 the centre and z =
    // 256 gives 32 above.
    v = centre + static_cast<u32>(amp) * z * 256 - static_cast<u32>(amp) * 0x8000;
  }
  r->*ax.pos = static_cast<i32>(v);
}

}  // namespace

i32 oscillator_sine(u32 k) {
  // The table covers a quarter turn, entries 0 to 64; the other quarters mirror or negate it. For
  // example, 96 reads entry 32, while 160 and 224 read the same entry negated.
  k &= 0xFF;
  const auto q = [](u32 n) { return guest_read<u32>(sine_quarter_wave + 4 * n); };
  if (k <= 64) return static_cast<i32>(q(k));
  if (k <= 128) return static_cast<i32>(q(128 - k));
  if (k <= 192) return static_cast<i32>(0u - q(k - 128));
  return static_cast<i32>(0u - q(256 - k));
}

void oscillator_init(u32 a) {
  actor* r = actor_at(a);
  r->local2 = r->x;
  r->local1 = r->y;
}
RECOMP_CDECL(0x43DAD0, oscillator_init);

void oscillator_update(u32 a) {
  object_update_frame(a, [a] {
    actor* r = actor_at(a);
    // local0 holds the phases here, so the frame speed sits in vx and its fraction in vy; the
    // frame_speed accessor would read the wrong field.
    frame_step(r, r->vy, r->vx);
    swing(r, kAxisX);
    swing(r, kAxisY);
  });
}
RECOMP_CDECL(0x43D630, oscillator_update);

namespace {
// The tails of the wave computation, reached only by the update's own jumps.
[[noreturn]] void oscillator_update_interior(u32 entry) {
  hle_fatal("oscillator_update: interior entry 0x%08X entered from outside its routine", entry);
}
}  // namespace
RECOMP_ENTRY(0x43D867, oscillator_update_interior);
RECOMP_ENTRY(0x43D86E, oscillator_update_interior);
RECOMP_ENTRY(0x43D870, oscillator_update_interior);
RECOMP_ENTRY(0x43D8BD, oscillator_update_interior);
RECOMP_ENTRY(0x43D9FE, oscillator_update_interior);
RECOMP_ENTRY(0x43DA46, oscillator_update_interior);
RECOMP_ENTRY(0x43DA4D, oscillator_update_interior);
RECOMP_ENTRY(0x43DA4F, oscillator_update_interior);
RECOMP_ENTRY(0x43DA97, oscillator_update_interior);
