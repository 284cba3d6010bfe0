// The environment block, date and time pictures, system folders, drives, computer name and the
// standard handles.
#include <cstring>
#include <ctime>
#include <sstream>

#include "k32_fixture.h"
#include "support/process.h"

namespace {

using k32_test::K32;
using K32Env = K32;

std::string block_text(u32 block) {
  // Entries up to and including the empty one.
  u32 n = 0;
  while (rd8(block + n) != 0 || rd8(block + n + 1) != 0) ++n;
  return std::string(guest_str(block), n + 2);
}

TEST_F(K32Env, InitialBlockAndLookups) {
  const u32 block = k_GetEnvironmentStrings();
  ASSERT_NE(block, 0u);
  EXPECT_EQ(k_GetEnvironmentStrings(), block);  // the block itself, not a copy
  EXPECT_EQ(block_text(block),
            std::string("PATH=C:\\WINDOWS\\SYSTEM32;C:\\WINDOWS\0WINDIR=C:\\WINDOWS\0\0", 55));
  EXPECT_EQ(k_FreeEnvironmentStringsA(block), 1u);
  EXPECT_EQ(k_GetEnvironmentStrings(), block);
  EXPECT_EQ(hle_heap_size(guest_host(block)), 4096u);

  struct row {
    const char* name;
    u32 size, result, last_error;
    const char* written;  // null: nothing written
  };
  const row rows[] = {
      {"windir", 64, 10, 0, "C:\\WINDOWS"},
      {"WinDir", 11, 10, 0, "C:\\WINDOWS"},
      {"windir", 10, 11, 0, nullptr},
      {"windir", 0, 11, 0, nullptr},
      {"path", 64, 30, 0, "C:\\WINDOWS\\SYSTEM32;C:\\WINDOWS"},
      {"WIN", 64, 0, 203, nullptr},  // "WIN" is followed by "D", not "="
      {"PATH=", 64, 0, 203, nullptr},
      {"", 64, 0, 203, nullptr},
      {"TEMP", 64, 0, 203, nullptr},
  };
  for (const row& r : rows) {
    hle_set_last_error(0);
    const u32 d = buf(64);
    EXPECT_EQ(k_GetEnvironmentVariableA(str(r.name), d, r.size), r.result) << r.name;
    EXPECT_EQ(hle_get_last_error(), r.last_error) << r.name;
    const u32 n = r.written ? static_cast<u32>(std::strlen(r.written)) + 1 : 0;
    if (r.written) {
      EXPECT_EQ(bytes(d, n), std::string(r.written, n)) << r.name;
    }
    EXPECT_TRUE(untouched_from(d, n, 64)) << r.name;
  }
  hle_set_last_error(0);
  EXPECT_EQ(k_GetEnvironmentVariableA(0, buf(8), 8), 0u);
  EXPECT_EQ(hle_get_last_error(), 203u);
  EXPECT_EQ(k_GetEnvironmentVariableA(str("windir"), 0, 64), 11u);
  EXPECT_EQ(k_GetEnvironmentStringsW(), 0u);
  EXPECT_EQ(hle_get_last_error(), 120u);
}

TEST_F(K32Env, SetReplacesAppendsAndRemovesInPlace) {
  const u32 block = k_GetEnvironmentStrings();
  EXPECT_EQ(k_SetEnvironmentVariableA(str("Path"), str("X")), 1u);
  EXPECT_EQ(block_text(block), std::string("WINDIR=C:\\WINDOWS\0Path=X\0\0", 26));
  EXPECT_EQ(k_SetEnvironmentVariableA(str("NEW"), str("")), 1u);
  EXPECT_EQ(k_SetEnvironmentVariableA(str("WINDIR"), 0), 1u);
  EXPECT_EQ(block_text(block), std::string("Path=X\0NEW=\0\0", 13));
  EXPECT_EQ(k_SetEnvironmentVariableA(0, str("Y")), 1u);
  EXPECT_EQ(block_text(block), std::string("Path=X\0NEW=\0\0", 13));
  const u32 d = buf(8);
  EXPECT_EQ(k_GetEnvironmentVariableA(str("new"), d, 8), 0u);  // an empty value is found
  EXPECT_EQ(hle_get_last_error(), 0u);
  EXPECT_EQ(bytes(d, 1), std::string("\0", 1));
  EXPECT_EQ(k_GetEnvironmentStrings(), block);
  // The rest of the block is cleared by the rebuild.
  EXPECT_EQ(std::string(guest_str(block) + 13, 4096 - 13), std::string(4096 - 13, '\0'));
}

TEST_F(K32Env, TheBlockNeverGrowsBeyond4095Bytes) {
  const u32 block = k_GetEnvironmentStrings();
  const u32 used = 55;  // initial entries and the final NUL
  // "BIG=" + value + NUL, then the final NUL: exactly 4,095 bytes fit.
  const std::string fits(4095 - used - 4 - 1, 'v');
  EXPECT_EQ(k_SetEnvironmentVariableA(str("BIG"), str(fits)), 1u);
  EXPECT_EQ(block_text(block).size(), 4095u);
  EXPECT_EQ(k_GetEnvironmentVariableA(str("BIG"), 0, 0), static_cast<u32>(fits.size()) + 1);
  // One byte more does not fit: the variable ends up removed, nothing is added.
  EXPECT_EQ(k_SetEnvironmentVariableA(str("BIG"), str(fits + "v")), 1u);
  EXPECT_EQ(block_text(block),
            std::string("PATH=C:\\WINDOWS\\SYSTEM32;C:\\WINDOWS\0WINDIR=C:\\WINDOWS\0\0", 55));
  EXPECT_EQ(k_GetEnvironmentVariableA(str("BIG"), 0, 0), 0u);
  EXPECT_EQ(hle_get_last_error(), 203u);
}

struct systime {
  u16 year, month, dow, day, hour, minute, second;
};

u32 guest_time(const systime& t) {
  const u32 a = hle_alloc_guest(16);
  const u16 f[8] = {t.year, t.month, t.dow, t.day, t.hour, t.minute, t.second, 999};
  guest_copy_in(a, f, sizeof f);
  return a;
}

TEST_F(K32Env, DateAndTimePictures) {
  struct row {
    bool date;
    systime t;
    u32 flags;
    const char* picture;  // null: the default picture
    const char* want;
  };
  const systime d1995{1995, 3, 2, 7, 13, 5, 9};
  const row rows[] = {
      {true, d1995, 0, nullptr, "3/7/1995"},
      {true, d1995, 2, nullptr, "Tuesday, March 07, 1995"},
      {true, d1995, 1, nullptr, "3/7/1995"},  // DATE_SHORTDATE and other flags: the short picture
      {true, d1995, 2, "ddd dd MMM yy", "Tue 07 Mar 95"},
      {true, d1995, 0, "'day' d", "day 7"},
      {true, d1995, 0, "dddddd MMMMM yyyyy y", "Tuesday March 1995 95"},
      {true, {5, 12, 0, 31, 0, 0, 0}, 0, "yyy/yy/y MMM ddd", "0005/05/05 Dec Sun"},
      {true, {2001, 1, 6, 1, 0, 0, 0}, 0, "dddd", "Saturday"},
      {true, d1995, 0, "'it''s' d", "its 7"},  // two quoted parts
      {true, d1995, 0, "'open d", "open d"},   // no closing quote: to the end
      {true, d1995, 0, "''", ""},
      {true, d1995, 0, "", ""},
      {true, d1995, 0, "d-M//x,,", "7-3//x,,"},
      {false, d1995, 0, nullptr, "1:05:09 PM"},
      {false, {1995, 3, 2, 7, 0, 30, 0}, 0, nullptr, "12:30:00 AM"},
      {false, {1995, 3, 2, 7, 12, 0, 5}, 0, nullptr, "12:00:05 PM"},
      {false, d1995, 0, "HH.mm t", "13.05 P"},
      {false, {1995, 3, 2, 7, 9, 7, 3}, 0, "hh:mm:ss tt", "09:07:03 AM"},
      {false, d1995, 0, "hhh HHH mmm sss ttt", "1 13 5 9 PM"},
      {false, {1995, 3, 2, 7, 23, 59, 59}, 0, "H:m:s t", "23:59:59 P"},
      {false, d1995, 0x0F, "d/M/yy", "7/3/95"},  // the date tokens work in a time picture
      {true, d1995, 0, "h:mm tt", "1:05 PM"},    // and the time tokens in a date picture
  };
  for (const row& r : rows) {
    const u32 t = guest_time(r.t);
    const u32 pic = r.picture ? str(r.picture) : 0;
    const u32 n = static_cast<u32>(std::strlen(r.want)) + 1;
    const u32 d = buf(64);
    auto call = [&](u32 dst, i32 size) {
      return r.date ? k_GetDateFormatA(0x409, r.flags, t, pic, dst, size)
                    : k_GetTimeFormatA(0x409, r.flags, t, pic, dst, size);
    };
    const char* what = r.picture ? r.picture : "(default)";
    EXPECT_EQ(call(0, 0), n) << what;
    EXPECT_EQ(call(d, 64), n) << what;
    EXPECT_EQ(bytes(d, n), std::string(r.want, n)) << what;
    EXPECT_TRUE(untouched_from(d, n, 64)) << what;
  }
}

TEST_F(K32Env, DateFormatSizes) {
  const u32 t = guest_time({1995, 3, 2, 7, 13, 5, 9});
  const u32 d = buf(16);
  EXPECT_EQ(k_GetDateFormatA(0, 0, t, 0, d, 5), 0u);
  EXPECT_EQ(hle_get_last_error(), 122u);
  EXPECT_TRUE(untouched_from(d, 0, 16));
  hle_set_last_error(0);
  EXPECT_EQ(k_GetDateFormatA(0, 0, t, 0, d, 9), 9u);
  EXPECT_EQ(bytes(d, 9), std::string("3/7/1995\0", 9));
  EXPECT_TRUE(untouched_from(d, 9, 16));
  EXPECT_EQ(k_GetTimeFormatA(0, 0, t, 0, d, -1), 0u);
  EXPECT_EQ(hle_get_last_error(), 122u);
  hle_set_last_error(0);
  EXPECT_EQ(k_GetTimeFormatA(0, 0, t, 0, 0, 64), 0u);  // no buffer to write into
  EXPECT_EQ(hle_get_last_error(), 87u);

  // At most 255 characters are kept.
  const u32 long_pic = str(std::string(300, 'x'));
  const u32 big = buf(300);
  EXPECT_EQ(k_GetDateFormatA(0, 0, t, long_pic, big, 300), 256u);
  EXPECT_EQ(bytes(big, 256), std::string(255, 'x') + '\0');
  EXPECT_TRUE(untouched_from(big, 256, 300));
  const u32 names = str(std::string(60, 'd') + " " + std::string(60, 'M') + std::string(250, ' ') + "dd");
  EXPECT_EQ(k_GetDateFormatA(0, 0, t, names, 0, 0), 256u);
}

TEST_F(K32Env, NoTimeMeansTheCurrentLocalTime) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const u32 d = buf(16);
  ASSERT_EQ(k_GetDateFormatA(0, 0, 0, str("yyyy"), d, 16), 5u);
  EXPECT_EQ(std::stoi(guest_str(d)), local.tm_year + 1900);
  ASSERT_GT(k_GetTimeFormatA(0, 0, 0, str("H"), d, 16), 1u);
  const int hour = std::stoi(guest_str(d));
  EXPECT_TRUE(hour == local.tm_hour || hour == (local.tm_hour + 1) % 24) << hour;
}

