#include "runtime/handles.h"

#include "runtime/reset.h"

namespace {

// Only threads inside the machine use the table, so it needs no lock.
tov_handle_slot g_handle[kHandleSlots];
tov_handle_closer g_closer[kHandleKinds];

constexpr u32 kFirstHandle = 256;

// Slot of a possible handle value, or 0 (slot 0 is never handed out).
u32 slot_of(u32 handle) {
  if (handle < kFirstHandle || handle % 4 != 0 || handle > kFirstHandle + 4 * kHandleSlots - 1) return 0;
  return handle / 4 - kFirstHandle / 4;
}

}  // namespace

u32 hle_handle_alloc(int kind, void* obj) {
  if (kind <= 0 || kind >= kHandleKinds) return 0;
  for (u32 i = 1; i < kHandleSlots; ++i) {
    if (g_handle[i].kind == TOV_HANDLE_FREE) {
      g_handle[i] = {kind, obj};
      return kFirstHandle + 4 * i;
    }
  }
  return 0;
}

namespace {
// Every slot free again. The objects are not closed: the modules that own them forget them in
// their own resets, in no fixed order.
void handles_reset() {
  for (tov_handle_slot& h : g_handle) h = {TOV_HANDLE_FREE, nullptr};
}
}  // namespace
TOV_ON_RESET(handles_reset);

void* hle_handle_obj(u32 handle, int kind) {
  const u32 s = slot_of(handle);
  if (s == 0 || g_handle[s].kind == TOV_HANDLE_FREE) return nullptr;
  if (kind != 0 && g_handle[s].kind != kind) return nullptr;
  return g_handle[s].obj;
}

int hle_handle_type(u32 handle) {
  const u32 s = slot_of(handle);
  return s ? g_handle[s].kind : TOV_HANDLE_FREE;
}

void hle_handle_set_closer(int kind, tov_handle_closer closer) {
  if (kind >= 1 && kind < kHandleKinds) g_closer[kind] = closer;
}

int hle_handle_close(u32 handle) {
  const u32 s = slot_of(handle);
  if (s == 0 || g_handle[s].kind == TOV_HANDLE_FREE) return 0;
  const tov_handle_slot was = g_handle[s];
  g_handle[s] = {TOV_HANDLE_FREE, nullptr};
  if (g_closer[was.kind]) g_closer[was.kind](was.obj);
  return 1;
}
