/*
 * Runs each guest multimedia timer on its own host thread and answers the wave and mixer calls
 * with fixed results. m_timeSetEvent claims a slot in g_mmt and starts mmtimer on it; the thread
 * sleeps until each due time, fires, and frees the slot when it ends. m_timeKillEvent only marks
 * the slot and waits for a callback in progress, so the atomics in the slot are what the two sides
 * share.
 */
#include "hle/winmm/winmm.h"

#include "platform/runtime.h"
#include "runtime/kernel32_strings.h"
#include "runtime/kernel32_sync.h"
#include "runtime/machine.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"
#include "runtime/win32_records.h"

std::atomic<u32> hle_mmt_started{0};
std::atomic<u32> hle_mmt_fired{0};

namespace {

constexpr u32 kTimePeriodic = 0x01;
constexpr u32 kTimeEventSet = 0x10;
constexpr u32 kTimeEventPulse = 0x20;
constexpr u32 kWaveOutHandle = 0x5A5E0001;
constexpr u32 kWhdrDone = 0x01, kWhdrPrepared = 0x02, kWhdrInQueue = 0x10;
constexpr u32 kBadDeviceId = 2;
constexpr u32 kInvalidHandle = 5;

// The atomics coordinate the setter, the killer and the timer thread. The plain fields are written
// after used is claimed and before the thread starts.
struct tov_mm_timer {
  std::atomic<u32> used;
  std::atomic<u32> killed;
  std::atomic<u32> running;  // callbacks in progress
  u32 id;
  u32 delay;
  u32 callback;  // guest address, or the event handle
  u32 user;
  u32 flags;
};

tov_mm_timer g_mmt[kMmTimerSlots];
u32 g_mmt_next = 1;
// The slot whose timer thread this is, or -1 on other threads; it lets m_timeKillEvent recognise a
// call from the timer's own callback.
constinit thread_local int g_mmt_current = -1;

const hle_mm_clock kHostClock = {hle_ticks_ms, tov_runtime_sleep_us};
const hle_mm_clock* g_clock = &kHostClock;

// Due times and ticks wrap after 49.7 days; they are compared by signed difference.
i32 ahead(u32 due, u32 now) { return static_cast<i32>(due - now); }

void mmtimer(void* arg) {
  const int slot = static_cast<int>(reinterpret_cast<intptr_t>(arg));
  tov_mm_timer& t = g_mmt[slot];
  const hle_mm_clock* clock = g_clock;
  hle_mmt_started.fetch_add(1);
  g_mmt_current = slot;
  u32 due = clock->now_ms() + t.delay;
  for (;;) {
    // The signed difference holds across the wrap: due 5 and now 0xFFFFFFFB give a wait of 10 ms.
    const i32 wait = ahead(due, clock->now_ms());
    if (wait > 0) clock->sleep_us(static_cast<u64>(wait) * 1000);
    if (t.killed.load()) break;
    // Announced before killed is tested again. A killer sets killed and then reads running, so
    // either this thread sees the kill or the killer sees the callback and waits for it.
    t.running.fetch_add(1);
    if (!t.killed.load()) {
      if (t.flags & (kTimeEventSet | kTimeEventPulse)) {
        // A pulse is served as a set: the event stays signalled until a wait takes it.
        mach_enter();
        hle_set_event(t.callback);
        mach_leave();
      } else {
        hle_call_guest(t.callback, {t.id, 0, t.user, 0, 0});
        hle_mmt_fired.fetch_add(1);
      }
    }
    t.running.fetch_sub(1);
    if (!(t.flags & kTimePeriodic)) break;
    // A periodic timer with delay 0 runs at 1 ms; otherwise due would never move and the loop
    // would fire without sleeping.
    const u32 period = t.delay ? t.delay : 1;
    // Counted from the last due time and not from now, so delays don't add up: a 10 ms timer due
    // at 110 is next due at 120 even if its callback ends at 113.
    due += period;
    // More than a second behind: the missed periods are dropped and the schedule starts
    // again from now (the firing just made counts as the one at now).
    const u32 now = clock->now_ms();
    // With a period of 10, a due time of 2000 and now at 3500, the next due time is 3510. When
    // only 900 ms behind, the missed periods are made up without sleeping.
    if (ahead(now, due) > 1000) due = now + period;
  }
  g_mmt_current = -1;
  // Last, because a free slot can be claimed and overwritten at once by m_timeSetEvent.
  t.used.store(0);
}

}  // namespace

void hle_mm_set_clock(const hle_mm_clock* clock) { g_clock = clock ? clock : &kHostClock; }

u32 hle_mmt_live() {
  u32 n = 0;
  for (const tov_mm_timer& t : g_mmt) n += t.used.load();
  return n;
}

// Reads the host time directly, so a clock set by hle_mm_set_clock does not change it.
u32 m_timeGetTime() { return static_cast<u32>(tov_runtime_time_us() / 1000); }
u32 m_timeBeginPeriod(u32) { return 0; }
u32 m_timeEndPeriod(u32) { return 0; }

