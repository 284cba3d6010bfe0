/*
 * Carries out the commands a script can call. Each routine gets the address of its operands and
 * the acting actor, and returns the address where the script goes on, or 0 to end the thread when
 * the operands cannot be read. Values pass from one command to the next through a shared
 * accumulator. Actors are linked by parent, first child and next sibling words, and walks along
 * them are bounded so that a damaged chain still ends. Besides its fixed cost, a command charges
 * the actor's frame for work that grows with the data, and some large jobs are refused before they
 * start.
 */
#include "game/actors/script_commands.h"

#include <climits>
#include <cstddef>

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/anim_script.h"
#include "game/actors/diag.h"
#include "game/actors/frames.h"
#include "game/actors/map.h"
#include "game/actors/pending_scripts.h"
#include "game/actors/pool.h"
#include "game/actors/script_actor.h"
#include "game/actors/sfx.h"
#include "game/collision/camera.h"
#include "game/collision/collision.h"
#include "game/collision/solid.h"
#include "game/collision/tile_map.h"
#include "game/flow/flow.h"
#include "game/movement/movement.h"
#include "game/objects/objects.h"
#include "game/objects/static_noise.h"
#include "game/objects/volley.h"  // arc_volley_step
#include "game/platform/crt.h"
#include "game/platform/pad.h"
#include "game/platform/ui_strings.h"
#include "game/platform/voice.h"
#include "game/player/player.h"
#include "game/render/fade.h"
#include "game/render/guest_text.h"
#include "game/render/sprites.h"
#include "game/render/tiles.h"  // the map header and its blocks
#include "graphics/game_words.h"
#include "runtime/machine.h"
#include "runtime/recomp.h"

// A command routine at its entry address, and what one call of it costs as units of the actor's
// frame's work (its opcode's unit included): the time of that many jumps, measured by
// BM_ScriptFrameCommandLoop (a frame of the command and a jump back, beside a frame of jumps, in
// a world with hot spots, a map, a parent, a spawner, a partner and the player) and rounded up.
// The call alone (table word, routine lookup, registers stored around it) takes about 8 jumps.
// Work that grows with what a command walks, draws or spawns it charges itself besides.
#define SCRIPT_COMMAND(va, fn, units) \
  RECOMP_CDECL(va, fn);               \
  static const script_command_charge TOV_CAT(tov_command_charge_, __LINE__) { va, units }

namespace {

// Links followed before a chain is taken for a cycle: no tree holds more actors than the pool.
// Each link a command follows is a unit of the actor's frame's work.
constexpr u32 kMaxLinks = kActorPoolSize;
constexpr u32 kTileAttributeBytes = 32;
// Byte offset inside the actor record, used as both the target of a tint and the colour table
// afterwards.
constexpr u32 kPaletteCopy = 284;  // the actor's own colour list
// A sprite drawn (a command's draw, a glyph of a text) as units of the actor's frame's work:
// about the time of 60 opcodes for a frame of four pieces.
constexpr u32 kSpriteDrawUnits = 64;
// A tint of 16 colours, each turned to hue, saturation and value and back: about 12 opcodes'
// time a colour.
constexpr u32 kTintUnits = 16 * 12;
// A record the tree vanish walks (its handlers dropped, its collision let go, its effect
// started): about 5 jumps' time, measured as the command's loop over 95 parts.
constexpr u32 kTreeVanishRecordUnits = 5;
// The most blocks the map format holds, and the cells of a block.
constexpr u64 kMapMaxBlocks = 0x100000;
constexpr u32 kCellsPerBlock = kBlockCells * kBlockCells;

i32 acc() { return script_accumulator; }
void set_acc(i32 v) { script_accumulator = v; }
void set_acc(u32 v) { script_accumulator = static_cast<i32>(v); }
actor* rec(u32 a) { return actor_at(a); }
// The arithmetic goes through unsigned values, so sums and differences of script data wrap instead
// of being undefined.
i32 add(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
i32 sub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }

// The command's operand bytes lie in guest memory; otherwise the script ends there.
bool operands(u32 pc, u32 n, const char* command) {
  if (guest_span_ok(pc, n)) return true;
  actor_line("%s: operands at 0x%08X lie outside guest memory", command, pc);
  return false;
}

bool is_pool_actor(u32 a) { return actor_in_pool(a); }

// An actor other code hands over (spawner, parent, partner, player): 0 when none.
u32 known(u32 a) { return script_actor_ok(a) ? a : 0; }

// An actor without a readable parent is its own root. In a cycle the walk stops after kMaxLinks
// steps and returns whichever actor it has reached, so callers get a valid actor either way.
u32 root_of(u32 a) {
  for (u32 i = 0; i < kMaxLinks; ++i) {
    const u32 p = known(rec(a)->parent);
    if (p == 0) {
      script_work_done(i);
      return a;
    }
    a = p;
  }
  script_work_done(kMaxLinks);
  actor_line("more than %u parents above an actor (a cycle); its last one taken as root", kMaxLinks);
  return a;
}

// Takes a out of its parent's chain of children; 0 when a is not in it.
bool unlink_child(u32 a) {
  // The caller must have checked that the parent is readable, since it is used here directly. Only
  // the chain is mended; clearing the actor's own parent and next_sibling is left to the caller,
  // because both are still needed here.
  actor* r = rec(a);
  actor* parent = rec(r->parent);
  if (parent->first_child == a) {
    parent->first_child = r->next_sibling;
    return true;
  }
  u32 c = known(parent->first_child), i = 0;
  for (; c != 0 && i < kMaxLinks; ++i, c = known(rec(c)->next_sibling)) {
    if (rec(c)->next_sibling == a) {
      // The predecessor skips over the actor: in a chain A, B, C, taking out B makes A point to C.
      rec(c)->next_sibling = r->next_sibling;
      script_work_done(i);
      return true;
    }
  }
  script_work_done(i);
  actor_line("actor 0x%08X is not in its parent's chain; not unlinked", a);
  return false;
}

// Two 16.16 guest words on the guest stack for routines that answer through addresses.
class guest_pair {
 public:
  // Takes 8 bytes from the guest stack and returns them when the object goes out of scope.
  // Anything else that moves g_esp in between must put it back, or the two addresses shift.
  // Copying is forbidden because a copy would release the bytes a second time.
  guest_pair() { g_esp -= 8; }
  ~guest_pair() { g_esp += 8; }
  guest_pair(const guest_pair&) = delete;
  guest_pair& operator=(const guest_pair&) = delete;
  u32 first() const { return g_esp; }
  u32 second() const { return g_esp + 4; }
  i32 x() const { return static_cast<i32>(rd32(first())); }
  i32 y() const { return static_cast<i32>(rd32(second())); }
};

// hx and hy are written only on success, so a caller must test the result before using them. The
// pair is released on both ways out.
bool hot_spot(u32 a, u32 set, u32 index, i32& hx, i32& hy) {
  guest_pair out;
  if (actor_frame_hot_spot(a, set, index, out.first(), out.second()) == 0) return false;
  hx = out.x();
  hy = out.y();
  return true;
}

// The current level record; 0 with a line when there is none.
u32 script_level(const char* command) {
  const u32 level = level_record;
  if (level != 0 && guest_span_ok(level, 24)) return level;
  actor_line("%s: no current level", command);
  return 0;
}

// The four handler tables lie 16 bytes apart: a higher index would read the next table.
bool handler_index(u32 n, const char* command) {
  if (n < kScriptHandlerEntries) return true;
  actor_line("%s: handler %u refused", command, n);
  return false;
}

}  // namespace

