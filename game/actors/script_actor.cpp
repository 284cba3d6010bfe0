/*
 * Drives script-run actors through a frame. The update records a snapshot, steps the map moves and
 * the script threads, then lets the support go unless it was renewed; an actor flagged for a
 * deferred update gets the same three calls from its draw handler instead. The draw handlers lend
 * the actor record temporary positions, scales or palettes and put its own values back after the
 * sprite routines have read them. Contacts are sorted by box kind and collision class into hurting
 * the player or running the link slots of an event. Link scripts run on scratch threads shared by
 * all actors, and a budget per actor limits how much runs.
 */
#include "game/actors/script_actor.h"

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/anim_script.h"
#include "game/actors/diag.h"
#include "game/actors/path.h"
#include "game/actors/pending_scripts.h"
#include "game/actors/pool.h"
#include "game/actors/script_commands.h"
#include "game/actors/script_reader.h"
#include "game/collision/camera.h"
#include "game/collision/collision.h"
#include "game/collision/solid.h"
#include "game/flow/flow.h"
#include "game/flow/sprite_set.h"
#include "game/movement/movement.h"
#include "game/objects/objects.h"
#include "game/platform/ui_strings.h"
#include "game/player/player.h"
#include "game/render/fade.h"
#include "game/render/sprites.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

namespace {

constexpr u32 kMaxLinks = kActorPoolSize;
// Keeps every flag except bits 24 to 28, which actor_script_step drops before the map moves.
constexpr u32 kContactClassClear = 0xE0FFFFFF;
constexpr i32 kFlashEffect = 0x1D001D00;
constexpr i32 kGlowEffect = 0x1F801F80;
// Cannot be mistaken for a ramp colour, since those run from 0x8001 to 0x801F.
constexpr u32 kGlowEnd = 0xFFFF;
constexpr u32 kGlowColours = 32;
constexpr u32 kSpinDraw = 0x80000000;
constexpr u32 kActor2ContactAsAny = 0x4;  // the player is handled like any other partner

actor* rec(u32 a) { return actor_at(a); }
// Added as unsigned because signed overflow is undefined in C++; 0x7FFFFFFF plus 1 wraps to the
// lowest value.
i32 add(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }

// The glow ramp: blue falling from 31 to 1 in steps of 2 and rising again to 29, then the end.
constexpr u32 glow_ramp(i32 i) {
  // A negative phase also ends the ramp, so actor_draw_glow starts over at 0 instead of forming a
  // colour from a bad index.
  if (i < 0 || i >= 30) return kGlowEnd;
  return 0x8000u | static_cast<u32>(i < 16 ? 31 - 2 * i : 2 * i - 29);
}
static_assert(glow_ramp(0) == 0x801F && glow_ramp(15) == 0x8001 && glow_ramp(16) == 0x8003 &&
              glow_ramp(29) == 0x801D && glow_ramp(30) == kGlowEnd);

// Runs the slots of event e on a scratch thread, in slot order.
void run_links(u32 a, u32 thread, i32 e) {
  const anim_script_budget budget(a);
  for (u32 s = 0; s < kScriptLinks && !anim_script_budget::spent(); ++s) {
    // The slot is read when its turn comes, so a script run from an earlier slot can change what a
    // later one does. The returned pc is dropped: a link script starts at its slot's pc each time.
    const anim_script_link l = rec(a)->links[s];
    if (l.event == e) actor_run_script(a, thread, l.pc, e);
  }
}

// Draws with the flash rule: an even, running timer shows the flash effect for this draw.
void draw_flashing(u32 a, void (*draw)(u32)) {
  actor* r = rec(a);
  if (r->timer != 0 && (r->timer & 1) == 0) {
    // The actor's effect value is lent out for one draw only. With a timer of 5, actor_script_draw
    // counts down first, so its draws see 4, 3, 2, 1, 0 and flash at 4 and 2.
    const i32 kept = r->effect_value;
    r->effect_value = kFlashEffect;
    draw(a);
    rec(a)->effect_value = kept;
  } else {
    draw(a);
  }
}

}  // namespace

