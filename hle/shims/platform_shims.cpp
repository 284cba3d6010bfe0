// The platform shims and the one-shot sound of sndPlaySoundA.
#include "hle/shims/platform_shims.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hle/gdi32/gdi.h"
#include "hle/user32/user32_internal.h"
#include "hle/winmm/audio_stream.h"
#include "platform/runtime.h"
#include "runtime/advapi32.h"
#include "runtime/hle.h"
#include "runtime/hle_path.h"
#include "runtime/kernel32_thread.h"
#include "runtime/machine.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"
#include "runtime/services.h"
#include "runtime/win32_constants.h"
#include "runtime/win32_errors.h"

namespace {

// Answers single Win32 imports of several libraries and keeps at most one sndPlaySoundA sound
// alive in g_sound. The shims take guest addresses as plain u32 values, check the span before they
// touch guest memory, and stop through hle_fatal on some requests they do not support.
// shim_play_sound decodes a WAV into host samples, opens a stream slot and hands both to g_sound.
// tov_platform_pump then moves frames into the slot on each call, and sound_reset closes it once
// the sound has played out or is replaced.
constexpr u32 kSpiGetScreenSaveActive = 16;
constexpr u32 kSpiSetScreenSaveActive = 17;
constexpr u32 kMmText = 1;
constexpr u32 kColorOnColor = 3;
constexpr u32 kCbmInit = 4;

constexpr u32 SND_ASYNC = 0x1;
constexpr u32 SND_MEMORY = 0x4;
constexpr u32 SND_LOOP = 0x8;
constexpr u32 SND_NOSTOP = 0x10;
// 16 MiB. The bound also keeps size + 8 in decode_sound from wrapping around in 32 bits.
constexpr u32 kWavMaxSize = 16u << 20;
// Pause between two pumps while a synchronous sound plays: 2 ms.
constexpr u64 kSyncWaitUs = 2000;

// The one sound sndPlaySoundA keeps.
struct one_shot_sound {
  // -1 means no stream; 0 is a valid slot, so tests must use >= 0.
  int slot = -1;
  i16* samples = nullptr;  // host buffer of frames x channels samples
  u32 frames = 0;
  u32 queued = 0;  // frames already written to the slot
  u32 channels = 0;
  bool loop = false;
  // Goes up with every sound_reset, so a waiting synchronous call can tell its own sound from a
  // later one that got the same slot number.
  u32 generation = 0;
};
one_shot_sound g_sound;

// Pointer and counters are cleared together, so the pump finds nothing left to write. Calling it
// without a buffer is harmless, as free accepts null.
void free_samples() {
  std::free(g_sound.samples);
  g_sound.samples = nullptr;
  g_sound.frames = g_sound.queued = 0;
}

// Closes the stream and frees the samples; a sound ended or was replaced.
void sound_reset() {
  if (g_sound.slot >= 0) hle_audio_stream_close(g_sound.slot);
  g_sound.slot = -1;
  free_samples();
  g_sound.channels = 0;
  g_sound.loop = false;
  ++g_sound.generation;
}

// Goes through sound_reset first, because overwriting the record alone would lose the open slot
// and the host buffer.
void platform_shims_reset() {
  if (g_sound.slot >= 0 || g_sound.samples) sound_reset();
  g_sound = one_shot_sound{};
}
TOV_ON_RESET(platform_shims_reset);

// A guest string copied into out (at most size - 1 characters); false when it does not end
// inside guest memory within that bound.
bool copy_guest_string(u32 at, char* out, u32 size) {
  // The length is unknown, so each byte is checked before it is read: a string that ends on the
  // last guest byte still passes. With size 4, "abc" fits and "abcd" fails.
  for (u32 i = 0; i < size; ++i) {
    if (!guest_span_ok(at + i, 1)) return false;
    out[i] = static_cast<char>(rd8(at + i));
    if (out[i] == '\0') return true;
  }
  return false;
}

// Returns 0 with pcm filled, after which the caller must free pcm->samples. SND_MEMORY decides
// whether name is the address of a WAV image or of a path string.
int decode_sound(u32 name, u32 flags, tov_wave_pcm* pcm) {
  if (flags & SND_MEMORY) {
    u32 size = 0;
    // The RIFF size field leaves out the first 8 bytes: a field of 36 means 44 bytes in all.
    // Without the RIFF tag size stays 0 and the next test refuses it.
    if (guest_span_ok(name, 8) && std::memcmp(guest_host(name), "RIFF", 4) == 0) size = rd32(name + 4);
    // The upper bound is tested before size + 8 is formed, so the sum cannot wrap to a small span
    // that passes.
    if (size < 4 || size > kWavMaxSize || !guest_span_ok(name, size + 8)) {
      std::fprintf(stderr, "[audio] invalid memory WAV header or size\n");
      return -1;
    }
    return tov_host_load_wave(nullptr, guest_host(name), size + 8, pcm);
  }
  char guest_path[kHlePathMax];
  char host[kHlePathMax];
  if (!copy_guest_string(name, guest_path, sizeof guest_path)) {
    std::fprintf(stderr, "[audio] cannot resolve WAV path\n");
    return -1;
  }
  hle_host_path(guest_path, host, sizeof host);
  if (host[0] == '\0') {
    std::fprintf(stderr, "[audio] cannot resolve WAV path\n");
    return -1;
  }
  return tov_host_load_wave(host, nullptr, 0, pcm);
}

}  // namespace

