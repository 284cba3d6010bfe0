#include "game/actors/anim_script.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "game/actors/diag.h"
#include "game/actors/pool.h"
#include "game/actors/script_reader.h"
#include "game/platform/crt.h"
#include "game/platform/ui_strings.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

// The opcode bodies by their guest entry addresses: the opcode table of the game data names
// them, and the step runs the body whose address the entry holds.
#define ANIM_OPS(X)                           \
  X(anim_op_end, 0x435E16)                    \
  X(anim_op_wait, 0x435E21)                   \
  X(anim_op_set_frame_yield, 0x435E33)        \
  X(anim_op_set_frame, 0x435E4E)              \
  X(anim_op_next_frame_yield, 0x4367B8)       \
  X(anim_op_next_frame, 0x4367C8)             \
  X(anim_op_set_position, 0x435F82)           \
  X(anim_op_set_position_alt, 0x435FE0)       \
  X(anim_op_jump, 0x435E65)                   \
  X(anim_op_call, 0x435E9B)                   \
  X(anim_op_return, 0x435EDC)                 \
  X(anim_op_drop_return, 0x435EEC)            \
  X(anim_op_start_thread, 0x4367D4)           \
  X(anim_op_skip2, 0x4360F1)                  \
  X(anim_op_nop, 0x436B84)                    \
  X(anim_op_debug_text, 0x436AE1)             \
  X(anim_op_fatal, 0x435F70)                  \
  X(anim_op_load_immediate, 0x4361E3)         \
  X(anim_op_load_variable, 0x4360F9)          \
  X(anim_op_store_variable, 0x4366FC)         \
  X(anim_op_load_data, 0x436132)              \
  X(anim_op_store_data, 0x436180)             \
  X(anim_op_load_field, 0x4361AF)             \
  X(anim_op_store_field, 0x436715)            \
  X(anim_op_swap, 0x436818)                   \
  X(anim_op_and, 0x436229)                    \
  X(anim_op_or, 0x436296)                     \
  X(anim_op_xor, 0x436A74)                    \
  X(anim_op_mul, 0x436427)                    \
  X(anim_op_add, 0x436303)                    \
  X(anim_op_sub, 0x43639D)                    \
  X(anim_op_reverse_sub, 0x436729)            \
  X(anim_op_compare, 0x436481)                \
  X(anim_op_compare_registers, 0x436833)      \
  X(anim_op_test_flags, 0x4366B0)             \
  X(anim_op_jump_zero, 0x436518)              \
  X(anim_op_jump_not_zero, 0x43655C)          \
  X(anim_op_jump_sign, 0x4365E4)              \
  X(anim_op_jump_not_sign, 0x4365A0)          \
  X(anim_op_jump_carry, 0x436628)             \
  X(anim_op_jump_not_carry, 0x43666C)         \
  X(anim_op_jump_greater, 0x43689A)           \
  X(anim_op_jump_greater_equal, 0x4368F0)     \
  X(anim_op_jump_less, 0x436939)              \
  X(anim_op_jump_less_equal, 0x436982)        \
  X(anim_op_jump_carry_not_zero, 0x4369D4)    \
  X(anim_op_jump_zero_or_not_carry, 0x436A26) \
  X(anim_op_command, 0x435EF8)                \
  X(anim_op_spawn, 0x43603E)                  \
  X(anim_op_select_spawner, 0x436B7E)         \
  X(anim_op_clear_links, 0x436B0A)            \
  X(anim_op_set_link, 0x436B1F)               \
  X(anim_op_clear_link, 0x436B6F)

