/*
 * Converts between an OLE compound file and an in-memory tree of tov_storage_node. Reading goes
 * from the header to the FAT to the directory, copies each stream into its own node, then links
 * siblings and drops entries the root does not reach. Writing numbers the nodes, computes the
 * sector layout, fills one image in memory and passes it to the replace-file helpers. Both
 * directions share the on-disk constants and the little-endian load and store functions.
 */
#include "hle/ole32/cfb.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/filesystem.h"
#include "runtime/hle_path.h"

namespace {

constexpr u8 kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr u32 kFreeSect = 0xFFFFFFFFu;
constexpr u32 kEndOfChain = 0xFFFFFFFEu;
constexpr u32 kFatSect = 0xFFFFFFFDu;
constexpr u32 kDifSect = 0xFFFFFFFCu;
constexpr u32 kMaxSector = 0xFFFFFFFAu;
// Same value as kFreeSect, but it ends directory links rather than marking a FAT slot.
constexpr u32 kNoStream = 0xFFFFFFFFu;
// Upper bound on the steps of one chain walk, for FAT and mini FAT chains alike.
constexpr u32 kChainLimit = 1048576;
constexpr u32 kMiniSector = 64;
// Used for writing; the reader takes the cutoff from the file's own header.
constexpr u32 kMiniCutoff = 4096;
constexpr u32 kEntryBytes = 128;
// FAT sector numbers held in the header itself: 76 + 4 * 109 = 512, so they fill it to its end.
constexpr u32 kHeaderDifat = 109;
constexpr u32 kStackLimit = 255;

u16 ld16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
u32 ld32(const u8* p) {
  return static_cast<u32>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<u32>(p[3]) << 24;
}
void st16(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
void st32(u8* p, u32 v) {
  st16(p, v);
  st16(p + 2, v >> 16);
}

// --- reading ------------------------------------------------------------------------------

struct image {
  // Borrowed, so the caller's buffer must outlive the image; the finished nodes hold copies and do
  // not need it.
  const u8* bytes;
  u64 size;
  u32 sector;   // sector size
  u64 sectors;  // sectors that start inside the file
  std::vector<u32> fat;
  mutable std::vector<u32> seen;  // per sector: the chain that last passed it
  mutable u32 walk = 0;

  bool inside(u32 s) const { return s < sectors; }
  // Sector s's bytes (a final sector cut short by the file's end reads as zero past it).
  void copy_sector(u32 s, u8* out) const {
    const u64 at = (static_cast<u64>(s) + 1) * sector;
    const u64 n = std::min<u64>(sector, size - at);
    std::memcpy(out, bytes + at, n);
    std::memset(out + n, 0, sector - n);
  }
  // A chain's sectors, appended whole; it ends at ENDOFCHAIN, a number outside the FAT or the
  // file, or a sector it passed before (a loop).
  std::vector<u8> chain(u32 first, u64 max = ~0ull) const {
    // The result is a whole number of sectors and can exceed max: with 512-byte sectors, a max of
    // 5000 gives up to 5120 bytes.
    std::vector<u8> out;
    if (seen.size() != sectors) seen.assign(sectors, 0);
    // A fresh number for each walk makes older marks stale, so seen need not be cleared between
    // chains. Counting starts at 1 because 0 means never passed.
    ++walk;
    for (u32 s = first, n = 0; s != kEndOfChain && s < fat.size() && inside(s) && n < kChainLimit;
         s = fat[s], ++n) {
      if (seen[s] == walk || out.size() >= max) break;
      seen[s] = walk;
      out.resize(out.size() + sector);
      copy_sector(s, out.data() + out.size() - sector);
    }
    return out;
  }
};

struct entry {
  u32 type, left, right, child, start, size;
};

// Frees the node and its data but follows no links; callers deal with the children themselves.
void free_node(tov_storage_node* n) {
  std::free(n->data);
  std::free(n);
}

bool read_image(const u8* bytes, u64 size, image* im) {
  if (size < 512 || std::memcmp(bytes, kSignature, 8) != 0) return false;
  const u32 shift = ld16(bytes + 30);
  // Sectors are either 512 or 4096 bytes; the shift is checked before it is used to compute a
  // size.
  if (shift != 9 && shift != 12) return false;
  im->bytes = bytes;
  im->size = size;
  im->sector = 1u << shift;
  // Rounds up so that a truncated last sector still counts: 1100 bytes with 512-byte sectors leave
  // 588 after the header, which is 2 sectors.
  im->sectors = size > im->sector ? (size - im->sector + im->sector - 1) / im->sector : 0;

  // The FAT sector list: the header's DIFAT array, then the DIFAT chain. No listing can hold
  // more FAT sectors than the file has sectors.
  const u32 nfat = ld32(bytes + 44);
  const u64 want = std::min<u64>(nfat, im->sectors);
  std::vector<u32> list;
  for (u32 i = 0; i < std::min<u32>(nfat, kHeaderDifat) && list.size() < want; ++i)
    list.push_back(ld32(bytes + 76 + 4 * i));
  u32 difat = ld32(bytes + 68);
  const u32 ndifat = ld32(bytes + 72);
  // The last word of a DIFAT sector links to the next one, so a 512-byte sector lists 127 FAT
  // sectors.
  const u32 per = im->sector / 4 - 1;
  std::vector<u8> buf(im->sector);
  // The count d is also held below the number of sectors, so a DIFAT chain that loops back on
  // itself still ends.
  for (u32 d = 0;
       d < ndifat && d < im->sectors && difat != kEndOfChain && im->inside(difat) && list.size() < want;
       ++d) {
    im->copy_sector(difat, buf.data());
    for (u32 i = 0; i < per && list.size() < want; ++i) list.push_back(ld32(buf.data() + 4 * i));
    difat = ld32(buf.data() + 4 * per);
  }
  for (u32 s : list) {
    if (!im->inside(s)) continue;  // contributes no entries
    im->copy_sector(s, buf.data());
    for (u32 i = 0; i < im->sector / 4; ++i) im->fat.push_back(ld32(buf.data() + 4 * i));
  }
  return true;
}

}  // namespace

// calloc leaves the links, refs, data and any unused name units zero. A null name gives an empty
// one, and a name that is too long is cut.
tov_storage_node* tov_storage_node_new(const u16* name, u32 units, u32 kind) {
  auto* n = static_cast<tov_storage_node*>(std::calloc(1, sizeof(tov_storage_node)));
  if (n == nullptr) return nullptr;
  units = std::min(units, kStorageNameUnits);
  if (name) std::memcpy(n->name, name, 2ull * units);
  n->kind = kind;
  return n;
}

u32 tov_storage_name_units(const u16* name) {
  u32 n = 0;
  while (n < kStorageNameUnits && name[n]) ++n;
  return n;
}

// Shorter names sort first whatever their letters, so "b" comes before "AA". Names of equal length
// compare with ASCII letters upper-cased, so "Data" equals "DATA"; other characters compare by
// value.
int tov_cfb_name_compare(const u16* a, const u16* b) {
  const u32 la = tov_storage_name_units(a), lb = tov_storage_name_units(b);
  if (la != lb) return la < lb ? -1 : 1;
  for (u32 i = 0; i < la; ++i) {
    u32 x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Accepts null. The list of the node's own parent is not touched, so a caller that keeps the
// parent must unlink the node.
void tov_storage_tree_release(tov_storage_node* node) {
  // Iterative: a deep tree cannot exhaust the host stack.
  std::vector<tov_storage_node*> todo{node};
  while (!todo.empty()) {
    tov_storage_node* n = todo.back();
    todo.pop_back();
    if (n == nullptr) continue;
    if (n->refs > 0) {  // still open: it keeps what hangs below it
      // The parent and siblings may be freed in this same pass, so the links to them are cleared
      // while the child list stays.
      n->detached = 1;
      n->parent = nullptr;
      n->next = nullptr;
      continue;
    }
    // Children are queued before the node is freed, because their list is reached through it.
    for (tov_storage_node* c = n->child; c; c = c->next) todo.push_back(c);
    free_node(n);
  }
}

// Returns a root that the caller owns and frees with tov_storage_tree_release, or null when the
// file is refused.
tov_storage_node* tov_cfb_read(const u8* bytes, u64 size) {
  image im{};
  if (!read_image(bytes, size, &im)) return nullptr;

  const std::vector<u8> dir = im.chain(ld32(bytes + 48));
  if (dir.size() < kEntryBytes) return nullptr;
  const u32 count = static_cast<u32>(dir.size() / kEntryBytes);
  const u32 mini_first = ld32(bytes + 60);
  const std::vector<u8> minifat_bytes = mini_first == kEndOfChain ? std::vector<u8>{} : im.chain(mini_first);
  std::vector<u32> minifat(minifat_bytes.size() / 4);
  for (size_t i = 0; i < minifat.size(); ++i) minifat[i] = ld32(minifat_bytes.data() + 4 * i);
  const u32 cutoff = ld32(bytes + 56);
  std::vector<u32> mini_seen(minifat.size(), 0);
  u32 mini_walk = 0;

  std::vector<entry> ents(count);
  std::vector<tov_storage_node*> nodes(count, nullptr);
  // Frees through the flat node array, not the tree: failures occur before any node is linked, and
  // a node already owns its data by then.
  auto fail = [&]() -> tov_storage_node* {
    for (tov_storage_node* n : nodes)
      if (n) free_node(n);
    return nullptr;
  };
  for (u32 i = 0; i < count; ++i) {
    const u8* e = dir.data() + static_cast<size_t>(i) * kEntryBytes;
    ents[i] = {e[66], ld32(e + 68), ld32(e + 72), ld32(e + 76), ld32(e + 116), ld32(e + 120)};
  }
  if (ents[0].type != kStorageKindRoot) return nullptr;
  // The root entry's chain holds the mini stream, the pool from which small streams take 64-byte
  // pieces.
  const std::vector<u8> mini = im.chain(ents[0].start);
  u64 large_left = im.sectors * im.sector, mini_left = mini.size();

  for (u32 i = 0; i < count; ++i) {
    const u32 type = ents[i].type;
    // Entries of other types get no node, but their sibling links are still followed below.
    if (type != kStorageKindStorage && type != kStorageKindStream && type != kStorageKindRoot) continue;
    if (i != 0 && type == kStorageKindRoot) continue;  // only entry 0 is the root
    const u8* e = dir.data() + static_cast<size_t>(i) * kEntryBytes;
    const u32 length = ld16(e + 64);
    u16 name[kStorageNameUnits];
    // The stored length is in bytes and includes the terminator: 22 means 10 units. Below 4 there
    // is no character to read.
    const u32 units = length >= 4 ? std::min<u32>(length / 2 - 1, kStorageNameUnits) : 0;
    for (u32 k = 0; k < units; ++k) name[k] = ld16(e + 2 * k);
    tov_storage_node* n = tov_storage_node_new(name, units, type);
    if (n == nullptr) return fail();
    nodes[i] = n;
    std::memcpy(n->clsid, e + 80, 16);
    // An empty stream keeps null data, and its start sector is not looked at.
    if (type != kStorageKindStream || ents[i].size == 0) continue;

    // A stream's size must be covered by its chain: a false size is refused rather than
    // allocated.
    // Streams cannot hold more, together, than the file's sectors and its mini stream: files
    // whose streams share sectors are refused before they cost more memory than the file.
    const u32 sz = ents[i].size;
    std::vector<u8> chain;
    if (sz >= cutoff) {
      if (sz > large_left) return fail();
      large_left -= sz;
      // Passing sz stops the walk once the stream is covered, so a longer chain is not copied in
      // full.
      chain = im.chain(ents[i].start, sz);
      if (chain.size() < sz) return fail();
    } else {
      if (sz > mini_left) return fail();
      mini_left -= sz;
    }
    n->data = static_cast<u8*>(std::malloc(sz));
    if (n->data == nullptr) return fail();
    n->size = n->capacity = sz;
    if (sz >= cutoff) {
      std::memcpy(n->data, chain.data(), sz);
    } else {
      u32 done = 0;
      ++mini_walk;
      for (u32 w = ents[i].start, steps = 0; done < sz; w = minifat[w], ++steps) {
        // The range test comes first because it guards the mini_seen index. It also catches a
        // chain that ends early, as the end marker lies beyond the table.
        if (w >= minifat.size() || steps >= kChainLimit || mini_seen[w] == mini_walk) return fail();
        mini_seen[w] = mini_walk;
        const u64 at = static_cast<u64>(w) * kMiniSector;
        // The last piece may be partial: 150 bytes are copied as 64, 64 and 22.
        const u32 piece = std::min<u32>(sz - done, kMiniSector);
        if (at + piece > mini.size()) return fail();
        std::memcpy(n->data + done, mini.data() + at, piece);
        done += piece;
      }
    }
  }

  // Children: every storage's sibling tree, walked depth first with a bounded stack and a
  // visited mark, so neither sibling cycles nor a storage placed below itself loop.
  std::vector<u32> seen(count, 0);  // the walk (storage number + 1) that last reached an entry
  for (u32 i = 0; i < count; ++i) {
    tov_storage_node* parent = nodes[i];
    if (parent == nullptr || parent->kind == kStorageKindStream || ents[i].child == kNoStream) continue;
    std::vector<u32> stack{ents[i].child};
    while (!stack.empty()) {
      const u32 k = stack.back();
      stack.pop_back();
      // Marking with i + 1 lets one array serve all storages, with 0 meaning not yet reached.
      if (k >= count || seen[k] == i + 1) continue;
      seen[k] = i + 1;
      // Siblings are pushed before the null check below, so an entry without a node does not cut
      // off those behind it. Right goes first so that left is popped first.
      for (const u32 s : {ents[k].right, ents[k].left})
        if (s < count && seen[s] != i + 1 && stack.size() < kStackLimit) stack.push_back(s);
      tov_storage_node* c = nodes[k];
      // The root is never a child, and an entry named by two storages stays with the first that
      // linked it.
      if (c == nullptr || k == 0 || c->parent) continue;
      bool ancestor = false;
      // Climbs from the parent to see whether c is already above it. If 3 holds 5 and 5 names 3,
      // linking 3 would close a loop and the walk below would not end.
      for (tov_storage_node* a = parent; a && !ancestor; a = a->parent) ancestor = a == c;
      if (ancestor) continue;
      c->parent = parent;
      // Prepending reverses the visit order: visiting B, A, C yields the list C, A, B.
      c->next = parent->child;
      parent->child = c;
    }
  }

  // Only what hangs below the root is kept (the detached field marks it for a moment).
  std::vector<tov_storage_node*> todo{nodes[0]};
  while (!todo.empty()) {
    tov_storage_node* n = todo.back();
    todo.pop_back();
    n->detached = 1;
    for (tov_storage_node* c = n->child; c; c = c->next) todo.push_back(c);
  }
  // Unmarked nodes are freed one by one, which is sound because none of them is reachable from the
  // root. Kept nodes get the mark cleared, as it otherwise means removed while open.
  for (tov_storage_node* n : nodes) {
    if (n == nullptr) continue;
    if (n->detached)
      n->detached = 0;
    else
      free_node(n);
  }
  return nodes[0];
}

// --- writing ------------------------------------------------------------------------------

namespace {

// One directory entry in the making. For a small stream, start counts mini sectors; for a large
// one, full sectors.
struct wentry {
  const tov_storage_node* node;
  u32 left, right, child;
  u32 start, size;
};

// Balanced binary tree over sorted[lo, hi): its root's entry number.
u32 sibling_tree(std::vector<wentry>& ents, const std::vector<u32>& sorted, i64 lo, i64 hi) {
  if (lo >= hi) return kNoStream;
  // Takes the lower middle: four items split as one left, two right. Halving keeps the recursion
  // depth logarithmic in the number of siblings.
  const i64 mid = (lo + hi - 1) / 2;
  const u32 e = sorted[static_cast<size_t>(mid)];
  ents[e].left = sibling_tree(ents, sorted, lo, mid);
  ents[e].right = sibling_tree(ents, sorted, mid + 1, hi);
  return e;
}

}  // namespace

// Returns false, leaving out untouched, when the file would need too many sectors.
bool tov_cfb_build(const tov_storage_node* root, std::vector<u8>* out) {
  // Entry numbers in pre-order: the root, then each child in list order followed by its own
  // descendants.
  std::vector<wentry> ents;
  std::vector<std::vector<u32>> kids;
  std::vector<std::pair<const tov_storage_node*, u32>> todo{{root, kNoStream}};
  while (!todo.empty()) {
    const auto [n, parent] = todo.back();
    todo.pop_back();
    const u32 e = static_cast<u32>(ents.size());
    ents.push_back({n, kNoStream, kNoStream, kNoStream, 0, 0});
    kids.emplace_back();
    if (parent != kNoStream) kids[parent].push_back(e);
    std::vector<const tov_storage_node*> children;
    for (const tov_storage_node* c = n->child; c; c = c->next) children.push_back(c);
    // Pushed in reverse so that the first child is popped, and numbered, first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) todo.push_back({*it, e});
  }
  for (size_t e = 0; e < ents.size(); ++e) {
    std::vector<u32> sorted = kids[e];
    // Siblings must be sorted by the same comparison that lookups by name in the tree rely on; a
    // stable sort keeps equal names in list order.
    std::stable_sort(sorted.begin(), sorted.end(), [&](u32 a, u32 b) {
      return tov_cfb_name_compare(ents[a].node->name, ents[b].node->name) < 0;
    });
    ents[e].child = sibling_tree(ents, sorted, 0, static_cast<i64>(sorted.size()));
  }

  // Stream placement: large streams in sectors from 0, small ones in mini sectors.
  u64 large = 0, mini = 0;
  // Starts at 1 because the root has no data of its own; its start and size describe the mini
  // stream and are filled in later.
  for (size_t e = 1; e < ents.size(); ++e) {
    wentry& w = ents[e];
    if (w.node->kind != kStorageKindStream) continue;
    w.size = w.node->size;
    if (w.size == 0) {
      w.start = kEndOfChain;
    } else if (w.size >= kMiniCutoff) {
      // A start too large for u32 is harmless, since the total then exceeds kMaxSector and the
      // build is refused.
      w.start = static_cast<u32>(large);
      large += (w.size + 511ull) / 512;
    } else {
      w.start = static_cast<u32>(mini);
      mini += (w.size + 63ull) / 64;
    }
  }
  // Sectors for large streams, the mini stream and the mini FAT. A 5000-byte and a 100-byte stream
  // give J = 10, mini = 2, M = 1 and F = 1; with the root that is three entries, so D = 1 and N =
  // 13.
  const u64 J = large, M = (mini * 64 + 511) / 512, F = (4 * mini + 511) / 512;
  const u64 D = (kEntryBytes * ents.size() + 511) / 512;
  const u64 N = J + M + F + D;
  // K FAT sectors cover every sector, themselves and the X DIFAT sectors that list the FAT
  // sectors the header's 109 slots cannot; each DIFAT sector lists 127 and links the next.
  auto difat_sectors = [](u64 k) { return k > kHeaderDifat ? (k - kHeaderDifat + 126) / 127 : 0; };
  // K is found by search because the FAT also has to describe itself. With N = 127 one FAT sector
  // is exactly enough; with N = 128 a second is needed.
  u64 K = 1;
  while (128 * K < N + K + difat_sectors(K)) ++K;
  const u64 X = difat_sectors(K);
  const u64 total = N + K + X;
  if (total > kMaxSector) return false;
  // Zero filling supplies the padding after streams, the name terminators and the header fields
  // not set below.
  out->assign(512 * (total + 1), 0);
  u8* f = out->data();
  auto sector_at = [&](u64 s) { return f + 512 * (s + 1); };

  // Header.
  std::memcpy(f, kSignature, 8);
  st16(f + 24, 0x003E);
  st16(f + 26, 3);
  st16(f + 28, 0xFFFE);
  // The shift that read_image expects at this offset: 1 << 9 is 512.
  st16(f + 30, 9);
  st16(f + 32, 6);
  st32(f + 44, static_cast<u32>(K));
  // The directory follows the large streams, mini stream and mini FAT, so it starts at J + M + F.
  st32(f + 48, static_cast<u32>(J + M + F));
  st32(f + 56, kMiniCutoff);
  st32(f + 60, F ? static_cast<u32>(J + M) : kEndOfChain);
  st32(f + 64, static_cast<u32>(F));
  st32(f + 68, X ? static_cast<u32>(N + K) : kEndOfChain);
  st32(f + 72, static_cast<u32>(X));
  for (u32 i = 0; i < kHeaderDifat; ++i) st32(f + 76 + 4 * i, i < K ? static_cast<u32>(N + i) : kFreeSect);
  for (u64 d = 0; d < X; ++d) {
    u8* s = sector_at(N + K + d);
    for (u64 i = 0; i < 127; ++i) {
      // DIFAT sector d continues where the header and earlier DIFAT sectors stopped: with K = 110,
      // slot 0 of the first one lists FAT sector 109 and the rest are free.
      const u64 listed = kHeaderDifat + 127 * d + i;
      st32(s + 4 * i, listed < K ? static_cast<u32>(N + listed) : kFreeSect);
    }
    st32(s + 508, d + 1 < X ? static_cast<u32>(N + K + d + 1) : kEndOfChain);
  }

  // FAT: every chain in order, the FAT sectors marked, the rest free.
  std::vector<u32> fat(128 * K, kFreeSect);
  std::vector<u32> minifat(128 * F, kFreeSect);
  // A chain over `count` consecutive sectors of a FAT (or mini FAT) from `first`.
  auto run = [](std::vector<u32>& table, u64 first, u64 count) {
    // A count of 0 writes nothing, so absent regions need no test. From 4 with count 3, the
    // entries become 5, 6 and end of chain.
    for (u64 i = 0; i < count; ++i)
      table[first + i] = i + 1 < count ? static_cast<u32>(first + i + 1) : kEndOfChain;
  };
  for (size_t e = 1; e < ents.size(); ++e) {
    const wentry& w = ents[e];
    if (w.node->kind != kStorageKindStream || w.size == 0) continue;
    // This test must match the one used for placement, or start would be read in the wrong unit.
    if (w.size >= kMiniCutoff) {
      run(fat, w.start, (w.size + 511ull) / 512);
      std::memcpy(sector_at(w.start), w.node->data, w.size);
    } else {
      run(minifat, w.start, (w.size + 63ull) / 64);
      // The mini stream's sectors are contiguous, so a small stream that crosses a sector boundary
      // can be copied in one go.
      std::memcpy(sector_at(J) + 64ull * w.start, w.node->data, w.size);
    }
  }
  run(fat, J, M);
  run(fat, J + M, F);
  run(fat, J + M + F, D);
  for (u64 i = 0; i < K; ++i) fat[N + i] = kFatSect;
  for (u64 i = 0; i < X; ++i) fat[N + K + i] = kDifSect;
  // Written after the runs are complete, since the tables live outside the image until now.
  for (u64 i = 0; i < F * 128; ++i) st32(sector_at(J + M) + 4 * i, minifat[i]);
  for (u64 i = 0; i < K * 128; ++i) st32(sector_at(N) + 4 * i, fat[i]);

  // Directory.
  u8* dir = sector_at(J + M + F);
  // Four 128-byte entries fit a sector; unused slots still need their links set, because 0 would
  // name the root entry.
  for (u64 e = 0; e < D * 4; ++e) {
    u8* d = dir + kEntryBytes * e;
    if (e >= ents.size()) {
      st32(d + 68, kNoStream);
      st32(d + 72, kNoStream);
      st32(d + 76, kNoStream);
      continue;
    }
    const wentry& w = ents[e];
    d[67] = 1;  // black
    st32(d + 68, w.left);
    st32(d + 72, w.right);
    st32(d + 76, w.child);
    std::memcpy(d + 80, w.node->clsid, 16);
    if (e == 0) {
      const char* root_name = "Root Entry";
      for (u32 i = 0; root_name[i]; ++i) st16(d + 2 * i, static_cast<u8>(root_name[i]));
      // Ten characters plus the terminator, two bytes each.
      st16(d + 64, 22);
      d[66] = kStorageKindRoot;
      // The root entry points at the mini stream, which is where tov_cfb_read looks for it.
      st32(d + 116, mini ? static_cast<u32>(J) : kEndOfChain);
      st32(d + 120, static_cast<u32>(mini * 64));
      continue;
    }
    const u32 units = tov_storage_name_units(w.node->name);
    for (u32 i = 0; i < units; ++i) st16(d + 2 * i, w.node->name[i]);
    st16(d + 64, 2 * units + 2);
    // A root node placed below the top is written as a storage, since the reader skips root
    // entries other than entry 0.
    d[66] = static_cast<u8>(w.node->kind == kStorageKindRoot ? kStorageKindStorage : w.node->kind);
    st32(d + 116, w.node->kind == kStorageKindStream ? w.start : 0);
    st32(d + 120, w.size);
  }
  return true;
}

// Returns nonzero on success. The image is built before any file is opened, so a refused build
// leaves the disk alone.
int tov_cfb_write(const char* path, const tov_storage_node* root) {
  std::vector<u8> image;
  if (!tov_cfb_build(root, &image)) return 0;
  char* temporary = nullptr;
  std::FILE* stream = tov_fs_replace_begin(path, &temporary);
  if (stream == nullptr) return 0;
  const bool wrote = std::fwrite(image.data(), 1, image.size(), stream) == image.size();
  int ok = 0;
  if (wrote) {
    ok = tov_fs_replace_commit(stream, temporary, path) == 0;
  } else {
    // After a short write the temporary is closed and removed, and the commit onto path is not
    // attempted.
    std::fclose(stream);
    tov_file_remove(temporary);
  }
  std::free(temporary);
  // Runs after a failed write or commit too, but not when the temporary could not be opened.
  hle_path_changed();
  return ok;
}