// The argument is the address of a guest word that holds the read position, not the position
// itself. The word is moved on by 4 and the value is then read from the old place.
u32 script_read_u32(u32 pc_word) {
  const u32 at = rd32(pc_word);
  wr32(pc_word, at + 4);
  return rd32(at);
}

u32 script_read_u16(u32 pc_word) {
  const u32 at = rd32(pc_word);
  wr32(pc_word, at + 2);
  return rd16(at);
}

// --- accumulator and fields

u32 script_cmd_add_field(u32 pc, u32 a) {
  // The operand byte is a field number of the acting actor, and the sum replaces the accumulator.
  if (!operands(pc, 1, "add_field")) return 0;
  set_acc(add(acc(), script_field(a, rd8(pc))));
  return pc + 1;
}
SCRIPT_COMMAND(0x418C50, script_cmd_add_field, 10);

u32 script_cmd_sub_field(u32 pc, u32 a) {
  if (!operands(pc, 1, "sub_field")) return 0;
  set_acc(sub(acc(), script_field(a, rd8(pc))));
  return pc + 1;
}
SCRIPT_COMMAND(0x418C80, script_cmd_sub_field, 10);

// Ignores the old accumulator: with operands 5 and 3, and those fields holding 40 and 15, it
// becomes 25.
u32 script_cmd_field_difference(u32 pc, u32 a) {
  if (!operands(pc, 2, "field_difference")) return 0;
  set_acc(sub(script_field(a, rd8(pc)), script_field(a, rd8(pc + 1))));
  return pc + 2;
}
SCRIPT_COMMAND(0x418990, script_cmd_field_difference, 11);

u32 script_cmd_modulo_field(u32 pc, u32 a) {
  if (!operands(pc, 1, "modulo_field")) return 0;
  const i32 d = script_field(a, rd8(pc)), v = acc();
  // Division by 0 and INT_MIN by -1 are undefined in C++, so both give 0; for the second that is
  // also the true remainder. The sign follows the accumulator: -7 modulo 3 is -1.
  set_acc(d == 0 || (d == -1 && v == INT_MIN) ? 0 : v % d);
  return pc + 1;
}
SCRIPT_COMMAND(0x418C20, script_cmd_modulo_field, 10);

u32 script_cmd_shift_right(u32 pc, u32) {
  if (!operands(pc, 1, "shift_right")) return 0;
  // The sign is kept, so -8 shifted by 1 is -4. Only the low five bits of the operand count, which
  // makes 33 the same as 1.
  set_acc(acc() >> (rd8(pc) & 31));
  return pc + 1;
}
SCRIPT_COMMAND(0x418A80, script_cmd_shift_right, 10);

u32 script_cmd_random_below(u32 pc, u32) {
  if (!operands(pc, 4, "random_below")) return 0;
  const i32 m = static_cast<i32>(rd32(pc));
  // Draws from the C runtime's generator, so neither word behind random_bit and random_below
  // moves.
  const i32 r = crt_rand();
  set_acc(m == 0 ? 0 : r % m);  // r is never INT_MIN, so m = -1 is safe
  return pc + 4;
}
SCRIPT_COMMAND(0x418270, script_cmd_random_below, 10);

u32 script_cmd_variable_array(u32 pc, u32) {
  if (!operands(pc, 2, "variable_array")) return 0;
  const u32 entry = script_variable_table + 4 * rd16(pc);
  // The operand picks a table word that holds an array's base, and the accumulator is the index in
  // words. With a base of 0x500000 and an accumulator of 2, the word at 0x500008 is read.
  const u32 at = guest_span_ok(entry, 4) ? rd32(entry) + 4 * static_cast<u32>(acc()) : 0;
  if (guest_span_ok(at, 4) && at != 0) {
    set_acc(rd32(at));
  } else {
    actor_line("variable_array: word 0x%08X lies outside guest memory; read as 0", at);
    set_acc(0);
  }
  return pc + 2;
}
SCRIPT_COMMAND(0x418EE0, script_cmd_variable_array, 11);

u32 script_cmd_get_sprite_set(u32 pc, u32 a) {
  set_acc(rec(a)->sprite_set);
  return pc;
}
SCRIPT_COMMAND(0x418CB0, script_cmd_get_sprite_set, 9);

u32 script_cmd_set_sprite_set(u32 pc, u32 a) {
  rec(a)->sprite_set = static_cast<u32>(acc());
  return pc;
}
SCRIPT_COMMAND(0x418020, script_cmd_set_sprite_set, 9);

u32 script_cmd_definition_sprite_set(u32 pc, u32) {
  // Definitions are counted from 1 and take 8 bytes each, so number 1 is at the table's start and
  // number 3 is 16 bytes in. Only the accumulator's low 16 bits form the number.
  const u32 at = object_definitions + 8 * (static_cast<u32>(acc()) & 0xFFFF) - 8;
  if (object_definitions != 0 && guest_span_ok(at, 4)) {
    set_acc(rd32(at));
  } else {
    actor_line("definition_sprite_set: definition %u lies outside guest memory; read as 0",
               static_cast<u32>(acc()) & 0xFFFF);
    set_acc(0);
  }
  return pc;
}
SCRIPT_COMMAND(0x418080, script_cmd_definition_sprite_set, 9);

u32 script_cmd_set_anim(u32 pc, u32 a) {
  rec(a)->anim = acc();
  return pc;
}
SCRIPT_COMMAND(0x418F10, script_cmd_set_anim, 9);

u32 script_cmd_set_frame(u32 pc, u32 a) {
  rec(a)->frame = acc();
  return pc;
}
SCRIPT_COMMAND(0x418F30, script_cmd_set_frame, 9);

// Gives the x change since actor_take_snapshot ran, which includes this frame's map move because
// the snapshot comes before it.
u32 script_cmd_x_motion(u32 pc, u32 a) {
  set_acc(sub(rec(a)->x, rec(a)->prev_x));
  return pc;
}
SCRIPT_COMMAND(0x418770, script_cmd_x_motion, 9);