namespace {

// The bodies by a dense number, and each one's guest entry address.
#define ANIM_OP_ENUM(name, va) name,
enum anim_op : u32 { ANIM_OPS(ANIM_OP_ENUM) anim_op_count, anim_op_none = anim_op_count };
#undef ANIM_OP_ENUM
#define ANIM_OP_ADDRESS(name, va) va,
constexpr u32 kAnimOpAddress[] = {ANIM_OPS(ANIM_OP_ADDRESS)};
#undef ANIM_OP_ADDRESS

// What one opcode's table entry names: the body (anim_op_none for any other address), kept
// for as long as the entry holds the same address. No body lives at guest 0, so the start
// state already holds for an entry of 0.
struct opcode_slot {
  u32 target = 0;
  u32 body = anim_op_none;
};
opcode_slot g_opcode_slots[kAnimOpcodes];

// What one call of each command costs, by the command's entry address: each command registers
// its charge beside its routine (SCRIPT_COMMAND). Room for every command of the table.
constexpr u32 kMostCommandCharges = 128;
struct command_charge {
  u32 entry;
  u32 units;
};
command_charge g_command_charges[kMostCommandCharges];
u32 g_command_charge_count = 0;
// A routine that no command names (only tests and broken tables give one): the call's own cost.
constexpr u32 kOtherCommandUnits = 9;

// The charge of the routine a command number names, kept by the number's low bits for as long
// as its table word names the same routine. No routine lives at guest 0.
struct command_slot {
  u32 target = 0;
  u32 units = 0;
};
constexpr u32 kCommandSlots = 64;
command_slot g_command_slots[kCommandSlots];

[[gnu::noinline]] u32 look_up_charge(command_slot& slot, u32 target) {
  u32 units = kOtherCommandUnits;
  for (u32 i = 0; i < g_command_charge_count; ++i)
    if (g_command_charges[i].entry == target) units = g_command_charges[i].units;
  slot = {target, units};
  return slot.units;
}
u32 command_units(u32 k, u32 target) {
  command_slot& slot = g_command_slots[k % kCommandSlots];
  return slot.target == target ? slot.units : look_up_charge(slot, target);
}

// A spawn as units of the actor's frame's work: the pool's record set up and placed, or a refused
// type's line, each about the time of 60 opcodes.
constexpr u32 kSpawnUnits = 64;

// Operand bytes each body reads after its opcode byte (debug_text reads its text as well).
constexpr u32 kLongestOperands = 4;
constexpr u32 operand_bytes(u32 op) {
  switch (op) {
    case anim_op_wait:
    case anim_op_load_variable:
    case anim_op_store_variable:
    case anim_op_load_field:
    case anim_op_store_field:
    case anim_op_clear_link:
    case anim_op_debug_text:
      return 1;
    case anim_op_set_frame_yield:
    case anim_op_set_frame:
    case anim_op_jump:
    case anim_op_call:
    case anim_op_skip2:
    case anim_op_load_data:
    case anim_op_store_data:
    case anim_op_command:
      return 2;
    case anim_op_start_thread:
    case anim_op_spawn:
      return 3;
    case anim_op_set_position:
    case anim_op_set_position_alt:
    case anim_op_load_immediate:
    case anim_op_and:
    case anim_op_or:
    case anim_op_xor:
    case anim_op_mul:
    case anim_op_add:
    case anim_op_sub:
    case anim_op_reverse_sub:
    case anim_op_compare:
    case anim_op_test_flags:
    case anim_op_set_link:
      return 4;
    case anim_op_jump_zero:
    case anim_op_jump_not_zero:
    case anim_op_jump_sign:
    case anim_op_jump_not_sign:
    case anim_op_jump_carry:
    case anim_op_jump_not_carry:
    case anim_op_jump_greater:
    case anim_op_jump_greater_equal:
    case anim_op_jump_less:
    case anim_op_jump_less_equal:
    case anim_op_jump_carry_not_zero:
    case anim_op_jump_zero_or_not_carry:
      return 2;
    default:
      return 0;
  }
}

constexpr bool fixed_operands_fit() {
  for (u32 k = 0; k < anim_op_count; ++k)
    if (k != anim_op_debug_text && operand_bytes(k) > kLongestOperands) return false;
  return true;
}
static_assert(fixed_operands_fit());

[[gnu::noinline]] u32 look_up_body(opcode_slot& slot, u32 target) {
  slot.target = target;
  slot.body = anim_op_none;
  for (u32 k = 0; k < anim_op_count; ++k)
    if (kAnimOpAddress[k] == target) slot.body = k;
  return slot.body;
}
u32 body_named(u32 i, u32 target) {
  opcode_slot& slot = g_opcode_slots[i];
  return slot.target == target ? slot.body : look_up_body(slot, target);
}

// The lines of a step, out of its loop: they take plain values, so that nothing of the
// step's own state has to live in memory.
[[gnu::cold, gnu::noinline]] u32 thread_ends(u32 self, u32 p, const char* why) {
  actor_line("script of type %d ends at 0x%08X: %s", actor_at(self)->type, p, why);
  return 0;
}
[[gnu::cold, gnu::noinline]] void word_refused(u32 self, u32 p, const char* what, u32 a) {
  actor_line("script of type %d at 0x%08X: %s word 0x%08X lies outside guest memory", actor_at(self)->type, p,
             what, a);
}
[[gnu::cold, gnu::noinline]] void link_refused(u32 self, u32 p, u32 slot) {
  actor_line("script of type %d at 0x%08X: link slot %u refused", actor_at(self)->type, p, slot);
}
[[gnu::cold, gnu::noinline]] void thread_refused(u32 self, u32 p, u32 n) {
  actor_line("script of type %d at 0x%08X: thread %u refused", actor_at(self)->type, p, n);
}
[[gnu::cold, gnu::noinline]] void no_spawner(u32 self, u32 p) {
  actor_line("script of type %d at 0x%08X: no spawner to select", actor_at(self)->type, p);
}

// Seven-bit signed pixels of a motion byte, as 16.16: bit 6 to the sign, then down to bit 16.
u32 motion(u8 b) { return static_cast<u32>(static_cast<i32>(static_cast<u32>(b) << 25) >> 9); }

// The state of one step. The register file and the frame's count of work left live in it as
// host words: loaded from the guest words and the open count when the step starts and stored
// back when it ends and around every call out of it (commands, spawns, transfers), which may
// charge work and run other scripts on the same words. Nothing takes the step's address (what
// runs out of the loop takes plain values), so the compiler may keep it in machine registers
// across the guest stores of the bodies.
struct step {
  u32 self;  // the thread's own actor
  u32 a;     // the current actor (spawns and select_spawner change it)
  u32 thread;
  u32 p;   // the opcode byte's address
  u32 pc;  // next byte
  script_reader in;
  i32 r, r2;
  u8 zf, sf, cf, of;
  u32 left;  // units of work left to the actor's frame