// --- sndPlaySoundA ----------------------------------------------------------------------------
void tov_platform_pump() {
  if (g_sound.slot < 0) return;
  while (g_sound.samples && g_sound.queued < g_sound.frames) {
    const u32 left = g_sound.frames - g_sound.queued;
    // Samples are interleaved, so the frame count is scaled by the channels: after 1000 stereo
    // frames the next sample is at index 2000. The product is formed in 64 bits.
    const int n = hle_audio_stream_write(
        g_sound.slot, g_sound.samples + u64{g_sound.queued} * g_sound.channels, static_cast<int>(left));
    // Nothing was accepted; queued is unchanged, so the next pump tries the same frames again.
    if (n <= 0) break;
    g_sound.queued += static_cast<u32>(n);
    if (g_sound.queued < g_sound.frames) break;  // the ring is full
    if (g_sound.loop) {
      // A loop starts over within the same call, so no gap arises at the seam. The while loop ends
      // when the stream takes less than it was offered.
      g_sound.queued = 0;
    } else {
      // All frames are in the stream, so the host copy can go. The slot stays open until the
      // stream has drained, which the last line of this function checks.
      free_samples();
    }
  }
  if (!g_sound.samples && hle_audio_stream_queued(g_sound.slot) == 0) sound_reset();
}

int tov_platform_sound_playing() { return g_sound.slot >= 0; }

u32 shim_play_sound(u32 name, u32 flags) {
  // Tested before sound_reset, so a refused request leaves the current sound playing.
  if ((flags & SND_NOSTOP) && g_sound.slot >= 0) return 0;
  // A looping sound does not end by itself, so a synchronous call would wait forever.
  if ((flags & SND_LOOP) && !(flags & SND_ASYNC)) {
    std::fprintf(stderr, "[audio] looping sndPlaySoundA requires SND_ASYNC\n");
    return 0;
  }
  // The old sound stops before the new one is loaded, so it is silenced even if loading fails. A
  // null name therefore just means stop.
  sound_reset();
  if (name == 0) return 1;
  tov_wave_pcm pcm{};
  if (decode_sound(name, flags, &pcm) != 0) return 0;
  const int slot = hle_audio_stream_open(pcm.rate, pcm.channels);
  if (slot < 0) {
    // g_sound does not own the samples yet, so they are freed here.
    std::free(pcm.samples);
    std::fprintf(stderr, "[audio] cannot open WAV output\n");
    return 0;
  }
  g_sound.slot = slot;
  g_sound.samples = pcm.samples;
  g_sound.frames = pcm.frames;
  g_sound.queued = 0;
  g_sound.channels = pcm.channels;
  g_sound.loop = (flags & SND_LOOP) != 0;
  // Must be read after the reset above and before the first pump, which may already finish a very
  // short or empty sound and raise the counter.
  const u32 generation = g_sound.generation;
  tov_platform_pump();
  if (!(flags & SND_ASYNC)) {
    while (g_sound.generation == generation && g_sound.slot >= 0) {
      tov_platform_pump();
      // Tested again after the pump, so the call returns without one more sleep when the sound has
      // just ended.
      if (g_sound.generation != generation || g_sound.slot < 0) break;
      hle_blocking released;
      tov_runtime_sleep_us(kSyncWaitUs);
    }
  }
  return 1;
}

