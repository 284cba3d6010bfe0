// The deck store: passwords.sav and the password check.
#include "frontend/save_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/game_links.h"
#include "platform/file_io.h"
#include "platform/filesystem.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"

namespace {

// Keeps the password decks in one checksummed file and decides which passwords are acceptable.
// Opening checks the whole file before the store is marked available. Write, copy and erase each
// change a scratch copy of the slots and pass it to commit, which replaces the file and only then
// updates the slots in memory. A failed change therefore leaves the earlier slots standing, with
// the reason in the store's error text.
constexpr char kMagic[8] = {'T', 'O', 'V', 'D', 'E', 'C', 'K', '1'};

int letter_value(u8 c) {
  for (int i = 0; i < 16; ++i) {
    if (static_cast<u8>(kPasswordAlphabet[i]) == c) return i;
  }
  return -1;
}

// The three bytes a password spells (two letters each, low nibble first, XORed with the
// game's table), or false when a letter or a check letter is wrong.
bool password_payload(const u8* p, u8 out[3]) {
  if (p[8] != 0) return false;
  int v[8];
  for (int i = 0; i < 8; ++i) {
    v[i] = letter_value(p[i]);
    if (v[i] < 0) return false;
  }
  u32 sum = 0;
  for (int i = 2; i < 8; ++i) sum += p[i];
  // The first two letters check the sum of the other six character codes, not of their letter
  // values: a sum of 450 needs values 2 and 12 here.
  if (v[0] != static_cast<int>(sum % 16) || v[1] != static_cast<int>((sum / 16) % 16)) return false;
  const u32 table = g_game_links.password_xor_table;
  if (table == 0) hle_fatal("the game's password table is not known to the front end");
  // Letter values 5 and 3 give 5 + 16 * 3 = 53 before the XOR with the table byte.
  for (int j = 0; j < 3; ++j) out[j] = static_cast<u8>((v[2 + 2 * j] + 16 * v[3 + 2 * j]) ^ rd8(table + j));
  return true;
}

// The fields that index the game's level lists stay inside them: hub index 0..6, course 0..18
// and bonus count 0..8. This is all the game's decoder needs.
bool payload_in_lists(const u8 b[3]) { return (b[0] >> 5) <= 6 && (b[0] & 31) <= 18 && (b[1] >> 4) <= 8; }

// What the encoder writes: besides, a level-8 state of 0..2 and the unused last bit clear. A
// typed code may hold the level-8 field's 3 or that bit (the game applies it); a deck never does.
bool payload_encoded(const u8 b[3]) {
  return payload_in_lists(b) && ((b[2] >> 1) & 3) <= 2 && (b[2] & 1) == 0;
}

bool slot_empty(const tov_deck_slot& s) {
  for (u8 b : s.bytes) {
    if (b) return false;
  }
  return true;
}

// Returns -1 in every case, so callers can return its result directly. A format without a
// placeholder ignores the null detail.
int fail(tov_deck_store* store, const char* format, const char* detail = nullptr) {
  std::snprintf(store->error, sizeof store->error, format, detail);
  std::fprintf(stderr, "[saves] %s: %s\n", store->path, store->error);
  return -1;
}

// Reads up to n bytes, retrying interrupted reads; the count, or -1.
i64 read_fully(int fd, u8* out, u64 n) {
  u64 got = 0;
  while (got < n) {
    const i64 r = tov_file_read(fd, out + got, n - got);
    if (r < 0) {
      if (tov_fs_error() == TOV_FS_INTERRUPTED) continue;
      return -1;
    }
    if (r == 0) break;
    got += static_cast<u64>(r);
  }
  return static_cast<i64>(got);
}

int commit(tov_deck_store* store, const tov_deck_slot (&slots)[kDecks]) {
  // A store that failed to open refuses changes here, so a damaged or unreadable file is not
  // replaced by an almost empty one.
  if (!store->available) return fail(store, "save store unavailable; original file left untouched");
  tov_deck_file image;
  std::memcpy(image.magic, kMagic, sizeof kMagic);
  std::memcpy(image.decks, slots, sizeof image.decks);
  const u32 crc = tov_crc32(&image, offsetof(tov_deck_file, crc));
  // Stored low byte first whatever the host's order: 0x12345678 becomes 78 56 34 12.
  for (int i = 0; i < 4; ++i) image.crc[i] = static_cast<u8>(crc >> (8 * i));
  char* temporary = nullptr;
  std::FILE* out = tov_fs_replace_begin(store->path, &temporary);
  if (!out) return fail(store, "cannot create save: %s", tov_fs_error_text());
  std::fwrite(&image, 1, sizeof image, out);  // a short write fails the commit
  const int committed = tov_fs_replace_commit(out, temporary, store->path);
  std::free(temporary);
  if (committed != 0) return fail(store, "cannot commit save: %s", tov_fs_error_text());
  store->error[0] = '\0';
  // Reached only after the file was replaced, so memory does not run ahead of the disk.
  std::memcpy(store->slots, slots, sizeof store->slots);
  return 0;
}

}  // namespace

