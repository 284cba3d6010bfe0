// A game-shaped executable built by the i686 mingw-w64 toolchain: the game's data section at
// 0x454000-0x4A4000 with chosen texts at chosen guest addresses, words of the code area at
// 0x404200-0x404400 and 0x409000-0x446000 (the jump tables recompiled switches read and the
// code's handler tables), a string table, a menu resource 101 and a kernel32 import. Its code
// is never run.
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include "fixtures/pe_build.h"

namespace game_test {

inline constexpr u32 kDataStart = 0x454000;
inline constexpr u32 kDataEnd = 0x4A4000;
inline constexpr u32 kCodeWordsStart = 0x404200;
inline constexpr u32 kCodeWordsEnd = 0x404400;
inline constexpr u32 kCodeTablesStart = 0x409000;  // a second code area, above the toolchain's sections
inline constexpr u32 kCodeTablesEnd = 0x446000;
inline constexpr u32 kReadOnlyStart = 0x44C000;  // texts below the data section (file names, formats)

struct game_image_spec {
  std::map<u32, std::string> texts;    // guest address -> zero-terminated text (from kReadOnlyStart)
  std::map<u32, u32> words;            // guest address -> 32-bit word (from kReadOnlyStart)
  std::map<u32, std::string> strings;  // string table id -> text
  std::map<u32, u32> code_words;       // guest address in the code area -> 32-bit word
};

// The image's path in dir, or "" after a test failure.
inline std::string build_game_image(const std::string& dir, const game_image_spec& spec) {
  std::string c =
      "__declspec(dllimport) unsigned __stdcall GetTickCount(void);\n"
      "__attribute__((section(\".tovrdata\"))) const unsigned char tov_rdata[" +
      std::to_string(kDataStart - kReadOnlyStart) + "] = {1";
  const auto bytes_in = [&](u32 start, u32 end) {
    for (const auto& [addr, text] : spec.texts) {
      if (addr < start || addr >= end) continue;
      c += ",\n[" + std::to_string(addr - start) + "] = ";
      for (char ch : text) c += std::to_string(static_cast<unsigned char>(ch)) + ",";
      c += "0";
    }
    for (const auto& [addr, word] : spec.words) {
      if (addr < start || addr >= end) continue;
      c += ",\n[" + std::to_string(addr - start) + "] = ";
      for (int i = 0; i < 4; ++i) c += std::to_string((word >> (8 * i)) & 0xFF) + (i < 3 ? "," : "");
    }
  };
  bytes_in(kReadOnlyStart, kDataStart);
  c += "};\n__attribute__((section(\".tovdata\"))) unsigned char tov_data[" +
       std::to_string(kDataEnd - kDataStart) + "] = {1";
  bytes_in(kDataStart, kDataEnd);
  c += "};\n__attribute__((section(\".tovcode\"))) unsigned tov_code_words[" +
       std::to_string((kCodeWordsEnd - kCodeWordsStart) / 4) + "] = {1";
  for (const auto& [addr, word] : spec.code_words)
    if (addr < kCodeWordsEnd)
      c += ",\n[" + std::to_string((addr - kCodeWordsStart) / 4) + "] = " + std::to_string(word) + "u";
  c += "};\n__attribute__((section(\".tovcod2\"))) unsigned tov_code_tables[" +
       std::to_string((kCodeTablesEnd - kCodeTablesStart) / 4) + "] = {1";
  for (const auto& [addr, word] : spec.code_words)
    if (addr >= kCodeTablesStart)
      c += ",\n[" + std::to_string((addr - kCodeTablesStart) / 4) + "] = " + std::to_string(word) + "u";
  c += "};\nint __cdecl tov_entry(void) { return (int)GetTickCount() + tov_data[0] + tov_rdata[0] + "
       "(int)tov_code_words[0] + (int)tov_code_tables[0]; }\n";
  std::string rc = "STRINGTABLE\nBEGIN\n";
  for (const auto& [id, text] : spec.strings) rc += "  " + std::to_string(id) + " \"" + text + "\"\n";
  rc += "END\n101 MENU\nBEGIN\n  POPUP \"&Game\"\n  BEGIN\n    MENUITEM \"E&xit\", 40001\n  END\nEND\n";
  const std::string c_path = dir + "/game_image.c", rc_path = dir + "/game_image.rc";
  for (const auto& [path, body] : {std::pair{c_path, c}, std::pair{rc_path, rc}}) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return "";
    std::fputs(body.c_str(), f);
    std::fclose(f);
  }
  const std::string fixtures = std::string(TOV_SOURCE_DIR) + "/tests/fixtures/";
  const std::string lib = dir + "/libkernel32.a", res = dir + "/game_image_res.o", out = dir + "/TOV.exe";
  if (!tov_test::run_tool({"i686-w64-mingw32-dlltool", "-k", "-d", fixtures + "kernel32.def", "-l", lib}))
    return "";
  if (!tov_test::run_tool({"i686-w64-mingw32-windres", rc_path, "-O", "coff", "-o", res})) return "";
  if (!tov_test::run_tool({"i686-w64-mingw32-gcc", "-nostdlib", "-O1", "-fno-asynchronous-unwind-tables",
                           "-Wl,-e,_tov_entry", "-Wl,--image-base,0x400000",
                           "-Wl,--section-start=.tovrdata=0x44C000", "-Wl,--section-start=.tovdata=0x454000",
                           "-Wl,--section-start=.tovcode=0x404200", "-Wl,--section-start=.tovcod2=0x409000",
                           c_path, res, lib, "-o", out}))
    return "";
  return out;
}

}  // namespace game_test
