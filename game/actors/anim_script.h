// The animation-script interpreter: one step of one script thread of an actor over the
// byte-code of the level data, with the shared register file, the opcode table of the game
// data and the native commands it calls.
#pragma once

#include <array>

#include "game/actors/actor.h"
#include "game/actors/pool.h"  // actor_pool, kActorPoolSize
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// The register file, shared by every thread of every actor.
inline constexpr guest_word<i32> script_register{0x4642BC};
inline constexpr guest_word<i32> script_register2{0x4642C8};
inline constexpr guest_word<u8> script_flag_carry{0x4642B4};
inline constexpr guest_word<u8> script_flag_overflow{0x4642B8};
inline constexpr guest_word<u8> script_flag_zero{0x4642C0};
inline constexpr guest_word<u8> script_flag_sign{0x4642C4};
inline constexpr guest_word<i32> script_accumulator{0x49FB90};
inline constexpr guest_word<u32> script_spawner{0x49FB94};

// Tables of the game data. The opcode table's entry for byte b (0x81-0xBD) is the word at
// anim_opcode_base + 4 (b & 0x7F).
inline constexpr u32 anim_opcode_table = 0x436B9C;
inline constexpr u32 anim_opcode_base = anim_opcode_table - 4;
inline constexpr u32 kAnimOpcodes = 61;
inline constexpr u32 script_command_table = 0x458CD0;
inline constexpr u32 script_variable_table = 0x45B808;

// Texts of the game data.
inline constexpr u32 anim_fatal_format = 0x45B98C;
inline constexpr u32 anim_op_fatal_message = 0x45B984;
inline constexpr u32 anim_debug_text_format = 0x45B96C;

inline constexpr u32 kAnimScriptEntry = 0x435D90;
inline constexpr u32 kAnimScriptLoopHead = 0x435DC1;
inline constexpr u32 kAnimScriptFatalEntry = 0x436C90;

// Limits the interpreter keeps a script to: nested calls, link slots, units of work in an
// actor's frame, and steps started inside other steps (a notify or a removal a command
// makes runs further scripts on the same host stack).
inline constexpr i32 kScriptMaxDepth = 4;
inline constexpr u32 kScriptLinks = 12;
inline constexpr u32 kScriptStepLimit = 1u << 20;
inline constexpr u32 kScriptMaxNesting = 16;

// One step of the thread from pc; the address the next step continues at (0: ended).
u32 anim_script_execute(u32 actor, u32 thread, u32 pc);

// Every actor has one count of kScriptStepLimit units of work a frame, which all its scripts
// share in every pass that runs them: its threads and links in the update (or the draw pass's
// deferred update), the contacts the collision pass reports, its removal notifies, and every
// step they start, nested ones included (a step started inside another actor's open count is
// charged to that one). So no bytes make a frame run long, however often the game runs an
// actor's scripts in it: each opcode, motion pair and skipped byte costs one, and a command
// what its work costs besides. A count is opened for the actor whose step starts outside any
// open one; opened inside another, it shares the outer count.
// How deep the open counts nest, and the units left to the outermost (game thread only).
inline u32 g_script_budget_depth = 0;
inline u32 g_script_budget_left = 0;
// What each pool record's actor has left of its count this frame; one more slot serves a step of
// an actor outside the pool. And the slot of the outermost open count.
inline constexpr u32 kScriptCountSlots = kActorPoolSize + 1;
// Full from the start, so that scripts run before the first frame step have their count too.
inline std::array<u32, kScriptCountSlots> g_script_counts = [] {
  std::array<u32, kScriptCountSlots> full{};
  full.fill(kScriptStepLimit);
  return full;
}();
inline u32 g_script_open_slot = 0;
inline u32 script_count_slot(u32 actor) {
  const u32 i = (actor - actor_pool) / kActorBytes;
  return i < kActorPoolSize ? i : kActorPoolSize;
}
// A new frame: every actor's count starts afresh. The frame step calls it before its passes,
// and the emptying of the lists at a level's end before its removals.
void script_frame_begin();
// The record is handed out again: a new actor, whose count starts afresh. (A spawn is charged
// to the spawning actor's count, so spawning and removing does not escape the bound.)
inline void script_count_forget(u32 actor) { g_script_counts[script_count_slot(actor)] = kScriptStepLimit; }
class anim_script_budget {
 public:
  explicit anim_script_budget(u32 actor) {
    if (g_script_budget_depth++ == 0) {
      g_script_open_slot = script_count_slot(actor);
      g_script_budget_left = g_script_counts[g_script_open_slot];
    }
  }
  ~anim_script_budget() {
    if (--g_script_budget_depth == 0) g_script_counts[g_script_open_slot] = g_script_budget_left;
  }
  anim_script_budget(const anim_script_budget&) = delete;
  anim_script_budget& operator=(const anim_script_budget&) = delete;
  // True when the open count is used up: further steps of this frame are not run.
  static bool spent() { return g_script_budget_depth != 0 && g_script_budget_left == 0; }
};

// A command's work, charged to the open count (nothing is charged outside one).
// script_work_take: true after taking `units` when they are left; otherwise the count is
// spent (the thread ends at its next opcode) and the command must not do the work.
[[nodiscard]] bool script_work_take(u64 units);
// Charges work already done, bounded by the caller: at most what is left.
void script_work_done(u32 units);
// The units a call of the command at `entry` is charged, its opcode's unit included (work that
// grows with what it walks or draws comes on top).
u32 script_command_units(u32 entry);
// Registers what one call of the command routine at `entry` costs (SCRIPT_COMMAND).
struct script_command_charge {
  script_command_charge(u32 entry, u32 units);
};
[[noreturn]] void anim_script_fatal(u32 message);

// The actor's field n (+104 + 4n): 0 with a line when n lies past the record.
i32 script_field(u32 actor, u32 n);
void script_set_field(u32 actor, u32 n, i32 value);
// True when a names a record of the actor pool.
bool script_actor_ok(u32 a);
