// The guest machine: one shared x86 register file in host globals, guarded by the machine
// lock. Only the thread that owns the machine may touch the live registers.
//
// The machine lock contract:
// - Guest code, emulated functions and every guest-visible object of the emulation run with the
//   machine held (mach_enter .. mach_leave, or inside a host-to-guest call). A thread that does
//   not hold it touches no guest register and no emulation state that has no lock of its own.
// - A wait that may block (sleeping, waiting for an object, a message, a host thread or I/O that
//   can stall) releases the machine around it: hle_blocking, or hle_block_begin/_end. Long
//   loops offer it with hle_yield. Nothing holds another lock across a release.
// - The audio mixer and the video thread never take the machine and never read guest memory;
//   they work on copies handed over under their own locks.
//
// Lock order: a thread holding a lock takes only locks listed after it, never one before.
//   1. the machine lock
//   2. the guest heap and address-space lock (memory.cpp)
//   3. the GDI device-context lock
//   4. leaf locks, never held while taking another: the path cache, Interlocked*, the audio
//      voices and streams, the host mutex cells of single modules
//
// Atomics are std::atomic, or std::atomic_ref on a plain word that is also read under a lock;
// compiler builtins (__atomic_*, __sync_*) are not used.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

struct tov_register_file {
  u32 eax, ecx, edx, esp, ebx, esi, edi, ebp;
  u32 fs_base;
  u32 gs_base;
  u32 cur_func;
  u32 flag_k;
  u32 flag_a, flag_b;
  u32 flag_cf;
  u32 mxcsr;
  u16 cs, ds, es, fs, gs, ss;
  const char* cur_import;
  // 16-byte aligned so that copies of whole files and of these arrays line up.
  alignas(16) double st[8];
  u32 fp_top;
  u16 fpu_cw;
  alignas(16) u8 mm[8][8];
  alignas(16) u8 xmm[8][16];
};

// The live register file: one record starting a cache line, so that the stores of a load (every
// host-to-guest call makes one) fill six lines in order instead of scattered words. Recompiled
// code names its fields.
extern tov_register_file g_live_regs;
inline constexpr u32 &g_eax = g_live_regs.eax, &g_ecx = g_live_regs.ecx, &g_edx = g_live_regs.edx,
                     &g_esp = g_live_regs.esp, &g_ebx = g_live_regs.ebx, &g_esi = g_live_regs.esi,
                     &g_edi = g_live_regs.edi, &g_ebp = g_live_regs.ebp;
inline constexpr u32 &g_fs_base = g_live_regs.fs_base, &g_gs_base = g_live_regs.gs_base;
inline constexpr u32& g_cur_func = g_live_regs.cur_func;
inline constexpr u32 &g_flag_k = g_live_regs.flag_k, &g_flag_a = g_live_regs.flag_a,
                     &g_flag_b = g_live_regs.flag_b, &g_flag_cf = g_live_regs.flag_cf;
inline constexpr u32& g_mxcsr = g_live_regs.mxcsr;
inline constexpr u16 &g_cs = g_live_regs.cs, &g_ds = g_live_regs.ds, &g_es = g_live_regs.es,
                     &g_fs = g_live_regs.fs, &g_gs = g_live_regs.gs, &g_ss = g_live_regs.ss;
inline constexpr const char*& g_cur_import = g_live_regs.cur_import;
inline constexpr double (&g_st)[8] = g_live_regs.st;
extern i64 g_st_i64[8];  // exact integer copies kept by recompiled code; not saved
inline constexpr u32& g_fp_top = g_live_regs.fp_top;
inline constexpr u16& g_fpu_cw = g_live_regs.fpu_cw;
inline constexpr u8 (&g_mm)[8][8] = g_live_regs.mm;
inline constexpr u8 (&g_xmm)[8][16] = g_live_regs.xmm;

// The per-host-thread machine block.
struct tov_machine_thread {
  tov_register_file regs;
  int depth;        // mach_enter calls not yet matched by a leave
  int stack_ready;  // guest stack and thread block made
};

extern constinit thread_local tov_machine_thread g_ms;
extern constinit thread_local u32 g_block_gen;

extern i32 g_waiters;    // threads about to take or blocked on the machine lock (atomic)
extern u32 g_owner_gen;  // incremented by every thread that has just taken the lock (atomic)

// Called by recompiled loops every 65,536 back edges; set to hle_yield by mach_enter.
extern void (*recomp_yield_hook)();

void regs_save(tov_register_file* r);
void regs_load(const tov_register_file* r);

void mach_enter();
void mach_leave();
void hle_block_begin();
void hle_block_end();
void hle_yield();
int hle_debug_waiters();

// The machine side of a host-to-guest call. Begin enters the machine and keeps in the frame
// what the call must give back; end puts the caller's registers back and leaves as mach_leave
// would.
struct tov_call_frame {
  tov_register_file regs;
  bool outermost;  // the call took the machine
  bool kept;       // outermost: regs holds the machine block as it was on entry
};
void mach_call_begin(tov_call_frame* f);
void mach_call_end(const tov_call_frame* f);

// RAII bracket for a blocking host operation inside an emulated function.
struct hle_blocking {
  hle_blocking() { hle_block_begin(); }
  ~hle_blocking() { hle_block_end(); }
  hle_blocking(const hle_blocking&) = delete;
  hle_blocking& operator=(const hle_blocking&) = delete;
};

// Guest stack helpers for the thread that owns the machine.
inline void guest_push(u32 v) {
  g_esp -= 4;
  wr32(g_esp, v);
}
inline u32 guest_pop() {
  const u32 v = rd32(g_esp);
  g_esp += 4;
  return v;
}
