// IStorage and IStream through their guest method tables, over files in a temporary folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "fixture.h"
#include "runtime/win32_records.h"

namespace storage_test {
namespace {

// Calls storage and stream objects the way guest code does, by slot number in their method tables,
// with names, buffers and results held in guest memory. The fixture's helpers wrap these calls and
// hand back guest interface pointers, which the test must release. Changes stay in memory until
// Commit or the last release of the root writes the file, so many tests release everything, open
// the file again and check what comes back. Others check the refusals: bad arguments, read-only
// files, sizes near 4 GB and folders that cannot be written.
enum : u32 { kQI = 0, kAddRef = 1, kRelease = 2 };
// The values are positions in the storage method table, after the three IUnknown slots, so they
// must not be renumbered to close the gap from 10 to 11, where Revert and EnumElements sit.
enum : u32 {
  kCreateStream = 3,
  kOpenStream = 4,
  kCreateStorage = 5,
  kOpenStorage = 6,
  kCopyToStorage = 7,
  kMoveElementTo = 8,
  kCommit = 9,
  kDestroyElement = 12,
  kRenameElement = 13,
  kSetElementTimes = 14,
  kSetClass = 15,
  kSetStateBits = 16,
  kStorageStat = 17,
};
// The same number means another method on a stream: slot 3 is Read here but CreateStream on a
// storage. Stat is 12 here and 17 there, which is why stat() takes the slot from its caller.
enum : u32 { kRead = 3, kWrite = 4, kSeek = 5, kSetSize = 6, kCopyTo = 7, kStreamStat = 12, kClone = 13 };
constexpr u32 kStgmReadWrite = 2, kStgmCreate = 0x1000;

class Storage : public StorageTest {
 protected:
  // The result code is handed out only if asked for; otherwise the returned pointer is all the
  // caller gets.
  u32 create(const std::string& rel, u32 mode = kStgmCreate | kStgmReadWrite, u32* hr = nullptr) {
    const u32 out = cells(4);
    const u32 r = s_StgCreateDocfile(guest_name(rel), mode, 0, out);
    if (hr) *hr = r;
    return rd32(out);
  }
  u32 open(const std::string& rel, u32 mode, u32* hr = nullptr) {
    const u32 out = cells(4);
    const u32 r = s_StgOpenStorage(guest_name(rel), 0, mode, 0, 0, out);
    if (hr) *hr = r;
    return rd32(out);
  }
  // Serves the slots that create or open an element. OpenStorage takes one argument more than the
  // others, so its out pointer comes sixth instead of fifth; a slot with another argument list
  // needs a branch of its own.
  u32 element(u32 storage, u32 slot, const std::string& name, u32* hr = nullptr) {
    const u32 out = cells(4);
    const u32 r = slot == kOpenStorage ? call(storage, slot, {wide(name), 0, 0x10, 0, 0, out})
                                       : call(storage, slot, {wide(name), 0x12, 0, 0, out});
    if (hr) *hr = r;
    return rd32(out);
  }
  u32 write(u32 stream, const std::string& bytes) {
    // The extra byte keeps the request above zero when the string is empty.
    const u32 buf = cells(static_cast<u32>(bytes.size()) + 1);
    guest_copy_in(buf, bytes.data(), bytes.size());
    const u32 n = cells(4);
    EXPECT_EQ(call(stream, kWrite, {buf, static_cast<u32>(bytes.size()), n}), kS_OK);
    return rd32(n);
  }
  // Reads up to `count` bytes: the result and the bytes.
  std::pair<u32, std::string> read(u32 stream, u32 count) {
    const u32 buf = cells(count + 1);
    const u32 n = cells(4);
    const u32 hr = call(stream, kRead, {buf, count, n});
    // The string is as long as the count the stream reported, not the count asked for, so
    // comparing it checks both the bytes and the number read.
    return {hr, std::string(reinterpret_cast<const char*>(guest_host(buf)), rd32(n))};
  }
  // The 64-bit move travels as two 32-bit arguments, low half first: -1 becomes 0xFFFFFFFF twice.
  // Origin 0 counts from the start, 1 from the current position and 2 from the end.
  u64 seek(u32 stream, i64 move, u32 origin, u32* hr = nullptr) {
    const u32 pos = cells(8);
    const u32 r = call(stream, kSeek,
                       {static_cast<u32>(move), static_cast<u32>(static_cast<u64>(move) >> 32), origin, pos});
    if (hr) *hr = r;
    return guest_read<u64>(pos);
  }
  // With flag 1 the name is left out; with 0 pwcsName points to a guest string.
  STATSTG stat(u32 object, u32 slot, u32 flag) {
    const u32 s = cells(sizeof(STATSTG));
    EXPECT_EQ(call(object, slot, {s, flag}), kS_OK);
    return guest_read<STATSTG>(s);
  }
};

TEST_F(Storage, WriteReleaseAndReadBack) {
  u32 hr = 0;
  const u32 root = create("a.cfb", kStgmCreate | kStgmReadWrite, &hr);
  ASSERT_EQ(hr, kS_OK);
  const u32 data = element(root, kCreateStream, "Data");
  EXPECT_EQ(write(data, "0123456789"), 10u);
  const u32 sub = element(root, kCreateStorage, "sub");
  const u32 inner = element(sub, kCreateStream, "inner");
  // At 5000 bytes this stream is over the format's 4096-byte limit for the mini stream, while the
  // 10 bytes of Data are under it, so both ways of storing data are read back below.
  write(inner, pattern(5000, 1));
  for (u32 o : {inner, sub, data}) EXPECT_EQ(call(o, kRelease), 0u);
  EXPECT_EQ(call(root, kRelease), 0u) << "the last release writes the file";

  const u32 again = open("a.cfb", 0, &hr);
  ASSERT_EQ(hr, kS_OK);
  const u32 d = element(again, kOpenStream, "DATA", &hr);
  ASSERT_EQ(hr, kS_OK) << "names compare with a-z folded";
  EXPECT_EQ(read(d, 4), std::make_pair(kS_OK, std::string("0123")));
  EXPECT_EQ(read(d, 6), std::make_pair(kS_OK, std::string("456789"))) << "exactly the remaining bytes";
  // The read before this one took exactly the last six bytes and still gave S_OK; S_FALSE comes
  // once nothing is left.
  EXPECT_EQ(read(d, 6), std::make_pair(kS_FALSE, std::string())) << "at the end";
  const u32 s = element(again, kOpenStorage, "SUB");
  ASSERT_NE(s, 0u);
  const u32 i = element(s, kOpenStream, "inner");
  EXPECT_EQ(read(i, 6000).second, pattern(5000, 1));
  element(again, kOpenStream, "sub", &hr);
  EXPECT_EQ(hr, kSTG_E_FILENOTFOUND) << "a storage is no stream";
  element(again, kOpenStorage, "Data", &hr);
  EXPECT_EQ(hr, kSTG_E_FILENOTFOUND) << "a stream is no storage";
  for (u32 o : {i, s, d, again}) call(o, kRelease);
}

TEST_F(Storage, FileFunctionsRefuseBadRequests) {
  const u32 out = cells(4);
  EXPECT_EQ(s_StgCreateDocfile(0, kStgmCreate, 0, out), kSTG_E_INVALIDPOINTER);
  EXPECT_EQ(s_StgCreateDocfile(guest_name("x.cfb"), kStgmCreate, 0, 0), kSTG_E_INVALIDPOINTER);
  u32 hr = 0;
  // Creating and releasing at once leaves a file on disk, which the next create, without the
  // create flag, must refuse to replace.
  call(create("x.cfb"), kRelease);
  EXPECT_EQ(create("x.cfb", kStgmReadWrite, &hr), 0u);
  EXPECT_EQ(hr, kSTG_E_FILEALREADYEXISTS);
  EXPECT_EQ(open("missing.cfb", 0, &hr), 0u);
  EXPECT_EQ(hr, kSTG_E_FILENOTFOUND);
  // 600 bytes are more than the 512-byte header, so the refusal is due to the content and not to a
  // short file.
  dir.write("text.cfb", std::string(600, 'x'));
  hle_path_changed();
  EXPECT_EQ(open("text.cfb", 0, &hr), 0u);
  EXPECT_EQ(hr, kSTG_E_INVALIDHEADER);
}

TEST_F(Storage, ReadOnlyFilesRefuseEveryChange) {
  const u32 root = create("r.cfb");
  const u32 data = element(root, kCreateStream, "Data");
  write(data, "abc");
  call(data, kRelease);
  call(element(root, kCreateStorage, "Sub"), kRelease);
  call(root, kRelease);
  const std::string before = tov_test::read_file(dir.file("r.cfb"));

  const u32 ro = open("r.cfb", 0);
  u32 hr = 0;
  const u32 d = element(ro, kOpenStream, "Data", &hr);
  ASSERT_EQ(hr, kS_OK);
  // A second interface on the same stream serves as the target of CopyTo, which copies from the
  // object it is called on into its first argument.
  const u32 other = element(ro, kOpenStream, "Data");
  const u32 buf = cells(16), clsid = cells(16), times = cells(8);
  struct change {
    const char* what;
    u32 object, slot;
    std::vector<u32> args;
  };
  // The rows name elements that exist and pass usable arguments, so the read-only mode is what is
  // left to refuse them. They run in order on one open file: if an early row did remove Data, the
  // later rows and the final read would show it.
  const std::vector<change> changes = {
      {"CreateStream", ro, kCreateStream, {wide("New"), 0x12, 0, 0, cells(4)}},
      {"CreateStream over an element", ro, kCreateStream, {wide("Data"), 0x12, 0, 0, cells(4)}},
      {"CreateStorage", ro, kCreateStorage, {wide("New"), 0x12, 0, 0, cells(4)}},
      {"DestroyElement", ro, kDestroyElement, {wide("Data")}},
      {"DestroyElement of a storage", ro, kDestroyElement, {wide("Sub")}},
      {"RenameElement", ro, kRenameElement, {wide("Data"), wide("Other")}},
      {"MoveElementTo", ro, kMoveElementTo, {wide("Data"), ro, wide("Other"), 0}},
      {"SetElementTimes", ro, kSetElementTimes, {wide("Data"), times, times, times}},
      {"SetClass", ro, kSetClass, {clsid}},
      {"SetStateBits", ro, kSetStateBits, {1, 1}},
      {"Write", d, kWrite, {buf, 4, 0}},
      {"SetSize", d, kSetSize, {50, 0}},
      {"CopyTo into the file", d, kCopyTo, {other, 3, 0, 0, 0}},
  };
  for (const change& c : changes) EXPECT_EQ(call(c.object, c.slot, c.args), kSTG_E_ACCESSDENIED) << c.what;
  // Commit is no change in itself, so it succeeds on a read-only file.
  EXPECT_EQ(call(ro, kCommit, {0}), kS_OK);
  seek(d, 0, 0);
  EXPECT_EQ(read(d, 16).second, "abc");
  for (u32 o : {d, other, ro}) call(o, kRelease);
  EXPECT_EQ(tov_test::read_file(dir.file("r.cfb")), before) << "never written";
}

// A storage made over an old file leaves it whole until its first commit replaces it.
TEST_F(Storage, CreateOverAnOldFileReplacesItAtTheFirstCommit) {
  const u32 old = create("o.cfb");
  const u32 old_stream = element(old, kCreateStream, "Old");
  write(old_stream, "old bytes");
  call(old_stream, kRelease);
  call(old, kRelease);
  const std::string before = tov_test::read_file(dir.file("o.cfb"));
  // More than the header must be there, or the comparison below would prove little about the old
  // contents.
  ASSERT_GT(before.size(), 512u);

  u32 hr = 0;
  const u32 root = create("o.cfb", kStgmCreate | kStgmReadWrite, &hr);
  ASSERT_EQ(hr, kS_OK);
  const u32 s = element(root, kCreateStream, "New");
  write(s, "new bytes");
  EXPECT_EQ(tov_test::read_file(dir.file("o.cfb")), before) << "untouched before the commit";
  // The stream is still open here, so Commit has to take its bytes from the live element without
  // waiting for its release.
  EXPECT_EQ(call(root, kCommit, {0}), kS_OK);
  call(s, kRelease);
  call(root, kRelease);
  const u32 again = open("o.cfb", 0, &hr);
  ASSERT_EQ(hr, kS_OK);
  element(again, kOpenStream, "Old", &hr);
  EXPECT_EQ(hr, kSTG_E_FILENOTFOUND);
  const u32 n = element(again, kOpenStream, "New");
  EXPECT_EQ(read(n, 20).second, "new bytes");
  call(n, kRelease);
  call(again, kRelease);

  // A folder that takes no new file is reported at the create, and the old file stays.
  dir.write("locked/f.cfb", "kept");
  // Taking write permission from the folder, not from the file, blocks the making of new files
  // beside the old one.
  chmod(dir.file("locked").c_str(), 0500);
  if (geteuid() != 0) {  // root writes anywhere
    EXPECT_EQ(create("locked/f.cfb", kStgmCreate | kStgmReadWrite, &hr), 0u);
    EXPECT_EQ(hr, kSTG_E_WRITEFAULT);
    EXPECT_EQ(tov_test::read_file(dir.file("locked/f.cfb")), "kept");
  }
  // Write permission has to come back before the temporary folder can be emptied.
  chmod(dir.file("locked").c_str(), 0700);
}

TEST_F(Storage, CreateReplacesAnElementOfTheSameName) {
  const u32 root = create("c.cfb");
  const u32 a = element(root, kCreateStream, "Data");
  write(a, "old bytes");
  call(a, kRelease);
  // The name differs only in case, so this shows that creating folds names just as opening does.
  const u32 b = element(root, kCreateStream, "data");
  EXPECT_EQ(read(b, 10).second, "") << "the old data is gone";
  call(b, kRelease);
  const u32 again = element(root, kOpenStream, "Data");
  EXPECT_EQ(stat(again, kStreamStat, 1).cbSize, 0u);
  call(again, kRelease);
  call(root, kRelease);
}

TEST_F(Storage, NamesFoldOnlyAToZAndAreCutTo31Units) {
  const u32 root = create("n.cfb");
  u32 hr = 0;
  const u32 buf = wide("caf\xE9");  // e with acute accent, 0xE9
  const u32 out = cells(4);
  ASSERT_EQ(call(root, kCreateStream, {buf, 0x12, 0, 0, out}), kS_OK);
  call(rd32(out), kRelease);
  element(root, kOpenStream, "CAF\xC9", &hr);  // capital E with accent, 0xC9: not folded
  EXPECT_EQ(hr, kSTG_E_FILENOTFOUND);
  call(element(root, kOpenStream, "CAF\xE9", &hr), kRelease);
  EXPECT_EQ(hr, kS_OK);

  // The name has 36 characters and keeps the first 31, up to "01234". With its terminator that
  // fills the 32 units of a directory entry's name.
  const std::string longer = "abcdefghijklmnopqrstuvwxyz0123456789";
  const u32 l = element(root, kCreateStream, longer);
  const STATSTG st = stat(l, kStreamStat, 0);
  ASSERT_NE(st.pwcsName, 0u);
  std::string got;
  for (u32 p = st.pwcsName; rd16(p); p += 2) got.push_back(static_cast<char>(rd16(p)));
  EXPECT_EQ(got, longer.substr(0, 31));
  call(l, kRelease);
  // The element is found under the cut name, so the cut applies to what is stored and not just to
  // what Stat reports.
  call(element(root, kOpenStream, longer.substr(0, 31), &hr), kRelease);
  EXPECT_EQ(hr, kS_OK);
  call(root, kRelease);
}

TEST_F(Storage, SeekWriteAndSizesIn64Bits) {
  const u32 root = create("s.cfb");
  const u32 s = element(root, kCreateStream, "S");
  write(s, "0123456789");
  u32 hr = 0;
  // Ten bytes were written, so 100 from the current position gives 110. Seeking past the end is
  // allowed and does not grow the stream.
  EXPECT_EQ(seek(s, 100, 1, &hr), 110u);
  EXPECT_EQ(seek(s, 100, 0), 100u);
  // One byte at position 100 makes the size 101 and leaves positions 10 to 99, 90 bytes, to be
  // filled with zeros.
  write(s, "x");
  EXPECT_EQ(stat(s, kStreamStat, 1).cbSize, 101u);
  seek(s, 0, 0);
  const std::string all = read(s, 200).second;
  EXPECT_EQ(all, std::string("0123456789") + std::string(90, '\0') + "x") << "the gap is zero";

  // A target before the start is refused. From the end the same move is valid: 101 - 1 = 100.
  seek(s, -1, 0, &hr);
  EXPECT_EQ(hr, kSTG_E_SEEKERROR);
  EXPECT_EQ(seek(s, -1, 2, &hr), 100u) << "from the end";
  // Near 4 GB the position keeps all its bits; nothing is allocated short of it.
  EXPECT_EQ(seek(s, 0xFFFFFFF0ll, 0), 0xFFFFFFF0u);
  // 0xFFFFFFF0 + 0x20 is 0x100000010; kept in 32 bits it would wrap to 0x10, and the write below
  // would land inside the stream.
  EXPECT_EQ(seek(s, 0x20, 1), 0x100000010ull) << "not truncated to 32 bits";
  const u32 buf = cells(4);
  EXPECT_EQ(call(s, kWrite, {buf, 1, 0}), kSTG_E_MEDIUMFULL);
  EXPECT_EQ(read(s, 4), std::make_pair(kS_FALSE, std::string())) << "nothing to read past the end";
  // The size comes as low half, then high half, so {0, 1} is 4 GB. One byte less, in the next
  // call, is refused too.
  EXPECT_EQ(call(s, kSetSize, {0, 1}), kSTG_E_MEDIUMFULL) << "4 GB";
  EXPECT_EQ(call(s, kSetSize, {0xFFFFFFFFu, 0}), kSTG_E_MEDIUMFULL);
  EXPECT_EQ(call(s, kSetSize, {20, 0}), kS_OK);
  EXPECT_EQ(stat(s, kStreamStat, 1).cbSize, 20u);
  call(s, kRelease);
  call(root, kRelease);
}

TEST_F(Storage, StatCloneCopyToAndClass) {
  const u32 root = create("t.cfb");
  const u32 a = element(root, kCreateStream, "A");
  const u32 b = element(root, kCreateStream, "B");
  write(a, "abcdefgh");
  seek(a, 2, 0);
  const u32 out = cells(4);
  ASSERT_EQ(call(a, kClone, {out}), kS_OK);
  const u32 c = rd32(out);
  // Three bytes from position 2 take the clone to 5, while the original stays at 2 and its next
  // read gives "cd".
  EXPECT_EQ(read(c, 3).second, "cde") << "the clone starts at the same position";
  EXPECT_EQ(read(a, 2).second, "cd") << "and moves on its own";

  const u32 moved = cells(16);
  // The 64-bit count takes two arguments, 100 and 0. The source stands at 4 of 8 bytes, so only
  // "efgh" is copied, and both counters, which share one 16-byte cell, report 4.
  ASSERT_EQ(call(a, kCopyTo, {b, 100, 0, moved, moved + 8}), kS_OK);
  EXPECT_EQ(guest_read<u64>(moved), 4u) << "what was left";
  EXPECT_EQ(guest_read<u64>(moved + 8), 4u);
  // The copy moved the target's position to its end, so it has to go back before reading.
  seek(b, 0, 0);
  EXPECT_EQ(read(b, 10).second, "efgh");

  STATSTG st = stat(a, kStreamStat, 1);
  EXPECT_EQ(st.pwcsName, 0u) << "STATFLAG_NONAME";
  EXPECT_EQ(st.type, 2u);
  EXPECT_EQ(st.cbSize, 8u);
  const GUID cls = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  const u32 g = cells(16);
  guest_write(g, cls);
  ASSERT_EQ(call(root, kSetClass, {g}), kS_OK);
  st = stat(root, kStorageStat, 1);
  EXPECT_EQ(st.type, 1u) << "the root reads as a storage";
  EXPECT_EQ(st.cbSize, 0u);
  EXPECT_TRUE(hle_guid_equal(&st.clsid, &cls));

  const u32 iid = cells(16);
  // This is the interface ID of IStream.
  guest_write(iid, GUID{0xC, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}});
  EXPECT_EQ(call(a, kQI, {iid, out}), kS_OK);
  EXPECT_EQ(rd32(out), a);
  // QueryInterface returned the same pointer, so the stream had two references; the one left is
  // dropped in the loop below.
  EXPECT_EQ(call(a, kRelease), 1u) << "QueryInterface added one";
  EXPECT_EQ(call(root, kQI, {iid, out}), kE_NOINTERFACE) << "a storage is no stream";
  // The cell still held the stream's pointer from the query before, so zero shows that a failed
  // query clears it.
  EXPECT_EQ(rd32(out), 0u);
  for (u32 o : {c, b, a, root}) call(o, kRelease);