u32 script_cmd_store_spawner(u32 pc, u32 a) {
  if (!operands(pc, 1, "store_spawner")) return 0;
  // Keeps the spawner's address in an ordinary field. The linked-field commands can later follow
  // it from there, provided it lies in the actor pool.
  script_set_field(a, rd8(pc), static_cast<i32>(script_spawner.get()));
  return pc + 1;
}
SCRIPT_COMMAND(0x418BB0, script_cmd_store_spawner, 10);

namespace {
// The pool actor whose address field m holds; 0 with a line otherwise.
u32 linked(u32 a, u32 m, const char* command) {
  // A field is a plain word that a script may fill with any value, so it is accepted as an address
  // only when it names an actor in the pool.
  const u32 l = static_cast<u32>(script_field(a, m));
  if (is_pool_actor(l)) return l;
  actor_line("%s: field %u holds 0x%08X, no actor; refused", command, m, l);
  return 0;
}
}  // namespace

u32 script_cmd_get_linked_field(u32 pc, u32 a) {
  if (!operands(pc, 2, "get_linked_field")) return 0;
  // On a refused link the accumulator keeps its old value and the script carries on after both
  // operands.
  if (const u32 l = linked(a, rd8(pc), "get_linked_field")) set_acc(script_field(l, rd8(pc + 1)));
  return pc + 2;
}
SCRIPT_COMMAND(0x418FA0, script_cmd_get_linked_field, 12);

u32 script_cmd_set_linked_field(u32 pc, u32 a) {
  if (!operands(pc, 2, "set_linked_field")) return 0;
  if (const u32 l = linked(a, rd8(pc), "set_linked_field")) script_set_field(l, rd8(pc + 1), acc());
  return pc + 2;
}
SCRIPT_COMMAND(0x418FD0, script_cmd_set_linked_field, 12);

// The operands are the field holding the link, the field to write, and then a 4-byte value
// starting at the third byte.
u32 script_cmd_set_linked_field_immediate(u32 pc, u32 a) {
  if (!operands(pc, 6, "set_linked_field_immediate")) return 0;
  if (const u32 l = linked(a, rd8(pc), "set_linked_field_immediate"))
    script_set_field(l, rd8(pc + 1), static_cast<i32>(rd32(pc + 2)));
  return pc + 6;
}
SCRIPT_COMMAND(0x418F50, script_cmd_set_linked_field_immediate, 12);

// --- relations

u32 script_cmd_parent_field(u32 pc, u32 a) {
  if (!operands(pc, 1, "parent_field")) return 0;
  u32 s = known(rec(a)->parent);
  // The spawner stands in only when the parent word is 0. A nonzero parent that is not a usable
  // actor gives -1 instead.
  if (rec(a)->parent == 0) s = known(script_spawner);
  set_acc(s != 0 ? script_field(s, rd8(pc)) : -1);
  return pc + 1;
}
SCRIPT_COMMAND(0x418040, script_cmd_parent_field, 12);

u32 script_cmd_parent_anim(u32 pc, u32 a) {
  const u32 p = known(rec(a)->parent);
  // -1 stands for no parent.
  set_acc(p != 0 ? rec(p)->anim : -1);
  return pc;
}
SCRIPT_COMMAND(0x4193B0, script_cmd_parent_anim, 10);

u32 script_cmd_parent_frame(u32 pc, u32 a) {
  const u32 p = known(rec(a)->parent);
  set_acc(p != 0 ? rec(p)->frame : -1);
  return pc;
}
SCRIPT_COMMAND(0x4193E0, script_cmd_parent_frame, 10);

u32 script_cmd_partner_type(u32 pc, u32 a) {
  const u32 p = known(rec(a)->partner);
  set_acc(p != 0 ? rec(p)->type : -1);
  return pc;
}
SCRIPT_COMMAND(0x418790, script_cmd_partner_type, 10);

u32 script_cmd_partner_field(u32 pc, u32 a) {
  if (!operands(pc, 1, "partner_field")) return 0;
  const u32 p = known(rec(a)->partner);
  // Gives -1 without a partner, which a script cannot tell from a field that really holds -1.
  set_acc(p != 0 ? script_field(p, rd8(pc)) : -1);
  return pc + 1;
}
SCRIPT_COMMAND(0x4187C0, script_cmd_partner_field, 12);

u32 script_cmd_copy_field_to_parent(u32 pc, u32 a) {
  if (!operands(pc, 1, "copy_field_to_parent")) return 0;
  const u32 n = rd8(pc);
  // One operand names the field on both sides. Without a parent nothing is written.
  if (const u32 p = known(rec(a)->parent)) script_set_field(p, n, script_field(a, n));
  return pc + 1;
}
SCRIPT_COMMAND(0x4183D0, script_cmd_copy_field_to_parent, 12);

u32 script_cmd_copy_field_to_root(u32 pc, u32 a) {
  if (!operands(pc, 1, "copy_field_to_root")) return 0;
  const u32 n = rd8(pc);
  // For an actor without a parent the root is the actor itself, so the field is written back
  // unchanged.
  script_set_field(root_of(a), n, script_field(a, n));
  return pc + 1;
}
SCRIPT_COMMAND(0x418390, script_cmd_copy_field_to_root, 9);

u32 script_cmd_copy_field_to_children(u32 pc, u32 a) {
  if (!operands(pc, 1, "copy_field_to_children")) return 0;
  const u32 n = rd8(pc);
  // Read once before the walk, so every child receives the same value. Only direct children are
  // reached, not their own children.
  const i32 v = script_field(a, n);
  u32 c = known(rec(a)->first_child), i = 0;
  for (; c != 0 && i < kMaxLinks; ++i, c = known(rec(c)->next_sibling)) script_set_field(c, n, v);
  script_work_done(i);
  return pc + 1;
}
SCRIPT_COMMAND(0x4182F0, script_cmd_copy_field_to_children, 12);

u32 script_cmd_player_dx(u32 pc, u32 a) {
  // Measured from the root, because an attached actor's own x is only an offset. The result is
  // positive when the player's x is the larger, and without a player the accumulator stays as it
  // was.
  if (const u32 p = known(player_actor)) set_acc(sub(rec(p)->x, rec(root_of(a))->x));
  return pc;
}
SCRIPT_COMMAND(0x418220, script_cmd_player_dx, 9);

u32 script_cmd_player_dy(u32 pc, u32 a) {
  if (const u32 p = known(player_actor)) set_acc(sub(rec(p)->y, rec(root_of(a))->y));
  return pc;
}
SCRIPT_COMMAND(0x4182A0, script_cmd_player_dy, 9);

