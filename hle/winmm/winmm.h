// Emulated winmm: multimedia timers (one host thread per timer, the callback run inside the
// machine), time, and the fixed-result wave-output, wave-input and mixer functions.
#pragma once

#include <atomic>

#include "runtime/types.h"

inline constexpr u32 kTIMERR_NOCANDO = 97;
inline constexpr u32 kMmTimerSlots = 32;

// The clock the timer threads schedule by; tests hand in a virtual one.
struct hle_mm_clock {
  u32 (*now_ms)();
  void (*sleep_us)(u64 us);
};
// Null restores the host clock. Only while no timer runs.
void hle_mm_set_clock(const hle_mm_clock* clock);

extern std::atomic<u32> hle_mmt_started;  // timer threads started
extern std::atomic<u32> hle_mmt_fired;    // guest callbacks made
// Timer slots in use (a killed timer's slot is freed when its thread sees the kill).
u32 hle_mmt_live();

u32 m_timeGetTime();
u32 m_timeBeginPeriod(u32 period);
u32 m_timeEndPeriod(u32 period);
u32 m_timeGetDevCaps(u32 caps, u32 size);
u32 m_timeSetEvent(u32 delay, u32 resolution, u32 callback, u32 user, u32 flags);
u32 m_timeKillEvent(u32 id);

u32 m_waveOutOpen(u32 handle_out, u32 device, u32 format, u32 callback, u32 instance, u32 flags);
u32 m_waveOutWrite(u32 wave, u32 header, u32 size);
u32 m_waveOutPrepareHeader(u32 wave, u32 header, u32 size);
u32 m_waveOutUnprepareHeader(u32 wave, u32 header, u32 size);
u32 m_waveOutReset(u32 wave);
u32 m_waveOutClose(u32 wave);
u32 m_waveOutGetNumDevs();
u32 m_waveOutGetDevCapsA(u32 device, u32 caps, u32 size);
u32 m_waveOutSetVolume(u32 wave, u32 volume);
u32 m_waveOutGetVolume(u32 wave, u32 volume_out);
u32 m_waveOutGetID(u32 wave, u32 id_out);
u32 m_none0();
u32 m_mixerOpen(u32 handle_out, u32 device, u32 callback, u32 instance, u32 flags);
u32 m_badhandle1(u32);
u32 m_badhandle3(u32, u32, u32);
u32 m_waveInOpen(u32 handle_out, u32 device, u32 format, u32 callback, u32 instance, u32 flags);
// MCI's string interface is not served: every command fails, and no error has a text.
u32 m_mciSendStringA(u32 command, u32 answer, u32 answer_size, u32 callback);
u32 m_mciGetErrorStringA(u32 error, u32 text, u32 text_size);