// --- the other shims ----------------------------------------------------------------------------
u32 shim_obsolete_directdraw(u32, u32, u32) {
  hle_fatal("obsolete DirectDraw import reached; graphics callsite rewrite is incomplete");
}

u32 shim_reg_flush(u32 key) {
  // The key only has to be valid; the flush itself takes no key and is not limited to it.
  return hle_reg_key(key) ? static_cast<u32>(hle_reg_flush()) : kErrorInvalidHandle;
}

u32 shim_system_parameters(u32 action, u32 param, u32 pv, u32) {
  if (action == kSpiGetScreenSaveActive) {
    if (pv == 0 || !guest_span_ok(pv, 4)) return 0;
    wr32(pv, tov_host_screensaver() ? 1 : 0);
    return 1;
  }
  if (action == kSpiSetScreenSaveActive) {
    tov_host_set_screensaver(param != 0);
    return 1;
  }
  hle_fatal("SystemParametersInfoA action 0x%X is not implemented", action);
}

u32 shim_is_iconic(u32 hwnd) {
  const tov_user_window* w = user_window(hwnd);
  return w && (w->style & WS_MINIMIZE) ? 1 : 0;
}

u32 shim_get_window_placement(u32 hwnd, u32 placement) {
  const tov_user_window* w = user_window(hwnd);
  if (!w || !guest_span_ok(placement, sizeof(WINDOWPLACEMENT))) return 0;
  WINDOWPLACEMENT* p = guest_rec<WINDOWPLACEMENT>(placement);
  // The guest must fill in length before the call, as Windows demands; otherwise the record is
  // left untouched.
  if (p->length != sizeof(WINDOWPLACEMENT)) return 0;
  i32 x, y;
  user_screen_origin(w, &x, &y);
  p->flags = 0;
  // 2 is SW_SHOWMINIMIZED and 1 is SW_SHOWNORMAL.
  p->showCmd = (w->style & WS_MINIMIZE) ? 2 : 1;
  p->ptMinPosition = POINT{0, 0};
  p->ptMaxPosition = POINT{0, 0};
  p->rcNormalPosition = RECT{x, y, x + w->w, y + w->h};
  return 1;
}

u32 shim_set_window_placement(u32 hwnd, u32 placement) {
  if (!user_window(hwnd) || !guest_span_ok(placement, sizeof(WINDOWPLACEMENT))) return 0;
  // Works on a copy, so the rectangle stays the same even if the move runs guest code that writes
  // to the structure.
  const WINDOWPLACEMENT p = guest_read<WINDOWPLACEMENT>(placement);
  if (p.length != sizeof(WINDOWPLACEMENT)) return 0;
  const RECT& r = p.rcNormalPosition;
  // Turns edges back into a size: left 100 and right 740 give a width of 640.
  win32_call<"MoveWindow">(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, 1);
  win32_call<"ShowWindow">(hwnd, p.showCmd);
  return 1;
}

u32 shim_check_radio_button(u32 dialog, u32 first, u32 last, u32 check) {
  // Refuses a reversed range and bounds the work, since every id costs a scan of the window table.
  if (last < first || last - first > 0xFFFF) return 0;
  for (u32 id = first;; ++id) {
    for (u32 s = 1; s < kUserWindows; ++s) {
      const tov_user_window& w = g_win[s];
      if (w.used && !w.destroying && w.parent == dialog && w.id == id) {
        hle_send(w.hwnd, BM_SETCHECK, id == check ? 1 : 0, 0);
        break;
      }
    }
    // The end is tested before the increment, because id <= last would never fail for a last of
    // 0xFFFFFFFF.
    if (id == last) break;
  }
  return 1;
}

u32 shim_set_map_mode(u32, u32 mode) {
  if (mode != kMmText) hle_fatal("Tov requested unsupported GDI mapping mode %u", mode);
  // The previous mode, which can only have been MM_TEXT.
  return 1;
}

u32 shim_gdi_flush() { return 1; }

