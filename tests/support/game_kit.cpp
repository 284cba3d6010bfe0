/*
 * Gives tests a fake game program, replaceable system calls and a clock they control. game_image
 * writes PE headers and a resource tree into guest memory, and install() makes it the current
 * module. shim_doubles points entries of the global shim table at numbered trampolines; each leads
 * to run_double, which logs the call and then runs the test's function or the original.
 * virtual_clock is built on such doubles, and their functions hold its address, so it must live as
 * long as they can be called. GameTest puts the renderer and the entered machine around each test.
 */
#include "support/game_kit.h"

#include <array>
#include <cstring>
#include <deque>
#include <utility>

#include "app/startup.h"
#include "graphics/renderer.h"
#include "platform/runtime.h"
#include "runtime/advapi32.h"
#include "runtime/hle.h"
#include "runtime/kernel32_thread.h"
#include "runtime/machine.h"
#include "runtime/module.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"
#include "runtime/startup.h"
#include "tests/support/quiet_renderer.h"

namespace tov_test {

// --- fake image -------------------------------------------------------------------------------
namespace {

constexpr u32 kPeOffset = 0x80;
// The standard resource type number of string tables.
constexpr u32 kTypeString = 6;

void put16(std::vector<u8>& b, u32 at, u16 v) { std::memcpy(&b[at], &v, 2); }
void put32(std::vector<u8>& b, u32 at, u32 v) { std::memcpy(&b[at], &v, 4); }

// One resource directory level: id entries pointing at `targets` (offsets in the area).
void put_directory(std::vector<u8>& b, u32 at, const std::vector<std::pair<u32, u32>>& entries) {
  // Offset 14 counts the entries with numeric ids; the count of named ones before it stays 0.
  put16(b, at + 14, static_cast<u16>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    put32(b, at + 16 + 8 * static_cast<u32>(i), entries[i].first);
    put32(b, at + 20 + 8 * static_cast<u32>(i), entries[i].second);
  }
}

}  // namespace

game_image::game_image(u32 base, u32 size, u32 entry) : fake_image(base, size), entry_(entry) {
  std::vector<u8> h(0x200, 0);
  h[0] = 'M';
  h[1] = 'Z';
  put32(h, 0x3C, kPeOffset);
  // The signature "PE" followed by two zero bytes.
  put32(h, kPeOffset, 0x00004550);
  put16(h, kPeOffset + 4, 0x14C);               // i386
  put16(h, kPeOffset + 20, 224);                // optional header size
  put16(h, kPeOffset + 24, 0x10B);              // PE32
  put32(h, kPeOffset + 24 + 16, entry - base);  // AddressOfEntryPoint
  put32(h, kPeOffset + 24 + 28, base);          // ImageBase
  put32(h, kPeOffset + 24 + 56, size);          // SizeOfImage
  put32(h, kPeOffset + 24 + 92, 16);            // data directories
  // The headers must be written before the resources, because write_resources() fills in a
  // directory entry inside them.
  bytes(base, h);
  write_resources();
}

game_image& game_image::string(u32 id, const std::string& text) {
  strings_[id] = text;
  write_resources();
  return *this;
}

game_image& game_image::resource(u32 type, u32 id, const std::vector<u8>& data) {
  raw_[{type, id}] = data;
  write_resources();
  return *this;
}

// Lays out root -> type -> name -> language -> data entry -> data, all ids ascending.
void game_image::write_resources() {
  std::map<u32, std::map<u32, std::vector<u8>>> by_type = {};
  for (const auto& [id, text] : strings_) {
    // String tables hold 16 strings per block and number the blocks from 1: string 35 is slot 3 of
    // block 3.
    std::vector<u8>& block = by_type[kTypeString][id / 16 + 1];
    if (block.empty()) block.assign(32, 0);  // 16 empty strings
    // Rebuild the block's 16 strings in order.
    std::vector<u8> out;
    for (u32 k = 0; k < 16; ++k) {
      const u32 sid = (id / 16) * 16 + k;
      const auto it = strings_.find(sid);
      const std::string s = it == strings_.end() ? "" : it->second;
      // Each string is a 16-bit length and then its UTF-16 units, with no terminator: "ab" becomes
      // 02 00 61 00 62 00. An id without text is just a zero length.
      out.push_back(static_cast<u8>(s.size()));
      out.push_back(static_cast<u8>(s.size() >> 8));
      for (char c : s) {
        out.push_back(static_cast<u8>(c));
        out.push_back(0);
      }
    }
    block = out;
  }
  // Raw resources go in last, so one with type 6 and a block's number replaces the block built
  // from strings.
  for (const auto& [key, data] : raw_) by_type[key.first][key.second] = data;

  std::vector<u8> area(kResourceArea, 0);
  // Space is handed out in order behind the root directory, which takes 16 bytes and 8 per type.
  u32 cursor = 16 + 8 * static_cast<u32>(by_type.size());
  std::vector<std::pair<u32, u32>> root;
  struct pending_data {
    u32 entry;
    const std::vector<u8>* data;
  };
  // The data goes behind all the directories, so its place is not known yet. The pointers stay
  // good because by_type no longer changes.
  std::vector<pending_data> data_entries;
  for (const auto& [type, names] : by_type) {
    const u32 type_dir = cursor;
    // The top bit marks the offset as that of another directory; without it, as in the language
    // level, the offset leads to a data entry.
    root.push_back({type, 0x80000000u | type_dir});
    cursor += 16 + 8 * static_cast<u32>(names.size());
    std::vector<std::pair<u32, u32>> name_entries;
    for (const auto& [name, data] : names) {
      const u32 lang_dir = cursor;
      cursor += 16 + 8;
      const u32 entry = cursor;
      cursor += 16;
      // Every resource has a single language, US English.
      put_directory(area, lang_dir, {{0x409, entry}});
      name_entries.push_back({name, 0x80000000u | lang_dir});
      data_entries.push_back({entry, &data});
    }
    put_directory(area, type_dir, name_entries);
  }
  put_directory(area, 0, root);
  const u32 area_rva = size() - kResourceArea;
  for (const pending_data& d : data_entries) {
    cursor = (cursor + 3) & ~3u;
    EXPECT_LE(cursor + d.data->size(), kResourceArea) << "fake image resources too large";
    // Leaving here keeps the resources already in guest memory, since the new area is copied only
    // after the loop.
    if (cursor + d.data->size() > kResourceArea) return;
    // Data entries hold addresses relative to the image base, unlike the directories, whose
    // offsets count from the start of the area.
    put32(area, d.entry, area_rva + cursor);
    put32(area, d.entry + 4, static_cast<u32>(d.data->size()));
    std::memcpy(&area[cursor], d.data->data(), d.data->size());
    cursor += static_cast<u32>(d.data->size());
  }
  bytes(base() + area_rva, area);
  // The data directories start 96 bytes into the optional header at 8 bytes each, so 16 more
  // reaches the third, for resources.
  wr32(base() + kPeOffset + 24 + 96 + 16, area_rva);
  wr32(base() + kPeOffset + 24 + 96 + 20, kResourceArea);
}

game_image& game_image::install() {
  const u32 rsrc = size() - kResourceArea;
  hle_module_add("C:\\TOV\\TOV.exe", base(), rsrc, kResourceArea, 1);
  // Clearing first keeps fields that are not set below from carrying over an earlier image's
  // values.
  g_img = tov_pe_image{};
  g_img.base = base();
  g_img.preferred_base = base();
  g_img.span = size();
  g_img.entry = entry_;
  // Code from the first page to 0x50000 in, as the game's own image lays it out.
  g_img.code_begin = base() + 0x1000;
  g_img.code_end = base() + 0x50000;
  g_img.rsrc_rva = rsrc;
  g_img.rsrc_size = kResourceArea;
  return *this;
}

// --- recorder doubles ---------------------------------------------------------------------
constexpr int kSlots = 128;

struct double_slot {
  bool used = false;
  const char* name = nullptr;
  u32 index = 0;  // in the shim table
  u32 argc = 0;
  u32 pop = 0;  // stdcall arguments removed on return
  bool pass_through = false;
  tov_host_fn original = nullptr;
  shim_doubles::behaviour fn;
  shim_doubles* owner = nullptr;
};

// Shared by all shim_doubles objects. A shim entry is a plain function without arguments, so the
// slot number has to be built into the function that is called.
std::array<double_slot, kSlots> g_slots;

// Takes the owner's lock because doubles may be called from several threads at once.
struct shim_doubles_access {
  static void log(shim_doubles* d, shim_call c) {
    std::lock_guard<std::mutex> hold(d->lock_);
    d->calls_.push_back(std::move(c));
  }
};

namespace {

void run_double(int i) {
  double_slot& s = g_slots[static_cast<size_t>(i)];
  const u32 esp = g_esp;
  shim_call c{s.name, {}, hle_thread_id()};
  // On entry the stack pointer is at the return address, so the arguments start 4 bytes above it.
  for (u32 k = 0; k < s.argc; ++k) c.args.push_back(rd32(esp + 4 + 4 * k));
  std::vector<u32> args = c.args;
  // The extra last element is the address of the variable arguments. A replace() with no arguments
  // also has pop 0 and receives it too.
  if (s.pop == 0 && !s.pass_through) args.push_back(esp + 4 + 4 * s.argc);  // cdecl: the rest
  // Logged before the behaviour runs, so calls made from within it appear after this one.
  shim_doubles_access::log(s.owner, std::move(c));
  if (s.pass_through) {
    // The original finds the stack untouched and removes its own arguments.
    s.original();
    return;
  }
  const u32 result = s.fn ? s.fn(args) : 0;
  g_eax = result;
  // Drops the return address and any stdcall arguments: two arguments move the stack pointer by
  // 12. For cdecl the caller removes them.
  g_esp = esp + 4 + 4 * s.pop;
}

template <int I>
void trampoline() {
  run_double(I);
}

template <int... I>
constexpr std::array<tov_host_fn, sizeof...(I)> make_trampolines(std::integer_sequence<int, I...>) {
  return {&trampoline<I>...};
}
constexpr auto kTrampolines = make_trampolines(std::make_integer_sequence<int, kSlots>{});

// Names added to the shim table must outlive it.
const char* kept_name(const char* name) {
  // A deque does not move its elements when it grows at the end, so pointers handed out earlier
  // stay valid.
  static std::deque<std::string> names;
  names.emplace_back(name);
  return names.back().c_str();
}

}  // namespace

shim_doubles::shim_doubles() = default;

shim_doubles::~shim_doubles() {
  // Newest first: if a name was replaced twice, the second slot's original is the first one's
  // trampoline, and only this order ends at the real function. Objects that double the same name
  // must be destroyed in reverse order too.
  for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
    double_slot& s = g_slots[static_cast<size_t>(*it)];
    g_shim[s.index].fn = s.original;
    s = double_slot{};
  }
}

