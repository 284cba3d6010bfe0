// The guest machine: the live register file, each host thread's machine block, and the machine
// lock with its polite hand-over.
#include "runtime/machine.h"

#include <atomic>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/runtime.h"
#include "runtime/hle.h"
#include "runtime/memory.h"
#include "runtime/win32_records.h"

alignas(64) tov_register_file g_live_regs = {.mxcsr = 0x1F80, .fpu_cw = 0x27F};
i64 g_st_i64[8] = {};

constinit thread_local tov_machine_thread g_ms = {};
constinit thread_local u32 g_block_gen = 0;
// The outermost host-to-guest call of this thread while its caller's registers are still only
// in the machine block; a block or yield keeps them in the frame before saving over them.
constinit thread_local tov_call_frame* g_open_frame = nullptr;

i32 g_waiters = 0;
u32 g_owner_gen = 0;

void (*recomp_yield_hook)() = nullptr;

namespace {

constexpr u32 kStackSize = 0x400000;
constexpr u32 kStackSlack = 0x40;
constexpr u32 kThreadBlockSize = 0x1000;

i32 waiters() { return std::atomic_ref<i32>(g_waiters).load(std::memory_order_relaxed); }
u32 owner_gen() { return std::atomic_ref<u32>(g_owner_gen).load(std::memory_order_relaxed); }

void take_lock() {
  // A thread that finds the lock free never waits, so no owner needs to see it as a waiter.
  if (!tov_runtime_machine_try_lock()) {
    std::atomic_ref<i32>(g_waiters).fetch_add(1);
    tov_runtime_machine_lock();
    std::atomic_ref<i32>(g_waiters).fetch_sub(1);
  }
  // Only the lock's owner writes the generation, so the lock orders these increments; the
  // atomic store keeps the unlocked readers' loads whole.
  std::atomic_ref<u32>(g_owner_gen).store(owner_gen() + 1, std::memory_order_relaxed);
}

// After a release: give a waiting thread the chance to take the machine before retaking it.
void retake() {
  const int limit = tov_runtime_spin_limit();
  for (int i = 0; i < limit && waiters() != 0 && owner_gen() == g_block_gen; ++i) tov_runtime_yield();
  take_lock();
  regs_load(&g_ms.regs);
}

// One register file into another, in 16-byte pieces: the string-move copy compilers pick for
// this size is slow to start.
inline void copy_regs(tov_register_file* dst, const tov_register_file* src) {
#if defined(__SSE2__)
  static_assert(sizeof(tov_register_file) % 16 == 0);
  auto* d = reinterpret_cast<char*>(dst);
  const auto* s = reinterpret_cast<const char*>(src);
  for (size_t i = 0; i < sizeof *dst; i += 16)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
#else
  std::memcpy(dst, src, sizeof *dst);
#endif
}

// Saves the live registers into the machine block when a blocking call or a yield releases the
// machine inside a call.
void park_regs() {
  if (tov_call_frame* f = g_open_frame) {
    copy_regs(&f->regs, &g_ms.regs);
    f->kept = true;
    g_open_frame = nullptr;
  }
  regs_save(&g_ms.regs);
}

void make_thread_state() {
  const u32 stack = hle_vm_reserve(0, kStackSize);
  if (!stack) hle_fatal("no guest memory for a thread's stack");
  void* block = hle_heap_alloc(kThreadBlockSize, 1);
  if (!block) hle_fatal("no guest memory for a thread block");
  const u32 tb = guest_addr(block);
  NT_TIB* tib = guest_rec<NT_TIB>(tb);
  tib->ExceptionList = 0xFFFFFFFFu;
  tib->StackBase = stack + kStackSize;
  tib->StackLimit = stack;
  tib->Self = tb;
  g_ms.regs.esp = stack + kStackSize - kStackSlack;
  g_ms.regs.fs_base = tb;
  g_ms.regs.fpu_cw = 0x27F;
  g_ms.regs.mxcsr = 0x1F80;
  g_ms.stack_ready = 1;
}

}  // namespace