// An attached actor's x and y are offsets from its parent, so the walk adds up the chain: an
// offset of 5 under a parent at 100 gives 105. The sums wrap.
void actor_absolute_position(u32 a, i32& x, i32& y) {
  x = rec(a)->x;
  y = rec(a)->y;
  u32 p = rec(a)->parent, i = 0;
  for (; p != 0; ++i, p = rec(p)->parent) {
    // A chain longer than the pool must repeat an actor. On this exit x and y keep the sum
    // gathered so far, so callers still get a usable pair.
    if (i == kMaxLinks || !script_actor_ok(p)) {
      actor_line("the parents above actor 0x%08X end outside guest memory or in a cycle", a);
      break;
    }
    x = add(x, rec(p)->x);
    y = add(y, rec(p)->y);
  }
  script_work_done(i);  // a command's work when a script asks
}

// Must run before anything moves the actor in the frame: prev_x is what script_cmd_x_motion
// subtracts to get the frame's motion.
void actor_take_snapshot(u32 a) {
  actor* r = rec(a);
  r->prev_x = r->x;
  r->prev_y = r->y;
  r->snapshot[kSnapshotFlags] = static_cast<i32>(r->flags);
  r->snapshot[kSnapshotAnim] = r->anim;
  r->snapshot[kSnapshotFrame] = r->frame;
  for (u32 i = 0; i < 4; ++i) r->snapshot[i] = 0;
  // Both bits of 0x300 are cleared, while the kActor2Snapshot bit is taken from the old flags2 and
  // put back one place higher.
  r->flags2 = (r->flags2 & ~0x300u) | ((r->flags2 & kActor2Snapshot) << 1);
}

void actor_support_reset(u32 a) {
  actor* r = rec(a);
  // A support2 still at -1 means nobody has set it since the last reset, so the support is
  // dropped. One set in this frame survives this call and is lost at the next reset unless it is
  // set again.
  if (r->support2 == -1) r->support = 0;
  r->support2 = -1;
}

bool actor_event_holds(u32 a, i32 e) {
  // Entries are 4 bytes each, so event 26 reads the word 104 bytes into the table. The routine
  // found there gets the actor as its only argument.
  const u32 entry = script_condition_table + 4 * static_cast<u32>(e);
  if (!guest_span_cached(entry, 4)) {
    actor_line("event %d of actor 0x%08X has no condition entry; false", e, a);
    return false;
  }
  const u32 cond = rd32(entry);
  return cond != 0 && recomp_icall(cond, {a}) != 0;
}

namespace {
// The trace line and the step, kept inline for the step of every actor in every frame.
inline u32 run_script(u32 a, u32 thread, u32 pc, i32 event) {
  // The main thread reports as event 0 and the second as -1, and link scripts report their own
  // event number. The pc printed is the one about to run.
  if (script_trace_switch != 0 && rec(a)->type == script_trace_type) {
    const u32 name = script_event_names + 4 * static_cast<u32>(event);
    app_debug_stub(script_trace_format, guest_span_ok(name, 4) ? rd32(name) : 0, pc);
  }
  return anim_script_execute(a, thread, pc);
}
}  // namespace

u32 actor_run_script(u32 a, u32 thread, u32 pc, i32 event) { return run_script(a, thread, pc, event); }
RECOMP_CDECL(0x433590, actor_run_script);

// A nonzero mode only runs the trigger links and leaves both threads alone. Mode 0 follows sprite
// set, script directory and table to the two starting pcs; a null or unreadable step leaves the
// threads as they were.
void actor_script_start_or_trigger(u32 a, u32 mode) {
  actor* r = rec(a);
  if (mode != 0) {
    run_links(a, trigger_scratch_thread, kEventTrigger);
    return;
  }
  const u32 s = r->sprite_set;
  const u32 dir = s != 0 && guest_span_ok(s + offsetof(sprite_set, scripts), 4)
                      ? rd32(s + offsetof(sprite_set, scripts))
                      : 0;
  const u32 table = dir != 0 && guest_span_ok(dir, 4) ? rd32(dir) : 0;
  // A main pc of 0 also keeps the second from being loaded. With a main pc present, a second of 0
  // leaves the actor's current second thread running.
  if (table != 0 && guest_span_ok(table, 8) && rd32(table) != 0) {
    r->script_main.pc = rd32(table);
    if (const u32 second = rd32(table + 4)) r->script_second.pc = second;
  }
  r->ground_distance = 256;
}
RECOMP_CDECL(0x4335F0, actor_script_start_or_trigger);

void actor_script_start_with_path(u32 a, u32 mode) {
  actor_script_start_or_trigger(a, mode);
  path_restart(a);
}
RECOMP_CDECL(0x433670, actor_script_start_with_path);

