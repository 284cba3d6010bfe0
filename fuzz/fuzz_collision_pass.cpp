// The collision pass over 2 to 100 actors from the input: frames with boxes, hitbox lists and
// top profiles, positions, flips, angles, scales, parents, classes, masks, the side table, solid
// motion flags and handlers that register, unregister, purge or clear while the pass runs.
// Every pass ends, inside guest memory, with the node count matching the pool.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_world.h"
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/collision/collision.h"
#include "game/collision/hitbox_test.h"
#include "game/collision/pending.h"
#include "game/collision/solid.h"
#include "game/flow/sprite_set.h"
#include "game/platform/pad.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "runtime/boot.h"
#include "runtime/guest_mem.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

constexpr u32 kData = 0x20000000, kDataBytes = 0x80000;
// Guest addresses for the two host handlers below. RECOMP_CDECL ties them to the functions, so the
// pass can reach them through an actor's contact word or a registered test.
constexpr u32 kFuzzTest = 0x0E300000, kFuzzContact = 0x0E300010;

using reader = fuzz_reader;

// What the handlers do while the pass runs: a script of bytes from the input.
reader g_script{nullptr, 0};
u32 g_actors[100];
u32 g_count = 0;

// g_count is at least 2 before the first pass, so the modulo never divides by zero and the pick is
// an actor spawned for this input.
u32 some_actor() { return g_actors[g_script.byte() % g_count]; }

// Changes the lists or the pair while the pass is still walking them. Values 7 to 9 do nothing, so
// some calls leave the pass undisturbed. b must be a real actor, since case 6 writes through it.
void meddle(u32 a, u32 b) {
  switch (g_script.byte() % 10) {
    case 0:
      collision_unregister(a);
      break;
    case 1:
      collision_unregister(b);
      break;
    case 2: {
      const u32 actor = some_actor();
      const u32 group = g_script.byte() % 16;
      collision_register(actor, 0, group, g_script.byte() & 1 ? kFuzzTest : kCollisionHitboxTestEntry);
      break;
    }
    case 3:
      collision_purge_lists();
      break;
    case 4:
      // Only a second byte of exactly 0 clears, so that emptied lists do not end most passes
      // early.
      if (g_script.byte() == 0) collision_clear_lists();
      break;
    case 5: {
      const u32 actor = some_actor();
      collision_reregister(actor, g_script.byte() % 13);
      break;
    }
    case 6:
      // Takes away b's contact handler while its pair is being handled.
      actor_at(b)->contact = 0;
      break;
    default:
      break;
  }
}