u32 script_cmd_attach_to_spawner(u32 pc, u32 a) {
  const u32 p = known(script_spawner);
  if (p == 0) {
    actor_line("attach_to_spawner: no spawner; actor 0x%08X not attached", a);
    return pc;
  }
  u32 walked = 0;
  // Climbs from the spawner towards its root. Meeting the actor on the way, or the spawner being
  // the actor itself, means that attaching would close a loop, and nothing has been changed yet at
  // that point.
  for (u32 q = p; q != 0 && walked <= kMaxLinks; ++walked, q = known(rec(q)->parent)) {
    if (q == a) {
      script_work_done(walked);
      actor_line("attach_to_spawner: attaching 0x%08X to 0x%08X would make a cycle; refused", a, p);
      return pc;
    }
  }
  // A released child still chained to a now attached actor must not reach into its new chain.
  script_work_done(walked + kActorPoolSize);
  if (const u32 pool = actor_pool) {
    for (u32 i = 0; i < kActorPoolSize; ++i) {
      actor* o = rec(pool + i * kActorBytes);
      // Only actors without a parent are cleared, since a sibling link between attached actors
      // belongs to a live chain. Such leftovers come from script_cmd_detach_and_remove, which
      // frees children but keeps their sibling links.
      if (o->parent == 0 && o->next_sibling == a) o->next_sibling = 0;
    }
  }
  actor* r = rec(a);
  // From here on x and y are an offset from the parent, and zero puts the actor right on it.
  r->x = 0;
  r->y = 0;
  r->parent = p;
  // The actor goes in at the end of the chain, so its own link must end there. An old value would
  // pull other actors in behind it.
  r->next_sibling = 0;
  u32 c = known(rec(p)->first_child);
  if (c == 0) {
    rec(p)->first_child = a;
    return pc;
  }
  u32 i = 0;
  // Finds the last child, so children stay in the order in which they were attached.
  for (; i < kMaxLinks; ++i) {
    const u32 next = known(rec(c)->next_sibling);
    if (next == 0) break;
    c = next;
  }
  script_work_done(i);
  rec(c)->next_sibling = a;
  return pc;
}
SCRIPT_COMMAND(0x418320, script_cmd_attach_to_spawner, 9);

u32 script_cmd_detach(u32 pc, u32 a) {
  actor* r = rec(a);
  if (known(r->parent) == 0) return pc;
  if (debug_level >= 2) app_debug_stub(script_detach_message);
  // The order matters: unlinking and the position sum both read the parent, so it is cleared last.
  // An offset of 5 under a parent at 100 becomes 105, and the actor stays where it was on screen.
  unlink_child(a);
  i32 x, y;
  actor_absolute_position(a, x, y);
  r->x = x;
  r->y = y;
  r->parent = 0;
  r->next_sibling = 0;
  return pc;
}
SCRIPT_COMMAND(0x418400, script_cmd_detach, 10);

u32 script_cmd_detach_and_remove(u32 pc, u32 a) {
  actor* r = rec(a);
  if (known(r->parent) != 0) {
    unlink_child(a);
    r->parent = 0;
    r->next_sibling = 0;
  }
  u32 c = known(r->first_child), i = 0;
  // The children become free actors. Their sibling links are left in place, which also lets this
  // loop go on to the next one.
  for (; c != 0 && i < kMaxLinks; ++i, c = known(rec(c)->next_sibling)) rec(c)->parent = 0;
  script_work_done(i);
  r->first_child = 0;
  // Comes after the parent and child links are undone, so that the tree is not left pointing at a
  // removed actor.
  actor_remove_auto(a);
  if (debug_level >= 2) app_debug_stub(script_detach_remove_message);
  return pc;
}
SCRIPT_COMMAND(0x4180C0, script_cmd_detach_and_remove, 10);

// --- lists, handlers and collision

u32 script_cmd_move_to_list(u32 pc, u32 a) {
  if (!operands(pc, 1, "move_to_list")) return 0;
  actor_move_to_list(a, rd8(pc));
  return pc + 1;
}
SCRIPT_COMMAND(0x418720, script_cmd_move_to_list, 11);

u32 script_cmd_place_before_parent(u32 pc, u32 a) {
  // The spawner is tried only when the parent word is 0. A parent that is set but unusable leads
  // to the refusal below.
  const u32 t = rec(a)->parent != 0 ? known(rec(a)->parent) : known(script_spawner);
  if (t != 0)
    actor_place_before(a, t);
  else
    actor_line("place_before_parent: actor 0x%08X has no parent or spawner; not moved", a);
  return pc;
}
SCRIPT_COMMAND(0x4187F0, script_cmd_place_before_parent, 11);

u32 script_cmd_set_update(u32 pc, u32 a) {
  if (!operands(pc, 1, "set_update")) return 0;
  // The operand selects a 4-byte table entry, so 2 reads the word 8 bytes in. A refused index
  // leaves the current handler in place, and the script goes on after the operand.
  if (const u32 n = rd8(pc); handler_index(n, "set_update"))
    rec(a)->update = rd32(script_update_handlers + 4 * n);
  return pc + 1;
}
SCRIPT_COMMAND(0x4184F0, script_cmd_set_update, 10);

u32 script_cmd_set_contact(u32 pc, u32 a) {
  if (!operands(pc, 1, "set_contact")) return 0;
  if (const u32 n = rd8(pc); handler_index(n, "set_contact"))
    rec(a)->contact = rd32(script_contact_handlers + 4 * n);
  return pc + 1;
}
SCRIPT_COMMAND(0x418510, script_cmd_set_contact, 10);

u32 script_cmd_set_draw(u32 pc, u32 a) {
  if (!operands(pc, 1, "set_draw")) return 0;
  if (const u32 n = rd8(pc); handler_index(n, "set_draw")) rec(a)->draw = rd32(script_draw_handlers + 4 * n);
  return pc + 1;
}
SCRIPT_COMMAND(0x418530, script_cmd_set_draw, 10);

u32 script_cmd_set_collision_handler(u32 pc, u32 a) {
  if (!operands(pc, 1, "set_collision_handler")) return 0;
  if (const u32 n = rd8(pc); handler_index(n, "set_collision_handler"))
    rec(a)->collision_handler = rd32(script_collision_handlers + 4 * n);
  return pc + 1;
}
SCRIPT_COMMAND(0x4188E0, script_cmd_set_collision_handler, 10);