void actor_script_step(u32 a) {
  // Only an actor without a parent is tested, because an attached one's x and y are not a place in
  // the world. A culled actor neither moves nor runs scripts in this frame.
  if (rec(a)->parent == 0 && camera_cull_actor(a) != 0) return;
  rec(a)->flags &= kContactClassClear;
  // Flags are read again before the y move, so a change made by the x move counts there.
  if (rec(a)->flags & kActorMoveX) map_move_step_x(a);
  if (rec(a)->flags & kActorMoveY) map_move_step_y(a);
  // A thread that used up the frame's opcodes ends; what would run after it waits a frame.
  const anim_script_budget budget(a);
  if (const u32 pc = rec(a)->script_main.pc)
    rec(a)->script_main.pc = run_script(a, a + offsetof(actor, script_main), pc, 0);
  // When the budget is spent the stored pc stays untouched, and the thread goes on from it in the
  // next frame. A pc of 0 marks a thread that is not running.
  if (const u32 pc = rec(a)->script_second.pc; pc != 0 && !anim_script_budget::spent())
    rec(a)->script_second.pc = run_script(a, a + offsetof(actor, script_second), pc, -1);
  // Most actors arm no link: one pass over the twelve event words, without a call, finds that.
  i32 armed = 0;
  // The OR of the event words is zero only when every one of them is zero.
  for (const anim_script_link& l : rec(a)->links) armed |= l.event;
  if (armed == 0) return;
  for (u32 s = 0; s < kScriptLinks && !anim_script_budget::spent(); ++s) {
    const anim_script_link l = rec(a)->links[s];
    if (l.event != 0 && actor_event_holds(a, l.event))
      actor_run_script(a, link_scratch_thread, l.pc, l.event);
  }
}
RECOMP_CDECL(0x433900, actor_script_step);

void actor_script_update(u32 a) {
  // For these actors actor_script_draw makes the same three calls, so stepping here too would run
  // the scripts twice a frame.
  if (rec(a)->flags2 & kActor2DeferredUpdate) return;
  actor_take_snapshot(a);
  actor_script_step(a);
  actor_support_reset(a);
}
RECOMP_CDECL(kActorScriptUpdateEntry, actor_script_update);

void actor_script_update_glide(u32 a) {
  actor_take_snapshot(a);
  // Follows the snapshot so that prev_x and prev_y hold the position before the glide, and
  // precedes the step so that scripts see the new one.
  actor_path_glide(a);
  actor_script_step(a);
  actor_support_reset(a);
}
RECOMP_CDECL(0x433A70, actor_script_update_glide);

void actor_script_draw(u32 a) {
  actor* r = rec(a);
  const bool deferred = (r->flags2 & kActor2DeferredUpdate) != 0;
  r->flags2 &= ~kActor2KeepDrawnPosition;
  if (deferred) {
    actor_take_snapshot(a);
    actor_script_step(a);
    actor_support_reset(a);
  }
  r = rec(a);
  // Comes after the deferred step, so a hidden actor still runs its scripts, but before the
  // countdown, so its timer stands still.
  if (r->flags2 & kActor2Hidden) return;
  if (r->timer > 0) r->timer -= 1;
  if (r->flags2 & kActor2PaletteCycle) palette_cycle_actor(a);
  r = rec(a);
  const bool attached = r->parent != 0;
  // The sprite routines receive only the actor's address, so an attached actor's world position
  // has to stand in the record while it is drawn. The offsets kept here go back at the end.
  const i32 own_x = r->x, own_y = r->y;
  i32 ax = own_x, ay = own_y;
  if (attached) {
    actor_absolute_position(a, ax, ay);
    r->x = ax;
    r->y = ay;
  }
  if (r->flags2 & kActor2Transform) {
    // Position and scale are put back after the projection and the draw. For an attached actor
    // that first restores the world position; its own offset follows below.
    const i32 x = r->x, y = r->y, sx = r->scale_x, sy = r->scale_y;
    if (attached) {
      r->drawn_x = ax;
      r->drawn_y = ay;
    }
    camera_apply_projection(a);
    draw_flashing(a, sprite_draw_actor);
    r = rec(a);
    r->x = x;
    r->y = y;
    r->scale_x = sx;
    r->scale_y = sy;
  } else {
    draw_flashing(a, sprite_draw_actor_simple);
    r = rec(a);
  }
  if (attached) {
    r->drawn_x = ax;
    r->drawn_y = ay;
    r->flags2 |= kActor2KeepDrawnPosition;
    r->x = own_x;
    r->y = own_y;
  }
}
RECOMP_CDECL(0x433B20, actor_script_draw);