// Python's datetime writes the reference texts for a few hundred dates and times.
TEST_F(K32Env, PicturesAgreeWithPythonsDatetime) {
  const char* script = R"(
import datetime, random
random.seed(1995)
for i in range(400):
    d = datetime.datetime(random.randint(1000, 9999), random.randint(1, 12), random.randint(1, 28),
                          random.randint(0, 23), random.randint(0, 59), random.randint(0, 59))
    dow = (d.weekday() + 1) % 7
    print(d.year, d.month, dow, d.day, d.hour, d.minute, d.second,
          d.strftime('%A, %B %d, %Y|%-m/%-d/%Y|%a %d %b %y|%-I:%M:%S %p|%H%M%S'), sep='|')
)";
  const tov_test::process_result r = tov_test::run_process({"/usr/bin/env", "python3", "-c", script});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream in(r.out);
  std::string line;
  int checked = 0;
  const u32 p_abbrev = str("ddd dd MMM yy"), p_packed = str("HHmmss"), d = buf(64);
  auto text = [&](u32 n) { return std::string(guest_str(d), n - 1); };
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream ls(line);
    for (std::string part; std::getline(ls, part, '|');) f.push_back(part);
    ASSERT_EQ(f.size(), 12u) << line;
    const systime st{static_cast<u16>(std::stoi(f[0])), static_cast<u16>(std::stoi(f[1])),
                     static_cast<u16>(std::stoi(f[2])), static_cast<u16>(std::stoi(f[3])),
                     static_cast<u16>(std::stoi(f[4])), static_cast<u16>(std::stoi(f[5])),
                     static_cast<u16>(std::stoi(f[6]))};
    const u32 t = guest_time(st);
    EXPECT_EQ(text(k_GetDateFormatA(0, 2, t, 0, d, 64)), f[7]);
    EXPECT_EQ(text(k_GetDateFormatA(0, 0, t, 0, d, 64)), f[8]);
    EXPECT_EQ(text(k_GetDateFormatA(0, 0, t, p_abbrev, d, 64)), f[9]);
    EXPECT_EQ(text(k_GetTimeFormatA(0, 0, t, 0, d, 64)), f[10]);
    EXPECT_EQ(text(k_GetTimeFormatA(0, 0, t, p_packed, d, 64)), f[11]);
    ++checked;
  }
  EXPECT_EQ(checked, 400);
}

