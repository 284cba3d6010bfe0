// lz32: SZDD files written by mscompress expand to exactly what msexpand produces; plain files
// are served unchanged; damaged files fail cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/guest_mem.h"
#include "runtime/hle_path.h"
#include "runtime/kernel32_file.h"
#include "runtime/lz32.h"
#include "runtime/memory.h"
#include "support/guest.h"
#include "support/process.h"

namespace {

using tov_test::read_file;
using tov_test::run_process;

std::string szdd(u32 size, const std::vector<u8>& stream) {
  std::string s(
      "SZDD\x88\xF0\x27\x33"
      "A_",
      10);
  for (int i = 0; i < 4; ++i) s += static_cast<char>(size >> (8 * i));
  s.append(stream.begin(), stream.end());
  return s;
}

class Lz : public tov_test::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    buf = hle_alloc_guest(kBuf);
    name = hle_alloc_guest(1024);
    ASSERT_NE(buf, 0u);
    ASSERT_NE(name, 0u);
  }
  // Opens a file of the temp dir by its guest name.
  i32 open(const std::string& rel) {
    hle_path_changed();  // the test writes its files behind the path mapping's back
    const std::string path = dir.file(rel);
    guest_copy_in(name, path.c_str(), path.size() + 1);
    return z_LZOpenFileA(name, 0, 0);
  }
  // Everything LZRead serves from the current position, in uneven pieces.
  std::string read_all(i32 h) {
    std::string out;
    for (;;) {
      const i32 n = z_LZRead(h, buf, 4099);
      EXPECT_GE(n, 0);
      if (n <= 0) break;
      out.append(reinterpret_cast<const char*>(guest_host(buf)), static_cast<size_t>(n));
    }
    return out;
  }
  std::string expand_file(const std::string& rel) {
    const i32 h = open(rel);
    EXPECT_GE(h, 1024);
    const std::string out = read_all(h);
    z_LZClose(h);
    return out;
  }

  static constexpr u32 kBuf = 0x10000;
  tov_test::temp_dir dir;
  u32 buf = 0, name = 0;
};

// mscompress writes NAME_ beside NAME; msexpand, given a copy named REF_, writes REF: the judge.
struct compressed {
  std::string rel, reference;
};

compressed compress(const tov_test::temp_dir& dir, const std::string& rel, const std::string& content) {
  dir.write(rel, content);
  const auto c = run_process({"/usr/bin/mscompress", dir.file(rel)});
  EXPECT_EQ(c.status, 0) << c.err;
  dir.write(rel + ".ref_", read_file(dir.file(rel + "_")));
  const auto e = run_process({"/usr/bin/msexpand", dir.file(rel + ".ref_")});
  EXPECT_EQ(e.status, 0) << e.err;
  return {rel + "_", read_file(dir.file(rel + ".ref"))};
}

std::string sample(const std::string& kind) {
  std::mt19937 rng(150);
  std::string s;
  if (kind == "small") return "hello hello hello world\n";
  if (kind == "repetitive") return std::string(200000, 'a') + std::string(70000, ' ') + "end";
  if (kind == "random") {
    for (int i = 0; i < 70000; ++i) s += static_cast<char>(rng());
    return s;
  }
  // "large": text-like data with repeats at every distance the window allows.
  static const char* words[] = {"actor ", "level ", "tile ", "sprite ", "\r\n", "boss ", "camera ", "pad "};
  while (s.size() < 600000) {
    s += words[rng() % 8];
    if (rng() % 50 == 0) s += std::to_string(rng());
  }
  return s;
}

TEST_F(Lz, ExpandsWhatMscompressWroteExactlyAsMsexpand) {
  for (const std::string kind : {"empty", "small", "large", "repetitive", "random"}) {
    SCOPED_TRACE(kind);
    const std::string original = kind == "empty" ? "" : sample(kind);
    const compressed c = compress(dir, kind + ".dat", original);
    // For an empty file mscompress writes one stray literal that msexpand emits although the
    // header announces 0 bytes; the header's size is what counts.
    const std::string packed = read_file(dir.file(c.rel));
    u32 announced;
    std::memcpy(&announced, packed.data() + 10, 4);
    const std::string reference = c.reference.substr(0, announced);
    ASSERT_EQ(reference, original);
    const std::string got = expand_file(c.rel);
    EXPECT_TRUE(got == reference) << got.size() << " bytes for " << reference.size();
  }
}