void actor_script_draw_spin(u32 a) {
  actor* r = rec(a);
  // Any other value in local1 takes the ordinary draw path. The spin path goes straight to the
  // sprite routine, without the flash, timer or parent handling.
  if (static_cast<u32>(r->local1) != kSpinDraw) {
    actor_script_draw(a);
    return;
  }
  r->scale_x = spin_scale_x;
  r->scale_y = spin_scale_y;
  r->angle = add(r->angle, 256);
  sprite_draw_actor(a);
}
RECOMP_CDECL(0x433E60, actor_script_draw_spin);

// Draws the actor twice: first with its own colours, then again with a palette of one ramp colour
// and the glow effect.
void actor_draw_glow(u32 a) {
  actor* r = rec(a);
  const i32 x = r->x, y = r->y, effect = r->effect_value;
  const u32 colours = r->colour_table;
  sprite_draw_actor(a);
  u32 c = glow_ramp(glow_phase);
  if (c == kGlowEnd) {
    glow_phase = 0;
    c = glow_ramp(0);
  }
  glow_palette_tag = 0xFFFFFF00u;
  // All entries get the same colour, and entry 0 is then set back to 0.
  for (u32 i = 0; i < kGlowColours; ++i) wr16(glow_palette + 2 * i, static_cast<u16>(c));
  wr16(glow_palette, 0);
  r = rec(a);
  r->colour_table = glow_palette;
  // Each ramp colour lasts three draws, as the countdown goes 3, 2, 1, 0. Phase and countdown are
  // shared, so with two glowing actors both draws count and the ramp runs twice as fast.
  glow_countdown = glow_countdown - 1;
  if (glow_countdown <= 0) {
    glow_countdown = 3;
    glow_phase = glow_phase + 1;
  }
  r->effect_value = kGlowEffect;
  sprite_draw_actor(a);
  r = rec(a);
  r->x = x;
  r->y = y;
  r->colour_table = colours;
  r->effect_value = effect;
}
RECOMP_CDECL(0x433EC0, actor_draw_glow);

namespace {
void draw_glow_or_plain(u32 a) {
  if (rec(a)->flags2 & kActor2Glow)
    actor_draw_glow(a);
  else
    sprite_draw_actor(a);
}
}  // namespace

void actor_script_draw_glow(u32 a) {
  if (rec(a)->flags2 & kActor2PaletteCycle) palette_cycle_actor(a);
  actor* r = rec(a);
  if (r->parent == 0) {
    draw_glow_or_plain(a);
    return;
  }
  const i32 x = r->x, y = r->y, dx = r->drawn_x, dy = r->drawn_y;
  i32 ax, ay;
  actor_absolute_position(a, ax, ay);
  // The drawn position is lent out as well and put back below, whereas actor_script_draw leaves
  // the world position in it.
  r->x = r->drawn_x = ax;
  r->y = r->drawn_y = ay;
  draw_glow_or_plain(a);
  r = rec(a);
  r->x = x;
  r->y = y;
  r->drawn_x = dx;
  r->drawn_y = dy;
}
RECOMP_CDECL(kActorScriptDrawGlowEntry, actor_script_draw_glow);

namespace {
// The restore step of actor_script_draw_glow, entered with the kept values in the caller's
// frame, which no routine here keeps: it stops.
void draw_glow_restore_entry() {
  hle_fatal("entry 0x%08X inside actor_script_draw_glow is not available", 0x434135u);
}
}  // namespace
RECOMP_REGISTER(0x434135, &draw_glow_restore_entry, "actor_script_draw_glow_restore");

