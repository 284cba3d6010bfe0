/*
 * Streams file members into 8 KB blocks drawn from one pool and lends those blocks out through a
 * ring of free addresses. Queueing fills a request record and pumps at once; the pump opens the
 * member, reads it block by block and publishes the item through two guest words its owner
 * supplies. A finished request keeps its record and its open member until a later pump retires it.
 * The pool must be initialised before anything is queued, and items released before it is freed.
 * Format readers then check references against the block and byte counts noted when an item's
 * first block arrived.
 */
#include "game/flow/loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/flow/pending.h"
#include "game/flow/sprite_set.h"
#include "game/platform/crt.h"
#include "game/platform/memory.h"
#include "game/platform/ui_strings.h"
#include "game/routine_addresses.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

// What the format readers need to know of an item: noted when its first block arrives, kept
// by the pool index of that block until the item is released.
struct item_note {
  u32 blocks;
  u32 bytes;
  u32 member;
  char file[96];
};

struct loader_state {
  u32 ring;  // N + 1 free block addresses
  // Either address stays 0 when the pool sizes put no blocks in that region.
  u32 region1, region2;
  u32 blocks, first_blocks;
  // With one slot more than there are blocks, a full ring never has take equal to put; they meet
  // only when no block is free.
  u32 take, put;
  u32 head, current, retire, pending;
  // Requests not yet issued (current to head) and issued but not retired (retire to current):
  // with all ten records taken the three positions meet, so the counts tell full from empty.
  u32 unissued, issued;
  u32 buffer_head, buffer_tail, in_flight;
  u32 records;  // guest: the request ring, then the read buffers
};

// The player set's item words and its request flag, in guest memory since the loader writes
// them by address.
#pragma pack(push, 1)
struct player_set_words {
  u32 table;
  u32 completion;
  u32 requested;
};
#pragma pack(pop)

loader_state g_loader;
item_note g_items[kMaxBlocks];
u32 g_player_set_words = 0;

void loader_reset() {
  g_loader = {};
  std::memset(g_items, 0, sizeof g_items);
  g_player_set_words = 0;
}
TOV_ON_RESET(loader_reset);

u32 request_at(u32 i) { return g_loader.records + i * sizeof(load_request); }
// The read buffers follow the ten 52-byte requests in the same allocation, so buffer i is at
// records + 520 + 88 * i.
u32 buffer_at(u32 i) {
  return g_loader.records + kLoadRequests * sizeof(load_request) + i * sizeof(read_buffer);
}
u32 next_request(u32 i) { return i + 1 == kLoadRequests ? 0 : i + 1; }

// The pool index of a block address; false for an address that is no block of the pool.
bool pool_index(u32 block, u32& index) {
  const loader_state& l = g_loader;
  // The end is computed in 64 bits, so a region that reaches the top of the address space does not
  // wrap to a low value.
  const u64 first_end = l.region1 + static_cast<u64>(l.first_blocks) * kBlockBytes;
  if (l.region1 != 0 && block >= l.region1 && block < first_end) {
    if ((block - l.region1) % kBlockBytes != 0) return false;
    index = (block - l.region1) / kBlockBytes;
    return true;
  }
  const u64 second_end = l.region2 + static_cast<u64>(l.blocks - l.first_blocks) * kBlockBytes;
  if (l.region2 != 0 && block >= l.region2 && block < second_end) {
    if ((block - l.region2) % kBlockBytes != 0) return false;
    // Second-region blocks are numbered on from the first region: with 100 first blocks, region2 +
    // 16384 is index 102.
    index = l.first_blocks + (block - l.region2) / kBlockBytes;
    return true;
  }
  return false;
}

[[noreturn]] void refuse_request(const load_request& r, const char* why) {
  std::fprintf(stderr, "[data] %s member %u: %s\n", file_source_name(r.member.source), r.number, why);
  crt_exit(kLoaderExitCode);
}

