// Emulated kernel32: strings, atoms, version and system information, time, messages, the
// command line, the console and the fixed-result stubs.
#include "runtime/kernel32_strings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/runtime.h"
#include "runtime/guest_string.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/reset.h"
#include "runtime/win32_errors.h"
#include "runtime/win32_records.h"

namespace {

// Answers small kernel32 calls that need little or no state: string operations on guest memory,
// fixed system facts, clocks, diagnostic output and constant-result stubs. Two things outlive a
// call, the atom table, where a name's index determines its atom value, and the cached guest copy
// of the command line. strings_reset clears both, so atoms and the cached address do not carry
// over a reset.
constexpr u32 kAtomBase = 0xC000;
constexpr u32 kAtomMax = 1024;

// Atom names (host copies); atoms are never removed.
char* g_atoms[kAtomMax];
u32 g_atom_n = 0;

// The command line and the guest copy made of it.
const char* g_cmdline = "game.exe";
// The host string the guest copy was made from, compared by address and not by text.
const char* g_cmdline_source = nullptr;
u32 g_cmdline_guest = 0;

const char* str_or_empty(u32 a) { return a ? guest_str(a) : ""; }

// Copies at most count - 1 characters, zero-fills the rest and ends with a NUL at count - 1.
void copy_padded(char* dst, const char* src, u32 count) {
  // Count must be at least 1 or count - 1 wraps; both callers check this. With count 4, "abcdef"
  // is stored as "abc" and one NUL, and "a" as "a" and three NULs.
  const size_t n = strnlen(src, count - 1);
  std::memmove(dst, src, n);
  std::memset(dst + n, 0, count - n);
}

// An exact, case-sensitive search; index i stands for atom 0xC000 + i, and -1 means the name is
// unknown.
i32 atom_index(u32 name) {
  const char* s = guest_str(name);
  for (u32 i = 0; i < g_atom_n; ++i) {
    if (std::strcmp(g_atoms[i], s) == 0) return static_cast<i32>(i);
  }
  return -1;
}

}  // namespace

// --- strings ----------------------------------------------------------------------------------

u32 k_lstrlenA(u32 string) { return string ? static_cast<u32>(std::strlen(guest_str(string))) : 0; }

// Counts 16-bit units, so a character stored as a surrogate pair counts as two.
u32 k_lstrlenW(u32 string) {
  if (!string) return 0;
  u32 n = 0;
  while (rd16(string + 2 * n) != 0) ++n;
  return n;
}

u32 k_lstrcpyA(u32 destination, u32 source) {
  if (!destination) return 0;
  // memmove allows the two guest strings to overlap, and the length is taken before anything is
  // overwritten.
  if (source) std::memmove(guest_str_mut(destination), guest_str(source), std::strlen(guest_str(source)) + 1);
  return destination;
}

u32 k_lstrcpynA(u32 destination, u32 source, u32 count) {
  if (!destination) return 0;
  // The signed test refuses 0 and counts above 0x7FFFFFFF, leaving the destination untouched.
  if (source && static_cast<i32>(count) > 0)
    copy_padded(guest_str_mut(destination), guest_str(source), count);
  return destination;
}

u32 k_lstrcatA(u32 destination, u32 source) {
  if (!destination) return 0;
  if (source) {
    char* end = guest_str_mut(destination) + std::strlen(guest_str(destination));
    // The source length is measured before the old terminator is overwritten, so appending a
    // string to itself ends properly: "ab" becomes "abab".
    std::memmove(end, guest_str(source), std::strlen(guest_str(source)) + 1);
  }
  return destination;
}

i32 k_lstrcmpA(u32 string1, u32 string2) {
  // A null string compares as an empty one, so two nulls are equal.
  return tov_string_compare(str_or_empty(string1), str_or_empty(string2));
}

i32 k_lstrcmpiA(u32 string1, u32 string2) {
  return tov_string_compare_case(str_or_empty(string1), str_or_empty(string2));
}

// --- atoms ------------------------------------------------------------------------------------

u32 k_GlobalAddAtomA(u32 name) {
  if (!name) return 0;
  const i32 i = atom_index(name);
  // Adding a known name returns its existing atom and uses no new slot.
  if (i >= 0) return kAtomBase + static_cast<u32>(i);
  if (g_atom_n >= kAtomMax) return 0;
  char* copy = tov_string_duplicate(guest_str(name));
  if (!copy) return 0;
  // The entry is filled before the count rises, so slots below g_atom_n hold a valid name. The
  // first name gets 0xC000, the second 0xC001.
  g_atoms[g_atom_n] = copy;
  return kAtomBase + g_atom_n++;
}

u32 k_GlobalFindAtomA(u32 name) {
  if (!name) return 0;
  const i32 i = atom_index(name);
  return i >= 0 ? kAtomBase + static_cast<u32>(i) : 0;
}

// Zero is the success answer of GlobalDeleteAtom; the name can still be found afterwards.
u32 k_GlobalDeleteAtom(u32) { return 0; }