namespace {

// What one contact of a script-driven actor needs to decide.
struct contact_view {
  u32 a, record;
  u32 k, pk;   // own and partner box kinds
  u32 pc, oc;  // partner and own collision classes
  bool unhurtable;
  // Masking off bit 2 turns 6 into 2, so one comparison accepts both kinds.
  static bool kind_2_6(u32 kind) { return (kind & 0xFFFB) == 2; }
};

u32 box_kind(u32 rect) { return rect != 0 && guest_span_ok(rect, 4) ? rd32(rect) & 0xFFFF : 0; }

void hurt(const contact_view& v) {
  player_hurt();
  run_links(v.a, contact_scratch_thread, kEventHurtPlayer);
}

void attack_scripts(const contact_view& v) {
  // Published for script_cmd_contact_effect, which reads it while these scripts run, and cleared
  // after the loop so that later scripts do not see an old record.
  script_contact_record = v.record;
  for (u32 s = 0; s < kScriptLinks && !anim_script_budget::spent(); ++s) {
    const anim_script_link l = rec(v.a)->links[s];
    // The attacked event needs more than the attack event: either a partner of class 2 with box
    // kind 1, or the player's halo power-up.
    if (l.event == kEventAttack || (l.event == kEventAttacked && ((v.pc == 2 && v.pk == 1) || v.unhurtable)))
      actor_run_script(v.a, contact_scratch_thread, l.pc, l.event);
  }
  script_contact_record = 0;
}

void own_class_scripts(const contact_view& v) {
  if (v.oc == 11) {
    if (v.pc == 3) run_links(v.a, contact_scratch_thread, kEventClass11);
  } else if (v.oc == 5) {
    run_links(v.a, contact_scratch_thread, kEventClass5);
  }
}

void class3_check(const contact_view& v) {
  if (v.pk != 3)
    attack_scripts(v);
  else if (v.oc == 5)
    run_links(v.a, contact_scratch_thread, kEventClass5);
}

// The partner's kinds against the player: lines c to g of the decision.
void against_player(const contact_view& v) {
  // Has to come first, since the tests below can end in player_hurt. Those that follow depend on
  // order too: own kind 2 against partner kind 1 reaches class3_check and runs the attack scripts,
  // while own kind 0 against partner kind 3 falls to the last line.
  if (v.unhurtable) return class3_check(v);
  if (v.k == 1 || v.k == 7 || v.k == v.pk || contact_view::kind_2_6(v.pk)) return hurt(v);
  if (v.pk == 0) {
    if (v.k == 8) return hurt(v);
    if (contact_view::kind_2_6(v.k)) return attack_scripts(v);
    return own_class_scripts(v);
  }
  if (v.pk == 8) {
    if (v.k == 0) return hurt(v);
    if (contact_view::kind_2_6(v.k)) return attack_scripts(v);
  } else if (contact_view::kind_2_6(v.k)) {
    return class3_check(v);
  }
  if (v.pk == 7 || v.pk == 1) return attack_scripts(v);
  if (v.oc == 5) run_links(v.a, contact_scratch_thread, kEventClass5);
}

}  // namespace

void actor_script_contact(u32 a, u32 record) {
  // A record whose first word is 0 holds no contact to handle.
  if (record == 0 || rd32(record) == 0) return;
  const anim_script_budget budget(a);
  const actor* r = rec(a);
  // While the flash timer runs, the actor ignores contacts.
  if (r->timer > 0) return;
  const u32 partner = script_actor_ok(r->partner) ? r->partner : 0;
  const contact_view v{a,
                       record,
                       box_kind(r->contact_kind),
                       box_kind(r->contact_info),
                       partner != 0 ? (rec(partner)->flags >> 8) & 0xF : 0,
                       (r->flags >> 8) & 0xF,
                       player_halo_powerup != 0};
  if (v.k == 5) return;
  // The player is recognised by type 1. With kActor2ContactAsAny set it takes the general path,
  // which contains no call to hurt.
  const bool player = partner != 0 && rec(partner)->type == 1 && (r->flags2 & kActor2ContactAsAny) == 0;
  if (player && v.pc == 2) return against_player(v);
  if (!player && v.pc == 2) {
    if (v.unhurtable || contact_view::kind_2_6(v.k)) return class3_check(v);
    if (v.pk == 1 || v.pk == 7) return attack_scripts(v);
  }
  if (v.pc == 5) return attack_scripts(v);
  own_class_scripts(v);
}
RECOMP_CDECL(0x433690, actor_script_contact);

// The solid step follows in every case, even when the script handler returned early because of a
// timer or a box kind of 5.
void actor_script_contact_solid(u32 a, u32 record) {
  actor_script_contact(a, record);
  solid_contact_step(a, record);
}
RECOMP_CDECL(0x4338D0, actor_script_contact_solid);