// Allocates the words on first use, so callers need no set-up order; loader_reset zeroes the
// address and the next call allocates again.
u32 player_words() {
  if (g_player_set_words == 0) g_player_set_words = hle_alloc_guest(sizeof(player_set_words));
  return g_player_set_words;
}

// A block has arrived: enter it in the item's table; the last one completes the item.
void complete_block(u32 buffer) {
  read_buffer* b = guest_rec<read_buffer>(buffer);
  load_request* r = guest_rec<load_request>(b->request);
  // The item's table lives in its own first block, so the table word must be set here before any
  // entry can be stored. Blocks are issued in index order, which makes index 0 the first to
  // arrive.
  if (b->index == 0) {
    wr32(r->table_word, b->block);
    u32 index = 0;
    if (pool_index(b->block, index)) {
      item_note& note = g_items[index];
      note.blocks = r->total;
      note.bytes = r->member.size;
      note.member = r->number;
      std::snprintf(note.file, sizeof note.file, "%s", file_source_name(r->member.source));
    }
  }
  const u32 table = rd32(r->table_word);
  // Block 0 has already been read, so the entries replace whatever the member holds in its first
  // words.
  wr32(table + 4 * b->index, b->block);
  r->completed += 1;
  if (r->completed == r->total) {
    wr32(table + 4 * r->total, 0);  // the table's closing word, whatever the file holds there
    // For three blocks the entries are at +0, +4 and +8 and the zero at +12, so the owner gets
    // table + 16. Being non-zero, that address also serves as the arrival signal, which is why it
    // is written last.
    wr32(r->completion_word, table + 4 * r->total + 4);
  }
  // Buffers leave in issue order: a busy one at the tail holds back finished ones behind it.
  b->busy = 0;
  while (g_loader.buffer_tail != g_loader.buffer_head &&
         guest_rec<read_buffer>(buffer_at(g_loader.buffer_tail))->busy == 0) {
    g_loader.buffer_tail = g_loader.buffer_tail + 1 == kReadBuffers ? 0 : g_loader.buffer_tail + 1;
    g_loader.in_flight -= 1;
  }
}

// Takes a block and a buffer without testing that one is free; the pump compares the item's whole
// block count with the free count before the first call.
void issue_block(u32 request) {
  loader_state& l = g_loader;
  load_request* r = guest_rec<load_request>(request);
  const u32 buffer = buffer_at(l.buffer_head);
  read_buffer* b = guest_rec<read_buffer>(buffer);
  b->self = buffer;
  b->block = rd32(l.ring + 4 * l.take);
  // Must precede the decrement below: with a total of 3, to_issue runs 3, 2, 1 and the index 0, 1,
  // 2.
  b->index = r->total - r->to_issue;
  b->busy = 1;
  b->request = request;
  r->to_issue -= 1;
  l.buffer_head = l.buffer_head + 1 == kReadBuffers ? 0 : l.buffer_head + 1;
  l.in_flight += 1;
  l.take = l.take + 1 == l.blocks + 1 ? 0 : l.take + 1;
  pool_free_count = pool_free_count - 1;
  const u32 block = b->block;
  const u32 control = buffer + offsetof(read_buffer, control);
  // The last block takes only the member's rest: nothing is read past the member.
  const u32 rest = r->member.size - b->index * kBlockBytes;
  // The closing 0 stands where chunk_read_start passes its completion routine; here the block is
  // completed by the direct call that follows the read.
  file_read_member(request + offsetof(load_request, member), control, block,
                   rest < kBlockBytes ? rest : kBlockBytes, 0);
  complete_block(buffer);
}

}  // namespace