TEST_F(Lz, ExpanderOnItsOwn) {
  u32 n = 99;
  // Control byte 0xFF and eight literals.
  const std::string lit = szdd(8, {0xFF, '1', '2', '3', '4', '5', '6', '7', '8'});
  u8* out = hle_szdd_expand(reinterpret_cast<const u8*>(lit.data()), static_cast<u32>(lit.size()), &n);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), "12345678");
  std::free(out);
  // A match at the window's start position gives spaces; just behind the write position it
  // repeats the bytes just produced.
  const struct {
    std::vector<u8> stream;
    u32 size;
    std::string expect;
  } cases[] = {
      {{0x00, 0xF0, 0xF0}, 3, "   "},
      {{0x01, 'X', 0xF0, 0xF2}, 6, "XXXXXX"},
      {{0x01, 'X', 0xF0, 0xF2}, 4, "XXXX"},      // the header's size stops the copy
      {{0x01, 'X', 0xF0}, 9, "X"},               // a match without its second byte ends it
      {{0x01, 'X', 0xF0, 0xF2}, 100, "XXXXXX"},  // a short stream serves what it made
  };
  for (const auto& c : cases) {
    const std::string s = szdd(c.size, c.stream);
    out = hle_szdd_expand(reinterpret_cast<const u8*>(s.data()), static_cast<u32>(s.size()), &n);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.expect);
    std::free(out);
  }
  // Not SZDD: too short, another signature, another mode.
  std::string bad = lit;
  bad[8] = 'B';
  const std::string other = "SZDE" + lit.substr(4);
  for (const std::string& s : {lit.substr(0, 13), other, bad})
    EXPECT_EQ(hle_szdd_expand(reinterpret_cast<const u8*>(s.data()), static_cast<u32>(s.size()), &n),
              nullptr);
}

TEST_F(Lz, PlainFileIsServedUnchangedWithSeeks) {
  dir.write("plain.txt", "0123456789");
  const i32 h = open("plain.txt");
  ASSERT_EQ(h, 1024);
  EXPECT_EQ(z_LZSeek(h, 0, 2), 10);
  EXPECT_EQ(z_LZRead(h, buf, 5), 0);  // at the end
  EXPECT_EQ(z_LZSeek(h, -4, 1), 6);
  EXPECT_EQ(z_LZSeek(h, -7, 1), kLzErrorBadValue);
  EXPECT_EQ(z_LZSeek(h, 11, 0), kLzErrorBadValue);
  EXPECT_EQ(z_LZSeek(h, 1, 2), kLzErrorBadValue);
  EXPECT_EQ(read_all(h), "6789");   // the failed seeks left the position alone
  EXPECT_EQ(z_LZSeek(h, 2, 7), 2);  // an unknown origin counts from the start
  EXPECT_EQ(z_LZRead(h, 0, 3), kLzErrorRead);
  EXPECT_EQ(z_LZRead(h, buf, -1), kLzErrorBadValue);
  EXPECT_EQ(z_LZRead(h, buf, 3), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(guest_host(buf)), 3), "234");
  EXPECT_EQ(z_LZClose(h), 0u);
  EXPECT_EQ(z_LZRead(h, buf, 3), kLzErrorBadInHandle);
  EXPECT_EQ(z_LZSeek(h, 0, 0), kLzErrorBadInHandle);
  EXPECT_EQ(z_LZRead(1023, buf, 3), kLzErrorBadInHandle);
  EXPECT_EQ(z_LZRead(1024 + 64, buf, 3), kLzErrorBadInHandle);
}

