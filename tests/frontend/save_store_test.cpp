// The deck store: the file format and its checks, atomic changes, and the password rule, which
// accepts exactly what the game's encoder spells.
#include "frontend/save_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "fixtures/pe_build.h"
#include "game/flow/progress.h"
#include "support/process.h"

namespace {

using namespace frontend_test;

// The pointer lasts only as long as the string does. c_str() guarantees a 0 after the last letter,
// so an eight-letter password already reads as a full nine-byte slot.
const u8* bytes_of(const std::string& s) { return reinterpret_cast<const u8*>(s.c_str()); }

// A deck file image with the given slots (nine bytes each, "" for an empty one).
std::string deck_file(const std::string (&slots)[3]) {
  std::string f = "TOVDECK1";
  for (const std::string& s : slots) {
    std::string slot = s;
    // An eight-letter password gains its terminator here and an empty string becomes nine zero
    // bytes, so slot i starts at offset 8 + 9 * i.
    slot.resize(9, '\0');
    f += slot;
  }
  // The checksum covers the 8 magic bytes and the 27 slot bytes, 35 in all. It is appended low
  // byte first, which makes the file 39 bytes long.
  const u32 crc = tov_crc32(f.data(), f.size());
  for (int i = 0; i < 4; ++i) f += static_cast<char>(crc >> (8 * i));
  return f;
}

// Each test has its own temporary folder and a zeroed store, but open() reuses that store, so a
// test can follow it through failed and repeated opens. Password b sets every field to the highest
// value the encoder writes, while a uses middling ones.
class DeckStore : public FrontendTest {
 protected:
  std::string path() const { return dir.file("passwords.sav"); }
  int open(std::string* err = nullptr) {
    // The store reports failures on stderr. Capturing them keeps the test log quiet and lets a
    // caller compare the exact line.
    testing::internal::CaptureStderr();
    const int r = tov_save_store_open(&store, path().c_str());
    const std::string e = testing::internal::GetCapturedStderr();
    if (err) *err = e;
    return r;
  }
  tov_test::temp_dir dir;
  tov_deck_store store{};
  const std::string a = encode_password(2, 7, 3, 5, 9, 1);
  const std::string b = encode_password(6, 18, 8, 15, 31, 2);
};

TEST_F(DeckStore, TheChecksumIsPythonsCrc32) {
  ASSERT_EQ(open(), 0);
  ASSERT_EQ(tov_save_store_write(&store, 1, bytes_of(a)), 0);
  const std::string file = tov_test::read_file(path());
  ASSERT_EQ(file.size(), 39u);
  EXPECT_EQ(file, deck_file({"", a, ""}));
  // deck_file() computes its checksum with tov_crc32 too, so the comparison above could not notice
  // a wrong algorithm. Python's zlib gives an independent value for the same 35 bytes.
  const tov_test::process_result py = tov_test::run_process(
      {tov_test::find_tool("python3"), "-c",
       "import sys,zlib; d=open(sys.argv[1],'rb').read(); print(zlib.crc32(d[:35]))", path()});
  ASSERT_EQ(py.status, 0) << py.err;
  // Each char goes through u8 first, since a signed char of 0x80 or more would spread its sign
  // over the higher bytes. The top byte is widened to u32 before its shift so that it cannot
  // overflow an int.
  const u32 stored = static_cast<u8>(file[35]) | static_cast<u8>(file[36]) << 8 |
                     static_cast<u8>(file[37]) << 16 | static_cast<u32>(static_cast<u8>(file[38])) << 24;
  EXPECT_EQ(std::to_string(stored) + "\n", py.out);
}

TEST_F(DeckStore, DamagedFilesAreRefusedAndLeftUntouched) {
  const std::string good = deck_file({a, "", b});
  std::string flipped = good;
  // Offset 20 is the fourth byte of the empty slot 1 (8 + 9 + 3). The checksum is left stale, and
  // the expected error shows that it is checked before the slots are.
  flipped[20] ^= 0x04;
  std::string stray_ninth = deck_file({a, "", ""});
  // Offset 25 is the last byte of slot 1, whose first byte stays 0: a slot counts as empty only if
  // its other bytes are zero as well.
  stray_ninth[8 + 9 + 8] = 1;
  // Refresh the checksum so that only the slot is wrong.
  auto fix_crc = [](std::string f) {
    const u32 crc = tov_crc32(f.data(), 35);
    for (int i = 0; i < 4; ++i) f[35 + i] = static_cast<char>(crc >> (8 * i));
    return f;
  };
  std::string wrong_magic = good;
  wrong_magic[7] = '2';
  std::string bad_password = deck_file({a, "", b});
  // Offset 28 is the third letter of slot 2, the first one after the two check letters. Picking B
  // or C by the present letter makes sure that it really changes, so the check letters no longer
  // fit.
  bad_password[8 + 18 + 2] = bad_password[8 + 18 + 2] == 'B' ? 'C' : 'B';
  struct damaged {
    const char* name;
    std::string bytes, error;
  };
  const damaged cases[] = {
      {"flipped_bit", flipped, "save checksum mismatch; original file left untouched"},
      {"38_bytes", good.substr(0, 38), "invalid save file; original file left untouched"},
      {"40_bytes", good + "x", "invalid save file; original file left untouched"},
      {"empty", "", "invalid save file; original file left untouched"},
      {"wrong_magic", fix_crc(wrong_magic), "invalid save file; original file left untouched"},
      {"stray_ninth_byte", fix_crc(stray_ninth), "invalid empty save slot"},
      {"invalid_password", fix_crc(bad_password), "invalid saved password"},
  };
  for (const damaged& c : cases) {
    dir.write("passwords.sav", c.bytes);
    std::string err;
    EXPECT_EQ(open(&err), -1) << c.name;
    EXPECT_STREQ(store.error, c.error.c_str()) << c.name;
    EXPECT_EQ(err, "[saves] " + path() + ": " + c.error + "\n") << c.name;
    // After a failed open the store must also refuse changes, otherwise an erase would replace the
    // damaged file with a fresh one.
    EXPECT_EQ(tov_save_store_erase(&store, 0), -1) << c.name;
    EXPECT_STREQ(store.error, "save store unavailable; original file left untouched") << c.name;
    EXPECT_EQ(tov_test::read_file(path()), c.bytes) << c.name;
  }
  // The same store opens a good file after all those failures, so an earlier error does not stick.
  dir.write("passwords.sav", good);
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(store.slots[2].bytes)), b);
}