void loader_init_pool() {
  const i32 total = pool_total_bytes, first = pool_first_bytes;
  // Division drops a partial block: 100000 bytes give 12 blocks.
  const i64 blocks = total / static_cast<i32>(kBlockBytes);
  const i64 first_blocks = first > 0 ? first / static_cast<i32>(kBlockBytes) : 0;
  // The upper bound also protects g_items, which has one entry per pool index; a negative total
  // fails the lower one.
  if (blocks < 1 || blocks > kMaxBlocks || first_blocks > blocks) {
    std::fprintf(
        stderr, "[data] the block pool's sizes (%d bytes, %d in the first region) are outside 1..%u blocks\n",
        total, first, kMaxBlocks);
    crt_exit(kLoaderExitCode);
  }
  loader_state& l = g_loader;
  l = {};
  l.blocks = static_cast<u32>(blocks);
  l.first_blocks = static_cast<u32>(first_blocks);
  std::memset(g_items, 0, sizeof g_items);
  // A non-zero address here is what loader_queue takes as proof that the pool exists.
  l.records = hle_alloc_guest(kLoadRequests * sizeof(load_request) + kReadBuffers * sizeof(read_buffer));
  l.ring = mem_alloc(4 * l.blocks + 4);
  if (l.first_blocks != 0) l.region1 = mem_alloc(l.first_blocks * kBlockBytes);
  if (l.blocks != l.first_blocks) l.region2 = mem_alloc((l.blocks - l.first_blocks) * kBlockBytes);
  // Blocks enter the ring in address order, so a fresh pool hands out neighbours, and
  // loaded_item::need can let a record run across them. Releases later change that order.
  for (u32 i = 0; i < l.blocks; ++i) {
    const u32 block =
        i < l.first_blocks ? l.region1 + i * kBlockBytes : l.region2 + (i - l.first_blocks) * kBlockBytes;
    wr32(l.ring + 4 * i, block);
  }
  l.take = 0;
  l.put = l.blocks;
  pool_free_count = l.blocks;
}

void loader_free_pool() {
  loader_state& l = g_loader;
  if (l.region2 != 0) mem_free(l.region2);
  if (l.region1 != 0) mem_free(l.region1);
  if (l.ring != 0) mem_free(l.ring);
  hle_free_guest(l.records);
  // After this pool_index recognises no address, so an item still held could no longer be
  // released; game_run releases the player's set first.
  l = {};
  std::memset(g_items, 0, sizeof g_items);
}

void loader_queue(u32 source, u32 member, u32 table_word, u32 completion_word) {
  loader_state& l = g_loader;
  if (l.records == 0) {
    std::fprintf(stderr, "[data] member %u is queued before the block pool exists\n", member);
    crt_exit(kLoaderExitCode);
  }
  // Completed requests count too until a pump retires them, and this test comes before the pump
  // below.
  if (l.pending == kLoadRequests) {
    std::fprintf(stderr, "[data] member %u: all %u load requests are taken\n", member, kLoadRequests);
    crt_exit(kLoaderExitCode);
  }
  // Cleared before pumping, because the item may be complete by the time this function returns; a
  // later clear would erase its arrival.
  wr32(completion_word, 0);
  load_request* r = guest_rec<load_request>(request_at(l.head));
  *r = {};
  r->table_word = table_word;
  r->completion_word = completion_word;
  r->source = source;
  r->number = member;
  l.head = next_request(l.head);
  l.pending += 1;
  l.unissued += 1;
  loader_pump();
}