u32 k_GlobalGetAtomNameA(u32 atom, u32 buffer, u32 size) {
  if (!buffer || static_cast<i32>(size) <= 0) return 0;
  char* dst = guest_str_mut(buffer);
  // The lower bound is tested first so that the subtraction cannot wrap.
  if (atom < kAtomBase || atom - kAtomBase >= g_atom_n) {
    dst[0] = 0;
    return 0;
  }
  copy_padded(dst, g_atoms[atom - kAtomBase], size);
  // The length of what was stored, which a small buffer makes shorter than the name.
  return static_cast<u32>(std::strlen(dst));
}

namespace {
// The table owns its name copies, so they are freed here. Forgetting the guest address of the
// command line makes the next k_GetCommandLineA build a fresh copy.
void strings_reset() {
  for (u32 i = 0; i < g_atom_n; ++i) {
    std::free(g_atoms[i]);
    g_atoms[i] = nullptr;
  }
  g_atom_n = 0;
  g_cmdline = "game.exe";
  g_cmdline_source = nullptr;
  g_cmdline_guest = 0;
}
}  // namespace
TOV_ON_RESET(strings_reset);

// --- version and system information -----------------------------------------------------------

u32 k_GetVersion() { return 0x0A280105; }

u32 k_GetVersionExA(u32 record) {
  if (!record) return 0;
  // The caller's size field and the rest of the service-pack text stay as they were.
  OSVERSIONINFOA* v = guest_rec<OSVERSIONINFOA>(record);
  // The same version that k_GetVersion packs into 0x0A280105: low byte 5, next byte 1 and high
  // word 0x0A28, which is 2600. The two must change together.
  v->dwMajorVersion = 5;
  v->dwMinorVersion = 1;
  v->dwBuildNumber = 2600;
  v->dwPlatformId = 2;  // VER_PLATFORM_WIN32_NT
  static const char kServicePack[] = "Service Pack 3";
  std::memcpy(v->szCSDVersion, kServicePack, sizeof kServicePack);
  return 1;
}

u32 k_GetProcessVersion(u32) { return 0x00040000; }

void k_GetSystemInfo(u32 record) {
  if (!record) return;
  // Starting from zeros gives the fields not set below a defined value in the guest's record.
  SYSTEM_INFO info{};
  info.dwPageSize = 4096;
  info.lpMinimumApplicationAddress = 0x10000;
  info.lpMaximumApplicationAddress = 0x7FFEFFFF;
  info.dwActiveProcessorMask = 1;
  info.dwNumberOfProcessors = 1;
  info.dwProcessorType = 586;
  info.dwAllocationGranularity = 0x10000;
  info.wProcessorLevel = 6;
  guest_write(record, info);
}

u32 k_IsProcessorFeaturePresent(u32) { return 0; }

// --- time and sleeping ------------------------------------------------------------------------

u32 hle_ticks_ms() { return static_cast<u32>(tov_runtime_time_us() / 1000); }

// Cutting the count to 32 bits makes it wrap every 2^32 milliseconds, about 49.7 days.
u32 k_GetTickCount() { return hle_ticks_ms(); }

u32 k_QueryPerformanceFrequency(u32 pointer) {
  // One million ticks a second, because k_QueryPerformanceCounter reports microseconds; changing
  // one without the other would distort guest timing.
  if (pointer) guest_write<u64>(pointer, 1000000);
  return 1;
}

u32 k_QueryPerformanceCounter(u32 pointer) {
  if (pointer) guest_write<u64>(pointer, tov_runtime_time_us());
  return 1;
}

u32 k_Sleep(u32 milliseconds) {
  // A named local lives until the function returns, so its scope covers the whole yield or sleep.
  hle_blocking released;
  if (milliseconds == 0) {
    tov_runtime_yield();
  } else {
    // Widening before the multiplication matters: in 32 bits, anything above 4294967 milliseconds
    // would overflow.
    tov_runtime_sleep_us(static_cast<u64>(milliseconds) * 1000);
  }
  return 0;
}

u32 k_SleepEx(u32 milliseconds, u32) { return k_Sleep(milliseconds); }

i32 k_MulDiv(i32 number, i32 numerator, i32 denominator) {
  if (denominator == 0) return -1;
  // The product of two 32-bit values fits in 64 bits, so a large intermediate result is not lost
  // before the division.
  const i64 product = static_cast<i64>(number) * numerator;
  const i64 d = denominator;
  const i64 h = (d < 0 ? -d : d) / 2;
  const i64 q = (product ^ d) < 0 ? (product - h) / d : (product + h) / d;
  return static_cast<i32>(static_cast<u32>(static_cast<u64>(q)));
}

// --- diagnostics, process start and handles ---------------------------------------------------

void k_OutputDebugStringA(u32 text) {
  // Passing the guest text through %s prints its percent signs literally.
  std::fprintf(stderr, "[guest] %s", str_or_empty(text));
  std::fflush(stderr);
}