TEST_F(DeckStore, NeitherAFolderNorAFifoIsReadOrWaitedFor) {
  // A plain blocking open of a FIFO for reading waits until a writer appears, and here none ever
  // does. A store that did so would hang this test instead of failing it.
  ASSERT_EQ(mkfifo(path().c_str(), 0600), 0);
  std::string err;
  EXPECT_EQ(open(&err), -1);
  EXPECT_STREQ(store.error, "cannot read saves: not a regular file");
  ASSERT_EQ(std::remove(path().c_str()), 0);
  ASSERT_EQ(mkdir(path().c_str(), 0700), 0);
  EXPECT_EQ(open(&err), -1);
  EXPECT_STREQ(store.error, "cannot read saves: not a regular file");
}

TEST_F(DeckStore, AMissingFileIsMadeAtTheFirstChange) {
  ASSERT_EQ(open(), 0);
  for (const tov_deck_slot& s : store.slots) EXPECT_EQ(s.bytes[0], 0);
  struct stat st;
  // Opening alone creates nothing. The same check after the three refused calls below shows that
  // they leave no file behind either.
  EXPECT_NE(stat(path().c_str(), &st), 0);
  std::string err;
  testing::internal::CaptureStderr();
  EXPECT_EQ(tov_save_store_copy(&store, 0, 1), -1);  // an empty deck
  EXPECT_STREQ(store.error, "cannot copy an empty deck");
  EXPECT_EQ(tov_save_store_erase(&store, 3), -1);
  EXPECT_STREQ(store.error, "invalid save slot");
  std::string nine = a;
  nine.push_back('X');  // the ninth byte is not 0
  EXPECT_EQ(tov_save_store_write(&store, 0, bytes_of(nine)), -1);
  EXPECT_STREQ(store.error, "invalid checkpoint password");
  testing::internal::GetCapturedStderr();
  EXPECT_NE(stat(path().c_str(), &st), 0);
  ASSERT_EQ(tov_save_store_write(&store, 0, bytes_of(a)), 0);
  EXPECT_STREQ(store.error, "");
  EXPECT_EQ(tov_test::read_file(path()), deck_file({a, "", ""}));
  // Copy onto itself, or from an empty deck: refused, the file as it was.
  testing::internal::CaptureStderr();
  EXPECT_EQ(tov_save_store_copy(&store, 0, 0), -1);
  EXPECT_STREQ(store.error, "invalid copy destination");
  // Deck 2 is still empty and index 3 is past the last deck, so one call fails on its source and
  // the other on its destination.
  EXPECT_EQ(tov_save_store_copy(&store, 2, 0), -1);
  EXPECT_EQ(tov_save_store_copy(&store, 0, 3), -1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(tov_test::read_file(path()), deck_file({a, "", ""}));
  ASSERT_EQ(tov_save_store_copy(&store, 0, 2), 0);
  ASSERT_EQ(tov_save_store_write(&store, 0, bytes_of(b)), 0);
  ASSERT_EQ(tov_save_store_erase(&store, 2), 0);
  EXPECT_EQ(tov_test::read_file(path()), deck_file({b, "", ""}));
  // What was written opens again.
  tov_deck_store again{};
  ASSERT_EQ(tov_save_store_open(&again, path().c_str()), 0);
  // All nine bytes of each slot are compared, so leftovers of the erased password behind a zero
  // first byte would show up here.
  EXPECT_EQ(std::memcmp(again.slots, store.slots, sizeof store.slots), 0);
}

TEST_F(DeckStore, AFailedCommitKeepsTheSlotsAndTheFile) {
  // The store's folder goes away after the open: nothing can be created beside the file.
  const std::string folder = dir.file("gone");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string file = folder + "/passwords.sav";
  ASSERT_EQ(tov_save_store_open(&store, file.c_str()), 0);
  // rmdir succeeds only on an empty folder, so this step also relies on the open having created no
  // file in it.
  ASSERT_EQ(rmdir(folder.c_str()), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(tov_save_store_write(&store, 1, bytes_of(b)), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string(store.error).rfind("cannot create save: ", 0), 0u) << store.error;
  EXPECT_EQ(err, "[saves] " + file + ": " + store.error + "\n");
  // The slot in memory is still empty: a change counts only once it has been committed to the
  // file.
  EXPECT_EQ(store.slots[1].bytes[0], 0);
}

TEST_F(DeckStore, TooLongAPathIsRefused) {
  const std::string longest(4096, 'a');
  testing::internal::CaptureStderr();
  EXPECT_EQ(tov_save_store_open(&store, longest.c_str()), -1);
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(store.error, "save path is too long");
}

// The letters' values as one 24-bit number: letters 3..8, four bits each.
u32 payload_index(const std::string& p) {
  u32 idx = 0;
  // The first payload letter ends up in bits 20 to 23 and the last in bits 0 to 3, the order in
  // which the exhaustive loop below unpacks them. A letter outside the alphabet would make strchr
  // return null, so pass only encoder output.
  for (int i = 2; i < 8; ++i)
    idx = idx << 4 | static_cast<u32>(std::strchr(kPasswordAlphabet, p[i]) - kPasswordAlphabet);
  return idx;
}

// The payloads the encoder writes, from its field table: hub 0..6, course 0..18, bonus count
// 0..8, four gate bits, extra 0..31, level 8 0..2, the last bit clear. The check accepts these
// and nothing else the letters can spell.
TEST_F(DeckStore, TheCheckAcceptsExactlyTheEncodersOutputs) {
  // One flag for each of the 16,777,216 possible payloads.
  std::vector<bool> produced(1u << 24);
  u32 count = 0;
  for (u32 hub = 0; hub <= 6; ++hub)
    for (u32 course = 0; course <= 18; ++course)
      for (u32 bonus = 0; bonus <= 8; ++bonus)
        for (u32 gates = 0; gates < 16; ++gates)
          for (u32 extra = 0; extra < 32; ++extra)
            for (u32 level8 = 0; level8 <= 2; ++level8) {
              const std::string p = encode_password(hub, course, bonus, gates, extra, level8);
              produced[payload_index(p)] = true;
              ++count;
              // The level count is compared only where gates and extra are zero; there it equals
              // the course, whatever the hub, bonus count and level 8 field are.
              if (gates == 0 && extra == 0) {
                ASSERT_EQ(tov_password_levels(bytes_of(p)), course);
              }
            }
  // This counts encodings, 1,838,592 of them, not distinct payloads. Together with zero
  // mismatches, the final comparison with accepted also proves that no two field combinations
  // share a payload.
  ASSERT_EQ(count, 7u * 19 * 9 * 16 * 32 * 3);
  u32 accepted = 0, mismatches = 0;
  u8 p[9] = {};
  for (u32 idx = 0; idx < (1u << 24); ++idx) {
    u32 sum = 0;
    for (int i = 0; i < 6; ++i) {
      p[2 + i] = static_cast<u8>(kPasswordAlphabet[(idx >> (20 - 4 * i)) & 15]);
      sum += p[2 + i];
    }
    // The check letters spell the sum of the six character codes modulo 256, low four bits first.
    // A sum of 421 gives 421 % 16 = 5 and 26 % 16 = 10, so alphabet entries 5 and 10. With them
    // always right, only the payload can decide the result.
    p[0] = static_cast<u8>(kPasswordAlphabet[sum % 16]);
    p[1] = static_cast<u8>(kPasswordAlphabet[(sum / 16) % 16]);
    const int valid = tov_password_valid(p);
    accepted += static_cast<u32>(valid);
    // Mismatches are counted rather than asserted one by one, so a broken rule gives one failure
    // instead of possibly millions.
    if (valid != static_cast<int>(produced[idx])) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_EQ(accepted, count);
}

// A level-8 field of 3 and the unused last bit: the game takes such a typed code, the decks
// neither store it nor open a file that holds it.
TEST_F(DeckStore, CodesTheEncoderNeverWritesStayOutOfTheDecks) {
  struct row {
    const char* name;
    u8 byte2;
  };
  // The third byte holds extra in its top five bits, level 8 in the next two and the unused bit
  // last. The final row sets all of them: 248 + 6 + 1 = 255.
  const row rows[] = {{"level8_3", 3 << 1},
                      {"last_bit", 1 << 1 | 1},
                      {"both", 3 << 1 | 1},
                      {"both_extra_31", 31 << 3 | 3 << 1 | 1}};
  const u32 code = scratch(16);
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The first two bytes are ordinary: hub 4 with course 7, then bonus count 2 with gates 9. Only
    // the third byte can be the reason for a refusal.
    const std::string p = spell_password(4 << 5 | 7, 2 << 4 | 9, r.byte2);
    guest_copy_in(code, p.c_str(), 9);
    EXPECT_EQ(password_validate(code), 1u);
    EXPECT_EQ(tov_password_valid(bytes_of(p)), 0);
    EXPECT_EQ(tov_password_levels(bytes_of(p)), 0u);
    // The row before left its deck file here. Without the removal this open would fail on it.
    std::remove(path().c_str());
    ASSERT_EQ(open(), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(tov_save_store_write(&store, 1, bytes_of(p)), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(store.error, "invalid checkpoint password");
    struct stat st;
    EXPECT_NE(stat(path().c_str(), &st), 0);
    // The checksum is right and both neighbours are valid, yet one bad slot is enough to refuse
    // the whole file.
    const std::string file = deck_file({a, p, b});
    dir.write("passwords.sav", file);
    EXPECT_EQ(open(), -1);
    EXPECT_STREQ(store.error, "invalid saved password");
    EXPECT_EQ(tov_test::read_file(path()), file);
  }
  // The same decks with the encoder's spelling open as they did.
  dir.write("passwords.sav", deck_file({a, encode_password(4, 7, 2, 9, 0, 0), b}));
  ASSERT_EQ(open(), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(store.slots[1].bytes)), encode_password(4, 7, 2, 9, 0, 0));
}

TEST_F(DeckStore, TheCheckRefusesWrongLettersAndTerminators) {
  const std::string p = encode_password(3, 4, 1, 2, 3, 0);
  ASSERT_TRUE(tov_password_valid(bytes_of(p)));
  EXPECT_EQ(tov_password_levels(bytes_of(p)), 4u);
  std::vector<std::string> wrong;
  for (int i : {0, 1}) {
    std::string w = p;
    // Each check letter moves on to the next in the alphabet. Z is the last one and would yield
    // the string's terminator, so it becomes Y instead.
    w[i] = w[i] == 'Z' ? 'Y' : static_cast<char>(std::strchr(kPasswordAlphabet, w[i])[1]);
    wrong.push_back(w);
  }
  std::string lower = p;
  // Adding 32 turns an ASCII capital into its small letter, which the check must not fold back.
  lower[4] = static_cast<char>(lower[4] + 32);
  wrong.push_back(lower);
  std::string vowel = p;
  vowel[5] = 'A';
  wrong.push_back(vowel);
  wrong.push_back("AAAAAAAA");
  // An empty slot's bytes are no valid password, so the store has to recognise empty slots
  // separately.
  wrong.push_back(std::string(8, '\0'));
  for (const std::string& w : wrong) {
    EXPECT_EQ(tov_password_valid(bytes_of(w)), 0) << w;
    EXPECT_EQ(tov_password_levels(bytes_of(w)), 0u) << w;
  }
  u8 ninth[9];
  std::memcpy(ninth, p.c_str(), 9);
  // The eight letters stay valid and only the terminator is wrong, so the check has to read the
  // ninth byte as well.
  ninth[8] = 'B';
  EXPECT_EQ(tov_password_valid(ninth), 0);
}

}  // namespace
