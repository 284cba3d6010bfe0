// The two external-program commands: a fixed command line, and the program the registry
// associates with a document class. Nothing is ever run through a shell.
#include <cstdio>
#include <cstring>
#include <string>

#include "game/app/app.h"
#include "game/platform/app_words.h"
#include "game/platform/ui_strings.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/win32_records.h"

namespace {

constexpr u32 kFixedCommandLine = 0x45172C;
constexpr u32 kClassKey = 0x45177C;
constexpr u32 kSecondKeySuffix = 0x451764;
constexpr u32 kPlaceholder = 0x451760;
constexpr u32 kArgument = 0x45173C;
constexpr u32 kArgumentBytes = 36;
constexpr u32 kHkeyClassesRoot = 0x80000000u;
constexpr u32 kBufferBytes = 256;
constexpr u32 kWarning = 0x30;

// CreateProcessA of a command line with zeroed start-up records; 1 when it started.
u32 start(u32 command_line) {
  const u32 mark = hle_scratch_mark();
  const u32 si = hle_scratch(sizeof(STARTUPINFOA));
  guest_rec<STARTUPINFOA>(si)->cb = sizeof(STARTUPINFOA);
  const u32 pi = hle_scratch(sizeof(PROCESS_INFORMATION));
  const u32 ok = win32_call<"CreateProcessA">(0, command_line, 0, 0, 0, 0, 0, 0, si, pi);
  if (ok) {
    const PROCESS_INFORMATION info = guest_read<PROCESS_INFORMATION>(pi);
    win32_call<"CloseHandle">(info.hProcess);
    win32_call<"CloseHandle">(info.hThread);
  }
  hle_scratch_release(mark);
  return ok ? 1 : 0;
}

// One value of one key below HKEY_CLASSES_ROOT into `out`; 0 on success.
u32 query(u32 subkey, u32 key_out, u32 out) {
  if (win32_call<"RegOpenKeyA">(kHkeyClassesRoot, subkey, key_out) != 0) return 1;
  const u32 mark = hle_scratch_mark();
  const u32 type = hle_scratch(4), size = hle_scratch(4);
  wr32(size, kBufferBytes);
  const u32 e = win32_call<"RegQueryValueExA">(rd32(key_out), help_keyword_text, 0, type, out, size);
  hle_scratch_release(mark);
  if (e != 0) return e;
  win32_call<"RegCloseKey">(rd32(key_out));
  wr32(key_out, 0);
  return 0;
}

std::string guest_text(u32 a, u32 cap) { return std::string(guest_str(a), strnlen(guest_str(a), cap)); }

}  // namespace

void app_launch_program() {
  if (!start(kFixedCommandLine)) win32_call<"MessageBoxA">(0, ui_program_failure, ui_main_title, kWarning);
}

u32 app_launch_associated(u32 check) {
  const u32 mark = hle_scratch_mark();
  const u32 key = hle_scratch(4), registry = hle_scratch(kBufferBytes), command = hle_scratch(kBufferBytes);
  u32 result = 0;
  do {
    if (query(kClassKey, key, registry) != 0) break;
    // The second key: the class's name with the suffix, within the buffer.
    const std::string second = guest_text(registry, kBufferBytes) + guest_str(kSecondKeySuffix);
    if (second.size() >= kBufferBytes) {
      std::fprintf(stderr, "[tov] the associated program's key name is too long\n");
      break;
    }
    guest_copy_in(registry, second.c_str(), second.size() + 1);
    if (query(registry, key, registry) != 0) break;
    const std::string tmpl = guest_text(registry, kBufferBytes);
    const std::string argument = guest_text(kArgument, kArgumentBytes - 1);
    const std::string placeholder = guest_text(kPlaceholder, 2);
    const size_t at = placeholder.empty() ? std::string::npos : tmpl.find(placeholder);
    const std::string line = at == std::string::npos
                                 ? tmpl + argument
                                 : tmpl.substr(0, at) + argument + tmpl.substr(at + placeholder.size());
    // A line that does not fit the game's buffer is refused whole, never cut short.
    if (line.size() >= kBufferBytes) {
      std::fprintf(stderr, "[tov] the associated program's command line is too long (%zu characters)\n",
                   line.size());
      break;
    }
    guest_copy_in(command, line.c_str(), line.size() + 1);
    if (check != 0) {
      result = 1;
      break;
    }
    result = start(command);
  } while (false);
  if (result == 0) {
    if (rd32(key) != 0) win32_call<"RegCloseKey">(rd32(key));
    if (check == 0)
      win32_call<"MessageBoxA">(main_window.get(), ui_associated_failure, ui_main_title, kWarning);
  }
  hle_scratch_release(mark);
  return result;
}