  const u32 back = open("t.cfb", 0);
  st = stat(back, kStorageStat, 1);
  EXPECT_TRUE(hle_guid_equal(&st.clsid, &cls)) << "the class was written";
  call(back, kRelease);
}

TEST_F(Storage, DestroyedElementsLiveWhileOpen) {
  const u32 root = create("d.cfb");
  const u32 s = element(root, kCreateStream, "S");
  write(s, "kept");
  const u32 sub = element(root, kCreateStorage, "Sub");
  const u32 inner = element(sub, kCreateStream, "Inner");
  // The inner stream stays open while its parent's interface goes and the parent is then
  // destroyed, so it must be kept alive by its own reference.
  call(sub, kRelease);
  ASSERT_EQ(call(root, kDestroyElement, {wide("S")}), kS_OK);
  ASSERT_EQ(call(root, kDestroyElement, {wide("Sub")}), kS_OK);
  EXPECT_EQ(call(root, kDestroyElement, {wide("S")}), kSTG_E_FILENOTFOUND);
  u32 hr = 0;
  element(root, kOpenStream, "S", &hr);
  EXPECT_EQ(hr, kSTG_E_FILENOTFOUND);
  // Both interfaces still work on their (now unlinked) elements.
  seek(s, 0, 0);
  EXPECT_EQ(read(s, 10).second, "kept");
  EXPECT_EQ(write(inner, "still here"), 10u);
  call(s, kRelease);
  call(inner, kRelease);
  call(root, kRelease);
}

TEST_F(Storage, AFailedWriteIsReported) {
  u32 hr = 0;
  // The missing folder is reported by the create itself, before there is anything to commit.
  EXPECT_EQ(create("no/such/folder/f.cfb", kStgmCreate | kStgmReadWrite, &hr), 0u);
  EXPECT_EQ(hr, kSTG_E_WRITEFAULT);

  dir.write("gone/f.cfb", "");
  const u32 root = create("gone/f.cfb");
  ASSERT_NE(root, 0u);
  call(element(root, kCreateStream, "S"), kRelease);
  // The file goes first because a folder must be empty to be removed. The storage was opened while
  // the folder existed, so the failure can only show at the commit.
  std::remove(dir.file("gone/f.cfb").c_str());
  std::remove(dir.file("gone").c_str());
  EXPECT_EQ(call(root, kCommit, {0}), kSTG_E_WRITEFAULT);
  call(root, kRelease);
}

TEST_F(Storage, SaveAndLoadThroughStreams) {
  const u32 root = create("o.cfb");
  const u32 s = element(root, kCreateStream, "S");
  EXPECT_EQ(s_OleSaveToStream(0, s), kS_OK);
  EXPECT_EQ(stat(s, kStreamStat, 1).cbSize, 16u) << "a null object saves a null class";
  seek(s, 0, 0);
  const u32 out = cells(4);
  // The 16 bytes are read back as a null class, which has no registration, so the load fails after
  // a complete read and leaves the out cell zero.
  EXPECT_EQ(s_OleLoadFromStream(s, cells(16), out), kREGDB_E_CLASSNOTREG);
  EXPECT_EQ(rd32(out), 0u);
  // From position 8 only 8 of the 16 class bytes remain, which must give a read fault and not a
  // lookup of half a class.
  seek(s, 8, 0);
  EXPECT_EQ(s_OleLoadFromStream(s, cells(16), out), kSTG_E_READFAULT) << "fewer than 16 bytes";
  call(s, kRelease);
  call(root, kRelease);
}

}  // namespace
}  // namespace storage_test