void loader_pump() {
  loader_state& l = g_loader;
  // Requests retire strictly in queue order, so the first incomplete one stops the pass.
  while (l.issued != 0) {
    load_request* r = guest_rec<load_request>(request_at(l.retire));
    if (r->completed != r->total) break;
    file_close_member(request_at(l.retire) + offsetof(load_request, member));
    l.retire = next_request(l.retire);
    l.pending -= 1;
    l.issued -= 1;
  }
  // With no free block this is 0 and the requests wait for a later pump. A request is issued
  // whole, so a 12-block item takes 8 to -4; the loop ends at exactly 0 or when no unissued
  // request is left.
  i64 n = std::min<i64>(8 - static_cast<i64>(l.in_flight), pool_free_count.get());
  while (n != 0) {
    if (l.unissued == 0) break;
    const u32 request = request_at(l.current);
    load_request* r = guest_rec<load_request>(request);
    if (r->opened == 0) {
      r->opened = 1;
      if (!file_open_member(r->source, request + offsetof(load_request, member), r->number))
        refuse_request(*r, "cannot be opened");
      r = guest_rec<load_request>(request);
      const u32 size = r->member.size;
      // Rounds up, so 20000 bytes need 3 blocks; 64 bits keep the addition from overflowing for a
      // huge size.
      const u64 total = (static_cast<u64>(size) + kBlockBytes - 1) / kBlockBytes;
      // Without a block complete_block would never run, and the owner would poll a completion word
      // that stays 0.
      if (size == 0) refuse_request(*r, "is empty");
      // The table needs one word per block plus the closing zero, so 2047 blocks is the most that
      // passes.
      if (4 * (total + 1) > kBlockBytes) refuse_request(*r, "its block table does not fit its first block");
      // Some free blocks but too few ends the game rather than waiting.
      if (pool_free_count < total) {
        char why[96];
        std::snprintf(why, sizeof why, "%llu blocks do not fit the %u free blocks of the pool",
                      static_cast<unsigned long long>(total), pool_free_count.get());
        refuse_request(*r, why);
      }
      r->to_issue = r->total = static_cast<u32>(total);
      r->completed = 0;
    }
    if (r->to_issue != 0) {
      // Charged before the loop, since issue_block counts to_issue down to 0.
      n -= r->to_issue;
      while (guest_rec<load_request>(request)->to_issue != 0) issue_block(request);
    }
    l.current = next_request(l.current);
    l.unissued -= 1;
    l.issued += 1;
  }
}

// Bits 20 to 30 pick the table entry and bits 1 to 19 the byte offset; bit 0 is dropped.
// 0x00300011 gives entry 3 plus 16. Nothing is checked here; loaded_item::reach is the checked
// form.
u32 loader_resolve_ref(u32 table, u32 ref) {
  return rd32(table + 4 * ((ref >> 20) & 0x7FF)) + (ref & 0xFFFFE);
}

void loader_release_blocks(u32 table) {
  if (table == 0) return;
  loader_state& l = g_loader;
  u32 index = 0;
  item_note note{};
  if (pool_index(table, index)) {
    // Copied before clearing, because the refusal below still needs the file and member.
    note = g_items[index];
    g_items[index] = {};
  }
  // Only blocks of the pool go back to the free ring: a table its owner's fix-ups overwrote
  // would hand later items blocks anywhere.
  for (u32 i = 0; i <= l.blocks; ++i) {
    const u32 block = rd32(table + 4 * i);
    if (block == 0) break;
    u32 unused = 0;
    // A noted item of 3 blocks must have zero at entry 3; an item without a note is checked only
    // for pool addresses.
    if (!pool_index(block, unused) || (note.blocks != 0 && i >= note.blocks)) {
      std::fprintf(stderr, "[data] %s member %u: its block table was overwritten (entry %u is 0x%08X)\n",
                   note.blocks != 0 ? note.file : "a loaded item", note.member, i, block);
      crt_exit(kLoaderExitCode);
    }
    wr32(l.ring + 4 * l.put, block);
    l.put = l.put + 1 == l.blocks + 1 ? 0 : l.put + 1;
    pool_free_count = pool_free_count + 1;
  }
}

u32 player_set_table_word() { return player_words() + offsetof(player_set_words, table); }
u32 player_set_completion_word() { return player_words() + offsetof(player_set_words, completion); }

void level_request_player_set() {
  if (player_common_set != 0) return;
  vram_cache_reset(1);
  loader_queue(numbered_files_source, 2, player_set_table_word(), player_set_completion_word());
  guest_rec<player_set_words>(player_words())->requested = 1;
}

