// The compound-file writer and reader, with gsf and Python's olefile as independent judges.
#include <fstream>
#include <sstream>

#include "fixture.h"

namespace storage_test {
namespace {

// Reads four bytes, lowest first. The top byte is cast before the shift because a value of 0x80 or
// more shifted by 24 wouldn't fit the signed int it is promoted to.
u32 le32(const std::vector<u8>& f, size_t at) {
  return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | static_cast<u32>(f[at + 3]) << 24;
}
// Directory entry e of a file the writer made (one-sector FAT, directory start in the header).
size_t entry_at(const std::vector<u8>& f, u32 e) { return 512 * (le32(f, 48) + 1) + 128 * e; }

// Owns a whole tree through its root. The destructor runs on failed assertions too, so nodes added
// under the root need no release of their own.
struct tree {
  tov_storage_node* root = node("", kStorageKindRoot);
  ~tree() { tov_storage_tree_release(root); }
};

TEST(CompoundWriter, AnEmptyTreeIsHeaderDirectoryAndFat) {
  tree t;
  std::vector<u8> f;
  ASSERT_TRUE(tov_cfb_build(t.root, &f));
  // Three sectors of 512 bytes: header, directory and FAT.
  ASSERT_EQ(f.size(), 1536u);
  EXPECT_EQ(le32(f, 48), 0u) << "first directory sector";
  EXPECT_EQ(le32(f, 44), 1u) << "one FAT sector";
  EXPECT_EQ(le32(f, 76), 1u) << "the FAT is sector 1";
  EXPECT_EQ(le32(f, 60), 0xFFFFFFFEu) << "no mini FAT";
  // The FAT starts at byte 1024, after the header and sector 0. Its first entry ends the
  // one-sector directory chain, the second marks sector 1 as FAT and the third is free.
  EXPECT_EQ(le32(f, 1024), 0xFFFFFFFEu);
  EXPECT_EQ(le32(f, 1028), 0xFFFFFFFDu);
  EXPECT_EQ(le32(f, 1032), 0xFFFFFFFFu);
  EXPECT_EQ(f[512 + 66], 5) << "root entry";
  EXPECT_EQ(le32(f, 512 + 116), 0xFFFFFFFEu) << "empty mini stream";
  EXPECT_EQ(le32(f, 512 + 128 + 68), 0xFFFFFFFFu) << "unused entries link nowhere";
}

TEST(CompoundWriter, SmallStreamsGoToTheMiniStream) {
  tree t;
  // 4,096 bytes is the dividing line. 4,095 bytes take 64 mini sectors of 64 bytes, while 4,096
  // bytes take 8 regular sectors of 512.
  add(t.root, node("small", kStorageKindStream, pattern(4095, 1)));
  add(t.root, node("large", kStorageKindStream, pattern(4096, 2)));
  std::vector<u8> f;
  ASSERT_TRUE(tov_cfb_build(t.root, &f));
  // Entries in pre-order: root, then the child list (newest first).
  const size_t large = entry_at(f, 1), small = entry_at(f, 2);
  EXPECT_EQ(f[large], 'l');
  EXPECT_EQ(le32(f, large + 116), 0u) << "large data starts the file";
  // Start numbers of small streams count mini sectors, so this 0 doesn't clash with the 0 of the
  // large stream.
  EXPECT_EQ(le32(f, small + 116), 0u) << "first mini sector";
  EXPECT_EQ(le32(f, small + 120), 4095u);
  EXPECT_EQ(le32(f, entry_at(f, 0) + 120), 64u * 64) << "64 mini sectors";
  EXPECT_EQ(le32(f, entry_at(f, 0) + 116), 8u) << "the mini stream follows the 8 large sectors";
}

TEST(CompoundWriter, SiblingsFormABalancedTreeInNameOrder) {
  tree t;
  // The format orders names by length first and by letters second, which is why B comes before AA.
  // A plain string comparison would put AA in the middle and make it the root.
  add(t.root, node("B", kStorageKindStream, "b"));
  add(t.root, node("AA", kStorageKindStream, "aa"));
  add(t.root, node("A", kStorageKindStream, "a"));
  std::vector<u8> f;
  ASSERT_TRUE(tov_cfb_build(t.root, &f));
  // Pre-order numbers follow the child list: A 1, AA 2, B 3; name order is A, B, AA.
  EXPECT_EQ(le32(f, entry_at(f, 0) + 76), 3u) << "B is the root of the sibling tree";
  EXPECT_EQ(le32(f, entry_at(f, 3) + 68), 1u) << "A to its left";
  EXPECT_EQ(le32(f, entry_at(f, 3) + 72), 2u) << "AA to its right";
  for (u32 e = 0; e < 4; ++e) EXPECT_EQ(f[entry_at(f, e) + 67], 1) << "black";
}

// A tree with nested storages, mini and regular streams, an empty stream and a long name.
void sample_tree(tov_storage_node* root) {
  add(root, node("empty", kStorageKindStream));
  add(root, node("tiny", kStorageKindStream, "x"));
  // Needs 137 sectors, since 136 hold only 69,632 bytes.
  add(root, node("Level Data", kStorageKindStream, pattern(70000, 3)));
  tov_storage_node* sub = add(root, node("sub", kStorageKindStorage));
  // Exactly the smallest size that is kept in regular sectors, next to a 100-byte stream that
  // isn't.
  add(sub, node("inner", kStorageKindStream, pattern(4096, 4)));
  add(sub, node("mini", kStorageKindStream, pattern(100, 5)));
  tov_storage_node* deeper = add(sub, node("deeper", kStorageKindStorage));
  // 31 characters is the longest name an entry can hold, as its 32 units include the closing NUL.
  add(deeper, node("abcdefghijklmnopqrstuvwxyz01234", kStorageKindStream, pattern(3000, 6)));
  // The sizes run from 0 for s0 to 3,783 for s39, so all of these stay below the limit for regular
  // sectors.
  for (int i = 0; i < 40; ++i)
    add(root, node(std::string("s").append(std::to_string(i)), kStorageKindStream, pattern(i * 97, i)));
}

class CompoundJudges : public ::testing::Test {
 protected:
  // Writes the tree and has gsf, olefile and our own reader each read back every element.
  void expect_judges_read(const tov_storage_node* root, const std::string& file) {
    const std::string path = dir.file(file);
    ASSERT_EQ(tov_cfb_write(path.c_str(), root), 1);
    // Maps each path to its bytes. The path of a storage ends in a slash, which is how the loops
    // below tell it from a stream.
    std::map<std::string, std::string> want;
    flatten(root, "", &want);

    const std::string ours = tov_test::read_file(path);
    tov_storage_node* back = tov_cfb_read(reinterpret_cast<const u8*>(ours.data()), ours.size());
    ASSERT_NE(back, nullptr);
    std::map<std::string, std::string> read_back;
    flatten(back, "", &read_back);
    tov_storage_tree_release(back);
    EXPECT_TRUE(read_back == want) << "our reader";

    // gsf: the listing names every element; cat gives every stream's bytes.
    const auto list = tool({"/usr/bin/gsf", "list", path});
    ASSERT_EQ(list.status, 0) << list.err;
    for (const auto& [name, bytes] : want) {
      const bool storage = name.back() == '/';
      const std::string plain = storage ? name.substr(0, name.size() - 1) : name;
      // The blank before and the line break after the name keep "s1" from being found inside
      // "s10". The listing shows storages without their closing slash.
      EXPECT_NE(list.out.find(" " + plain + "\n"), std::string::npos) << plain << " in\n" << list.out;
      if (storage) continue;
      const auto cat = tool({"/usr/bin/gsf", "cat", path, name});
      EXPECT_EQ(cat.status, 0) << name << cat.err;
      EXPECT_TRUE(cat.out == bytes) << "gsf cat " << name;
    }

    // olefile: every element and every stream's bytes (as hex, one line each).
    const std::string script = dir.file("dump.py");
    dir.write("dump.py",
              "import olefile, sys\n"
              "o = olefile.OleFileIO(sys.argv[1])\n"
              "for e in sorted(o.listdir(streams=True, storages=True)):\n"
              "    p = '/'.join(e)\n"
              "    if o.get_type(e) == olefile.STGTY_STORAGE: print(p + '/', '')\n"
              "    else: print(p, o.openstream(e).read().hex())\n");
    const auto dump = tool({"/usr/bin/python3", script, path});
    ASSERT_EQ(dump.status, 0) << dump.err;
    std::map<std::string, std::string> seen;
    std::istringstream lines(dump.out);
    for (std::string line; std::getline(lines, line);) {
      // The last blank always separates name and data, because the script prints it even when no
      // hex follows. An empty stream therefore gives an empty string here.
      const size_t sp = line.rfind(' ');  // names may hold spaces, the hex never does
      const std::string hex = line.substr(sp + 1);
      std::string bytes;
      bytes.reserve(hex.size() / 2);
      for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      seen[line.substr(0, sp)] = bytes;
    }
    // Together with the loop below this rules out extra elements: each wanted one is present and
    // the counts agree.
    EXPECT_EQ(seen.size(), want.size());
    for (const auto& [name, bytes] : want)
      EXPECT_TRUE(seen.count(name) && seen[name] == bytes) << "olefile " << name;
  }
  tov_test::temp_dir dir;
};

TEST_F(CompoundJudges, FilesWeWriteReadTheSameWithGsfAndOlefile) {
  tree t;
  sample_tree(t.root);
  expect_judges_read(t.root, "ours.cfb");
}

// 8 MiB needs more FAT sectors than the header lists: the rest are listed in DIFAT sectors.
TEST_F(CompoundJudges, AStreamPastTheHeadersFatListUsesDifatSectors) {
  tree t;
  // The data fills 16,385 sectors. One FAT sector describes 128 of them, so at least 129 are
  // needed, while the header has room for 109. The remainder fits in one DIFAT sector, which lists
  // up to 127.
  add(t.root, node("big", kStorageKindStream, pattern((8u << 20) + 123, 7)));
  add(t.root, node("small", kStorageKindStream, "after the big one"));
  expect_judges_read(t.root, "big.cfb");
  const std::string f = tov_test::read_file(dir.file("big.cfb"));
  const std::vector<u8> bytes(f.begin(), f.end());
  EXPECT_GT(le32(bytes, 44), 109u) << "FAT sectors";
  EXPECT_EQ(le32(bytes, 72), 1u) << "one DIFAT sector";
}

TEST_F(CompoundJudges, ThreeHundredSmallStreams) {
  tree t;
  // Every seventh stream is empty and the others have 10 + i bytes, at most 309. With the root
  // that makes 301 entries, four to a sector, so the directory itself spans many sectors.
  for (u32 i = 0; i < 300; ++i)
    add(t.root, node("stream " + std::to_string(i), kStorageKindStream, pattern(i % 7 == 0 ? 0 : 10 + i, i)));
  expect_judges_read(t.root, "many.cfb");
}

TEST_F(CompoundJudges, FilesGsfWritesReadBackWithTheSameBytes) {
  dir.write("in/a.txt", "hello");
  dir.write("in/big.bin", pattern(5000, 9));
  dir.write("in/sub/x", pattern(600, 10));
  dir.write("in/sub/deep/y", pattern(9000, 11));
  const std::string path = dir.file("gsf.ole");
  const auto made = tool(
      {"/usr/bin/gsf", "createole", path, dir.file("in/a.txt"), dir.file("in/big.bin"), dir.file("in/sub")});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string bytes = tov_test::read_file(path);
  tov_storage_node* root = tov_cfb_read(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
  ASSERT_NE(root, nullptr);
  std::map<std::string, std::string> got;
  flatten(root, "", &got);
  tov_storage_tree_release(root);
  EXPECT_EQ(got["a.txt"], "hello");
  EXPECT_EQ(got["big.bin"], pattern(5000, 9));
  EXPECT_EQ(got["sub/x"], pattern(600, 10));
  EXPECT_EQ(got["sub/deep/y"], pattern(9000, 11));
  // Four streams and the two storages, sub and sub/deep.
  EXPECT_EQ(got.size(), 6u);
}

// --- the reader against damaged files --------------------------------------------------------

std::vector<u8> sample_file() {
  tree t;
  sample_tree(t.root);
  std::vector<u8> f;
  EXPECT_TRUE(tov_cfb_build(t.root, &f));
  return f;
}

tov_storage_node* read(const std::vector<u8>& f) { return tov_cfb_read(f.data(), f.size()); }

// Every element of the sample tree by path.
std::map<std::string, std::string> sample_elements() {
  tree t;
  sample_tree(t.root);
  std::map<std::string, std::string> all;
  flatten(t.root, "", &all);
  return all;
}

void put32(std::vector<u8>& f, size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) f[at + i] = static_cast<u8>(v >> (8 * i));
}

TEST(CompoundReader, RefusesWhatIsNoCompoundFile) {
  std::vector<u8> f = sample_file();
  tov_storage_node* root = read(f);
  ASSERT_NE(root, nullptr) << "the sample itself reads";
  tov_storage_tree_release(root);
  // One byte short of a complete header.
  std::vector<u8> small(f.begin(), f.begin() + 511);
  EXPECT_EQ(read(small), nullptr) << "511 bytes";
  std::vector<u8> sig = f;
  sig[7] ^= 1;
  EXPECT_EQ(read(sig), nullptr) << "signature";
  std::vector<u8> shift = f;
  // Sector sizes are powers of two given by their exponent: 9 means 512 bytes and 12 means 4,096.
  // 10 is neither.
  shift[30] = 10;
  EXPECT_EQ(read(shift), nullptr) << "sector shift 10";
  std::vector<u8> storage_root = f;
  storage_root[entry_at(f, 0) + 66] = 1;
  EXPECT_EQ(read(storage_root), nullptr) << "entry 0 is a storage";
}

TEST(CompoundReader, DamagedChainsTreesAndSizesAreRefusedOrCut) {
  const std::vector<u8> f = sample_file();
  // The header's first FAT number is relative to the end of the header, hence the + 1. This first
  // FAT sector describes sectors 0 to 127, which includes those changed below.
  const size_t fat_at = 512 * (le32(f, 76) + 1);
  // Large stream "Level Data" (70,000 bytes, 137 sectors from sector 0) looping back.
  std::vector<u8> loop = f;
  // Sector 100 now leads back to sector 50, so the chain never ends. Following it for 137 steps
  // would still collect enough bytes, so the reader has to notice the repeat.
  put32(loop, fat_at + 4 * 100, 50);
  EXPECT_EQ(read(loop), nullptr) << "a FAT loop cannot cover the stream's size";
  std::vector<u8> self = f;
  put32(self, fat_at + 4 * 0, 0);
  EXPECT_EQ(read(self), nullptr) << "a chain to itself";

  // Find the entries by name.
  auto find = [&](const std::string& name) {
    // There is no upper bound, so the name asked for must exist in the sample.
    for (u32 e = 0;; ++e) {
      const size_t at = entry_at(f, e);
      std::string n;
      for (u32 i = 0; i < 32 && f[at + 2 * i]; ++i) n.push_back(static_cast<char>(f[at + 2 * i]));
      if (n == name) return at;
    }
  };
  std::vector<u8> big = f;
  put32(big, find("Level Data") + 120, 0xFFFFFFF0u);
  EXPECT_EQ(read(big), nullptr) << "a size of 4 GB is refused, not allocated";
  std::vector<u8> mini = f;
  // 100 bytes own two mini sectors, or 128 bytes. The false size of 4,000 stays under 4,096 so
  // that the reader still looks in the mini stream.
  put32(mini, find("mini") + 120, 4000);
  EXPECT_EQ(read(mini), nullptr) << "a mini stream longer than its mini chain";

  // A sibling cycle (an entry's right link back to the storage's own child) ends the walk.
  std::vector<u8> cycle = f;
  const u32 child = le32(f, entry_at(f, 0) + 76);
  // Both links of the top sibling now lead to itself, which cuts off its other siblings. The file
  // still reads, and whatever is returned must be a genuine element with its own bytes.
  put32(cycle, entry_at(f, child) + 72, child);
  put32(cycle, entry_at(f, child) + 68, child);
  tov_storage_node* root = read(cycle);
  ASSERT_NE(root, nullptr);
  std::map<std::string, std::string> got, all = sample_elements();
  flatten(root, "", &got);
  EXPECT_FALSE(got.empty());
  for (const auto& [name, bytes] : got) EXPECT_TRUE(all.count(name) && all[name] == bytes) << name;
  tov_storage_tree_release(root);

  // A storage that names the root's child list as its own: no element below itself.
  std::vector<u8> below = f;
  const size_t sub = find("sub");
  // The list that sub now claims contains sub itself, so following it without a check would
  // descend for ever.
  put32(below, sub + 76, child);
  root = read(below);
  ASSERT_NE(root, nullptr);
  got.clear();
  flatten(root, "", &got);  // finite: nothing hangs below itself
  EXPECT_FALSE(got.empty());
  tov_storage_tree_release(root);
}

TEST(CompoundReader, TruncatedAtEverySectorBoundary) {
  const std::vector<u8> f = sample_file();
  // Starts with the bare header and adds a sector each time. Either result is allowed for a cut
  // file. The point is that reading and releasing it finish without a crash.
  for (size_t n = 512; n < f.size(); n += 512) {
    std::vector<u8> cut(f.begin(), f.begin() + static_cast<long>(n));
    tov_storage_node* root = read(cut);  // refused or a tree: never out of bounds
    if (root) tov_storage_tree_release(root);
  }
  tov_storage_node* root = read(f);
  ASSERT_NE(root, nullptr);
  tov_storage_tree_release(root);
}

TEST(CompoundReader, RandomMutationsOfAValidFile) {
  const std::vector<u8> f = sample_file();
  // A fixed seed gives the same 300 damaged files on each run, so a failure can be repeated. The
  // unsigned arithmetic wraps by definition.
  u32 seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  int refused = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<u8> m = f;
    for (int k = 0, n = 1 + static_cast<int>(next() % 8); k < n; ++k) {
      const size_t at = next() % m.size();
      // Takes higher bits because the lowest ones of this kind of generator repeat after a short
      // period.
      m[at] = static_cast<u8>(next() >> 16);
    }
    tov_storage_node* root = read(m);
    if (root)
      tov_storage_tree_release(root);
    else
      ++refused;
  }
  EXPECT_LT(refused, 300) << "most single-byte damage leaves a readable file";
}

TEST(CompoundReader, FourKilobyteSectors) {
  // A version 4 file by hand: sector 0 the FAT, 1 the directory, 2-3 one 5,000-byte stream.
  std::vector<u8> f(4096 * 5, 0);
  const u8 sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(f.data(), sig, 8);
  // Offset 26 holds the major version, 30 the sector size exponent (2^12 = 4,096) and 32 the one
  // for mini sectors (2^6 = 64).
  f[26] = 4;
  f[30] = 12;
  f[32] = 6;
  put32(f, 44, 1);
  put32(f, 48, 1);
  put32(f, 56, 4096);
  put32(f, 60, 0xFFFFFFFE);
  put32(f, 68, 0xFFFFFFFE);
  put32(f, 76, 0);
  for (u32 i = 1; i < 109; ++i) put32(f, 76 + 4 * i, 0xFFFFFFFF);
  // Sector n begins at 4096 * (n + 1), so the stream's sector 2 is at 12288.
  const size_t fat = 4096, dir = 8192, data = 12288;
  for (u32 i = 0; i < 1024; ++i) put32(f, fat + 4 * i, 0xFFFFFFFF);
  // Sector 0 is the FAT itself, sector 1 ends the directory chain, and sector 2 leads to sector 3,
  // where the stream ends.
  put32(f, fat, 0xFFFFFFFD);
  put32(f, fat + 4, 0xFFFFFFFE);
  put32(f, fat + 8, 3);
  put32(f, fat + 12, 0xFFFFFFFE);
  auto entry = [&](u32 e, const std::string& name, u8 type, u32 child, u32 start, u32 size) {
    const size_t at = dir + 128 * e;
    for (size_t i = 0; i < name.size(); ++i) f[at + 2 * i] = static_cast<u8>(name[i]);
    // The length is in bytes and includes the closing NUL: "Root Entry" has 10 letters, which
    // gives 22.
    f[at + 64] = static_cast<u8>(2 * name.size() + 2);
    f[at + 66] = type;
    put32(f, at + 68, 0xFFFFFFFF);
    put32(f, at + 72, 0xFFFFFFFF);
    put32(f, at + 76, child);
    put32(f, at + 116, start);
    put32(f, at + 120, size);
  };
  entry(0, "Root Entry", 5, 1, 0xFFFFFFFE, 0);
  // At 5,000 bytes the stream is above the limit of 4,096 and lies in regular sectors, 4,096 bytes
  // in the first and 904 in the second.
  entry(1, "S", 2, 0xFFFFFFFF, 2, 5000);
  const std::string bytes = pattern(5000, 12);
  std::memcpy(f.data() + data, bytes.data(), bytes.size());
  tov_storage_node* root = read(f);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->child, nullptr);
  EXPECT_EQ(name_of(root->child), "S");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(root->child->data), root->child->size), bytes);
  tov_storage_tree_release(root);
}

TEST(CompoundReader, ReadsBackWhatItWrote) {
  const std::vector<u8> f = sample_file();
  tov_storage_node* root = read(f);
  ASSERT_NE(root, nullptr);
  std::map<std::string, std::string> a, b = sample_elements();
  flatten(root, "", &a);
  EXPECT_EQ(a, b);
  std::vector<u8> again;
  // Writes the tree that was read, which shows that the reader's nodes are complete enough for the
  // writer. Contents are compared by path rather than files byte by byte, so the order of the
  // entries doesn't matter.
  ASSERT_TRUE(tov_cfb_build(root, &again));
  tov_storage_node* twice = read(again);
  ASSERT_NE(twice, nullptr);
  std::map<std::string, std::string> c;
  flatten(twice, "", &c);
  EXPECT_EQ(c, b);
  tov_storage_tree_release(root);
  tov_storage_tree_release(twice);
}

}  // namespace
}  // namespace storage_test