u32 script_cmd_set_collision_class(u32 pc, u32 a) {
  if (!operands(pc, 1, "set_collision_class")) return 0;
  const u32 c = rd8(pc);
  // Called while flags still hold the old class; the new one is stored only afterwards.
  collision_reregister(a, c);
  // The class starts at bit 8, so class 11 is stored as 0xB00. actor_script_contact reads it back
  // from there.
  rec(a)->flags = (rec(a)->flags & ~kActorCollisionClassBits) | (c << 8);
  return pc + 1;
}
SCRIPT_COMMAND(0x418740, script_cmd_set_collision_class, 11);

u32 script_cmd_notify_spawned(u32 pc, u32 a) {
  actor_notify(a, 0);
  return pc;
}
SCRIPT_COMMAND(0x4180A0, script_cmd_notify_spawned, 10);

// --- hot spots, ground and map

u32 script_cmd_move_by_hot_spot(u32 pc, u32 a) {
  if (!operands(pc, 2, "move_by_hot_spot")) return 0;
  i32 hx, hy;
  if (hot_spot(a, rd8(pc), rd8(pc + 1), hx, hy)) {
    actor* r = rec(a);
    r->x = add(r->x, hx);
    // The drawn position moves along with the actor.
    r->drawn_x = r->x;
    r->y = add(r->y, hy);
    r->drawn_y = r->y;
  }
  return pc + 2;
}
SCRIPT_COMMAND(0x417FC0, script_cmd_move_by_hot_spot, 18);

u32 script_cmd_to_hot_spot(u32 pc, u32 a) {
  if (!operands(pc, 2, "to_hot_spot")) return 0;
  const u32 set = rd8(pc), index = rd8(pc + 1);
  actor* r = rec(a);
  i32 hx, hy;
  // An attached actor takes the parent's spot as its new offset, replacing x and y. A free one
  // adds the spawner's spot to the position it already has. If the spot is not found, neither
  // moves.
  if (r->parent != 0) {
    const u32 p = known(r->parent);
    if (p != 0 && hot_spot(p, set, index, hx, hy)) {
      r->x = hx;
      r->y = hy;
    }
  } else if (const u32 s = known(script_spawner)) {
    if (hot_spot(s, set, index, hx, hy)) {
      r->x = add(r->x, hx);
      r->y = add(r->y, hy);
    }
  }
  return pc + 2;
}
SCRIPT_COMMAND(0x418180, script_cmd_to_hot_spot, 18);

// Sets the actor's hot spot 0 of set 0 on the ground. The actor is moved by the spot, the distance
// is measured there and applied, and the spot is taken off again: with y at 100, a spot at 10 and
// a distance of 3, y ends at 103.
u32 script_cmd_snap_to_ground(u32 pc, u32 a) {
  i32 hx, hy;
  if (!hot_spot(a, 0, 0, hx, hy)) return pc;
  const u32 level = script_level("snap_to_ground");
  if (level == 0) return pc;
  actor* r = rec(a);
  r->x = add(r->x, hx);
  r->y = add(r->y, hy);
  const i32 d = actor_ground_distance(level, a);
  // Positions are 16.16, so this accepts distances just under 32 pixels either way. Ground farther
  // off leaves the height alone.
  if (d >= -0x1FFFFF && d <= 0x1FFFFF) r->y = add(r->y, d);
  r->x = sub(r->x, hx);
  r->y = sub(r->y, hy);
  // Set whether or not the actor was moved.
  r->ground_distance = 0x7FFF0000;
  return pc;
}
SCRIPT_COMMAND(0x418900, script_cmd_snap_to_ground, 33);

namespace {
u32 attribute_flags(u32 n, const char* command) {
  // Each attribute takes 32 bytes and its flags are the first word, so attribute 3 is read at byte
  // 96.
  if (n < kTileAttributes) return rd32(tile_attribute_table + kTileAttributeBytes * n);
  actor_line("%s: tile attribute %u past the table; flags 0", command, n);
  return 0;
}
}  // namespace

u32 script_cmd_tile_flags_at_fields(u32 pc, u32 a) {
  if (!operands(pc, 2, "tile_flags_at_fields")) return 0;
  const u32 level = script_level("tile_flags_at_fields");
  // Without a level the operands are still skipped, so the script stays in step, and the
  // accumulator keeps its value.
  if (level == 0) return pc + 2;
  const actor* r = rec(a);
  // The two operands name fields that hold 16.16 offsets from the actor, not the offsets
  // themselves.
  const u32 n =
      map_cell_attribute(level, add(r->x, script_field(a, rd8(pc))), add(r->y, script_field(a, rd8(pc + 1))));
  set_acc(attribute_flags(n, "tile_flags_at_fields"));
  return pc + 2;
}
SCRIPT_COMMAND(0x417F60, script_cmd_tile_flags_at_fields, 17);

u32 script_cmd_cell_attribute_at(u32 pc, u32 a) {
  if (!operands(pc, 8, "cell_attribute_at")) return 0;
  const u32 level = script_level("cell_attribute_at");
  if (level == 0) return pc + 8;
  const actor* r = rec(a);
  // The operands are whole pixels and are shifted into 16.16: 5 becomes 0x50000, and -1 becomes
  // 0xFFFF0000, which is still -1. The result is the attribute's number, not its flags.
  set_acc(map_cell_attribute(level, add(r->x, static_cast<i32>(rd32(pc) << 16)),
                             add(r->y, static_cast<i32>(rd32(pc + 4) << 16))));
  return pc + 8;
}
SCRIPT_COMMAND(0x418AA0, script_cmd_cell_attribute_at, 16);

u32 script_cmd_solid_at(u32 pc, u32 a) {
  if (!operands(pc, 8, "solid_at")) return 0;
  const u32 level = script_level("solid_at");
  if (level == 0) return pc + 8;
  const actor* r = rec(a);
  const i32 px = add(r->x, static_cast<i32>(rd32(pc) << 16)),
            py = add(r->y, static_cast<i32>(rd32(pc + 4) << 16));
  const u32 c = map_cell(level, px, py);
  const u32 w = c != 0 && guest_span_ok(c, 4) ? rd16(c + kCellShape) : 0;
  // Low 12 bits of 0 mean the cell has no shape. Otherwise the height is looked up at the point's
  // place within its 32-pixel cell: an x of 0x250000, pixel 37, leaves 0x50000, pixel 5.
  if ((w & 0xFFF) == 0)
    set_acc(0);
  else
    set_acc(tile_shape_height(level, w, px & 0x1FFFFF) != 0 ? 1 : 0);
  return pc + 8;
}
SCRIPT_COMMAND(0x419410, script_cmd_solid_at, 19);

namespace {
// The work of a toggle over the map's block words: one a block word, 64 a block walked. It
// stops counting once past `most`.
u64 toggle_work(u32 map, u32 blocks, u64 most) {
  // With 100 block words of which 10 are set, this gives 100 plus 640, so 740. Stopping early does
  // not change the outcome, because the total is already over the limit it is compared with.
  u64 work = blocks;
  for (u32 b = 0; b < blocks && work <= most; ++b)
    if (rd32(map + kMapBlocks + 4 * b) != 0) work += kCellsPerBlock;
  return work;
}
}  // namespace