  step(u32 actor, u32 thread_record, u32 start)
      : self(actor), a(actor), thread(thread_record), p(start), pc(start) {
    load_registers();
  }
  anim_script_thread* t() const { return guest_rec<anim_script_thread>(thread); }
  actor* cur() const { return actor_at(a); }

  void load_registers() {
    r = script_register, r2 = script_register2;
    zf = script_flag_zero, sf = script_flag_sign, cf = script_flag_carry, of = script_flag_overflow;
    left = g_script_budget_left;
  }
  void store_registers() const {
    script_register = r, script_register2 = r2;
    script_flag_zero = zf, script_flag_sign = sf, script_flag_carry = cf, script_flag_overflow = of;
    g_script_budget_left = left;
  }
  // Runs a call out of the step with the guest register file and the count current; the call
  // may also have changed what is mapped.
  template <class F>
  u32 calling_out(F&& f) {
    store_registers();
    const u32 v = f();
    load_registers();
    in.forget();
    return v;
  }

  // Ends the thread: a line naming the type and the place.
  u32 end(const char* why) const { return thread_ends(self, p, why); }
  u32 code_target(u32 field) const { return field + static_cast<u32>(static_cast<i32>(in.s16(field))); }

  // A word the script addresses for data: 0 and refused outside guest memory.
  bool word_ok(u32 w, const char* what) {
    if (in.readable(w, 4)) return true;
    word_refused(self, p, what, w);
    return false;
  }
  u32 variable_address(u32 n) {
    const u32 entry = script_variable_table + 4 * n;
    if (!word_ok(entry, "variable table")) return 0;
    const u32 w = rd32(entry);
    return word_ok(w, "variable") ? w : 0;
  }
  bool link_ok(u32 slot) const {
    if (slot < kScriptLinks) return true;
    link_refused(self, p, slot);
    return false;
  }