int shim_doubles::install(const char* name, u32 argc, u32 pop, bool pass_through, behaviour fn) {
  u32 va = hle_resolve(name);
  // A name the table lacks gets a stub entry, so it can be doubled as well.
  if (va == 0) va = hle_resolve_or_stub(kept_name(name));
  // Shim addresses are 16 bytes apart: kShimBase + 0x30 is entry 3.
  const u32 index = (va - kShimBase) / 16;
  for (int i = 0; i < kSlots; ++i) {
    double_slot& s = g_slots[static_cast<size_t>(i)];
    if (s.used) continue;
    // The slot is filled, original included, before the table points at its trampoline. It keeps
    // the table's name, so the caller's string need not outlive this call.
    s = double_slot{true,         g_shim[index].name, index,         argc, pop,
                    pass_through, g_shim[index].fn,   std::move(fn), this};
    g_shim[index].fn = kTrampolines[static_cast<size_t>(i)];
    slots_.push_back(i);
    return i;
  }
  ADD_FAILURE() << "too many recorder doubles";
  return -1;
}

shim_doubles& shim_doubles::replace(const char* name, u32 argc, behaviour fn) {
  // For stdcall the callee removes all its arguments, so argc is also the pop count.
  install(name, argc, argc, false, std::move(fn));
  return *this;
}

