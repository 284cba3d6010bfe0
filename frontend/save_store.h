// The three "Video Deck" password slots and their file, passwords.sav: a 39-byte image
// (magic, three nine-byte slots, CRC-32) that is checked whole when opened and replaced
// atomically on every change. A damaged or foreign file is never overwritten.
#pragma once

#include <cstddef>

#include "runtime/types.h"

inline constexpr u32 kDecks = 3;
inline constexpr u32 kPasswordBytes = 9;  // eight letters and a zero
inline constexpr u32 kDeckFileSize = 39;
inline constexpr u32 kDeckPathMax = 4095;

#pragma pack(push, 1)
struct tov_deck_slot {
  u8 bytes[kPasswordBytes];  // all zero: an empty deck
};
struct tov_deck_file {
  char magic[8];  // "TOVDECK1", no terminator
  tov_deck_slot decks[kDecks];
  u8 crc[4];  // CRC-32 of bytes 0..34, little-endian
};
#pragma pack(pop)
static_assert(sizeof(tov_deck_slot) == 9);
static_assert(sizeof(tov_deck_file) == kDeckFileSize);
static_assert(offsetof(tov_deck_file, decks) == 8 && offsetof(tov_deck_file, crc) == 35);

struct tov_deck_store {
  tov_deck_slot slots[kDecks];
  int available;
  char path[kDeckPathMax + 1];
  char error[256];  // empty after a success
};

// Reads the file (a missing one gives three empty decks); 0, or -1 after "[saves] PATH: ERROR".
int tov_save_store_open(tov_deck_store* store, const char* path);
// Each commits the new slots to the file; 0, or -1 after "[saves] PATH: ERROR" with the file
// and the slots unchanged.
int tov_save_store_write(tov_deck_store* store, u32 deck, const u8* password);
int tov_save_store_copy(tov_deck_store* store, u32 from, u32 to);
int tov_save_store_erase(tov_deck_store* store, u32 deck);

// The decks' rule: 1 when the nine bytes are a password the game's encoder writes, else 0.
int tov_password_valid(const u8* password);
// The game's rule, wider than the decks': 1 when the nine bytes are eight code letters with
// their check letters and fields that stay inside the game's level lists, else 0.
int tov_password_decodable(const u8* password);
// The number of levels a password records (0..31); 0 for an invalid one.
u32 tov_password_levels(const u8* password);
// The alphabet of password letters.
inline constexpr char kPasswordAlphabet[] = "BCDFGHKLPRSTVXYZ";

// The standard CRC-32 (reflected 0xEDB88320).
u32 tov_crc32(const void* data, size_t size);