TEST_F(K32Env, SystemFoldersAreCutToTheBuffer) {
  struct row {
    const char* what;
    u32 (*call)(u32 buffer, u32 size);
    const char* text;
  };
  const row rows[] = {
      {"GetWindowsDirectoryA", k_GetWindowsDirectoryA, "C:\\WINDOWS"},
      {"GetSystemDirectoryA", k_GetSystemDirectoryA, "C:\\WINDOWS\\SYSTEM32"},
      {"GetTempPathA", [](u32 b, u32 s) { return k_GetTempPathA(s, b); }, "C:\\WINDOWS\\TEMP\\"},
  };
  for (const row& r : rows) {
    const u32 len = static_cast<u32>(std::strlen(r.text));
    for (u32 size : {0u, 1u, 4u, len, len + 1, 64u}) {
      const u32 d = buf(64);
      EXPECT_EQ(r.call(d, size), len) << r.what << " " << size;
      const u32 n = size == 0 ? 0 : std::min(len, size - 1) + 1;
      if (n) {
        EXPECT_EQ(bytes(d, n), std::string(r.text, n - 1) + '\0') << r.what << " " << size;
      }
      EXPECT_TRUE(untouched_from(d, n, 64)) << r.what << " " << size;
    }
    EXPECT_EQ(r.call(0, 64), len) << r.what;
  }
}