shim_doubles& shim_doubles::answer(const char* name, u32 argc, u32 result) {
  return replace(name, argc, [result](const std::vector<u32>&) { return result; });
}

shim_doubles& shim_doubles::replace_cdecl(const char* name, u32 argc, behaviour fn) {
  install(name, argc, 0, false, std::move(fn));
  return *this;
}

shim_doubles& shim_doubles::watch(const char* name, u32 argc) {
  install(name, argc, 0, true, {});
  return *this;
}

std::vector<shim_call> shim_doubles::calls() const {
  std::lock_guard<std::mutex> hold(lock_);
  // Returns a copy, so a test can go through it while other threads still log.
  return calls_;
}

std::vector<shim_call> shim_doubles::calls_of(const std::string& name) const {
  std::vector<shim_call> out;
  for (const shim_call& c : calls())
    if (c.name == name) out.push_back(c);
  return out;
}

std::vector<std::string> shim_doubles::sequence(const std::vector<std::string>& names) const {
  std::vector<std::string> out;
  for (const shim_call& c : calls()) {
    // An empty list of names selects every call.
    bool wanted = names.empty();
    for (const std::string& n : names) wanted = wanted || n == c.name;
    if (wanted) out.push_back(c.name);
  }
  return out;
}

void shim_doubles::clear() {
  std::lock_guard<std::mutex> hold(lock_);
  calls_.clear();
}