u32 shim_stretch_mode(u32, u32 mode) {
  if (mode != kColorOnColor) hle_fatal("Tov requested unsupported stretch mode %u", mode);
  return kColorOnColor;
}

u32 shim_create_dibitmap(u32, u32, u32 init, u32 bits, u32 info, u32) {
  if (info == 0 || !guest_span_ok(info, sizeof(BITMAPINFOHEADER))) return 0;
  const BITMAPINFOHEADER h = guest_read<BITMAPINFOHEADER>(info);
  const u32 bpp = h.biBitCount;
  const bool depth_ok = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
  // A height of 0x80000000 has no positive counterpart in 32 bits and is refused with the zero
  // sizes.
  if (h.biWidth <= 0 || h.biHeight == 0 || static_cast<u32>(h.biHeight) == 0x80000000u || !depth_ok)
    hle_fatal("invalid CreateDIBitmap dimensions or depth");
  void* store = nullptr;
  const u32 bitmap = hle_gdi_dib_section(info, &store);
  // Without CBM_INIT or source bits the new bitmap is returned with nothing copied into it.
  if (bitmap == 0 || !(init & kCbmInit) || bits == 0) return bitmap;
  // A negative height marks a top-down bitmap; its magnitude is the row count.
  const i64 rows = h.biHeight < 0 ? -static_cast<i64>(h.biHeight) : h.biHeight;
  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, which become 16 bytes, so 10
  // rows take 160.
  const u64 bytes = (u64{bpp} * static_cast<u32>(h.biWidth) + 31) / 32 * 4 * static_cast<u64>(rows);
  // Initial bits that do not lie in guest memory are refused rather than read past.
  if (bytes > 0xFFFFFFFFu || !store || !guest_span_ok(bits, static_cast<u32>(bytes))) {
    // The guest never receives this handle, so the bitmap must be deleted here.
    hle_gdi_dib_delete(bitmap);
    hle_set_last_error(kErrorInvalidParameter);
    return 0;
  }
  std::memcpy(store, guest_host(bits), bytes);
  return bitmap;
}

u32 shim_terminate_thread(u32 thread, u32) {
  // A thread that has already finished counts as terminated.
  if (hle_thread_done(thread)) return 1;
  std::fprintf(stderr,
               "[tov] TerminateThread: forced cancellation of a running guest thread is unsupported\n");
  hle_set_last_error(kErrorCallNotImplemented);
  return 0;
}

i32 shim_property_sheet(u32) {
  std::fprintf(stderr, "[tov] PropertySheetA: the legacy settings dialog is not implemented on this host\n");
  hle_set_last_error(kErrorCallNotImplemented);
  return -1;
}

// --- the table ---------------------------------------------------------------------------------
namespace {
// clang-format off
const tov_hle_export kPlatformShims[] = {
    HLE_EXPORT("DirectDrawCreate", 12, shim_obsolete_directdraw),
    HLE_EXPORT("RegFlushKey", 4, shim_reg_flush),
    HLE_EXPORT("SystemParametersInfoA", 16, shim_system_parameters),
    HLE_EXPORT("IsIconic", 4, shim_is_iconic),
    HLE_EXPORT("GetWindowPlacement", 8, shim_get_window_placement),
    HLE_EXPORT("SetWindowPlacement", 8, shim_set_window_placement),
    HLE_EXPORT("CheckRadioButton", 16, shim_check_radio_button),
    HLE_EXPORT("SetMapMode", 8, shim_set_map_mode),
    HLE_EXPORT("GdiFlush", 0, shim_gdi_flush),
    HLE_EXPORT("SetStretchBltMode", 8, shim_stretch_mode),
    HLE_EXPORT("CreateDIBitmap", 24, shim_create_dibitmap),
    HLE_EXPORT("sndPlaySoundA", 8, shim_play_sound),
    HLE_EXPORT("TerminateThread", 8, shim_terminate_thread),
    HLE_EXPORT("PropertySheetA", 4, shim_property_sheet),
    HLE_TABLE_END,
};
// clang-format on
}  // namespace

// One name stands for the whole table, so no table registered earlier may serve DirectDrawCreate,
// or these shims would be left out.
void tov_register_platform_shims() {
  // The shim table outlives resets in tests: register once.
  if (hle_resolve("DirectDrawCreate") == 0) win32hle_register(kPlatformShims);
}
