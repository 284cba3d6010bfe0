// The actor record every object of a level lives in, and the actor type table it is spawned
// from. Game code addresses the record by byte offset, so its layout is a format.
#pragma once

#include <cstddef>

#include "graphics/game_words.h"  // actor_type_table
#include "runtime/guest_mem.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"
#include "runtime/types.h"

#pragma pack(push, 1)

// One animation-script thread (an actor carries two).
struct anim_script_thread {
  u32 pc;  // next script byte, 0 = idle
  i32 wait;
  i32 depth;  // return addresses held, 0 to 4
  u32 unused12;
  u32 return_stack[4];  // depth d at +12 + 4d
};
static_assert(sizeof(anim_script_thread) == 32);

// A link slot: the script to run when an event fires.
struct anim_script_link {
  i32 event;
  u32 pc;
};
static_assert(sizeof(anim_script_link) == 8);

struct actor {
  u32 next;  // list link: next actor, or the list header's end sentinel
  u32 prev;  // list link: previous actor, or the list header
  i32 type;
  u32 sprite_set;
  anim_script_thread script_main;
  anim_script_thread script_second;
  i32 anim;         // negative = none
  i32 frame;        // negative = none
  u32 notify;       // (actor, code)
  u32 update;       // (actor)
  u32 draw;         // (actor)
  u32 contact;      // (actor, contact record)
  i32 type_field0;  // first of the per-type words at +104 + 4n
  u32 flags;
  i32 state;
  i32 pending_state;
  i32 x;  // 16.16, relative to the parent while attached
  i32 y;
  i32 vx;
  i32 vx_limit;
  i32 ax;
  i32 vy;
  i32 vy_limit;
  i32 ay;
  i32 local0;
  union {
    i32 local1;
    i32 path_accum;
  };
  union {
    i32 local2;
    i32 path_speed;
  };
  union {
    i32 local3;
    u32 path_start;
  };
  union {
    i32 local4;
    u32 path_pos;
  };
  union {
    i32 local5;
    i32 path_frac;
  };
  union {
    i32 local6;
    i32 path_max;
  };
  union {
    i32 local7;
    u32 path_flags;
  };
  i32 timer;
  i32 effect_value;
  u32 colour_table;
  i32 angle;    // 0x1000000 per turn
  i32 scale_x;  // 16.16, 0x10000 = 1.0
  i32 scale_y;
  i32 cull_margin;  // 16.16
  i32 prev_x;
  i32 prev_y;
  i32 ground_distance;  // 0 = on the ground
  u32 flags2;
  i32 snapshot[7];        // values of the previous frame (see kSnapshot*)
  u32 saved_handlers[4];  // notify, update, draw, contact while carried
  u32 support;            // the actor carrying this one
  i32 support2;           // 0 = the carrier confirmed this frame
  u8 unused280[68];
  u32 parent;  // attachment parent, 0 = root
  u32 first_child;
  u32 next_sibling;
  u32 collision_mask;
  u32 collision_handler;
  u32 contact_kind;  // own hit-box rectangle of the current contact
  u32 contact_info;  // the partner's hit-box rectangle
  u32 partner;
  u32 unused380;
  u32 collision_node;  // 0 = not registered
  i32 probe_x;
  i32 probe_y;
  u32 spawn_key;    // the activation key that spawned the actor
  u32 spawn_track;  // and its track
  anim_script_link links[12];
  i32 last_draw_frame;  // frame_counter at the last draw pass
  i32 drawn_x;          // position at the last draw pass
  i32 drawn_y;
  i32 unused512;
};

// One entry of the actor type table.
struct actor_type_entry {
  u32 notify;
  u32 update;
  u32 draw;
  u32 contact;
  i32 points;
  u32 flags;  // bits 0-3 list - 1; 4-7 collision mask; 8-11 collision class; above 3 to flags
};

#pragma pack(pop)