// --- virtual clock ------------------------------------------------------------------------
virtual_clock::virtual_clock(shim_doubles& doubles, u32 start_ms) : now_us_(u64{start_ms} * 1000) {
  doubles.replace("timeGetTime", 0, [this](const std::vector<u32>&) { return now_ms(); });
  doubles.replace("GetTickCount", 0, [this](const std::vector<u32>&) { return now_ms(); });
  doubles.replace("QueryPerformanceFrequency", 1, [](const std::vector<u32>& a) {
    // At a million ticks a second the counter is simply the clock's microseconds.
    if (a[0]) guest_write<u64>(a[0], 1000000);
    return 1u;
  });
  doubles.replace("QueryPerformanceCounter", 1, [this](const std::vector<u32>& a) {
    u64 now;
    {
      std::lock_guard<std::mutex> hold(lock_);
      now = now_us_;
    }
    if (a[0]) guest_write<u64>(a[0], now);
    return 1u;
  });
  doubles.replace("Sleep", 1, [this](const std::vector<u32>& a) {
    {
      // The lock must be free again before on_sleep runs, since the hook may read or move the
      // clock and the mutex is not recursive.
      std::lock_guard<std::mutex> hold(lock_);
      sleeps_.push_back(a[0]);
    }
    // The hook still sees the time before the sleep. No real time is waited; the clock just jumps
    // ahead.
    if (on_sleep) on_sleep(a[0]);
    advance_ms(a[0]);
    hle_blocking released;
    tov_runtime_yield();
    return 0u;
  });
}

u32 virtual_clock::now_ms() const {
  std::lock_guard<std::mutex> hold(lock_);
  // The 32-bit result wraps after about 49.7 days, as the real GetTickCount does, while the clock
  // itself counts on in 64 bits.
  return static_cast<u32>(now_us_ / 1000);
}

void virtual_clock::advance_ms(u32 ms) {
  std::lock_guard<std::mutex> hold(lock_);
  // Widened before multiplying, as the 32-bit product would overflow from 4,294,968 ms on.
  now_us_ += u64{ms} * 1000;
}

void virtual_clock::set_ms(u32 ms) {
  std::lock_guard<std::mutex> hold(lock_);
  now_us_ = u64{ms} * 1000;
}

std::vector<u32> virtual_clock::sleeps() const {
  std::lock_guard<std::mutex> hold(lock_);
  return sleeps_;
}

// --- fixture ------------------------------------------------------------------------------
void ensure_shim_tables() {
  // One known name stands for the whole table, so the set-up is skipped once it has been done.
  if (hle_resolve("GetTickCount") == 0) recomp_host_init();
}

const tov_renderer_backend* quiet_renderer() { return &kQuietRenderer; }

// The machine is entered last, when memory, shims and renderer are ready, and TearDown leaves it
// before the guest memory fixture ends.
void GameTest::SetUp() {
  GuestTest::SetUp();
  ensure_shim_tables();
  ASSERT_EQ(tov_renderer_init(&kQuietRenderer, 1), 0);
  ASSERT_EQ(tov_renderer_resize(320, 240), 0);
  mach_enter();
}

void GameTest::TearDown() {
  mach_leave();
  GuestTest::TearDown();
}

u32 GameTest::scratch(u32 n) {
  // A request for 0 bytes becomes 1, so the caller still asks for real memory.
  const u32 a = hle_alloc_guest(n ? n : 1);
  EXPECT_NE(a, 0u);
  return a;
}

u32 GameTest::text(const std::string& s) {
  const u32 a = scratch(static_cast<u32>(s.size() + 1));
  guest_copy_in(a, s.c_str(), s.size() + 1);
  return a;
}

}  // namespace tov_test