  void set_zs(u32 v) {
    zf = v == 0 ? 1 : 0;
    sf = static_cast<u8>(v >> 31);
  }
  void set_zs_clear(u32 v) {
    set_zs(v);
    cf = 0;
    of = 0;
  }
  u32 flags_add(u32 x, u32 y) {
    u32 out;
    i32 signed_out;
    cf = __builtin_add_overflow(x, y, &out) ? 1 : 0;
    of = __builtin_add_overflow(static_cast<i32>(x), static_cast<i32>(y), &signed_out) ? 1 : 0;
    set_zs(out);
    return out;
  }
  // x - y as x + (-y): the carry is that of the negated operand's addition.
  u32 flags_sub(u32 x, u32 y) {
    const u32 ny = 0u - y, out = x - y;
    set_zs(out);
    cf = x < ny ? 1 : 0;
    of = ((x ^ ny) >> 31) == 0 && ((out ^ x) >> 31) != 0 ? 1 : 0;
    return out;
  }

  bool jump_holds(u32 op) const {
    const bool z = zf != 0, s = sf != 0, c = cf != 0, o = of != 0;
    switch (op) {
      case anim_op_jump_zero:
        return z;
      case anim_op_jump_not_zero:
        return !z;
      case anim_op_jump_sign:
        return s;
      case anim_op_jump_not_sign:
        return !s;
      case anim_op_jump_carry:
        return c;
      case anim_op_jump_not_carry:
        return !c;
      case anim_op_jump_greater:
        return !z && s == o;
      case anim_op_jump_greater_equal:
        return s == o;
      case anim_op_jump_less:
        return s != o;
      case anim_op_jump_less_equal:
        return z || s != o;
      case anim_op_jump_carry_not_zero:
        return c && !z;
      default:
        return z || !c;  // anim_op_jump_zero_or_not_carry
    }
  }
};

enum class flow { go, yield, stop };

// One opcode body; pc is past the opcode byte. Ends the thread by returning stop with pc 0.
// Inlined into the loop, like the loop into its caller, so that the step stays out of memory.
[[gnu::always_inline]] inline flow run_body(step& s, u32 op, u32 target) {
  const u32 p = s.p, o = p + 1;
  switch (op) {
    case anim_op_end:
      s.pc = 0;
      return flow::yield;
    case anim_op_wait:
      s.t()->wait = rd8(o);
      s.pc = p + 2;
      return flow::yield;
    case anim_op_set_frame_yield:
    case anim_op_set_frame:
      s.cur()->anim = rd8(o);
      s.cur()->frame = rd8(o + 1);
      s.pc = p + 3;
      return op == anim_op_set_frame ? flow::go : flow::yield;
    case anim_op_next_frame_yield:
    case anim_op_next_frame:
      s.cur()->frame = static_cast<i32>(static_cast<u32>(s.cur()->frame) + 1);
      return op == anim_op_next_frame ? flow::go : flow::yield;
    case anim_op_set_position:
    case anim_op_set_position_alt:
      s.cur()->x = static_cast<i32>(static_cast<u32>(s.in.s16(o)) << 16);
      s.cur()->y = static_cast<i32>(static_cast<u32>(s.in.s16(o + 2)) << 16);
      s.pc = p + 5;
      return flow::go;
    case anim_op_jump:
      s.pc = s.code_target(o);
      return flow::go;
    case anim_op_call: {
      anim_script_thread* t = s.t();
      if (t->depth < 0 || t->depth >= kScriptMaxDepth) {
        s.pc = s.end("a call past four nested calls");
        return flow::stop;
      }
      t->depth += 1;
      t->return_stack[t->depth - 1] = p + 3;
      s.pc = s.code_target(o);
      return flow::go;
    }
    case anim_op_return:
    case anim_op_drop_return: {
      anim_script_thread* t = s.t();
      if (t->depth < 1 || t->depth > kScriptMaxDepth) {
        s.pc = s.end("a return without a call");
        return flow::stop;
      }
      if (op == anim_op_return) s.pc = t->return_stack[t->depth - 1];
      t->depth -= 1;
      return flow::go;
    }
    case anim_op_start_thread: {
      const u32 n = rd8(o);
      const u32 target = s.code_target(o + 1);
      s.pc = p + 4;
      if (n > 1) {
        thread_refused(s.self, p, n);
        return flow::go;
      }
      (n == 0 ? s.cur()->script_main : s.cur()->script_second).pc = target;
      return flow::go;
    }
    case anim_op_skip2:
      s.pc = p + 3;
      return flow::go;
    case anim_op_nop:
      return flow::go;
    case anim_op_debug_text: {
      // Its own check: the text's length is its first operand.
      const u32 need = 1 + (s.in.readable(o, 1) ? rd8(o) : 0);
      if (!s.in.readable(o, need)) {
        s.pc = s.end("operands run outside guest memory");
        return flow::stop;
      }
      const u32 n = rd8(o);
      s.pc = p + 2 + n;
      if (debug_level >= 2) app_debug_stub(anim_debug_text_format, p + 2);
      return flow::go;
    }
    case anim_op_fatal:
      s.store_registers();
      anim_script_fatal(anim_op_fatal_message);
    case anim_op_load_immediate:
      s.r = s.in.i32v(o);
      s.pc = p + 5;
      return flow::go;
    case anim_op_load_variable:
    case anim_op_store_variable: {
      const u32 a = s.variable_address(rd8(o));
      s.pc = p + 2;
      if (op == anim_op_store_variable) {
        if (a != 0) wr32(a, static_cast<u32>(s.r));
        return flow::go;
      }
      const u32 v = a != 0 ? rd32(a) : 0;
      s.r = static_cast<i32>(v);
      s.set_zs_clear(v);
      return flow::go;
    }
    case anim_op_load_data:
    case anim_op_store_data: {
      const u32 a = s.code_target(o) - 2;
      s.pc = p + 3;
      const bool ok = s.word_ok(a, "data");
      if (op == anim_op_store_data) {
        if (ok) wr32(a, static_cast<u32>(s.r));
        return flow::go;
      }
      const u32 v = ok ? rd32(a) : 0;
      s.r = static_cast<i32>(v);
      s.set_zs_clear(v);
      return flow::go;
    }
    case anim_op_load_field: {
      const u32 v = static_cast<u32>(script_field(s.a, rd8(o)));
      s.pc = p + 2;
      s.r = static_cast<i32>(v);
      s.set_zs_clear(v);
      return flow::go;
    }
    case anim_op_store_field:
      script_set_field(s.a, rd8(o), s.r);
      s.pc = p + 2;
      return flow::go;
    case anim_op_swap: {
      const i32 r = s.r;
      s.r = s.r2;
      s.r2 = r;
      return flow::go;
    }
    case anim_op_and:
    case anim_op_or:
    case anim_op_xor:
    case anim_op_mul: {
      const u32 v = s.in.u32v(o), r = static_cast<u32>(s.r);
      const u32 out = op == anim_op_and   ? r & v
                      : op == anim_op_or  ? r | v
                      : op == anim_op_xor ? r ^ v
                                          : r * v;
      s.r = static_cast<i32>(out);
      s.set_zs(out);
      s.pc = p + 5;
      return flow::go;
    }
    case anim_op_add:
      s.r = static_cast<i32>(s.flags_add(static_cast<u32>(s.r), s.in.u32v(o)));
      s.pc = p + 5;
      return flow::go;
    case anim_op_sub:
      s.r = static_cast<i32>(s.flags_sub(static_cast<u32>(s.r), s.in.u32v(o)));
      s.pc = p + 5;
      return flow::go;
    case anim_op_reverse_sub:
      s.r = static_cast<i32>(s.flags_sub(s.in.u32v(o), static_cast<u32>(s.r)));
      s.pc = p + 5;
      return flow::go;
    case anim_op_compare: {
      const u32 v = s.in.u32v(o), r = static_cast<u32>(s.r);
      s.flags_sub(r, v);
      // The sign of the exact sum R + (-v): an operand of 0x80000000 always gives SF.
      const i64 exact = static_cast<i64>(static_cast<i32>(r)) + static_cast<i64>(static_cast<i32>(0u - v));
      s.sf = exact < 0 ? 1 : 0;
      s.pc = p + 5;
      return flow::go;
    }
    case anim_op_compare_registers:
      s.flags_sub(static_cast<u32>(s.r), static_cast<u32>(s.r2));
      return flow::go;
    case anim_op_test_flags: {
      const u32 t = s.in.u32v(o) & s.cur()->flags;
      s.zf = t == 0 ? 1 : 0;
      s.sf = static_cast<u8>(t >> 31);
      s.pc = p + 5;
      return flow::go;
    }
    case anim_op_jump_zero:
    case anim_op_jump_not_zero:
    case anim_op_jump_sign:
    case anim_op_jump_not_sign:
    case anim_op_jump_carry:
    case anim_op_jump_not_carry:
    case anim_op_jump_greater:
    case anim_op_jump_greater_equal:
    case anim_op_jump_less:
    case anim_op_jump_less_equal:
    case anim_op_jump_carry_not_zero:
    case anim_op_jump_zero_or_not_carry:
      s.pc = s.jump_holds(op) ? s.code_target(o) : p + 3;
      return flow::go;
    case anim_op_command: {
      const u32 k = rd16(o);
      const u32 entry = script_command_table + 4 * k;
      if (!s.word_ok(entry, "command table")) {
        s.pc = s.end("a command number past the table");
        return flow::stop;
      }
      const u32 target = rd32(entry);
      // Every command is a routine of this build: an entry naming none is broken data.
      if (recomp_lookup(target) == nullptr) {
        s.pc = s.end("a command number naming no routine");
        return flow::stop;
      }
      // The call's cost beyond its opcode's unit; the thread ends at its next opcode when that
      // takes what is left.
      s.left -= std::min(command_units(k, target) - 1, s.left);
      script_accumulator = s.r;
      s.pc = s.calling_out([&] { return recomp_icall(target, {p + 3, s.a}); });
      const u32 v = static_cast<u32>(script_accumulator.get());
      s.r = static_cast<i32>(v);
      s.set_zs_clear(v);
      return flow::go;
    }
    case anim_op_spawn: {
      const u32 type = rd16(o), n = rd8(o + 2);
      s.pc = p + 4;
      script_spawner = s.a;
      const actor* r = s.cur();
      const u32 d = n == 0 ? 0 : static_cast<u32>(script_field(s.a, n));
      const u32 spawned = s.calling_out([&] {
        const u32 made =
            n == 0 ? actor_spawn(type, r->x, r->y, r->sprite_set) : actor_spawn_defined(type, r->x, r->y, d);
        if (made != 0) actor_place_after(made, s.a);
        script_work_done(kSpawnUnits);
        return made;
      });
      if (spawned != 0) {
        s.a = spawned;
        s.zf = 0;
        s.sf = static_cast<u8>(spawned >> 31);
      } else {
        s.zf = 1;
        s.sf = 0;
      }
      s.cf = 0;
      s.of = 0;
      return flow::go;
    }
    case anim_op_select_spawner: {
      const u32 sp = script_spawner;
      if (script_actor_ok(sp))
        s.a = sp;
      else
        no_spawner(s.self, p);
      return flow::go;
    }
    case anim_op_clear_links:
      for (anim_script_link& l : s.cur()->links) l.event = 0;
      return flow::go;
    case anim_op_set_link: {
      const u32 slot = rd8(o), e = rd8(o + 1);
      const u32 target = s.code_target(o + 2);
      s.pc = p + 5;
      if (s.link_ok(slot)) s.cur()->links[slot] = {static_cast<i32>(e), target};
      return flow::go;
    }
    case anim_op_clear_link: {
      const u32 slot = rd8(o);
      s.pc = p + 2;
      if (s.link_ok(slot)) s.cur()->links[slot].event = 0;
      return flow::go;
    }
    case anim_op_none:
      // Not one of the bodies: the runtime's indirect transfer (which stops on an unknown one).
      s.calling_out([&] { return recomp_icall(target, {s.a, s.thread, s.pc}); });
      return flow::go;
    default:
      __builtin_unreachable();  // the slots hold nothing past anim_op_none
  }
}

}  // namespace

