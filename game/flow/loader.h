// The streaming loader: every large piece of level data (a file member) is read into a chain
// of 8 KB blocks of one fixed pool, and addressed inside through packed references that the
// loader's block table turns into guest addresses. Game thread only; reads are synchronous,
// but owners still poll an item's completion word as if they were not.
//
// Readers of the item formats go through loaded_item, which checks every reference and every
// read against the item's blocks and the member's bytes; a file breaking a bound is refused
// with a "[data]" line and the game's exit code 10, as an item too big for the pool is.
#pragma once

#include <cstddef>

#include "game/platform/files.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr u32 kBlockBytes = 8192;
inline constexpr u32 kMaxBlocks = 2048;  // the width of a reference's block index
inline constexpr u32 kLoadRequests = 10;
inline constexpr u32 kReadBuffers = 9;
inline constexpr u32 kLoaderExitCode = 10;

// Pool sizes in bytes, game data.
inline constexpr guest_word<i32> pool_total_bytes{0x455EF0};
inline constexpr guest_word<i32> pool_first_bytes{0x455EF4};
// Free blocks of the pool; logged by the level code and read by the sound code.
inline constexpr guest_word<u32> pool_free_count{0x4A2924};
// The player's common sprite set once built (read by the actor code); 0 until then.
inline constexpr guest_word<u32> player_common_set{0x4A2AD4};

#pragma pack(push, 1)
struct load_request {
  u32 table_word;       // where the item's block table address goes
  u32 completion_word;  // where the address after the table goes once the item is complete
  u32 to_issue;
  u32 completed;
  u32 total;
  open_member member;
  u32 source;
  u32 number;
  u32 opened;
  u32 reserved;
};
// One block read: the read-control area the file service is handed, and a self pointer
// 60 bytes after the place a completion callback receives.
struct read_buffer {
  u32 request;
  u32 block;
  u32 index;
  u8 control[68];
  u32 self;
  u32 busy;
};
// A whole-member read into a caller's buffer (the demo file).
struct chunk_read {
  u8 control[68];
  u32 owner;
  open_member member;
  u32 state;  // 0 reading, 1 arrived, 2 closed
};
#pragma pack(pop)
static_assert(sizeof(load_request) == 52);
static_assert(offsetof(read_buffer, self) == offsetof(read_buffer, control) + 8 + 60);
static_assert(sizeof(read_buffer) == 88);
static_assert(offsetof(chunk_read, owner) == 8 + 60 && sizeof(chunk_read) == 92);

void loader_init_pool();
void loader_free_pool();
void loader_queue(u32 source, u32 member, u32 table_word, u32 completion_word);
void loader_pump();
u32 loader_resolve_ref(u32 table, u32 ref);
void loader_release_blocks(u32 table);
inline void loader_idle_stub() {}

void level_request_player_set();
void level_release_player_set();
// Builds the player's set once its item has arrived; non-zero when built.
u32 level_poll_player_set();
// The player set's item words (guest words of the game flow's work record).
u32 player_set_table_word();
u32 player_set_completion_word();

void chunk_read_start(u32 source, u32 member, u32 record, u32 buffer, u32 capacity);
void chunk_read_done(u32 arg);
u32 chunk_read_poll(u32 record);

// A loaded item as its format readers check it: its block table, block count and the
// member's byte count (the last block holds only the rest).
class loaded_item {
 public:
  // A place inside the item: bytes [addr, addr + room) are readable, and the room ends at
  // the end of block `last`'s bytes (it grows into the next block only when that block lies
  // right after it in memory).
  struct place {
    u32 addr;
    u32 last;
    u32 room;
  };

  // `what` (with the reference `what_ref` that named it) names the record being read in the
  // refusals; none by default.
  explicit loaded_item(u32 table, const char* what = nullptr, u32 what_ref = 0);
  u32 table() const { return table_; }
  u32 blocks() const { return blocks_; }
  // The first data word's place (right after the block table).
  place data() const;
  // The place a reference names; refuses one outside the item's data (past its blocks, or in
  // its block table, which no fix-up may overwrite). `at` is the word that holds it (named in
  // the refusal).
  place resolve(u32 ref, u32 at) const;
  // The same for a reference whose bit 0 is not tested (members whose words are all
  // references, resolved without that mark).
  place reach(u32 ref, u32 at) const;
  // Whether a reference names the item's block table (which no fix-up may overwrite).
  bool names_table(u32 ref) const { return ((ref >> 20) & 0x7FF) == 0 && (ref & 0xFFFFE) < table_bytes(); }
  // Makes sure `bytes` bytes from p are readable, growing p's room; refuses otherwise.
  void need(place& p, u64 bytes, u32 at) const;
  // The place `offset` bytes after p (which must have that room).
  place after(place p, u32 offset, u32 at) const;
  // The word at p + offset, checked.
  u32 word(place& p, u32 offset) const;
  // Fixes the word at `at` in place: a reference (bit 0 set) is resolved and stored; a word
  // already resolved must lie inside the item's data. Gives false for a zero word (none), and, when
  // `lenient`, for a word that is neither (the caller then treats it as none).
  bool fix(u32 at, place& out, bool lenient = false) const;
  // Walks the 0-ended list of words at `list`: visit(at, word) for each word before its 0.
  // The 0 word must come inside the item's blocks: a list that reaches its block's end (or the
  // item's) is refused, naming the list's first word, before a word past it is read or fixed.
  template <class Visit>
  void each_word(place list, Visit&& visit) const {
    for (u64 i = 0;; ++i) {
      need(list, 4 * i + 4, list.addr);
      const u32 at = list.addr + static_cast<u32>(4 * i), w = rd32(at);
      if (w == 0) return;
      visit(at, w);
    }
  }
  // Ends the game: a "[data]" line naming the file, the member and the offset of `at`.
  [[noreturn]] void refuse(u32 at, const char* why) const;

 private:
  u32 limit(u32 block) const;
  // The bytes of block 0 that its block table takes.
  u32 table_bytes() const { return 4 * (blocks_ + 1); }
  // The place of an address inside the item's data (`with_table`: or inside its block table).
  bool locate(u32 addr, place& out, bool with_table = false) const;
  u32 table_;
  u32 blocks_;
  u32 bytes_;
  const char* what_;
  u32 what_ref_;
};