u32 script_cmd_toggle_tile_switch(u32 pc, u32) {
  const i32 g = acc();
  // The group is compared with a two-bit value from the tile's flags. A value of 0 there belongs
  // to no group a script can toggle.
  if (g < 1 || g > 3) {
    app_debug_printf(script_bad_switch_format, {static_cast<u32>(g)});
    return pc;
  }
  // The map's blocks to walk, none when the level or its map is refused.
  const u32 level = script_level("toggle_tile_switch");
  u32 map = 0, groups = 0, blocks = 0;
  if (level != 0) {
    map = rd32(level + kLevelMap), groups = rd32(level + kLevelGroups);
    if (guest_span_ok(map, kMapBlocks)) {
      // Multiplied in 64 bits, because 0x10000 by 0x10000 would wrap to 0 in 32 bits and pass the
      // limit.
      const u64 n = static_cast<u64>(rd32(map + 12)) * rd32(map + 16);
      if (n <= kMapMaxBlocks && guest_items_ok(map + kMapBlocks, n, 4))
        blocks = static_cast<u32>(n);
      else
        actor_line("toggle_tile_switch: the map's block words lie outside guest memory");
    }
  }
  // The walk grows with the map: its work is charged first, and a toggle the actor's frame
  // has no room for is not made at all (state and count included).
  if (!script_work_take(toggle_work(map, blocks, g_script_budget_left))) {
    actor_line("toggle_tile_switch: the map's %u blocks are more work than the actor's frame has left",
               blocks);
    return pc;
  }
  const u32 state = tile_switch_state_words[g - 1], count = tile_switch_count_words[g - 1];
  // Flips between 0 and 1 while the count only goes up. Both change even when no blocks can be
  // walked.
  wr32(state, rd32(state) == 0 ? 1 : 0);
  wr32(count, rd32(count) + 1);
  for (u32 b = 0; b < blocks; ++b) {
    const u32 block = rd32(map + kMapBlocks + 4 * b);
    // A block has 8 bytes before its cells, and each cell takes 2 bytes. Empty or unreadable
    // blocks are passed over.
    if (block == 0 || !guest_span_ok(block + 8, 2 * kCellsPerBlock)) continue;
    for (u32 i = 0; i < kCellsPerBlock; ++i) {
      const u32 at = block + 8 + 2 * i, cell = rd16(at);
      // A cell's upper bits choose a group of 32 tile records and its low five bits the record.
      // Cell 71 is record 7 of group 2, so its group pointer is 8 bytes in and its record 112
      // bytes after that.
      const u32 entry = groups + 4 * (cell >> 5);
      if (!guest_span_ok(entry, 4)) continue;
      const u32 r = rd32(entry) + 16 * (cell & 31);
      if (!guest_span_ok(r, 16)) continue;
      const u32 n = rd16(r + kCellAttribute);
      // The tile's switch group sits in bits 20 and 21 of its attribute flags. A match overwrites
      // the cell in the map with the tile number stored at byte 10 of its record, so the change
      // stays in the map's own data.
      if (n < kTileAttributes && ((attribute_flags(n, "") >> 20) & 3) == static_cast<u32>(g))
        wr16(at, rd16(r + 10));
    }
  }
  return pc;
}
SCRIPT_COMMAND(0x418550, script_cmd_toggle_tile_switch, 10);

u32 script_cmd_shatter_tiles(u32 pc, u32 a) {
  tile_block_shatter(rec(a)->x, rec(a)->y);
  return pc;
}
SCRIPT_COMMAND(0x4189E0, script_cmd_shatter_tiles, 18);

// --- player

u32 script_cmd_player_diagonal(u32 pc, u32 a) {
  const u32 p = known(player_actor);
  if (p == 0) return pc;
  // Taken in 64 bits, since the difference of two far-apart positions, and the sums below, would
  // not fit in 32.
  const i64 dx = static_cast<i64>(rec(p)->x) - rec(a)->x, dy = static_cast<i64>(rec(p)->y) - rec(a)->y;
  i32 v = 0;
  if (dy > 0) {
    // The tolerance is 16 pixels around each diagonal, and only a player with a greater y counts.
    // A dx of 50 with a dy of 40 gives 1, a dx of -50 gives -1, and a dx of 0 gives 0. Close to
    // the actor both tests can hold, and then 1 wins.
    if (dx - dy > -0x100000 && dx - dy < 0x100000)
      v = 1;
    else if (dx + dy > -0x100000 && dx + dy < 0x100000)
      v = -1;
  }
  set_acc(v);
  return pc;
}
SCRIPT_COMMAND(0x418680, script_cmd_player_diagonal, 11);

u32 script_cmd_player_die(u32 pc, u32) {
  player_die();
  return pc;
}
SCRIPT_COMMAND(0x419040, script_cmd_player_die, 10);

u32 script_cmd_player_splash(u32 pc, u32 a) {
  player_spawn_splash(a);
  return pc;
}
SCRIPT_COMMAND(0x418B10, script_cmd_player_splash, 10);

u32 script_cmd_proximity_voice(u32 pc, u32 a) {
  if (!operands(pc, 1, "proximity_voice")) return 0;
  actor* r = rec(a);
  const i32 x = r->x, y = r->y;
  i32 ax, ay;
  actor_absolute_position(a, ax, ay);
  // The voice routine receives only the actor's address, so an attached actor's world position has
  // to stand in the record during the call.
  r->x = ax;
  r->y = ay;
  player_proximity_voice(a, rd8(pc));
  r->x = x;
  r->y = y;
  return pc + 1;
}
SCRIPT_COMMAND(0x418D70, script_cmd_proximity_voice, 9);

// --- drawing and effects

u32 script_cmd_draw_now(u32 pc, u32 a) {
  // The flag is set before the draw and stays set afterwards.
  rec(a)->flags2 |= 0x1000000;
  sprite_draw_actor(a);
  script_work_done(kSpriteDrawUnits);
  return pc;
}
SCRIPT_COMMAND(0x418BD0, script_cmd_draw_now, 9);