bool script_actor_ok(u32 a) { return actor_in_pool(a); }

i32 script_field(u32 a, u32 n) {
  if (n > kTypeFieldLast) {
    actor_line("field %u of actor 0x%08X lies past the record; read as 0", n, a);
    return 0;
  }
  return static_cast<i32>(rd32(a + offsetof(actor, type_field0) + 4 * n));
}

void script_set_field(u32 a, u32 n, i32 value) {
  if (n > kTypeFieldLast) {
    actor_line("field %u of actor 0x%08X lies past the record; not written", n, a);
    return;
  }
  wr32(a + offsetof(actor, type_field0) + 4 * n, static_cast<u32>(value));
}

namespace {
// The checks of the opcode at p, and of its fixed operands, near the edge of the reader's
// window or outside it: the line the thread ends with (null when the opcode may run) and the
// reader with the window the checks found. Out of the loop, so that the loop keeps its
// registers for the fast path.
struct edge_checked {
  const char* why;
  script_reader in;
};
[[gnu::noinline]] edge_checked edge_check(script_reader in, u32 p) {
  if (!in.readable(p, 2)) {
    // The last byte of memory may still hold a one-byte opcode.
    if (!in.readable(p, 1) || rd8(p) < 0x80) return {"the script runs outside guest memory", in};
  }
  const u8 b = rd8(p);
  const u32 i = (b & 0x7Fu) - 1;
  if (b < 0x80 || i >= kAnimOpcodes) return {nullptr, in};
  const u32 op = body_named(i, rd32(anim_opcode_table + 4 * i));
  // debug_text checks its text in its body.
  if (op != anim_op_none && op != anim_op_debug_text && !in.readable(p + 1, operand_bytes(op)))
    return {"operands run outside guest memory", in};
  return {nullptr, in};
}

// Runs until the step ends or the count of work is used up, one unit an opcode, motion pair
// or skipped byte (the count stays in a register meanwhile). The unit is charged before the
// opcode runs, so that what a command charges and the steps it starts come off the rest.
[[gnu::always_inline]] inline u32 run_step(step& s) {
  for (;;) {
    s.p = s.pc;
    if (s.left == 0) return s.end("more than 2^20 units of work in the actor's frame");
    --s.left;
    // Inside the reader's window with room for the longest fixed operands no check of the
    // opcode can fail: one comparison pair serves them all.
    if (!s.in.holds(s.p, 1 + kLongestOperands)) [[unlikely]] {
      const edge_checked checked = edge_check(s.in, s.p);
      s.in = checked.in;
      if (checked.why != nullptr) return s.end(checked.why);
    }
    const u8 b = rd8(s.p);
    // The opcode table's index of 0x81-0xBD, found with one comparison; a byte outside is
    // motion below 0x80, or nothing (0x80, 0xBE-0xFF).
    const u32 i = static_cast<u32>(b) - 0x81;
    if (i >= kAnimOpcodes) {
      if (b >= 0x80) {
        s.pc = s.p + 1;
        continue;
      }
      actor* r = s.cur();
      const u8 c = rd8(s.p + 1);
      r->x = static_cast<i32>(static_cast<u32>(r->x) + motion(b));
      r->y = static_cast<i32>(static_cast<u32>(r->y) + motion(c));
      s.pc = s.p + 2;
      if ((c & 0x80) == 0) return s.pc;
      continue;
    }
    s.pc = s.p + 1;
    const u32 target = rd32(anim_opcode_table + 4 * i);
    switch (run_body(s, body_named(i, target), target)) {
      case flow::go:
        break;
      case flow::yield:
        return s.pc;
      case flow::stop:
        return 0;
    }
  }
}
}  // namespace

