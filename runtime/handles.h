// Kernel handle table: guest handles of files, searches, events, mutexes, threads, semaphores,
// registry keys, file mappings and mmio files, each naming a host object of one kind.
#pragma once

#include "runtime/types.h"

enum tov_handle_kind : int {
  TOV_HANDLE_FREE = 0,
  TOV_HANDLE_FILE = 1,
  TOV_HANDLE_FIND = 2,
  TOV_HANDLE_EVENT = 3,
  TOV_HANDLE_MUTEX = 4,
  TOV_HANDLE_THREAD = 5,
  TOV_HANDLE_SEMAPHORE = 6,
  TOV_HANDLE_REGKEY = 7,
  TOV_HANDLE_FILE_MAPPING = 10,
  TOV_HANDLE_MMIO = 11,
};

inline constexpr u32 kHandleSlots = 4096;
inline constexpr int kHandleKinds = 32;

// The host object belongs to the code of its kind, never to the table.
struct tov_handle_slot {
  int kind;
  void* obj;
};

using tov_handle_closer = void (*)(void* obj);

// Lowest free slot from 1 up; its handle is 256 + 4 x slot. 0 when the table is full or the
// kind is not 1..31.
u32 hle_handle_alloc(int kind, void* obj);
// Host object of a handle; kind 0 accepts any kind. Null for an impossible value, a free slot
// or a slot of another kind.
void* hle_handle_obj(u32 handle, int kind);
int hle_handle_type(u32 handle);
// Kinds outside 1..31 are ignored.
void hle_handle_set_closer(int kind, tov_handle_closer closer);
// 1 after freeing the slot and running the kind's closer (the slot is cleared first, so the
// closer may use the table); 0 for an impossible value or a free slot.
int hle_handle_close(u32 handle);