TEST_F(Lz, OpenFailuresAndSlotLimit) {
  EXPECT_EQ(open("missing.txt"), kLzErrorBadOutHandle);
  EXPECT_EQ(z_LZOpenFileA(0, 0, 0), kLzErrorBadOutHandle);
  dir.write("f", "x");
  for (int i = 0; i < 64; ++i) ASSERT_EQ(open("f"), 1024 + i);
  EXPECT_EQ(open("f"), kLzErrorBadInHandle);
  z_LZClose(1024 + 10);
  EXPECT_EQ(open("f"), 1024 + 10);  // the freed slot is taken again
}

TEST_F(Lz, OfstructIsResetAsOpenFileDoes) {
  dir.write("f", "x");
  hle_path_changed();
  const std::string path = dir.file("f");
  guest_copy_in(name, path.c_str(), path.size() + 1);
  const u32 of = buf;
  guest_fill(of, 0xCC, 200);
  ASSERT_GE(z_LZOpenFileA(name, of, 0), 1024);
  EXPECT_EQ(rd8(of), 136);
  EXPECT_EQ(rd8(of + 1), 1);
  for (u32 i = 2; i < 8; ++i) EXPECT_EQ(rd8(of + i), 0);
  EXPECT_EQ(std::string(guest_str(of + 8)), path.substr(0, 127));
  EXPECT_EQ(rd8(of + 136), 0xCC);
  guest_fill(of, 0xCC, 200);
  EXPECT_EQ(z_LZOpenFileA(0, of, 0), kLzErrorBadOutHandle);
  EXPECT_EQ(rd8(of + 8), 0);
}

TEST_F(Lz, FileTraceNamesExpandedFiles) {
  const compressed c = compress(dir, "t.dat", "trace me, trace me");
  dir.write("p.txt", "plain");
  hle_filetrace_on = 1;
  ::testing::internal::CaptureStderr();
  z_LZClose(open(c.rel));
  z_LZClose(open("p.txt"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  hle_filetrace_on = 0;
  EXPECT_EQ(err, "[file] LZOpenFileA \"" + dir.file(c.rel) + "\" -> 18 bytes (SZDD)\n" +
                     "[file] LZOpenFileA \"" + dir.file("p.txt") + "\" -> 5 bytes\n");
}

// Every truncation and a few hundred corruptions of a real compressed file: the expander never
// reads or writes outside its buffers (the sanitizer build checks), a truncated file serves a
// prefix of the original, and nothing exceeds the header's size.
TEST_F(Lz, DamagedFilesFailCleanly) {
  const std::string original = sample("large").substr(0, 20000);
  const compressed c = compress(dir, "d.dat", original);
  const std::string packed = read_file(dir.file(c.rel));
  ASSERT_GT(packed.size(), 100u);
  for (size_t len = 0; len < packed.size(); len += len < 64 ? 1 : 97) {
    dir.write("cut", packed.substr(0, len));
    const std::string got = expand_file("cut");
    if (len < kSzddHeaderSize) {
      EXPECT_EQ(got, packed.substr(0, len));  // too short for SZDD: served plain
    } else {
      EXPECT_TRUE(got == original.substr(0, got.size())) << "length " << len;
    }
  }
  std::mt19937 rng(1150);
  for (int i = 0; i < 300; ++i) {
    std::string bad = packed;
    for (int k = 0; k < 1 + i % 8; ++k)
      bad[kSzddHeaderSize + rng() % (bad.size() - kSzddHeaderSize)] ^= rng() | 1;
    if (i % 3 == 0) bad[10 + rng() % 4] = static_cast<char>(rng());  // and a wrong size
    u32 n = 0;
    u8* out = hle_szdd_expand(reinterpret_cast<const u8*>(bad.data()), static_cast<u32>(bad.size()), &n);
    ASSERT_NE(out, nullptr);
    u32 claimed;
    std::memcpy(&claimed, bad.data() + 10, 4);
    EXPECT_LE(n, claimed);
    std::free(out);
  }
}

}  // namespace