namespace {
// Steps running now, each inside the one before (a command's notify or removal running
// scripts again).
u32 g_script_nesting = 0;

void budget_reset() {
  g_script_budget_depth = 0, g_script_budget_left = 0, g_script_nesting = 0;
  for (command_slot& c : g_command_slots) c = {};
  script_frame_begin();
  g_script_open_slot = 0;
}
TOV_ON_RESET(budget_reset);

struct nested_step {
  nested_step() { ++g_script_nesting; }
  ~nested_step() { --g_script_nesting; }
  nested_step(const nested_step&) = delete;
  nested_step& operator=(const nested_step&) = delete;
};
}  // namespace

script_command_charge::script_command_charge(u32 entry, u32 units) {
  if (g_command_charge_count < kMostCommandCharges)
    g_command_charges[g_command_charge_count++] = {entry, units};
}

u32 script_command_units(u32 entry) {
  command_slot slot;
  return look_up_charge(slot, entry);
}

void script_frame_begin() {
  for (u32& left : g_script_counts) left = kScriptStepLimit;
}

bool script_work_take(u64 units) {
  if (g_script_budget_depth == 0) return true;
  if (units > g_script_budget_left) {
    g_script_budget_left = 0;
    return false;
  }
  g_script_budget_left -= static_cast<u32>(units);
  return true;
}