TEST_F(K32Env, TemporaryNames) {
  struct row {
    const char *path, *prefix;
    u32 number, result;
    const char* want;
  };
  const row rows[] = {
      {nullptr, "abcdef", 0, 1, ".\\abc0001.TMP"},
      {nullptr, "abcdef", 0x1234, 0x1234, ".\\abc1234.TMP"},
      {"C:\\WINDOWS\\TEMP", "x", 0, 2, "C:\\WINDOWS\\TEMP\\x0002.TMP"},
      {"D:", nullptr, 0xABCDE, 0xABCDE, "D:\\ABCDE.TMP"},
      {".", "ab", 0, 3, ".\\ab0003.TMP"},
  };
  for (const row& r : rows) {
    const u32 d = buf(300);
    EXPECT_EQ(k_GetTempFileNameA(r.path ? str(r.path) : 0, r.prefix ? str(r.prefix) : 0, r.number, d),
              r.result);
    const u32 n = static_cast<u32>(std::strlen(r.want)) + 1;
    EXPECT_EQ(bytes(d, n), std::string(r.want, n));
    EXPECT_TRUE(untouched_from(d, n, 300));
  }
  // A long path is cut to 260 bytes with the NUL.
  const u32 d = buf(300);
  EXPECT_EQ(k_GetTempFileNameA(str(std::string(300, 'p')), str("t"), 7, d), 7u);
  EXPECT_EQ(bytes(d, 260), std::string(259, 'p') + '\0');
  EXPECT_TRUE(untouched_from(d, 260, 300));
}

TEST_F(K32Env, DrivesComputerNameAndStandardHandles) {
  EXPECT_EQ(k_GetLogicalDrives(), 0x02000004u);
  const u32 d = buf(16);
  EXPECT_EQ(k_GetLogicalDriveStringsA(8, d), 9u);
  EXPECT_TRUE(untouched_from(d, 0, 16));
  EXPECT_EQ(k_GetLogicalDriveStringsA(9, d), 8u);
  EXPECT_EQ(bytes(d, 9), std::string("C:\\\0Z:\\\0\0", 9));
  EXPECT_TRUE(untouched_from(d, 9, 16));
  EXPECT_EQ(k_GetLogicalDriveStringsA(9, 0), 9u);

  const u32 name = buf(16), size = hle_alloc_guest(4);
  wr32(size, 5);
  EXPECT_EQ(k_GetComputerNameA(name, size), 0u);
  EXPECT_EQ(rd32(size), 5u);
  EXPECT_TRUE(untouched_from(name, 0, 16));
  wr32(size, 16);
  EXPECT_EQ(k_GetComputerNameA(name, size), 1u);
  EXPECT_EQ(bytes(name, 6), std::string("HLEPC\0", 6));
  EXPECT_TRUE(untouched_from(name, 6, 16));
  EXPECT_EQ(rd32(size), 5u);
  EXPECT_EQ(k_GetComputerNameA(name, 0), 0u);

  struct row {
    u32 which, handle;
  };
  const row handles[] = {{static_cast<u32>(-10), 17},
                         {static_cast<u32>(-11), 18},
                         {static_cast<u32>(-12), 19},
                         {0, 19},
                         {5, 19}};
  for (const row& r : handles) EXPECT_EQ(k_GetStdHandle(r.which), r.handle) << static_cast<i32>(r.which);
  EXPECT_EQ(k_SetStdHandle(static_cast<u32>(-11), 99), 1u);
  EXPECT_EQ(k_GetStdHandle(static_cast<u32>(-11)), 18u);
  EXPECT_EQ(k_SetHandleCount(40), 40u);
  EXPECT_EQ(k_SetHandleCount(0), 0u);
}

}  // namespace
