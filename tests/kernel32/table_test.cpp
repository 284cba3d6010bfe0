// The rows of the kernel32 tables: every function of these families is emulated, and each
// removes exactly its Windows argument count plus the return marker from the guest stack.
#include <cstring>

#include "k32_fixture.h"
#include "support/tables.h"

namespace {

using k32_test::K32;

// One expected export. argc is used twice by the table test: as the number of zero words laid out
// for the call, and to work out the bytes the row must remove, so a wrong count shows up as a pop
// mismatch.
struct row {
  const tov_hle_export* table;
  const char* name;
  u32 argc;  // stdcall arguments in the Windows declaration
};

// The rows run in this order inside one test, on one fixture, so whatever an earlier row changes
// is still in place for the later ones. A row belongs to the table that exports it, since the
// lookup searches that table and no other.
const row kRows[] = {
    {win32hle_kernel32, "GetProcessVersion", 1},
    {win32hle_kernel32, "GlobalFlags", 1},
    {win32hle_kernel32, "DuplicateHandle", 7},
    {win32hle_kernel32, "LockFile", 5},
    {win32hle_kernel32, "UnlockFile", 5},
    {win32hle_kernel32, "GlobalAddAtomA", 1},
    {win32hle_kernel32, "GlobalFindAtomA", 1},
    {win32hle_kernel32, "GlobalDeleteAtom", 1},
    {win32hle_kernel32, "GlobalGetAtomNameA", 3},
    {win32hle_kernel32, "GetProcessHeap", 0},
    {win32hle_kernel32, "GetCommandLineA", 0},
    {win32hle_kernel32, "CreateProcessA", 10},
    {win32hle_kernel32, "MulDiv", 3},
    {win32hle_kernel32, "FormatMessageA", 7},
    {win32hle_kernel32, "GetVersion", 0},
    {win32hle_kernel32, "GetVersionExA", 1},
    {win32hle_kernel32, "HeapCreate", 3},
    {win32hle_kernel32, "HeapDestroy", 1},
    {win32hle_kernel32, "HeapAlloc", 3},
    {win32hle_kernel32, "HeapFree", 3},
    {win32hle_kernel32, "HeapReAlloc", 4},
    {win32hle_kernel32, "HeapSize", 3},
    {win32hle_kernel32, "HeapValidate", 3},
    {win32hle_kernel32, "LocalAlloc", 2},
    {win32hle_kernel32, "LocalFree", 1},
    {win32hle_kernel32, "LocalReAlloc", 3},
    {win32hle_kernel32, "LocalLock", 1},
    {win32hle_kernel32, "LocalUnlock", 1},
    {win32hle_kernel32, "LocalSize", 1},
    {win32hle_kernel32, "GlobalAlloc", 2},
    {win32hle_kernel32, "GlobalFree", 1},
    {win32hle_kernel32, "GlobalReAlloc", 3},
    {win32hle_kernel32, "GlobalLock", 1},
    {win32hle_kernel32, "GlobalUnlock", 1},
    {win32hle_kernel32, "GlobalSize", 1},
    {win32hle_kernel32, "GlobalHandle", 1},
    {win32hle_kernel32, "VirtualAlloc", 4},
    {win32hle_kernel32, "VirtualFree", 3},
    {win32hle_kernel32, "VirtualProtect", 4},
    {win32hle_kernel32, "VirtualQuery", 3},
    {win32hle_kernel32, "IsBadReadPtr", 2},
    {win32hle_kernel32, "IsBadWritePtr", 2},
    {win32hle_kernel32, "IsBadCodePtr", 1},
    {win32hle_kernel32, "FlushInstructionCache", 3},
    {win32hle_kernel32, "IsProcessorFeaturePresent", 1},
    {win32hle_kernel32, "GetTickCount", 0},
    {win32hle_kernel32, "QueryPerformanceFrequency", 1},
    {win32hle_kernel32, "QueryPerformanceCounter", 1},
    {win32hle_kernel32, "Sleep", 1},
    {win32hle_kernel32, "SleepEx", 2},
    {win32hle_kernel32, "OutputDebugStringA", 1},
    {win32hle_kernel32, "lstrlenA", 1},
    {win32hle_kernel32, "lstrlenW", 1},
    {win32hle_kernel32, "lstrcpyA", 2},
    {win32hle_kernel32, "lstrcpynA", 3},
    {win32hle_kernel32, "lstrcatA", 2},
    {win32hle_kernel32, "lstrcmpA", 2},
    {win32hle_kernel32, "lstrcmpiA", 2},
    {win32hle_kernel32, "GetStartupInfoA", 1},
    {win32hle_kernel32, "AllocConsole", 0},
    {win32hle_kernel32, "FreeConsole", 0},
    {win32hle_kernel32, "GetConsoleMode", 2},
    {win32hle_kernel32, "SetConsoleMode", 2},
    {win32hle_kernel32, "SetConsoleCtrlHandler", 2},
    {win32hle_kernel32, "GetNumberOfConsoleInputEvents", 2},
    {win32hle_kernel32, "PeekConsoleInputA", 4},
    {win32hle_kernel32, "ReadConsoleInputA", 4},
    {win32hle_kernel32, "WriteConsoleA", 5},
    {win32hle_kernel32, "SetupComm", 3},
    {win32hle_kernel32, "PurgeComm", 2},
    {win32hle_kernel32, "ClearCommBreak", 1},
    {win32hle_kernel32, "SetCommBreak", 1},
    {win32hle_kernel32, "ClearCommError", 3},
    {win32hle_kernel32, "EscapeCommFunction", 2},
    {win32hle_kernel32, "GetCommMask", 2},
    {win32hle_kernel32, "GetCommModemStatus", 2},
    {win32hle_kernel32, "GetCommState", 2},
    {win32hle_kernel32, "SetCommState", 2},
    {win32hle_kernel32, "SetCommTimeouts", 2},
    {win32hle_kernel32, "DeviceIoControl", 8},
    {win32hle_kernel32, "GetOverlappedResult", 4},
    {win32hle_kernel32, "SetPriorityClass", 2},
    {win32hle_kernel32, "SetErrorMode", 1},
    {win32hle_kernel32_crt, "GetStdHandle", 1},
    {win32hle_kernel32_crt, "SetStdHandle", 2},
    {win32hle_kernel32_crt, "SetHandleCount", 1},
    {win32hle_kernel32_crt, "GetACP", 0},
    {win32hle_kernel32_crt, "GetOEMCP", 0},
    {win32hle_kernel32_crt, "IsValidCodePage", 1},
    {win32hle_kernel32_crt, "GetCPInfo", 2},
    {win32hle_kernel32_crt, "GetStringTypeA", 5},
    {win32hle_kernel32_crt, "GetStringTypeExA", 5},
    {win32hle_kernel32_crt, "GetStringTypeW", 4},
    {win32hle_kernel32_crt, "LCMapStringA", 6},
    {win32hle_kernel32_crt, "LCMapStringW", 6},
    {win32hle_kernel32_crt, "CompareStringA", 6},
    {win32hle_kernel32_crt, "CompareStringW", 6},
    {win32hle_kernel32_crt, "GetLocaleInfoA", 4},
    {win32hle_kernel32_crt, "GetLocaleInfoW", 4},
    {win32hle_kernel32_crt, "GetUserDefaultLCID", 0},
    {win32hle_kernel32_crt, "GetSystemDefaultLCID", 0},
    {win32hle_kernel32_crt, "GetUserDefaultLangID", 0},
    {win32hle_kernel32_crt, "GetThreadLocale", 0},
    {win32hle_kernel32_crt, "IsValidLocale", 2},
    {win32hle_kernel32_crt, "EnumSystemLocalesA", 2},
    {win32hle_kernel32_crt, "GetDateFormatA", 6},
    {win32hle_kernel32_crt, "GetTimeFormatA", 6},
    {win32hle_kernel32_crt, "GetEnvironmentStrings", 0},
    {win32hle_kernel32_crt, "GetEnvironmentStringsA", 0},
    {win32hle_kernel32_crt, "GetEnvironmentStringsW", 0},
    {win32hle_kernel32_crt, "FreeEnvironmentStringsA", 1},
    {win32hle_kernel32_crt, "FreeEnvironmentStringsW", 1},
    {win32hle_kernel32_crt, "GetEnvironmentVariableA", 3},
    {win32hle_kernel32_crt, "SetEnvironmentVariableA", 2},
    {win32hle_kernel32_crt, "MultiByteToWideChar", 6},
    {win32hle_kernel32_crt, "WideCharToMultiByte", 8},
    {win32hle_kernel32_crt, "GlobalMemoryStatus", 1},
    {win32hle_kernel32_crt, "GetSystemInfo", 1},
    {win32hle_kernel32_crt, "GetLogicalDrives", 0},
    {win32hle_kernel32_crt, "GetLogicalDriveStringsA", 2},
    {win32hle_kernel32_crt, "GetTempFileNameA", 4},
    {win32hle_kernel32_crt, "GetWindowsDirectoryA", 2},
    {win32hle_kernel32_crt, "GetSystemDirectoryA", 2},
    {win32hle_kernel32_crt, "GetTempPathA", 2},
    {win32hle_kernel32_crt, "GetComputerNameA", 2},
};

// Walks the table in order and returns the function of the first entry with exactly this name,
// case included. The table has to end with an entry whose name is null, which is what stops the
// loop. An unknown name gives nullptr, so a caller has to check the result before calling it.
tov_host_fn find(const tov_hle_export* table, const char* name) {
  for (const tov_hle_export* e = table; e->name; ++e) {
    if (std::strcmp(e->name, name) == 0) return e->fn;
  }
  return nullptr;
}

// Calls exports directly on a guest stack of its own. The functions take no C++ arguments: they
// find their input through g_esp and leave their result in g_eax, so call() has to build the stack
// by hand.
class K32Rows : public K32 {
 protected:
  void SetUp() override {
    K32::SetUp();
    stack_ = hle_alloc_guest(0x1000);
    // Taken after the base set-up, so this is the g_esp the base class left behind.
    saved_esp_ = g_esp;
  }
  void TearDown() override {
    // Put back before the base tear-down, which then sees its own stack pointer and not one into
    // this test's block.
    g_esp = saved_esp_;
    K32::TearDown();
  }
  // Lays out the marker and the arguments as a compiled stdcall leaves them, runs the row and
  // returns the number of bytes it removed.
  u32 call(tov_host_fn fn, std::initializer_list<u32> args, u32 spare = 12) {
    // The middle of the 0x1000-byte block: 0x800 bytes below for anything the row pushes, 0x800
    // above for the marker and arguments. The largest row, with 10 arguments, needs 44 of them.
    // The start is kept in a local because the row moves g_esp.
    const u32 esp = stack_ + 0x800;
    // The marker takes the place of the return address, which a call leaves on top of the stack.
    wr32(esp, kReturnMarker);
    u32 at = esp + 4;
    // The first argument goes to the lowest address, as stdcall pushes from right to left. For
    // MulDiv(-7, 1, 2) the words at esp + 4, + 8 and + 12 are -7, 1 and 2.
    for (u32 a : args) wr32(at, a), at += 4;
    // at now points just past the last argument. With an empty list and spare set to argc, these
    // zeros are themselves the arguments.
    for (u32 i = 0; i < spare; ++i) wr32(at + 4 * i, 0);  // zero words where the row might read more
    g_esp = esp;
    fn();
    // A stdcall function clears its own arguments, so g_esp ends above where it began. Three
    // arguments give 4 + 12 = 16, and none gives 4 for the marker alone.
    return g_esp - esp;
  }
  u32 stack_ = 0, saved_esp_ = 0;
};

// Calls each row with zeros for all its arguments, so it checks the lookup and the stack balance
// but not the results. It also requires each function to return when given null pointers and zero
// handles.
TEST_F(K32Rows, EveryRowIsEmulatedAndPopsItsArguments) {
  testing::internal::CaptureStderr();  // CreateProcessA and OutputDebugStringA speak
  for (const row& r : kRows) {
    const tov_host_fn fn = find(r.table, r.name);
    // An assertion that ends the test, because a null function would be called two lines further
    // on.
    ASSERT_NE(fn, nullptr) << r.name;
    // A name can be present in the table and still be bound to the shared placeholder, which the
    // null check does not catch.
    ASSERT_NE(fn, &hle_unimplemented) << r.name << " is still pending";
    // DuplicateHandle, with 7 arguments, has to remove 4 + 28 = 32 bytes.
    EXPECT_EQ(call(fn, {}, r.argc), 4 + 4 * r.argc) << r.name;
  }
  // Ends the capture and drops the text; what the rows print is not checked.
  testing::internal::GetCapturedStderr();
}

TEST_F(K32Rows, ResultsReachEaxWithTheirSign) {
  // -7 * 1 / 2 is -3.5, and MulDiv rounds halves away from zero, giving -4 where plain integer
  // division would give -3. The casts carry the negative numbers through unsigned guest words.
  EXPECT_EQ(call(find(win32hle_kernel32, "MulDiv"), {static_cast<u32>(-7), 1, 2}), 16u);
  EXPECT_EQ(g_eax, static_cast<u32>(-4));
  EXPECT_EQ(call(find(win32hle_kernel32, "lstrcmpA"), {str("a"), str("b")}), 12u);
  // The exact difference of the two characters, -1, is expected and not just its sign. g_eax is
  // unsigned, so it is cast back before comparing.
  EXPECT_EQ(static_cast<i32>(g_eax), 'a' - 'b');
  EXPECT_EQ(call(find(win32hle_kernel32, "GetVersion"), {}), 4u);
  EXPECT_EQ(g_eax, 0x0A280105u);
  const u32 d = buf(16);
  EXPECT_EQ(call(find(win32hle_kernel32_crt, "GetLocaleInfoA"), {0x409, 3, d, 16}), 20u);
  // The count includes the terminating zero: three letters and one more byte, well within the 16
  // bytes offered.
  EXPECT_EQ(g_eax, 4u);
  EXPECT_STREQ(guest_str(d), "ENU");
}

}  // namespace