u32 m_timeGetDevCaps(u32 caps, u32 size) {
  if (caps && size >= sizeof(TIMECAPS)) guest_write(caps, TIMECAPS{1, 1000000});
  return 0;
}

// Returns the timer's id, or 0 when all slots are taken or the thread cannot start.
u32 m_timeSetEvent(u32 delay, u32 /*resolution*/, u32 callback, u32 user, u32 flags) {
  for (u32 i = 0; i < kMmTimerSlots; ++i) {
    tov_mm_timer& t = g_mmt[i];
    u32 expected = 0;
    // The exchange makes the claim atomic, so two threads setting timers cannot get the same slot.
    if (!t.used.compare_exchange_strong(expected, 1)) continue;
    t.killed.store(0);
    t.running.store(0);
    t.id = g_mmt_next++;
    t.delay = delay;
    t.callback = callback;
    t.user = user;
    t.flags = flags;
    if (tov_runtime_start_thread(mmtimer, reinterpret_cast<void*>(static_cast<intptr_t>(i))) != 0) {
      t.used.store(0);
      return 0;
    }
    return t.id;
  }
  return 0;
}

u32 m_timeKillEvent(u32 id) {
  for (u32 i = 0; i < kMmTimerSlots; ++i) {
    tov_mm_timer& t = g_mmt[i];
    if (!t.used.load() || t.id != id || t.killed.load()) continue;
    // Of two threads killing the same timer one wins; the other goes on searching and ends with
    // kTIMERR_NOCANDO.
    if (t.killed.exchange(1) != 0) continue;
    // From inside its own callback the timer must not wait for itself.
    if (g_mmt_current != static_cast<int>(i))
      while (t.running.load() != 0) {
        hle_block_begin();
        tov_runtime_sleep_us(200);
        hle_block_end();
      }
    // By now no callback of this timer is running, unless the caller is that callback.
    return 0;
  }
  return kTIMERR_NOCANDO;
}

// --- fixed-result stubs -------------------------------------------------------------------

u32 m_waveOutOpen(u32 handle_out, u32, u32, u32, u32, u32) {
  if (handle_out) wr32(handle_out, kWaveOutHandle);
  return 0;
}

namespace {
// Clears before it sets. A write turns flags 0x12, prepared and queued, into 0x03, prepared and
// done, so the buffer counts as played at once.
void header_flags(u32 header, u32 set, u32 clear) {
  if (header == 0) return;
  WAVEHDR* h = guest_rec<WAVEHDR>(header);
  h->dwFlags = (h->dwFlags & ~clear) | set;
}
}  // namespace

u32 m_waveOutWrite(u32, u32 header, u32) {
  header_flags(header, kWhdrDone, kWhdrInQueue);
  return 0;
}
u32 m_waveOutPrepareHeader(u32, u32 header, u32) {
  header_flags(header, kWhdrPrepared, 0);
  return 0;
}
u32 m_waveOutUnprepareHeader(u32, u32 header, u32) {
  header_flags(header, 0, kWhdrPrepared);
  return 0;
}
u32 m_waveOutReset(u32) { return 0; }
u32 m_waveOutClose(u32) { return 0; }
u32 m_waveOutGetNumDevs() { return 1; }
u32 m_waveOutGetDevCapsA(u32, u32, u32) { return 0; }
u32 m_waveOutSetVolume(u32, u32) { return 0; }
u32 m_waveOutGetVolume(u32, u32 volume_out) {
  if (volume_out) wr32(volume_out, 0xFFFFFFFFu);
  return 0;
}
u32 m_waveOutGetID(u32, u32 id_out) {
  if (id_out) wr32(id_out, 0);
  return 0;
}
u32 m_none0() { return 0; }
u32 m_mixerOpen(u32 handle_out, u32, u32, u32, u32) {
  if (handle_out) wr32(handle_out, 0);
  return kBadDeviceId;
}
u32 m_badhandle1(u32) { return kInvalidHandle; }
u32 m_badhandle3(u32, u32, u32) { return kInvalidHandle; }
u32 m_mciSendStringA(u32, u32, u32, u32) { return 1; }
u32 m_mciGetErrorStringA(u32, u32, u32) { return 0; }
u32 m_waveInOpen(u32 handle_out, u32, u32, u32, u32, u32) {
  if (handle_out) wr32(handle_out, 0);
  return kBadDeviceId;
}

namespace {
// Ids from 1 again and every slot free (no timer thread may still run).
void winmm_reset() {
  // The started and fired counters are not touched and keep counting across a reset.
  for (tov_mm_timer& t : g_mmt) {
    t.used.store(0);
    t.killed.store(0);
    t.running.store(0);
  }
  g_mmt_next = 1;
  g_clock = &kHostClock;
}
}  // namespace
TOV_ON_RESET(winmm_reset);