// The operands are the animation and frame to draw, four 32-bit limits in the order x low, y low,
// x high, y high, and four bytes that name the hot spot set of each corner.
u32 script_cmd_draw_warped(u32 pc, u32 a) {
  if (!operands(pc, 22, "draw_warped")) return 0;
  actor* r = rec(a);
  const i32 xmin = static_cast<i32>(rd32(pc + 2)), ymin = static_cast<i32>(rd32(pc + 6));
  const i32 xmax = static_cast<i32>(rd32(pc + 10)), ymax = static_cast<i32>(rd32(pc + 14));
  // The spots come from the actor itself, but they are added to the parent's position when it has
  // a usable one.
  const u32 base = r->parent != 0 && known(r->parent) ? r->parent : a;
  i32 px[4], py[4];
  for (u32 k = 0; k < 4; ++k) {
    i32 hx, hy;
    // The data gives all four corners; a quad with one missing is not drawn.
    if (!hot_spot(a, rd8(pc + 18 + k), 0, hx, hy)) return pc + 22;
    px[k] = add(rec(base)->x, hx);
    py[k] = add(rec(base)->y, hy);
    // The limits are world positions, so clamping comes before the camera is subtracted.
    px[k] = px[k] < xmin ? xmin : px[k];
    px[k] = px[k] > xmax ? xmax : px[k];
    py[k] = py[k] < ymin ? ymin : py[k];
    py[k] = py[k] > ymax ? ymax : py[k];
    px[k] = sub(px[k], camera_position_x);
    py[k] = sub(py[k], camera_position_y);
  }
  // The borrowed animation and frame go in only now, because the corner lookups above must see the
  // actor's own frame. The early return for a missing corner therefore has nothing to restore.
  const i32 anim = r->anim, frame = r->frame;
  r->anim = rd8(pc);
  r->frame = rd8(pc + 1);
  sprite_draw_actor_warped(a, 0, px[0], py[0], px[1], py[1], px[2], py[2], px[3], py[3]);
  script_work_done(kSpriteDrawUnits);
  r->anim = anim;
  r->frame = frame;
  return pc + 22;
}
SCRIPT_COMMAND(0x419200, script_cmd_draw_warped, 48);

u32 script_cmd_tint_palette(u32 pc, u32 a) {
  if (!operands(pc, 12, "tint_palette")) return 0;
  const u32 fr = actor_current_frame_or_null(a);
  if (fr == 0 || !guest_span_ok(fr + 24, 4)) return pc + 12;
  // The colours are reached through three links: frame, palette reference, palette. Each is
  // checked before it is followed, and a broken one skips the tint but not the operands.
  const u32 ref = rd32(fr + 24);
  if (ref == 0 || !guest_span_ok(ref, 4)) return pc + 12;
  const u32 q = rd32(ref);
  if (!guest_span_ok(q + 12, 4)) return pc + 12;
  const u32 colours = rd32(q + 12);
  // The header word before the colours: low byte 0 for 16 colours, else 256, which would not
  // fit in the actor's own list.
  if (!guest_span_ok(colours - 4, 4) || (rd32(colours - 4) & 0xFF) != 0) {
    actor_line("tint_palette: actor 0x%08X's palette is not one of 16 colours; not tinted", a);
    return pc + 12;
  }
  // Reads the palette of the current frame and writes to the actor's own list. Other users of that
  // palette keep their colours, and a repeated tint starts from the original again instead of
  // building on the last one.
  palette_adjust_hsv(colours, a + kPaletteCopy, static_cast<i32>(rd32(pc)), static_cast<i32>(rd32(pc + 4)),
                     static_cast<i32>(rd32(pc + 8)));
  script_work_done(kTintUnits);
  rec(a)->colour_table = a + kPaletteCopy;
  return pc + 12;
}
SCRIPT_COMMAND(0x418A00, script_cmd_tint_palette, 14);

u32 script_cmd_static_draw(u32 pc, u32 a) {
  actor_start_static_draw(a);
  return pc;
}
SCRIPT_COMMAND(0x4188C0, script_cmd_static_draw, 10);

u32 script_cmd_static_vanish(u32 pc, u32 a) {
  // The vanish does its work first and returns how many records it walked, and the charge follows
  // from that: 10 records cost 50 units.
  script_work_done(actor_tree_static_vanish_records(a) * kTreeVanishRecordUnits);
  return pc;
}
SCRIPT_COMMAND(0x4184D0, script_cmd_static_vanish, 8);

u32 script_cmd_path_restart(u32 pc, u32 a) {
  path_restart(a);
  return pc;
}
SCRIPT_COMMAND(0x4188A0, script_cmd_path_restart, 10);

u32 script_cmd_arc_volley_step(u32 pc, u32 a) {
  set_acc(arc_volley_step(a));
  return pc;
}
SCRIPT_COMMAND(0x4189C0, script_cmd_arc_volley_step, 17);

u32 script_cmd_contact_effect(u32 pc, u32 a) {
  // The record is set only while attack_scripts in the contact handler runs its links; at other
  // times this passes 0.
  effect_spawn_at_actor_box(a, script_contact_record);
  return pc;
}
SCRIPT_COMMAND(0x418C00, script_cmd_contact_effect, 13);

u32 script_cmd_fade(u32 pc, u32) {
  if (!operands(pc, 8, "fade")) return 0;
  fade_start(rd16(pc), rd8(pc + 2), rd8(pc + 3), rd8(pc + 4), rd8(pc + 5), rd8(pc + 6), rd8(pc + 7));
  return pc + 8;
}
SCRIPT_COMMAND(0x418E30, script_cmd_fade, 13);

// --- text

u32 script_cmd_spell_field_text(u32 pc, u32 a) {
  if (!operands(pc, 2, "spell_field_text")) return 0;
  // Each character is a glyph drawn: a text longer than the actor's frame has room for is
  // not spelt at all (it may run on for megabytes).
  const u32 text = static_cast<u32>(script_field(a, rd8(pc + 1)));
  // One more than the glyphs that still fit, so counting can stop there: 640 units left give 11,
  // and a count of 11 costs 704 and is too much, while 10 just fits.
  const u64 most = g_script_budget_left / kSpriteDrawUnits + 1;
  u64 length = 0;
  guest_reader chars;
  if (text != 0)
    for (u32 at = text; length < most && chars.byte(at) != 0; ++at) ++length;
  if (!script_work_take(length * kSpriteDrawUnits)) {
    actor_line("spell_field_text: the text at 0x%08X is longer than the actor's frame has room for", text);
    return pc + 2;
  }
  menu_spell_text(rec(a)->x, rec(a)->y, rd8(pc), 0, 0, -1, text, a);
  return pc + 2;
}
SCRIPT_COMMAND(0x419000, script_cmd_spell_field_text, 9);