u32 tov_crc32(const void* data, size_t size) {
  // Built once, on the first call; each entry is one byte value shifted through the reflected
  // polynomial bit by bit.
  static const auto table = [] {
    struct entries {
      u32 v[256];
    } t{};
    for (u32 i = 0; i < 256; ++i) {
      u32 c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t.v[i] = c;
    }
    return t;
  }();
  // Starting from all ones makes leading zero bytes count; with the final inversion, empty input
  // gives 0.
  u32 crc = 0xFFFFFFFFu;
  const u8* p = static_cast<const u8*>(data);
  for (size_t i = 0; i < size; ++i) crc = table.v[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

int tov_password_valid(const u8* password) {
  u8 b[3];
  return password_payload(password, b) && payload_encoded(b) ? 1 : 0;
}

int tov_password_decodable(const u8* password) {
  u8 b[3];
  return password_payload(password, b) && payload_in_lists(b) ? 1 : 0;
}

u32 tov_password_levels(const u8* password) {
  u8 b[3];
  // The low five bits of the first byte hold the count, so 0x4C gives 12. A password that fails
  // the check counts as 0.
  return password_payload(password, b) && payload_encoded(b) ? b[0] & 31u : 0;
}

int tov_save_store_open(tov_deck_store* store, const char* path) {
  *store = {};
  const size_t n = std::strlen(path);
  // Reported without fail, which would print store->path, still empty at this point.
  if (n > kDeckPathMax) {
    std::snprintf(store->error, sizeof store->error, "save path is too long");
    std::fprintf(stderr, "[saves] %.*s: %s\n", static_cast<int>(kDeckPathMax), path, store->error);
    return -1;
  }
  std::memcpy(store->path, path, n + 1);
  // Without blocking: a FIFO of that name must not hang start-up.
  const int fd = tov_file_open(path, TOV_OPEN_READ | TOV_OPEN_NONBLOCK);
  if (fd < 0) {
    // A missing file is a normal first start: the decks are empty, and the first commit creates
    // the file.
    if (tov_fs_error() == TOV_FS_NOT_FOUND) {
      store->available = 1;
      return 0;
    }
    return fail(store, "cannot read saves: %s", tov_fs_error_text());
  }
  tov_file_status st{};
  if (tov_file_stat(fd, &st) != 0) {
    // The error text is fetched and reported before the close, which could change it.
    const char* why = tov_fs_error_text();
    fail(store, "cannot read saves: %s", why);
    tov_file_close(fd);
    return -1;
  }
  if (st.directory || st.special) {
    tov_file_close(fd);
    return fail(store, "cannot read saves: %s", "not a regular file");
  }
  // The spare byte exposes a file that is too long: it reads as kDeckFileSize + 1 bytes and fails
  // the size test.
  u8 bytes[kDeckFileSize + 1];
  const i64 got = read_fully(fd, bytes, sizeof bytes);
  if (got < 0) {
    fail(store, "cannot read saves: %s", tov_fs_error_text());
    tov_file_close(fd);
    return -1;
  }
  if (tov_file_close(fd) != 0) return fail(store, "cannot read saves: %s", tov_fs_error_text());
  tov_deck_file file;
  if (got != kDeckFileSize) return fail(store, "invalid save file; original file left untouched");
  std::memcpy(&file, bytes, sizeof file);
  if (std::memcmp(file.magic, kMagic, sizeof kMagic) != 0)
    return fail(store, "invalid save file; original file left untouched");
  const u32 crc = static_cast<u32>(file.crc[0]) | static_cast<u32>(file.crc[1]) << 8 |
                  static_cast<u32>(file.crc[2]) << 16 | static_cast<u32>(file.crc[3]) << 24;
  if (crc != tov_crc32(&file, offsetof(tov_deck_file, crc)))
    return fail(store, "save checksum mismatch; original file left untouched");
  for (const tov_deck_slot& s : file.decks) {
    // A slot holds either a valid password or nothing but zeros, which lets the menu judge it by
    // its first byte.
    if (s.bytes[0] != 0) {
      if (!tov_password_valid(s.bytes)) return fail(store, "invalid saved password");
    } else if (!slot_empty(s)) {
      return fail(store, "invalid empty save slot");
    }
  }
  // Copied only after every slot has passed, so a bad file leaves no partial decks behind.
  std::memcpy(store->slots, file.decks, sizeof store->slots);
  store->available = 1;
  return 0;
}

int tov_save_store_write(tov_deck_store* store, u32 deck, const u8* password) {
  if (deck >= kDecks) return fail(store, "invalid save slot");
  if (!tov_password_valid(password)) return fail(store, "invalid checkpoint password");
  tov_deck_slot slots[kDecks];
  std::memcpy(slots, store->slots, sizeof slots);
  std::memcpy(slots[deck].bytes, password, kPasswordBytes);
  return commit(store, slots);
}

int tov_save_store_copy(tov_deck_store* store, u32 from, u32 to) {
  if (from >= kDecks || to >= kDecks || from == to) return fail(store, "invalid copy destination");
  // Copying an empty deck is refused, as it would amount to erasing the destination.
  if (slot_empty(store->slots[from])) return fail(store, "cannot copy an empty deck");
  if (!tov_password_valid(store->slots[from].bytes)) return fail(store, "invalid checkpoint password");
  tov_deck_slot slots[kDecks];
  std::memcpy(slots, store->slots, sizeof slots);
  slots[to] = slots[from];
  return commit(store, slots);
}

int tov_save_store_erase(tov_deck_store* store, u32 deck) {
  if (deck >= kDecks) return fail(store, "invalid save slot");
  tov_deck_slot slots[kDecks];
  std::memcpy(slots, store->slots, sizeof slots);
  slots[deck] = {};
  return commit(store, slots);
}
