/*
 * Answers imports of comctl32, version, shell32 and advapi32 with fixed results. Pointer arguments
 * arrive as guest addresses, where 0 means none, and go through the guest memory helpers. The
 * version queries report failure, so the caller finds no version data to read.
 */
#include "runtime/shell_version.h"

#include <cstdio>

#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/win32_errors.h"
#include "runtime/win32_records.h"

namespace {

// ShellExecute and FindExecutable signal success with values above 32, so 31 reads as a failure.
constexpr u32 kSeErrNoAssoc = 31;
constexpr char kUserName[] = "player";

}  // namespace

u32 c_InitCommonControls() { return 0; }
u32 c_InitCommonControlsEx(u32) { return 1; }

// Reports version 5.81; the result 0 is S_OK, given for a null record too.
u32 c_DllGetVersion(u32 info) {
  // cbSize is not checked.
  if (info) {
    DLLVERSIONINFO* v = guest_rec<DLLVERSIONINFO>(info);
    v->dwMajorVersion = 5;
    v->dwMinorVersion = 81;
    v->dwBuildNumber = 4704;
    v->dwPlatformID = 1;
  }
  return 0;
}

u32 c_ret0_0() { return 0; }
u32 c_ret0_1(u32) { return 0; }
u32 c_ret0_2(u32, u32) { return 0; }
u32 c_ret0_3(u32, u32, u32) { return 0; }
u32 c_ret0_4(u32, u32, u32, u32) { return 0; }

u32 v_GetFileVersionInfoSizeA(u32, u32 handle) {
  if (handle) wr32(handle, 0);
  hle_set_last_error(kErrorResourceTypeNotFound);
  return 0;
}

u32 v_GetFileVersionInfoA(u32, u32, u32, u32) {
  hle_set_last_error(kErrorResourceTypeNotFound);
  return 0;
}

u32 v_VerQueryValueA(u32, u32, u32, u32 length) {
  if (length) wr32(length, 0);
  return 0;
}

u32 s_FindExecutableA(u32, u32, u32 result) {
  if (result) wr8(result, 0);
  return kSeErrNoAssoc;
}

u32 s_ShellExecuteA(u32, u32, u32 file, u32, u32, u32) {
  const char* name = guest_str(file);
  std::fprintf(stderr, "[shell32] ShellExecuteA(%s): not on this host\n", name ? name : "");
  return kSeErrNoAssoc;
}

u32 r_GetUserNameA(u32 buffer, u32 size) {
  // sizeof counts the terminating zero: "player" needs 7 bytes, so a size of 6 is refused.
  constexpr u32 need = sizeof kUserName;
  // A null buffer is refused like a short one rather than written through.
  if (!buffer || !size || rd32(size) < need) return 0;
  guest_copy_in(buffer, kUserName, need);
  wr32(size, need);
  return 1;
}
