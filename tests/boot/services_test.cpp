/*
 * Checks the host services: crash reports and exit codes, directories and the settings path, the
 * clock, screenshots and WAV loading. The crash tests run their bodies in a child process through
 * EXPECT_EXIT, so the handlers, globals and guest writes made there do not reach the parent. Their
 * whole error output is compared through exactly, with transfer_lines predicting the lines for
 * what record_transfers put into the trace ring. The remaining tests run in the test process
 * itself and capture stderr around the call that is expected to complain.
 */
#include "runtime/services.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/diag_lines.h"
#include "platform/filesystem.h"
#include "platform/virtual_memory.h"
#include "runtime/hle.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "support/guest.h"
#include "support/process.h"

namespace {

using tov_test::temp_dir;

// A regular expression that matches exactly this text from the start of the output.
std::string exactly(const std::string& text) {
  std::string re = "^";
  for (char c : text) {
    // The reports hold brackets, dots and parentheses, which would otherwise act as pattern
    // syntax.
    if (std::strchr(".[]{}()\\*+?|^$", c)) re += '\\';
    re += c;
  }
  return re + "$";
}

// Fills the trace ring as guest transfers would. The index keeps counting and is reduced modulo
// 128 for the slot, so 200 transfers overwrite the first 72. Transfer i gets addresses computed
// from i, which lets the expected lines be worked out without reading the ring.
void record_transfers(u32 n) {
  g_icall_trace_idx = 0;
  for (u32 i = 0; i < n; ++i) {
    const u32 slot = g_icall_trace_idx % 128;
    g_icall_from[slot] = 0x401000 + i;
    g_icall_trace[slot] = 0x7F000000 + 16 * i;
    ++g_icall_trace_idx;
  }
}

// Builds the expected lines from the newest transfer back. For 200 recorded and 16 shown, the
// first has k = 199, "0x004010C7 -> 0x7F000C70", and the last has k = 184. The count shown must
// not exceed the count recorded, or k wraps around below zero.
std::string transfer_lines(u32 recorded, u32 shown) {
  std::string s;
  for (u32 i = 0; i < shown; ++i) {
    const u32 k = recorded - 1 - i;
    char line[64];
    std::snprintf(line, sizeof line, "[tov] 0x%08X -> 0x%08X\n", 0x401000 + k, 0x7F000000 + 16 * k);
    s += line;
  }
  return s;
}

using CrashReport = tov_test::GuestTest;

TEST_F(CrashReport, FatalErrorEndsWith150AfterTheReport) {
  auto fatal_after = [](u32 transfers) {
    tov_host_install_diagnostics();
    record_transfers(transfers);
    g_cur_func = 0x00401234;
    g_cur_import = nullptr;
    hle_fatal("broken invariant %d", 7);
  };
  // The status 150 is 128 plus the 22 that the report prints as the signal.
  EXPECT_EXIT(fatal_after(3), testing::ExitedWithCode(150),
              exactly("[win32hle] FATAL: broken invariant 7\n\n"
                      "[tov] signal 22 in guest function 0x00401234, import (none)\n" +
                      transfer_lines(3, 3)));
  // More than the ring holds: the newest 16, newest first.
  EXPECT_EXIT(fatal_after(200), testing::ExitedWithCode(150),
              exactly("[win32hle] FATAL: broken invariant 7\n\n"
                      "[tov] signal 22 in guest function 0x00401234, import (none)\n" +
                      transfer_lines(200, 16)));
  // With nothing recorded the report ends after its signal line.
  EXPECT_EXIT(fatal_after(0), testing::ExitedWithCode(150),
              exactly("[win32hle] FATAL: broken invariant 7\n\n"
                      "[tov] signal 22 in guest function 0x00401234, import (none)\n"));
}

TEST_F(CrashReport, FaultInAGuestFunctionEndsWith128PlusTheSignal) {
  auto fault = [] {
    tov_host_install_diagnostics();
    record_transfers(5);
    g_cur_func = 0x0041A2C0;
    g_cur_import = "GetTickCount";
    // A host page of no use, outside the guest reservation.
    volatile u32* host = static_cast<volatile u32*>(tov_vm_reserve(nullptr, tov_vm_page_size(), 0, 0));
    asm volatile("" ::: "memory");  // the ring is written before the fault
    *host = 1;
  };
  // Here the status comes from a real signal, 128 + 11, and the import set before the fault is
  // named in place of "(none)".
  EXPECT_EXIT(fault(), testing::ExitedWithCode(128 + 11),
              exactly("\n[tov] signal 11 in guest function 0x0041A2C0, import GetTickCount\n" +
                      transfer_lines(5, 5)));
  auto fpe = [] {
    tov_host_install_diagnostics();
    record_transfers(1);
    g_cur_func = 0x00402000;
    g_cur_import = "Sleep";
    raise(SIGFPE);
  };
  EXPECT_EXIT(
      fpe(), testing::ExitedWithCode(128 + 8),
      exactly("\n[tov] signal 8 in guest function 0x00402000, import Sleep\n" + transfer_lines(1, 1)));
  // A segmentation fault another process sends names no address: the plain report.
  auto sent = [] {
    tov_host_install_diagnostics();
    record_transfers(0);
    g_cur_func = 0x00403000;
    g_cur_import = nullptr;
    raise(SIGSEGV);
  };
  EXPECT_EXIT(sent(), testing::ExitedWithCode(128 + 11),
              exactly("\n[tov] signal 11 in guest function 0x00403000, import (none)\n"));
}

// A damaged world: a record whose pointer word names guest memory that is not committed, and
// a record at the very top of guest memory. Following them ends the run with the data line and
// the status of refused data, not the crash report.
TEST_F(CrashReport, GuestMemoryThatIsNotThereEndsWith10AndOneLine) {
  // The first range is a single page. The second ends exactly at the top of the 32-bit space:
  // 0xFFFF0000 + 0x10000 = 0x100000000.
  constexpr u32 kRecord = 0x20000000, kTop = 0xFFFF0000;
  ASSERT_EQ(hle_vm_reserve(kRecord, 0x1000), kRecord);
  ASSERT_EQ(hle_vm_reserve(kTop, 0x10000), kTop);
  wr32(kRecord + 8, 0x6F000010);  // the damaged pointer: no range lies there
  // Reads the damaged pointer from a valid record and then touches the word 4 bytes past it, which
  // gives the 0x6F000014 in the messages. Transfers and a current function are set as well, to
  // show that none of them appears in the output.
  auto follow = [](bool write) {
    tov_host_install_diagnostics();
    record_transfers(3);
    g_cur_func = 0x0041A2C0;
    const u32 target = rd32(kRecord + 8);
    if (write)
      wr32(target + 4, 7);
    else
      wr32(kRecord, rd32(target + 4));
  };
  EXPECT_EXIT(follow(false), testing::ExitedWithCode(10),
              exactly("[data] the game touched guest memory that is not there: read at 0x6F000014\n"));
  EXPECT_EXIT(follow(true), testing::ExitedWithCode(10),
              exactly("[data] the game touched guest memory that is not there: write at 0x6F000014\n"));
  // A word read across the top of guest memory runs into the guard above it.
  auto across_the_top = [] {
    tov_host_install_diagnostics();
    // The four bytes start at 0xFFFFFFFE, so the first two exist and the third lies at
    // 0x100000000. The message names this first missing byte, not the start of the read, and
    // therefore has nine digits.
    wr32(kRecord, rd32(0xFFFFFFFE));
  };
  EXPECT_EXIT(across_the_top(), testing::ExitedWithCode(10),
              exactly("[data] the game touched guest memory that is not there: read at 0x100000000\n"));
  // A game line that came again before the fault: its count comes before the data line.
  auto after_repeats = [] {
    tov_host_install_diagnostics();
    // The first line is printed and its repeat is only counted, so the count of "1 more times" is
    // still pending when the fault comes and has to be written out before the data line.
    tov_diag_counted_line("actors", "[actors] spawn refused");
    tov_diag_counted_line("actors", "[actors] spawn refused");
    wr32(0, 1);
  };
  EXPECT_EXIT(after_repeats(), testing::ExitedWithCode(10),
              exactly("[actors] spawn refused\n[actors] the line above came 1 more times\n"
                      "[data] the game touched guest memory that is not there: write at 0x00000000\n"));
  // Null is guest memory that is not there too.
  auto null_record = [] {
    tov_host_install_diagnostics();
    wr32(0, 1);
  };
  EXPECT_EXIT(null_record(), testing::ExitedWithCode(10),
              exactly("[data] the game touched guest memory that is not there: write at 0x00000000\n"));
}

TEST(HostServices, DirectoriesAndTheSettingsPath) {
  temp_dir t;
  // Each capture has to be collected before the next one starts, since googletest allows one
  // stderr capture at a time.
  testing::internal::CaptureStderr();
  EXPECT_EQ(tov_host_enter_directory(t.file("missing").c_str()), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[tov] cannot enter " + t.file("missing") + ": No such file or directory\n");

  char cwd[4096];
  ASSERT_EQ(tov_host_working_directory(cwd, sizeof cwd), 0);
  ASSERT_EQ(tov_host_enter_directory(t.path.c_str()), 0);
  char here[4096];
  // Asked from the system instead of using t.path, because the reported path can differ from the
  // one entered when links are involved.
  ASSERT_EQ(tov_host_working_directory(here, sizeof here), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(tov_host_working_directory(here, 3), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[tov] cannot resolve working directory: ", 0), 0u);
  ASSERT_EQ(tov_host_enter_directory(cwd), 0);

  // Sends the settings into the temporary folder, so the user's own data folder is not touched;
  // the 1 replaces a value already in the environment.
  setenv("XDG_DATA_HOME", here, 1);
  char path[4096];
  ASSERT_EQ(tov_host_settings_path(path, sizeof path), 0);
  EXPECT_EQ(std::string(path), std::string(here) + "/tov-recomp/Tov/settings.reg");
  tov_file_status st{};
  // Nothing in this test creates these folders, so finding them shows that asking for the path
  // makes them.
  ASSERT_EQ(tov_path_stat((std::string(here) + "/tov-recomp/Tov").c_str(), &st), 0);
  EXPECT_EQ(st.directory, 1u);
  testing::internal::CaptureStderr();
  // "/tov-recomp/Tov/settings.reg" takes 28 characters and a terminator, so room for 20 after the
  // base is too little.
  EXPECT_EQ(tov_host_settings_path(path, std::strlen(here) + 20), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[tov] settings path is too long\n");
}

TEST(HostServices, ClockAndDelay) {
  const u32 a = tov_host_ticks_ms();
  tov_host_delay(20);
  // One millisecond of slack covers the rounding of the tick count. The unsigned difference stays
  // right even if the counter wraps between the readings.
  EXPECT_GE(tov_host_ticks_ms() - a, 19u);
}

TEST(HostServices, ScreenshotIsABmpOfThePicture) {
  temp_dir t;
  // 3 x 2 pixels with a padded pitch of 8 bytes.
  const std::vector<u16> pixels = {0xF800, 0x07E0, 0x001F, 0xDEAD, 0xFFFF, 0x0000, 0x8410, 0xBEEF};
  const std::string path = t.file("shot.bmp");
  ASSERT_EQ(tov_host_screenshot(path.c_str(), pixels.data(), 3, 2, 8), 0);
  SDL_Surface* back = SDL_LoadBMP(path.c_str());
  ASSERT_NE(back, nullptr) << SDL_GetError();
  // The file may load in another pixel format, so it is converted back to RGB565 before the values
  // are compared exactly.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(back, SDL_PIXELFORMAT_RGB565, 0);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(rgb->w, 3);
  EXPECT_EQ(rgb->h, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      // The pitch is in bytes, so the row is found on a byte pointer before the cast to 16-bit
      // pixels.
      const u16 got = reinterpret_cast<const u16*>(static_cast<const u8*>(rgb->pixels) + y * rgb->pitch)[x];
      // A source row is 8 / 2 = 4 words long, so row 1 starts at index 4. 0xDEAD and 0xBEEF are
      // padding at indexes 3 and 7 and must not show up in the picture.
      EXPECT_EQ(got, pixels[y * 4 + x]) << x << "," << y;
    }
  SDL_FreeSurface(rgb);
  SDL_FreeSurface(back);

  testing::internal::CaptureStderr();
  EXPECT_EQ(tov_host_screenshot(t.file("no/dir.bmp").c_str(), pixels.data(), 3, 2, 8), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[tov] cannot save screenshot " + t.file("no/dir.bmp") + ": No such file or directory\n");
}

// A RIFF WAVE file of PCM data.
std::string wav(u16 channels, u32 rate, u16 bits, const std::string& data) {
  // Writes the lowest n bytes of v, lowest first, as RIFF requires: 11025 is 0x2B11 and becomes 11
  // 2B.
  auto le = [](u32 v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  const u16 align = static_cast<u16>(channels * bits / 8);
  // These fields add up to 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes, the size written before them in the
  // body; the leading 1 marks plain PCM.
  std::string fmt =
      le(1, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) + le(align, 2) + le(bits, 2);
  std::string body =
      "WAVE" + std::string("fmt ") + le(16, 4) + fmt + "data" + le(static_cast<u32>(data.size()), 4) + data;
  // The RIFF size counts everything after itself: for four data bytes 4 + 8 + 16 + 8 + 4 = 40.
  return "RIFF" + le(static_cast<u32>(body.size()), 4) + body;
}

TEST(HostServices, WaveBecomes16BitSamples) {
  temp_dir t;
  // The length is given because the samples contain a zero byte, which would end a plain C string
  // early.
  const std::string file = wav(1, 11025, 8, std::string("\x80\xff\x00\x40", 4));
  t.write("a.wav", file);
  // The same file goes in once by path and once from memory, with the other source null, and must
  // decode alike.
  for (int from_memory = 0; from_memory < 2; ++from_memory) {
    SCOPED_TRACE(from_memory);
    tov_wave_pcm pcm{};
    const int r = from_memory ? tov_host_load_wave(nullptr, file.data(), file.size(), &pcm)
                              : tov_host_load_wave(t.file("a.wav").c_str(), nullptr, 0, &pcm);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(pcm.channels, 1u);
    EXPECT_EQ(pcm.rate, 11025u);
    ASSERT_EQ(pcm.frames, 4u);
    // Unsigned 8-bit samples centred on 0x80, scaled to the 16-bit range.
    const int expected[4] = {0, 0x7F00, -32768, -16384};
    // For 0xFF the value is (255 - 128) * 256 = 0x7F00. The tolerance of 256 is one 8-bit step, so
    // a converter that stretches the range a little differently still passes.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(pcm.samples[i], expected[i], 256) << i;
    // The samples are handed to the caller, who releases them with free.
    std::free(pcm.samples);
  }

  struct bad {
    const char* path;
    const void* memory;
    u64 size;
    const char* line;
  };
  const std::string three = wav(3, 22050, 8, std::string(6, '\1'));
  // In order: no source, both sources at once, a size one above the signed 32-bit limit, and three
  // channels. The third buffer is far shorter than the size claimed for it, so the refusal has to
  // come before it is read.
  const bad cases[] = {
      {nullptr, nullptr, 0, "[audio] invalid WAV source\n"},
      {"x.wav", file.data(), file.size(), "[audio] invalid WAV source\n"},
      {nullptr, file.data(), 0x80000000ull, "[audio] invalid WAV source\n"},
      {nullptr, three.data(), three.size(), "[audio] unsupported WAV format or length\n"},
  };
  for (const bad& c : cases) {
    SCOPED_TRACE(c.line);
    tov_wave_pcm pcm{};
    testing::internal::CaptureStderr();
    EXPECT_EQ(tov_host_load_wave(c.path, c.memory, c.size, &pcm), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
  }
  tov_wave_pcm pcm{};
  testing::internal::CaptureStderr();
  EXPECT_EQ(tov_host_load_wave(t.file("missing.wav").c_str(), nullptr, 0, &pcm), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("[audio] cannot load WAV: ", 0), 0u);
}

}  // namespace