// Meddling comes first, so the real test may run on an actor that has just been unregistered. Its
// result is passed on unchanged.
u32 fuzz_test(u32 a, u32 b) {
  meddle(a, b);
  return collision_hitbox_test(a, b);
}
void fuzz_contact(u32 a, u32 record) {
  collision_contact_side(a, record);
  // Without a partner the actor stands in for both sides, which keeps b from being 0.
  meddle(a, actor_at(a)->partner != 0 ? actor_at(a)->partner : a);
}

}  // namespace
RECOMP_CDECL(kFuzzTest, fuzz_test);
RECOMP_CDECL(kFuzzContact, fuzz_contact);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_world_begin(kData, kDataBytes);
  fuzz_world_actors();
  collision_init();
  reader in{data, size};
  fuzz_arena arena{kData};
  const auto take = [&](u32 bytes) { return arena.take(bytes); };

  // An empty 2 x 2 block map for the carried partners' probes.
  const u32 level = take(36), map = take(44 + 16), groups = take(4), records = take(16);
  // The level points to the map and, through a one-entry group table, to a block record. The map
  // is 512 pixels each way over 2 x 2 blocks.
  wr32(level + 4, map), wr32(level + 20, groups), wr32(groups, records);
  wr32(map + 4, 512u << 16), wr32(map + 8, 512u << 16), wr32(map + 12, 2), wr32(map + 16, 2);
  level_record = level;

  for (u32 t = 0; t < kCollisionClasses; ++t) collision_masks.set(t, in.word());
  for (u32 m = 0; m < 32; ++m) solid_side_table.set(m, in.byte() % 5);
  guest_write(actor_type_table, actor_type_entry{0, 0, 0, 0, 0, 0});
  wr8(button_bytes + 0, in.byte() & 1), wr8(button_bytes + 1, in.byte() & 1);
  player_camera_mode3 = in.byte() & 1;

  // 2 to 100 actors: no more than g_actors holds, and enough that g_actors[1] exists for the
  // carrier below.
  g_count = 2 + in.byte() % 99;
  for (u32 i = 0; i < g_count; ++i) {
    const u32 frame = take(36), slots = take(8), anims = take(8), set = take(sizeof(sprite_set));
    // A signed byte as whole pixels in 16.16: 0xFE gives 0xFFFE0000, or -2. The low half stays
    // zero, leaving room for the flag bits ORed in below.
    const auto sp = [&](u8 b) { return static_cast<u32>(static_cast<i32>(static_cast<int8_t>(b)) << 16); };
    // One bit per option: 1 hitbox list, 2 top profile, 4 frame of -1, 8 snapshot animation of -1,
    // 16 parent, 32 support.
    const u8 shape = in.byte();
    // The same bit marks the frame and decides whether a profile is attached, so a marked frame
    // has its pointer at +32.
    wr32(frame + 0, sp(in.byte()) | (shape & 2)), wr32(frame + 4, sp(in.byte()));
    wr32(frame + 8, sp(in.byte())), wr32(frame + 12, sp(in.byte()));
    if (shape & 1) {
      const u32 n = in.byte() % 4;
      // Four words a box and one for the end mark; with n of 0 the list is the mark alone.
      const u32 list = take(16 * n + 4);
      for (u32 h = 0; h < n; ++h)
        for (u32 w = 0; w < 4; ++w) {
          const u32 edge = sp(in.byte());
          wr32(list + 16 * h + 4 * w, edge | (w == 0 ? in.byte() & 3 : 0));
        }
      wr32(list + 16 * n, kHitboxListEnd);
      wr32(frame + 16, list);
    }
    if (shape & 2) {
      const u32 profile = take(12 + 64);
      wr32(profile, sp(in.byte())), wr32(profile + 4, sp(in.byte()));
      // The remainder keeps the sign, so this runs from -64 to 64 and never exceeds the 64 column
      // bytes written next. Byte 0x80 is -128 and gives -63.
      wr32(profile + 8, static_cast<u32>(static_cast<i32>(static_cast<int8_t>(in.byte())) % 65));
      for (u32 c = 0; c < 64; ++c) wr8(profile + 12 + c, in.byte() % 40);
      wr32(frame + 32, profile);
    }
    wr32(slots, frame), wr32(anims, slots);
    guest_write(set, sprite_set{anims, 0, 0, 1, 0});
    // Places span just 0 to 255 pixels each way, crowding the actors so that many boxes meet.
    const i32 x = static_cast<i32>(in.byte()) << 16;
    const i32 y = static_cast<i32>(in.byte()) << 16;
    const u32 a = actor_spawn(0, x, y, set);
    if (a == 0) std::abort();
    g_actors[i] = a;
    actor* r = actor_at(a);
    r->anim = 0, r->frame = shape & 4 ? -1 : 0;
    r->prev_x = r->x + (static_cast<i32>(static_cast<int8_t>(in.byte())) << 16);
    r->prev_y = r->y + (static_cast<i32>(static_cast<int8_t>(in.byte())) << 16);
    r->flags |= static_cast<u32>(in.byte()) << 24 & 0xC0000000u;
    r->snapshot[kSnapshotAnim] = shape & 8 ? -1 : 0;
    // Drawn apart from the current flips, so the snapshot may disagree with them.
    r->snapshot[kSnapshotFlags] = static_cast<i32>(static_cast<u32>(in.byte()) << 24 & 0xC0000000u);
    const u8 turn = in.byte();
    // Three in four byte values choose among four fixed angles; the others take a whole word.
    r->angle = turn < 192 ? static_cast<i32>((turn & 3) << 22) : static_cast<i32>(in.word());
    if ((turn & 0x30) == 0x30)
      r->scale_x = static_cast<i32>(in.word()), r->scale_y = static_cast<i32>(in.word());
    r->path_flags = in.word();
    r->vy = static_cast<i32>(static_cast<int8_t>(in.byte())) << 14;
    // Parents and supports come from actors already made, so neither kind of link starts out as a
    // loop. Testing i also avoids a modulo by zero.
    if (shape & 16 && i > 0) r->parent = g_actors[in.byte() % i];
    if (shape & 32 && i > 0) r->support = g_actors[in.byte() % i];
    const u8 h = in.byte();
    // One byte makes both choices: h of 5 gives 5 % 3 = 2, the fuzz contact, and (5 >> 2) % 3 = 1,
    // the plain hitbox test.
    r->contact = h % 3 == 0 ? 0 : h % 3 == 1 ? routine_address::solid_contact_step : kFuzzContact;
    const u32 test = (h >> 2) % 3 == 0 ? 0 : (h >> 2) % 3 == 1 ? kCollisionHitboxTestEntry : kFuzzTest;
    const u32 kind = in.byte() & 15;
    collision_register(a, kind, in.byte() % 16, test);
  }
  if (in.byte() & 1) player_actor = g_actors[0];
  if (in.byte() & 1) player_carrier = g_actors[1];

  // The handlers read on from where setup stopped, and the script is not rewound between passes.
  // Each later pass starts from the lists the one before left.
  g_script = reader{data + in.at, size - in.at};
  for (int pass = 0; pass < 3; ++pass) {
    collision_pass();
    // The lists and the count agree: every node is in the free list or in use.
    u32 free = 0;
    // The node whose link is 0 ends the list and is not counted. Counting past kCollisionNodes
    // means the list loops, so abort rather than hang.
    for (u32 n = rd32(collision_free_list); rd32(n) != 0; n = rd32(n))
      if (++free > kCollisionNodes) std::abort();
    // Nodes not free must equal the running count; a node lost or freed twice by a change during
    // the pass shows up here.
    if (static_cast<i32>(kCollisionNodes - free) != collision_node_count) std::abort();
  }
  mach_leave();
  return 0;
}