void level_release_player_set() {
  if (player_common_set == 0) return;
  loader_release_blocks(rd32(player_set_table_word()));
  player_common_set = 0;
  // Cleared so that the released table is not taken for an arrived item.
  wr32(player_set_completion_word(), 0);
}

u32 level_poll_player_set() {
  if (player_common_set != 0) return 1;
  player_set_words* w = guest_rec<player_set_words>(player_words());
  if (w->requested == 0 || w->completion == 0) return 0;
  // Lowered before building, so one request leads to one build.
  w->requested = 0;
  // The completion word holds the address just after the table, so this reads the item's first
  // data word.
  const u32 table = w->table, first = rd32(w->completion);
  player_common_set = sprite_set_build(table, first);
  return 1;
}

void chunk_read_start(u32 source, u32 member, u32 record, u32 buffer, u32 capacity) {
  chunk_read* c = guest_rec<chunk_read>(record);
  // Set before the read starts, because the completion routine may store 1 before file_read_member
  // returns.
  c->state = 0;
  c->owner = record;
  const u32 member_record = record + offsetof(chunk_read, member);
  if (!file_open_member(source, member_record, member)) {
    std::fprintf(stderr, "[data] member %u of the chunk read cannot be opened\n", member);
    crt_exit(kLoaderExitCode);
  }
  // Rounds up to 2048 bytes, so a 5000-byte member asks for 6144; the buffer has to hold the
  // rounded count, or the read is cut to its capacity.
  u32 count = (guest_rec<chunk_read>(record)->member.size + 2047) & ~2047u;
  if (count > capacity) {
    app_debug_stub(count, capacity);
    count = capacity;
  }
  file_read_member(member_record, record, buffer, count, routine_address::chunk_read_done);
}

// The argument points 8 bytes into the control area, so 60 more reaches the owner field at offset
// 68, which holds the record's address.
void chunk_read_done(u32 arg) { guest_rec<chunk_read>(rd32(arg + 60))->state = 1; }
RECOMP_CDECL(routine_address::chunk_read_done, chunk_read_done);

u32 chunk_read_poll(u32 record) {
  chunk_read* c = guest_rec<chunk_read>(record);
  if (c->state == 0) return 0;
  // The first poll after arrival closes the member; state 2 keeps later polls from closing it
  // again while they still return 1.
  if (c->state == 1) {
    file_close_member(record + offsetof(chunk_read, member));
    guest_rec<chunk_read>(record)->state = 2;
  }
  return 1;
}

// --- the checked view of an item -------------------------------------------------------------

loaded_item::loaded_item(u32 table, const char* what, u32 what_ref)
    : table_(table), blocks_(0), bytes_(0), what_(what), what_ref_(what_ref) {
  u32 index = 0;
  if (pool_index(table, index) && g_items[index].blocks != 0) {
    blocks_ = g_items[index].blocks;
    bytes_ = g_items[index].bytes;
    return;
  }
  // An item the loader did not note: its table as far as its closing zero, whole blocks.
  while (blocks_ < kBlockBytes / 4 - 1 && rd32(table + 4 * blocks_) != 0) ++blocks_;
  // With no noted size the last block counts as full, so its bounds are looser than a noted
  // item's.
  bytes_ = blocks_ * kBlockBytes;
}

// Needs block < blocks_, as a start past bytes_ would wrap. For 20000 bytes the limits are 8192,
// 8192 and 3616.
u32 loaded_item::limit(u32 block) const {
  const u32 start = block * kBlockBytes;
  return bytes_ - start < kBlockBytes ? bytes_ - start : kBlockBytes;
}

loaded_item::place loaded_item::data() const {
  const u32 offset = 4 * (blocks_ + 1);
  if (blocks_ == 0 || offset >= limit(0)) refuse(table_, "the item holds no data after its block table");
  return {table_ + offset, 0, limit(0) - offset};
}

loaded_item::place loaded_item::resolve(u32 ref, u32 at) const {
  if ((ref & 1) == 0) refuse(at, "a reference is expected here");
  return reach(ref, at);
}