void regs_save(tov_register_file* r) {
  r->eax = g_eax;
  r->ecx = g_ecx;
  r->edx = g_edx;
  r->esp = g_esp;
  r->ebx = g_ebx;
  r->esi = g_esi;
  r->edi = g_edi;
  r->ebp = g_ebp;
  r->fs_base = g_fs_base;
  r->gs_base = g_gs_base;
  r->cur_func = g_cur_func;
  r->flag_k = g_flag_k;
  r->flag_a = g_flag_a;
  r->flag_b = g_flag_b;
  r->flag_cf = g_flag_cf;
  r->mxcsr = g_mxcsr;
  r->cs = g_cs;
  r->ds = g_ds;
  r->es = g_es;
  r->fs = g_fs;
  r->gs = g_gs;
  r->ss = g_ss;
  r->cur_import = g_cur_import;
  std::memcpy(r->st, g_st, sizeof g_st);
  r->fp_top = g_fp_top;
  r->fpu_cw = g_fpu_cw;
  std::memcpy(r->mm, g_mm, sizeof g_mm);
  std::memcpy(r->xmm, g_xmm, sizeof g_xmm);
}

void regs_load(const tov_register_file* r) {
  g_eax = r->eax;
  g_ecx = r->ecx;
  g_edx = r->edx;
  g_esp = r->esp;
  g_ebx = r->ebx;
  g_esi = r->esi;
  g_edi = r->edi;
  g_ebp = r->ebp;
  g_fs_base = r->fs_base;
  g_gs_base = r->gs_base;
  g_cur_func = r->cur_func;
  g_flag_k = r->flag_k;
  g_flag_a = r->flag_a;
  g_flag_b = r->flag_b;
  g_flag_cf = r->flag_cf;
  g_mxcsr = r->mxcsr;
  g_cs = r->cs;
  g_ds = r->ds;
  g_es = r->es;
  g_fs = r->fs;
  g_gs = r->gs;
  g_ss = r->ss;
  g_cur_import = r->cur_import;
  std::memcpy(g_st, r->st, sizeof g_st);
  g_fp_top = r->fp_top;
  g_fpu_cw = r->fpu_cw;
  std::memcpy(g_mm, r->mm, sizeof g_mm);
  std::memcpy(g_xmm, r->xmm, sizeof g_xmm);
}

void mach_enter() {
  if (g_ms.depth++ != 0) return;
  if (!g_ms.stack_ready) make_thread_state();
  take_lock();
  recomp_yield_hook = hle_yield;
  regs_load(&g_ms.regs);
}

void mach_leave() {
  // An unmatched leave would make the next enter skip the lock.
  if (g_ms.depth <= 0) hle_fatal("mach_leave outside the machine");
  if (--g_ms.depth != 0) return;
  regs_save(&g_ms.regs);
  tov_runtime_machine_unlock();
}

void hle_block_begin() {
  if (g_ms.depth == 0) return;
  park_regs();
  g_block_gen = owner_gen();
  tov_runtime_machine_unlock();
}

void hle_block_end() {
  if (g_ms.depth == 0) return;
  retake();
}

void hle_yield() {
  if (waiters() == 0 || g_ms.depth == 0) return;
  const u32 g = owner_gen();
  park_regs();
  g_block_gen = g;
  tov_runtime_machine_unlock();
  const int limit = tov_runtime_spin_limit();
  for (int i = 0; i < limit && waiters() != 0 && owner_gen() == g; ++i) tov_runtime_yield();
  retake();
}

int hle_debug_waiters() { return waiters(); }

void mach_call_begin(tov_call_frame* f) {
  f->outermost = g_ms.depth == 0;
  if (!f->outermost) {
    ++g_ms.depth;
    regs_save(&f->regs);
    return;
  }
  mach_enter();
  // The caller's registers are the machine block's; they are copied only if something is about
  // to save over them.
  f->kept = false;
  g_open_frame = f;
}

void mach_call_end(const tov_call_frame* f) {
  if (!f->outermost) {
    regs_load(&f->regs);
    --g_ms.depth;
    return;
  }
  // Restoring the live registers and saving them again leaves in the machine block what it held
  // on entry: it still does unless a block or yield inside the call saved over it.
  g_open_frame = nullptr;
  if (f->kept) copy_regs(&g_ms.regs, &f->regs);
  --g_ms.depth;
  tov_runtime_machine_unlock();
}