static_assert(sizeof(actor) == 516);
static_assert(offsetof(actor, sprite_set) == 12);
static_assert(offsetof(actor, script_main) == 16);
static_assert(offsetof(actor, script_second) == 48);
static_assert(offsetof(actor, anim) == 80);
static_assert(offsetof(actor, notify) == 88);
static_assert(offsetof(actor, contact) == 100);
static_assert(offsetof(actor, type_field0) == 104);
static_assert(offsetof(actor, flags) == 108);
static_assert(offsetof(actor, pending_state) == 116);
static_assert(offsetof(actor, x) == 120);
static_assert(offsetof(actor, ay) == 148);
static_assert(offsetof(actor, local0) == 152);
static_assert(offsetof(actor, path_accum) == 156);
static_assert(offsetof(actor, path_flags) == 180);
static_assert(offsetof(actor, timer) == 184);
static_assert(offsetof(actor, angle) == 196);
static_assert(offsetof(actor, cull_margin) == 208);
static_assert(offsetof(actor, ground_distance) == 220);
static_assert(offsetof(actor, flags2) == 224);
static_assert(offsetof(actor, snapshot) == 228);
static_assert(offsetof(actor, saved_handlers) == 256);
static_assert(offsetof(actor, support) == 272);
static_assert(offsetof(actor, support2) == 276);
static_assert(offsetof(actor, parent) == 348);
static_assert(offsetof(actor, collision_mask) == 360);
static_assert(offsetof(actor, partner) == 376);
static_assert(offsetof(actor, collision_node) == 384);
static_assert(offsetof(actor, probe_x) == 388);
static_assert(offsetof(actor, spawn_key) == 396);
static_assert(offsetof(actor, spawn_track) == 400);
static_assert(offsetof(actor, links) == 404);
static_assert(offsetof(actor, last_draw_frame) == 500);
static_assert(offsetof(actor, drawn_x) == 504);
static_assert(offsetof(actor, drawn_y) == 508);
static_assert(sizeof(actor_type_entry) == 24);
static_assert(offsetof(actor_type_entry, points) == 16);
static_assert(offsetof(actor_type_entry, flags) == 20);

inline constexpr u32 kActorBytes = sizeof(actor);

// Snapshot words by index (+228 + 4i): the landing test's y, then anim, frame and flags.
inline constexpr u32 kSnapshotY = 2;
inline constexpr u32 kSnapshotAnim = 4;
inline constexpr u32 kSnapshotFrame = 5;
inline constexpr u32 kSnapshotFlags = 6;

// The per-type words: +104 + 4i for i = 0 .. kTypeFieldLast stay inside the record.
inline constexpr u32 kTypeFieldLast = 102;

// `flags` bits.
inline constexpr u32 kActorListMask = 0xF;              // list number 0-9
inline constexpr u32 kActorCollisionMaskBits = 0xF0;    // handed to collision_register
inline constexpr u32 kActorCollisionClassBits = 0xF00;  // written by collision_register
inline constexpr u32 kActorRespawnable = 0x2000;        // actor_remove_auto despawns
inline constexpr u32 kActorMoveX = 0x4000;              // the script update moves along x
inline constexpr u32 kActorMoveY = 0x8000;              // ... and along y
inline constexpr u32 kActorNoRearm = 0x80000;           // despawn leaves the key marked
inline constexpr u32 kActorRemoved = 0x100000;          // handlers no longer run
inline constexpr u32 kActorGrabbable = 0x200000;
inline constexpr u32 kActorNotifyOnRemoval = 0x800000;  // actor_remove sends notify 1
inline constexpr u32 kActorContactClassBits = 0x1F000000;
inline constexpr u32 kActorFlipY = 0x40000000;
inline constexpr u32 kActorFlipX = 0x80000000;

// `flags2` bits.
inline constexpr u32 kActor2StaticProof = 0x10;
inline constexpr u32 kActor2PathEnd = 0x20;
inline constexpr u32 kActor2Transform = 0x40;  // temporary transform before drawing
inline constexpr u32 kActor2Snapshot = 0x100;
inline constexpr u32 kActor2InWater = 0x100;     // the player's, this frame
inline constexpr u32 kActor2WasInWater = 0x200;  // the player's, previous frame
inline constexpr u32 kActor2PaletteCycle = 0x40000;
inline constexpr u32 kActor2Hidden = 0x80000;
inline constexpr u32 kActor2DeferredUpdate = 0x100000;  // update runs in the draw pass
inline constexpr u32 kActor2Glow = 0x200000;
inline constexpr u32 kActor2KeepDrawnPosition = 0x2000000;

// The record at guest address a.
inline actor* actor_at(u32 a) { return guest_rec<actor>(a); }
inline actor_type_entry* actor_type_at(u32 a) { return guest_rec<actor_type_entry>(a); }
// A handler word of an actor type's entry in the booted image (the true addresses of routines
// that only the type table gives are read from it at boot).
inline recomp_slot actor_type_word_in_image(u32 type, u32 offset) {
  const u64 at = actor_type_table + static_cast<u64>(kActorTypeEntryBytes) * type + offset;
  if (!pe_image_holds(at, 4)) return {false, 0};
  return {true, rd32(static_cast<u32>(at))};
}