u32 script_cmd_spell_number(u32 pc, u32 a) {
  if (!operands(pc, 1, "spell_number")) return 0;
  const i32 v = acc();
  // Leading zeros become blanks, so 7 is spelt as two blanks and a 7, and 105 in full. The three
  // places fit values from 0 to 999.
  const char hundreds = v / 100 == 0 ? ' ' : static_cast<char>('0' + v / 100);
  const i32 tens = (v / 10) % 10;
  // A zero in the tens is blanked only when the hundreds are blank too; otherwise 105 would lose
  // its middle digit.
  const char t1 = hundreds == ' ' && tens == 0 ? ' ' : static_cast<char>('0' + tens);
  // The text routine takes a guest address, so three characters and the closing zero are built in
  // 4 bytes of guest stack, which are given back after the call.
  g_esp -= 4;
  const u32 text = g_esp;
  wr8(text, static_cast<u8>(hundreds));
  wr8(text + 1, static_cast<u8>(t1));
  wr8(text + 2, static_cast<u8>('0' + v % 10));
  wr8(text + 3, 0);
  menu_spell_text(rec(a)->x, rec(a)->y, rd8(pc), 0, 0, -1, text, a);
  g_esp += 4;
  script_work_done(3 * kSpriteDrawUnits);
  return pc + 1;
}
SCRIPT_COMMAND(0x419140, script_cmd_spell_number, 9);

// --- sound and voice

u32 script_cmd_sound_at_actor(u32 pc, u32 a) {
  if (!operands(pc, 2, "sound_at_actor")) return 0;
  sfx_play_at_actor_fixed(a, rd16(pc));
  return pc + 2;
}
SCRIPT_COMMAND(0x418B30, script_cmd_sound_at_actor, 13);

u32 script_cmd_sound_at_actor_level(u32 pc, u32 a) {
  if (!operands(pc, 3, "sound_at_actor_level")) return 0;
  // The level operand is halved, so 255 is passed on as 127.
  sfx_play_at_actor_half(a, rd16(pc), rd8(pc + 2) >> 1);
  return pc + 3;
}
SCRIPT_COMMAND(0x418B50, script_cmd_sound_at_actor_level, 13);

u32 script_cmd_sound(u32 pc, u32) {
  if (!operands(pc, 3, "sound")) return 0;
  sfx_play(rd16(pc), rd8(pc + 2) >> 1);
  return pc + 3;
}
SCRIPT_COMMAND(0x418B80, script_cmd_sound, 12);

u32 script_cmd_voice_queue(u32 pc, u32) {
  if (!operands(pc, 1, "voice_queue")) return 0;
  voice_queue_group(rd8(pc));
  return pc + 1;
}
SCRIPT_COMMAND(0x418CF0, script_cmd_voice_queue, 11);

u32 script_cmd_voice_play(u32 pc, u32) {
  if (!operands(pc, 1, "voice_play")) return 0;
  voice_play(rd8(pc));
  return pc + 1;
}
SCRIPT_COMMAND(0x418D10, script_cmd_voice_play, 11);

u32 script_cmd_voice_set_group(u32 pc, u32) {
  if (!operands(pc, 1, "voice_set_group")) return 0;
  voice_set_group(rd8(pc));
  return pc + 1;
}
SCRIPT_COMMAND(0x418D30, script_cmd_voice_set_group, 11);

u32 script_cmd_voice_group_loaded(u32 pc, u32) {
  set_acc(voice_group_loaded());
  return pc;
}
SCRIPT_COMMAND(0x418D50, script_cmd_voice_group_loaded, 10);

u32 script_cmd_voice_idle(u32 pc, u32) {
  set_acc(voice_poll_playing());
  return pc;
}
SCRIPT_COMMAND(0x418D60, script_cmd_voice_idle, 10);

u32 script_cmd_voice_clear(u32 pc, u32) {
  voice_clear_group();
  return pc;
}
SCRIPT_COMMAND(0x418E20, script_cmd_voice_clear, 10);

// --- score, progress and input

u32 script_cmd_award_points(u32 pc, u32 a) {
  // The amount comes from the accumulator, which keeps its value.
  score_award_points(a, acc(), 0, 0);
  return pc;
}
SCRIPT_COMMAND(0x418860, script_cmd_award_points, 11);

u32 script_cmd_award_type_points(u32 pc, u32 a) {
  score_award_type_points(a, 0);
  return pc;
}
SCRIPT_COMMAND(0x418880, script_cmd_award_type_points, 11);

u32 script_cmd_level_progress(u32 pc, u32) {
  if (!operands(pc, 1, "level_progress")) return 0;
  const u32 n = rd8(pc);
  // A refused level leaves the accumulator unchanged, so a script sees its previous value there.
  if (n < kLevelIds)
    set_acc(static_cast<u32>(level_progress.get(n)));
  else
    actor_line("level_progress: level %u does not exist; refused", n);
  return pc + 1;
}
SCRIPT_COMMAND(0x418AF0, script_cmd_level_progress, 10);

u32 script_cmd_collectible_status(u32 pc, u32) {
  // The accumulator is both the question and the answer: the collectible's number goes in and its
  // status replaces it.
  set_acc(collectible_status(static_cast<u32>(acc())));
  return pc;
}
SCRIPT_COMMAND(0x4191E0, script_cmd_collectible_status, 11);

u32 script_cmd_collectible_pending(u32 pc, u32) {
  pending_collectible_add(static_cast<u32>(acc()));
  return pc;
}
SCRIPT_COMMAND(0x419060, script_cmd_collectible_pending, 10);

u32 script_cmd_restart_point_clear(u32 pc, u32) {
  restart_point_clear();
  return pc;
}
SCRIPT_COMMAND(0x418E10, script_cmd_restart_point_clear, 10);

u32 script_cmd_clear_pad(u32 pc, u32) {
  if (!operands(pc, 1, "clear_pad")) return 0;
  // The pad layer keeps the one record of pad 0.
  if (const u32 p = rd8(pc); p != 0) {
    // The operand is skipped even on refusal, so the script goes on with its next command.
    actor_line("clear_pad: pad %u does not exist; refused", p);
    return pc + 1;
  }
  // Held buttons, fresh presses and the combined word are cleared together, so that none of them
  // still reports a button the others have dropped.
  guest_fill(button_bytes + kButtonHeld, 0, 12);
  guest_fill(button_bytes + kButtonPressed, 0, 12);
  wr32(button_bytes + kButtonWord, 0);
  return pc + 1;
}
SCRIPT_COMMAND(0x419080, script_cmd_clear_pad, 10);

// --- debug

u32 script_cmd_debug_value(u32 pc, u32) {
  // Shown only from debug level 2 up; script_cmd_debug_message below makes no such test.
  if (debug_level >= 2) app_debug_stub(script_debug_value_format, acc());
  return pc;
}
SCRIPT_COMMAND(0x418830, script_cmd_debug_value, 9);

u32 script_cmd_debug_message(u32 pc, u32) {
  app_debug_printf(script_debug_message);
  return pc;
}
SCRIPT_COMMAND(0x418CD0, script_cmd_debug_message, 10);