void script_work_done(u32 units) {
  if (g_script_budget_depth != 0) g_script_budget_left -= std::min(units, g_script_budget_left);
}

u32 anim_script_execute(u32 self, u32 thread, u32 pc) {
  anim_script_thread* t = guest_rec<anim_script_thread>(thread);
  if (t->wait != 0) {
    t->wait = static_cast<i32>(static_cast<u32>(t->wait) - 1);
    return pc;
  }
  // Each step nests a few host frames deeper: a script that keeps starting scripts through
  // the handlers of the actors it removes or spawns is broken data, refused before the host
  // stack runs out.
  if (g_script_nesting >= kScriptMaxNesting)
    actor_refuse(
        "script steps nest more than %u deep at 0x%08X (actor type %d): a script that keeps "
        "starting scripts through the actors it removes or spawns",
        kScriptMaxNesting, pc, actor_at(self)->type);
  const nested_step nested;
  // A step outside any open count draws on its actor's count of the frame, which the steps it
  // starts share.
  const anim_script_budget budget(self);
  step s(self, thread, pc);
  const u32 next = run_step(s);
  s.store_registers();
  return next;
}

void anim_script_fatal(u32 message) {
  const char* text = guest_span_ok(message, 1) ? guest_str(message) : "(no message)";
  std::fprintf(stderr, "[actors] script fatal: %.200s\n", text);
  std::fflush(stderr);
  app_debug_printf(anim_fatal_format, {message});
  crt_exit(0xFFFFFFFFu);
}

RECOMP_CDECL(kAnimScriptEntry, anim_script_execute);
RECOMP_CDECL(kAnimScriptFatalEntry, anim_script_fatal);

// Transfers into the middle of the interpreter (its loop head and the opcode bodies) resume
// it with the guest registers as they stand, which no routine here keeps: they stop.
namespace {
template <u32 VA>
void interpreter_inner_entry() {
  hle_fatal("entry 0x%08X inside the script interpreter is not available", VA);
}
}  // namespace
RECOMP_REGISTER(kAnimScriptLoopHead, &interpreter_inner_entry<kAnimScriptLoopHead>, "anim_script_execute");
#define ANIM_OP_INNER(name, addr) {addr, &interpreter_inner_entry<addr>, #name},
static const recomp_registrar g_anim_inner_entries[] = {ANIM_OPS(ANIM_OP_INNER)};
#undef ANIM_OP_INNER