loaded_item::place loaded_item::reach(u32 ref, u32 at) const {
  const u32 block = (ref >> 20) & 0x7FF, offset = ref & 0xFFFFE;
  // Tested first because limit is meaningful only for a block of the item.
  if (block >= blocks_) refuse(at, "a reference names a block past the item");
  if (offset >= kBlockBytes || offset >= limit(block))
    refuse(at, "a reference names an offset past its block");
  if (names_table(ref)) refuse(at, "a reference names the item's block table");
  // In a 20000-byte item, 0x00200011 names block 2 at offset 16, leaving 3600 bytes of room.
  return {rd32(table_ + 4 * block) + offset, block, limit(block) - offset};
}

void loaded_item::need(place& p, u64 bytes, u32 at) const {
  while (p.room < bytes) {
    const u32 next = p.last + 1;
    // Room grows only from a full block into one adjacent in memory. With 100 bytes left, a need
    // of 300 raises the room to 8292 if a full neighbour follows.
    if (next >= blocks_ || limit(p.last) != kBlockBytes ||
        rd32(table_ + 4 * next) != rd32(table_ + 4 * p.last) + kBlockBytes)
      refuse(at, "a record or list runs past the end of its block");
    p.room += limit(next);
    p.last = next;
  }
}

// The place is a copy, so the caller's own room does not grow; an offset equal to the room gives a
// place with none left.
loaded_item::place loaded_item::after(place p, u32 offset, u32 at) const {
  need(p, offset, at);
  return {p.addr + offset, p.last, p.room - offset};
}

u32 loaded_item::word(place& p, u32 offset) const {
  // Widened so that an offset near the top of 32 bits cannot wrap to a small need.
  need(p, static_cast<u64>(offset) + 4, p.addr + offset);
  return rd32(p.addr + offset);
}

bool loaded_item::locate(u32 addr, place& out, bool with_table) const {
  // Blocks may lie anywhere in the pool, in any order, so each one's range is tried.
  for (u32 b = 0; b < blocks_; ++b) {
    const u32 start = rd32(table_ + 4 * b);
    if (addr >= start && addr - start < limit(b)) {
      if (b == 0 && !with_table && addr - start < table_bytes()) return false;
      out = {addr, b, limit(b) - (addr - start)};
      return true;
    }
  }
  return false;
}

bool loaded_item::fix(u32 at, place& out, bool lenient) const {
  const u32 w = rd32(at);
  if (w == 0) return false;
  // Resolving drops bit 0 from the offset, so with blocks at even addresses a fixed word fails
  // this test, and a second pass merely locates it.
  if (w & 1) {
    out = resolve(w, at);
    wr32(at, out.addr);
    return true;
  }
  if (locate(w, out)) return true;
  if (lenient) return false;
  refuse(at, "a word is neither a reference nor an address inside the item");
}

void loaded_item::refuse(u32 at, const char* why) const {
  u32 index = 0;
  const bool noted = pool_index(table_, index) && g_items[index].blocks != 0;
  const char* file = noted ? g_items[index].file : "a loaded item";
  const u32 member = noted ? g_items[index].member : 0;
  char record[64] = "";
  if (what_ != nullptr) std::snprintf(record, sizeof record, ", %s 0x%08X,", what_, what_ref_);
  place p{};
  // The table is included so that a fault there still gets an offset: 16 bytes into block 2 prints
  // as 16400. An address outside the item is printed raw.
  if (locate(at, p, true)) {
    const u32 start = rd32(table_ + 4 * p.last);
    std::fprintf(stderr, "[data] %s member %u%s at offset %u: %s\n", file, member, record,
                 p.last * kBlockBytes + (at - start), why);
  } else {
    std::fprintf(stderr, "[data] %s member %u%s at 0x%08X: %s\n", file, member, record, at, why);
  }
  crt_exit(kLoaderExitCode);
}
