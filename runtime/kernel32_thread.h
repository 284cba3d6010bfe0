// Guest threads, guest thread ids, thread-local storage and the ways the guest ends the process.
#pragma once

#include "runtime/types.h"

inline constexpr u32 kCurrentProcess = 0xFFFFFFFFu;
inline constexpr u32 kCurrentThread = 0xFFFFFFFEu;
inline constexpr u32 kStillActive = 259;
inline constexpr int kTlsSlots = 64;

// Host record behind a thread handle (kernel handle kind 5).
struct tov_thread_object {
  u32 start;
  u32 param;
  i32 tid;
  i32 suspend;  // written with atomic exchanges, read as a plain word by the waiting thread
  i32 done;     // 0 or 1, set with an atomic exchange
  u32 exit_code;
};

// Guest thread ids: 260, 264, ... in the order they are first needed.
int hle_thread_id_new();
void hle_thread_id_adopt(int id);
int hle_thread_id();
// 1 when `handle` is a thread handle whose thread has finished.
int hle_thread_done(u32 handle);
// 1 when `tid` is the id of a guest thread started by CreateThread that has finished.
int hle_thread_id_ended(int tid);

// Ends the process: the exit hook runs once (the first call), the standard streams are flushed.
[[noreturn]] void hle_exit(u32 code);
extern void (*hle_on_exit)(u32 code);

u32 k_CreateThread(u32 attributes, u32 stack_size, u32 start, u32 param, u32 flags, u32 id_out);
u32 k_ResumeThread(u32 thread);
void k_ExitThread(u32 code);
u32 k_GetExitCodeThread(u32 thread, u32 code_out);
u32 k_GetCurrentThread();
u32 k_GetCurrentThreadId();
u32 k_SetThreadPriority(u32 thread, i32 priority);
i32 k_GetThreadPriority(u32 thread);
u32 k_TlsAlloc();
u32 k_TlsFree(u32 slot);
u32 k_TlsGetValue(u32 slot);
u32 k_TlsSetValue(u32 slot, u32 value);
u32 k_GetLastError();
u32 k_SetLastError(u32 code);
u32 k_GetCurrentProcess();
u32 k_GetCurrentProcessId();
u32 k_GetExitCodeProcess(u32 process, u32 code_out);
void k_ExitProcess(u32 code);
u32 k_TerminateProcess(u32 process, u32 code);
void k_FatalAppExitA(u32 action, u32 message);
void k_RaiseException(u32 code, u32 flags, u32 count, u32 arguments);
u32 k_SetUnhandledExceptionFilter(u32 filter);
i32 k_UnhandledExceptionFilter(u32 pointers);
u32 k_RtlUnwind(u32 frame, u32 target, u32 record, u32 value);
u32 k_LoadModule(u32 name, u32 parameters);