u32 k_FormatMessageA(u32 flags, u32, u32 id, u32, u32 buffer, u32 size, u32) {
  constexpr u32 kAllocateBuffer = 0x100;
  char text[32];
  // No system message is looked up. Id 5 gives "Error 5." with CR and LF, 10 characters; the
  // longest id gives 19, well within the array.
  const u32 len = static_cast<u32>(std::snprintf(text, sizeof text, "Error %u.\r\n", id));
  if (flags & kAllocateBuffer) {
    // With this flag the buffer argument is the address of a pointer. The block comes from the
    // heap behind k_LocalFree, which is how the guest releases it.
    void* block = hle_heap_alloc(len + 1, 1);
    if (!block) return 0;
    std::memcpy(block, text, len + 1);
    if (buffer) wr32(buffer, guest_addr(block));
    return len;
  }
  // The terminator needs room too: a 10-character message requires a size of at least 11.
  if (!buffer || size <= len) return 0;
  guest_copy_in(buffer, text, len + 1);
  return len;
}

u32 k_CreateProcessA(u32 application, u32 command_line, u32, u32, u32, u32, u32, u32, u32, u32) {
  std::fprintf(stderr, "[win32hle] CreateProcessA(%s, %s): not on this host\n", str_or_empty(application),
               str_or_empty(command_line));
  hle_set_last_error(kErrorFileNotFound);
  return 0;
}

void k_GetStartupInfoA(u32 record) {
  if (!record) return;
  // 68 is the size of the 32-bit STARTUPINFOA, and its first field holds that size.
  guest_fill(record, 0, 68);
  wr32(record, 68);
}

// Keeps the pointer and not a copy, so the string must stay valid while it is set. New text in the
// same buffer goes unnoticed once a guest copy exists, because the cache compares addresses.
void hle_set_command_line(const char* line) { g_cmdline = line; }

int hle_exe_path(char* buffer, u64 size) { return tov_runtime_executable_path(buffer, size); }

u32 k_GetCommandLineA() {
  if (g_cmdline_guest && g_cmdline_source == g_cmdline) return g_cmdline_guest;
  // The copy made for an earlier string stays: the guest may still hold it.
  const u32 copy = hle_guest_strdup(g_cmdline);
  // A failed copy leaves the cache alone, so a later call tries again.
  if (copy) {
    g_cmdline_guest = copy;
    g_cmdline_source = g_cmdline;
  }
  return copy;
}

// The duplicate is the source handle's own value; no new handle is allocated.
u32 k_DuplicateHandle(u32, u32 source, u32, u32 target, u32, u32, u32) {
  if (target) wr32(target, source);
  return 1;
}

u32 k_LockFile(u32, u32, u32, u32, u32) { return 1; }
u32 k_UnlockFile(u32, u32, u32, u32, u32) { return 1; }

// --- console ----------------------------------------------------------------------------------

u32 k_WriteConsoleA(u32, u32 buffer, u32 count, u32 written, u32) {
  // The span is checked before the host reads the bytes directly. A count of 0 skips the check, so
  // a null buffer is accepted then.
  if (count && (!buffer || !guest_span_ok(buffer, count))) {
    hle_set_last_error(kErrorNoAccess);
    return 0;
  }
  if (count) {
    std::fwrite(guest_host(buffer), 1, count, stderr);
    std::fflush(stderr);
  }
  if (written) wr32(written, count);
  return 1;
}

// The 0 result means failure, so a guest that probes for a console this way finds none.
u32 k_GetConsoleMode(u32, u32 mode) {
  if (mode) wr32(mode, 0);
  return 0;
}

u32 k_GetNumberOfConsoleInputEvents(u32, u32 count) {
  if (count) wr32(count, 0);
  return 0;
}

// --- fixed-result stubs -----------------------------------------------------------------------

u32 k_ret1_0() { return 1; }
u32 k_ret1_1(u32) { return 1; }
u32 k_ret1_2(u32, u32) { return 1; }

namespace {
// Shared by the k_fail stubs, which differ in nothing but their number of parameters.
u32 fail_handle() {
  hle_set_last_error(kErrorInvalidHandle);
  return 0;
}
// Kept apart from fail_handle so the guest can tell a missing function from a bad handle by the
// last error.
u32 not_implemented() {
  hle_set_last_error(kErrorCallNotImplemented);
  return 0;
}
}  // namespace

u32 k_fail_1(u32) { return fail_handle(); }
u32 k_fail_2(u32, u32) { return fail_handle(); }
u32 k_fail_3(u32, u32, u32) { return fail_handle(); }
u32 k_fail_4(u32, u32, u32, u32) { return fail_handle(); }
u32 k_fail_8(u32, u32, u32, u32, u32, u32, u32, u32) { return fail_handle(); }
u32 k_not_implemented_4(u32, u32, u32, u32) { return not_implemented(); }
u32 k_not_implemented_6(u32, u32, u32, u32, u32, u32) { return not_implemented(); }
