// The mmio RIFF functions over WAV files written by sox, and over hostile memory files.
#include "hle/winmm/mmio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hle/winmm/riff.h"
#include "runtime/hle_path.h"
#include "runtime/win32_records.h"
#include "support/guest.h"
#include "support/process.h"

namespace {

// The first character goes into the low byte, so the value has the byte order of the file: "RIFF"
// gives 0x46464952. Four characters are read, which is why shorter names are padded, as in "fmt ".
constexpr u32 fourcc(const char* s) {
  return static_cast<u32>(s[0]) | static_cast<u32>(s[1]) << 8 | static_cast<u32>(s[2]) << 16 |
         static_cast<u32>(s[3]) << 24;
}
constexpr u32 kMmioCreate = 0x1000;

// The m_ functions take guest addresses, so the helpers place strings, records and buffers in
// guest memory and hand back u32 addresses or an mmio handle.
class Mmio : public tov_test::GuestTest {
 protected:
  u32 text(const std::string& s) {
    const u32 a = hle_alloc_guest(static_cast<u32>(s.size()) + 1);
    guest_copy_in(a, s.c_str(), s.size() + 1);
    return a;
  }
  // Gives the path of a file in dir with backslashes, the Windows form.
  u32 guest_path(const std::string& rel) {
    std::string s = dir.file(rel);
    for (char& c : s)
      if (c == '/') c = '\\';
    return text(s);
  }
  // A memory file over a guest copy of bytes.
  u32 memory_file(const std::string& bytes) {
    // The spare byte keeps the allocation above zero for empty input; cchBuffer does not count it.
    const u32 data = hle_alloc_guest(static_cast<u32>(bytes.size()) + 1);
    guest_copy_in(data, bytes.data(), bytes.size());
    const u32 info = hle_alloc_guest(sizeof(MMIOINFO));
    MMIOINFO* i = guest_rec<MMIOINFO>(info);
    i->fccIOProc = fourcc("MEM ");
    i->pchBuffer = data;
    i->cchBuffer = static_cast<u32>(bytes.size());
    return m_mmioOpenA(0, info, 0);
  }
  // Makes the record that m_mmioDescend searches with: the id for a plain chunk, the type for a
  // RIFF or LIST search. It then receives the description of the chunk found.
  u32 chunk(u32 id = 0, u32 type = 0) {
    const u32 ck = hle_alloc_guest(sizeof(MMCKINFO));
    guest_rec<MMCKINFO>(ck)->ckid = id;
    guest_rec<MMCKINFO>(ck)->fccType = type;
    return ck;
  }
  // Returns the bytes really delivered, so a read at the end of the file gives a shorter or empty
  // string. A negative result becomes "<error>".
  std::string read(u32 h, u32 n) {
    const u32 buf = hle_alloc_guest(n + 1);
    const i32 got = m_mmioRead(h, buf, static_cast<i32>(n));
    return got < 0 ? "<error>"
                   : std::string(reinterpret_cast<const char*>(guest_host(buf)), static_cast<u32>(got));
  }
  tov_test::temp_dir dir;
};

std::string le(u32 v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
// The size is written as given, not taken from the body, and no pad byte is added. The tests use
// this to build chunks whose headers lie.
std::string ck(const char* id, u32 size, const std::string& body) {
  return std::string(id, 4) + le(size) + body;
}

TEST_F(Mmio, WalksWavFilesMadeBySox) {
  struct {
    const char* name;
    std::vector<std::string> format;  // sox output options
  } cases[] = {
      {"s16 stereo", {"-r", "22050", "-c", "2", "-b", "16"}},
      {"u8 mono, odd data size", {"-r", "11025", "-c", "1", "-b", "8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> make = {"/usr/bin/sox", "-n"};
    make.insert(make.end(), c.format.begin(), c.format.end());
    make.push_back(dir.file("tone.wav"));
    for (const char* a : {"synth", "0.0501", "sine", "440"}) make.push_back(a);
    ASSERT_EQ(tov_test::run_process(make).status, 0);
    // The raw copy holds the samples without a header, which gives an expectation that does not
    // depend on the RIFF code being tested.
    ASSERT_EQ(tov_test::run_process({"/usr/bin/sox", dir.file("tone.wav"), "-t", "raw", dir.file("tone.raw")})
                  .status,
              0);
    hle_path_changed();
    const std::string wav = tov_test::read_file(dir.file("tone.wav"));
    const std::string pcm = tov_test::read_file(dir.file("tone.raw"));

    const u32 h = m_mmioOpenA(guest_path("tone.wav"), 0, 0);
    ASSERT_NE(h, 0u);
    const u32 riff = chunk(0, fourcc("WAVE"));
    ASSERT_EQ(m_mmioDescend(h, riff, 0, kMmioFindRiff), 0u);
    // A RIFF size does not count the eight bytes of its own id and size fields.
    EXPECT_EQ(guest_rec<MMCKINFO>(riff)->cksize, wav.size() - 8);
    const u32 fmt = chunk(fourcc("fmt "));
    ASSERT_EQ(m_mmioDescend(h, fmt, riff, kMmioFindChunk), 0u);
    const std::string f = read(h, guest_rec<MMCKINFO>(fmt)->cksize);
    EXPECT_EQ(f.substr(0, 2), std::string("\x01\x00", 2)) << "PCM";
    // Leaving the chunk moves past its end, so the search for "data" starts at a chunk header.
    ASSERT_EQ(m_mmioAscend(h, fmt, 0), 0u);
    const u32 data = chunk(fourcc("data"));
    ASSERT_EQ(m_mmioDescend(h, data, riff, kMmioFindChunk), 0u);
    EXPECT_EQ(guest_rec<MMCKINFO>(data)->cksize, pcm.size());
    EXPECT_TRUE(read(h, guest_rec<MMCKINFO>(data)->cksize) == pcm) << "sox's own samples";
    ASSERT_EQ(m_mmioAscend(h, data, 0), 0u);
    // The position is already behind the data chunk, so the search runs to the end of the parent
    // and fails.
    EXPECT_EQ(m_mmioDescend(h, chunk(fourcc("none")), riff, kMmioFindChunk), kMMIOERR_CHUNKNOTFOUND);
    EXPECT_EQ(m_mmioClose(h, 0), 0u);
    EXPECT_EQ(m_mmioClose(h, 0), 1u) << "closed";
  }
}

TEST_F(Mmio, HostileChunkSizesAreRefused) {
  // RIFF claiming more than the file holds.
  u32 h = memory_file(ck("RIFF", 1000, "WAVE" + ck("data", 4, "abcd")));
  EXPECT_EQ(m_mmioDescend(h, chunk(0, fourcc("WAVE")), 0, kMmioFindRiff), kMMIOERR_CHUNKNOTFOUND);
  // A seek by 0 from origin 1, the current position, only reports where the file stands.
  EXPECT_EQ(m_mmioSeek(h, 0, 1), 0) << "the position did not move";
  m_mmioClose(h, 0);

  // A chunk size that would wrap the position: neither taken nor skipped backwards.
  const std::string body = "WAVE" + ck("junk", 0xFFFFFFF8u, "") + ck("data", 4, "abcd");
  // The outer size is true here; the lie is in "junk". Its data starts at 20, and 20 + 0xFFFFFFF8
  // wraps to 12, the junk header itself, so a wrapped skip would find the same chunk again.
  h = memory_file(ck("RIFF", static_cast<u32>(body.size()), body));
  const u32 riff = chunk(0, fourcc("WAVE"));
  ASSERT_EQ(m_mmioDescend(h, riff, 0, kMmioFindRiff), 0u);
  EXPECT_EQ(m_mmioDescend(h, chunk(fourcc("data")), riff, kMmioFindChunk), kMMIOERR_CHUNKNOTFOUND);
  EXPECT_EQ(m_mmioDescend(h, chunk(fourcc("junk")), riff, kMmioFindChunk), kMMIOERR_CHUNKNOTFOUND);
  // 12 is the first byte after the RIFF header and its type, so both failed searches put the
  // position back.
  EXPECT_EQ(m_mmioSeek(h, 0, 1), 12);
  // Filled by hand, because the descend above refuses this chunk. The data offset is 20.
  const u32 huge = chunk();
  *guest_rec<MMCKINFO>(huge) = MMCKINFO{fourcc("junk"), 0xFFFFFFF8u, 0, 20, 0};
  EXPECT_EQ(m_mmioAscend(h, huge, 0), kMMIOERR_CHUNKNOTFOUND) << "its end lies past 4 GB";
  m_mmioClose(h, 0);

  // An odd-sized last chunk without its pad byte: it can be entered, nothing lies after it.
  h = memory_file(ck("odd ", 3, "xyz"));
  const u32 odd = chunk(fourcc("odd "));
  ASSERT_EQ(m_mmioDescend(h, odd, 0, kMmioFindChunk), 0u);
  EXPECT_EQ(read(h, 10), "xyz");
  // The padded end would be 8 + 3 + 1 = 12, but the file has 11 bytes, so the position stops at
  // 11.
  ASSERT_EQ(m_mmioAscend(h, odd, 0), 0u);
  EXPECT_EQ(m_mmioSeek(h, 0, 1), 11) << "at most the size";
  m_mmioSeek(h, 0, 0);
  EXPECT_EQ(m_mmioDescend(h, chunk(fourcc("next")), 0, kMmioFindChunk), kMMIOERR_CHUNKNOTFOUND);
  m_mmioClose(h, 0);

  // Fewer than 8 bytes before the parent's end.
  h = memory_file(ck("LIST", 10, "INFO" + ck("a   ", 2, "zz")));
  const u32 list = chunk(0, fourcc("INFO"));
  ASSERT_EQ(m_mmioDescend(h, list, 0, kMmioFindList), 0u);
  // The list ends at 8 + 10 = 18, so five bytes are left from 13. The file itself goes on to 22,
  // which shows that the parent's end sets the limit and not the file's.
  m_mmioSeek(h, 13, 0);
  EXPECT_EQ(m_mmioDescend(h, chunk(), list, 0), kMMIOERR_CHUNKNOTFOUND);
  EXPECT_EQ(m_mmioSeek(h, 0, 1), 13) << "unchanged";
  m_mmioClose(h, 0);
}

TEST_F(Mmio, SeekReadAndInfo) {
  const u32 h = memory_file("0123456789");
  ASSERT_NE(h, 0u);
  EXPECT_EQ(m_mmioSeek(h, 10, 0), 10) << "exactly the size";
  EXPECT_EQ(m_mmioSeek(h, 11, 0), -1);
  EXPECT_EQ(m_mmioSeek(h, -3, 2), 7);
  // From 7 this would lead to -1. The refused seek leaves the position at 7, as the next read
  // shows.
  EXPECT_EQ(m_mmioSeek(h, -8, 1), -1);
  EXPECT_EQ(read(h, 100), "789");
  EXPECT_EQ(read(h, 100), "");
  EXPECT_EQ(m_mmioRead(h, 0, -1), -1);
  EXPECT_EQ(m_mmioWrite(h, 0, 1), -1);

  const u32 info = hle_alloc_guest(sizeof(MMIOINFO));
  m_mmioSeek(h, 4, 0);
  ASSERT_EQ(m_mmioGetInfo(h, info, 0), 0u);
  MMIOINFO* i = guest_rec<MMIOINFO>(info);
  EXPECT_EQ(i->cchBuffer, 10u);
  EXPECT_EQ(i->pchNext, i->pchBuffer + 4);
  EXPECT_EQ(i->pchEndRead, i->pchBuffer + 10);
  EXPECT_EQ(i->hmmio, h);
  i->pchNext = i->pchBuffer + 6;
  // The changed pchNext becomes the file position, so the next read starts at offset 6.
  ASSERT_EQ(m_mmioSetInfo(h, info, 0), 0u);
  EXPECT_EQ(read(h, 1), "6");
  i->pchNext = i->pchBuffer + 500;
  ASSERT_EQ(m_mmioAdvance(h, info, 0), 0u);
  EXPECT_EQ(i->pchNext, i->pchBuffer + 10) << "at most the end";
  EXPECT_EQ(m_mmioGetInfo(0x1234, info, 0), 1u) << "not an mmio handle";
  m_mmioClose(h, 0);
}

TEST_F(Mmio, OpenFailuresAndFourcc) {
  const u32 info = hle_alloc_guest(sizeof(MMIOINFO));
  dir.write("x.wav", "RIFF");
  hle_path_changed();
  // The file exists, yet opening it with the create flag fails and reports the same code as a
  // missing file.
  EXPECT_EQ(m_mmioOpenA(guest_path("x.wav"), info, kMmioCreate), 0u);
  EXPECT_EQ(guest_rec<MMIOINFO>(info)->wErrorRet, kMMIOERR_FILENOTFOUND);
  EXPECT_EQ(m_mmioOpenA(guest_path("missing.wav"), info, 0), 0u);
  EXPECT_EQ(guest_rec<MMIOINFO>(info)->wErrorRet, kMMIOERR_FILENOTFOUND);
  // The record still holds the error of the failed open, so the zero below shows that success
  // clears it.
  const u32 h = m_mmioOpenA(guest_path("x.wav"), info, 0);
  EXPECT_NE(h, 0u);
  EXPECT_EQ(guest_rec<MMIOINFO>(info)->wErrorRet, 0u);
  m_mmioClose(h, 0);

  struct {
    const char* text;
    u32 flags;
    const char* code;
  } cases[] = {{"ab", 0x10, "AB  "}, {"wave", 0x10, "WAVE"}, {"fmt", 0, "fmt "},
               {"", 0, "    "},      {"RIFFX", 0, "RIFF"},   {"a-z", 0x10, "A-Z "}};
  // Flag 0x10 turns letters into capitals and leaves other characters alone. Short text is filled
  // with blanks and long text is cut after four characters.
  for (const auto& c : cases)
    EXPECT_EQ(m_mmioStringToFOURCCA(text(c.text), c.flags), fourcc(c.code)) << c.text;
  // A null address gives four blanks.
  EXPECT_EQ(m_mmioStringToFOURCCA(0, 0), fourcc("    "));
}

}  // namespace
