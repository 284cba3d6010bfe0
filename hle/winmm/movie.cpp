/*
 * Plays one movie at a time for the guest's MCI commands, with g_movie holding the decoder, the
 * guest window, the sound stream and the playback clock. MCI_OPEN creates decoder and window,
 * MCI_PLAY starts the clock, and pump_step then moves playback forward, called from tov_movie_pump
 * or MCI_UPDATE. A step takes decoder events in order: sound goes to the audio stream as fast as
 * it is accepted, and a video frame is held until its time and then handed to the installed
 * output. The end or a cancel is posted to the window named at MCI_PLAY.
 */
#include "hle/winmm/movie.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/movie_decoder.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/hle_path.h"
#include "runtime/kernel32_strings.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"
#include "runtime/win32_records.h"

// Neighbours in this layer: the audio stream slots and the message queue.
#include <initializer_list>

#include "hle/user32/user32.h"
#include "hle/winmm/audio_stream.h"

namespace {

enum : u32 { kMciNotify = 1, kMciWait = 2, kMciSeekToStart = 0x100, kMciSetTimeFormat = 0x400 };
// Two bits in one mask; MCI_PUT compares against the whole mask, so one bit alone is not enough.
enum : u32 { kMciWindowState = 0x40000, kMciPutWindowRect = 0x200000 | 0x10000 };
enum : u32 { kNotifySuccessful = 1, kNotifyAborted = 4, kDeviceId = 1 };
enum : u32 {
  kErrInvalidDevice = 257,
  kErrUnsupported = 274,
  kErrFileNotFound = 275,
  kErrInternal = 277,
};

// The defaults describe the idle state, and movie_reset returns to it by assigning a fresh value,
// so a new field needs a default that means idle.
struct movie_state {
  tov_movie_decoder* decoder = nullptr;
  tov_movie_info info{};
  u32 window = 0;
  u32 parent = 0;
  u32 notify = 0;
  // Set only by mci_play after it has checked decoder; close_movie cancels playback before it
  // drops the decoder, so playing implies a decoder.
  bool playing = false;
  bool paused = false;
  // True while event has been taken from the decoder but not yet finished with; it is then held
  // from one step to the next.
  bool pending = false;
  tov_movie_event event{};
  u32 sound_offset = 0;  // frames of the held sound event already written
  int stream = -1;
  // The clock value that counts as movie time 0; a resume moves it forward by the length of the
  // pause.
  u32 start_ms = 0;
  u32 pause_start_ms = 0;
  u32 frames_shown = 0;
  u64 sound_frames = 0;
  u16* pixels = nullptr;  // the frame at its own size, for a GPU-owned output
};

movie_state g_movie;
bool g_skip_movies = false;
const tov_movie_output* g_movie_output = nullptr;
u32 (*g_movie_clock)() = hle_ticks_ms;

u32 now_ms() { return g_movie_clock(); }

// Without a window from MCI_NOTIFY nothing is sent. The message is posted, so the guest meets it
// later in its queue and not inside the current call.
void notify(u32 code) {
  if (g_movie.notify) hle_post_message(g_movie.notify, kMmMciNotify, code, kDeviceId);
}

void close_stream() {
  if (g_movie.stream >= 0) hle_audio_stream_close(g_movie.stream);
  g_movie.stream = -1;
}

// May be called when nothing plays: the log line and the abort message depend on playing, and the
// rest puts the fields back to idle. The stream is closed last because the log line reads its
// queue.
void cancel_playback() {
  if (g_movie.playing) {
    const int queued = g_movie.stream >= 0 ? static_cast<int>(hle_audio_stream_queued(g_movie.stream)) : 0;
    std::fprintf(stderr, "[movie] playback cancelled: video=%u audio=%llu elapsed-ms=%u queued=%d\n",
                 g_movie.frames_shown, static_cast<unsigned long long>(g_movie.sound_frames),
                 now_ms() - g_movie.start_ms, queued);
    notify(kNotifyAborted);
  }
  g_movie.pending = false;
  g_movie.sound_offset = 0;
  g_movie.paused = false;
  g_movie.playing = false;
  if (g_movie.decoder) tov_movie_decoder_discard(g_movie.decoder);
  close_stream();
}

u32 call_user32(const char* name, std::initializer_list<u32> args) {
  return hle_call_guest(hle_resolve_required(name), args);
}

// Also used before a new open and after a failed one. Playback is cancelled first, so a movie
// closed while playing still reports the abort.
void close_movie() {
  cancel_playback();
  tov_movie_decoder_close(g_movie.decoder);
  g_movie.decoder = nullptr;
  std::free(g_movie.pixels);
  g_movie.pixels = nullptr;
  if (g_movie.window) {
    // The handle is cleared before the guest call: destroying a window can run guest code, and a
    // close issued from there must not destroy the same window again.
    const u32 w = g_movie.window;
    g_movie.window = 0;
    call_user32("DestroyWindow", {w});
  }
}

// Returns 0 or an MCI error. Parameters and path are checked before close_movie, so a bad name
// leaves the current movie open, while a file the decoder rejects leaves none open.
u32 mci_open(u32 params) {
  if (!params || !guest_span_ok(params, sizeof(MCI_OPEN_PARMSA))) return kErrFileNotFound;
  MCI_OPEN_PARMSA* open = guest_rec<MCI_OPEN_PARMSA>(params);
  const u32 name = open->lpstrElementName;
  char host[1024];
  if (!name || !hle_host_path(guest_str(name), host, sizeof host)) return kErrFileNotFound;
  close_movie();

  char error[256];
  tov_movie_info info{};
  tov_movie_decoder* d = tov_movie_decoder_open(host, &info, error, sizeof error);
  if (!d) {
    std::fprintf(stderr, "[movie] cannot open %s: %s\n", host, error);
    return kErrInternal;
  }
  g_movie.decoder = d;
  g_movie.info = info;
  g_movie.parent = open->hWndParent;

  const u32 mark = hle_scratch_mark();
  // Seven bytes are the six letters and the terminating zero. The guest function needs the name at
  // a guest address, and the copy is held until the call has returned.
  const u32 class_name = hle_scratch_copy("STATIC", 7);
  const u32 window = call_user32("CreateWindowExA", {0, class_name, 0, 0x50000000u, 0, 0, info.width,
                                                     info.height, g_movie.parent, 0, 0x400000u, 0});
  hle_scratch_release(mark);
  // The decoder is already stored in g_movie, so close_movie releases it here.
  if (!window) {
    close_movie();
    return kErrInternal;
  }
  g_movie.window = window;
  open->wDeviceID = kDeviceId;
  std::fprintf(stderr, "[movie] opened %s (%ux%u)\n", guest_str(name), info.width, info.height);
  return 0;
}

// Starts from wherever the decoder stands, since only MCI_SEEK rewinds it, and returns at once;
// the pump does the playing.
u32 mci_play(u32 flags, u32 params) {
  if (!g_movie.decoder) return kErrInvalidDevice;
  if (g_movie.playing) hle_fatal("MCI_PLAY while a movie is already playing");
  // A play without MCI_NOTIFY clears the window of an earlier play, so that one gets no further
  // messages.
  g_movie.notify = (flags & kMciNotify) && params ? guest_rec<MCI_GENERIC_PARMS>(params)->dwCallback : 0;
  if (flags & kMciWait) hle_fatal("synchronous MCI_PLAY is not supported");
  // A skipped movie reports success immediately and leaves playing false, so the pump passes it
  // by.
  if (g_skip_movies) {
    std::fprintf(stderr, "[movie] skipped by --skip-movies\n");
    notify(kNotifySuccessful);
    return 0;
  }
  // With an audio rate of 0 no stream is opened and stream stays -1, which pump_step allows for.
  if (g_movie.info.audio_rate) {
    g_movie.stream = hle_audio_stream_open(g_movie.info.audio_rate, g_movie.info.audio_channels);
    if (g_movie.stream < 0) hle_fatal("cannot open AVI audio stream");
  }
  g_movie.frames_shown = 0;
  g_movie.sound_frames = 0;
  g_movie.start_ms = now_ms();
  g_movie.playing = true;
  return 0;
}

void show_frame() {
  const tov_movie_output* out = g_movie_output;
  if (!out) return;
  tov_movie_decoder* d = g_movie.decoder;
  const u32 w = g_movie.info.width, h = g_movie.info.height;
  if (out->gpu_owned && out->gpu_owned()) {
    // Allocated at the first frame and then reused. Its size follows info, which changes only in
    // mci_open after close_movie has freed the buffer. A 640 x 480 movie takes 640 * 480 * 2 =
    // 614400 bytes.
    if (!g_movie.pixels) {
      g_movie.pixels = static_cast<u16*>(std::malloc(static_cast<size_t>(w) * h * 2));
      if (!g_movie.pixels) hle_fatal("cannot allocate native movie decode buffer");
    }
    if (tov_movie_decoder_render(d, g_movie.pixels, w, h, w * 2, kMovieFormatRgb565) != 0)
      hle_fatal("movie decode failed: %s", tov_movie_decoder_error(d));
    out->gpu_movie(g_movie.pixels, w, h, w * 2);
    return;
  }
  tov_movie_frame fb{};
  if (out->frame(&fb) != 0 || !fb.pixels) hle_fatal("movie target unavailable: %s", out->error());
  u32 rect[4];
  out->fit(rect, fb.width, fb.height, w, h);
  // The whole target is cleared first because the fitted rectangle may leave borders. Rows are
  // cleared one by one since the pitch may be larger than width * 2.
  for (u32 y = 0; y < fb.height; ++y)
    std::memset(reinterpret_cast<u8*>(fb.pixels) + static_cast<size_t>(y) * fb.pitch, 0,
                static_cast<size_t>(fb.width) * 2);
  // Address of the rectangle's top left pixel: rect {0, 60, 640, 360} with a pitch of 1280 starts
  // 60 * 1280 = 76800 bytes in.
  u8* at = reinterpret_cast<u8*>(fb.pixels) + static_cast<size_t>(rect[1]) * fb.pitch +
           static_cast<size_t>(rect[0]) * 2;
  if (tov_movie_decoder_render(d, at, rect[2], rect[3], fb.pitch, kMovieFormatRgb565) != 0)
    hle_fatal("movie render failed: %s", tov_movie_decoder_error(d));
  if (out->commit() != 0) hle_fatal("movie presentation failed: %s", out->error());
}

// Called once the decoder has no more events and the stream has nothing queued, so closing the
// stream cuts off no sound.
void complete() {
  close_stream();
  g_movie.playing = false;
  std::fprintf(stderr, "[movie] playback completed: video=%u audio=%llu\n", g_movie.frames_shown,
               static_cast<unsigned long long>(g_movie.sound_frames));
  notify(kNotifySuccessful);
}

// Runs until something has to wait: a full sound ring, a frame not yet due, a frame just shown, or
// the end of the movie. Sound is not timed here, only held back by the ring.
void pump_step() {
  tov_movie_decoder* d = g_movie.decoder;
  for (;;) {
    while (g_movie.pending && g_movie.event.kind == kMovieEventSound) {
      const u32 channels = g_movie.info.audio_channels;
      // Example: the stream takes 600 frames of a 1000-frame event, sound_offset becomes 600 and
      // the step ends. The next step offers the other 400, starting 600 * channels samples in
      // because channels are interleaved. Without a stream all of it counts as accepted.
      const u32 left = g_movie.event.frames - g_movie.sound_offset;
      const int accepted =
          g_movie.stream >= 0
              ? hle_audio_stream_write(
                    g_movie.stream,
                    g_movie.event.samples + static_cast<size_t>(g_movie.sound_offset) * channels,
                    static_cast<int>(left))
              : static_cast<int>(left);
      g_movie.sound_frames += static_cast<u32>(accepted);
      g_movie.sound_offset += static_cast<u32>(accepted);
      if (static_cast<u32>(accepted) < left) return;  // the ring is full: the rest goes next time
      // Released only after the last sample is written, since a later step would still read
      // event.samples.
      tov_movie_decoder_release(d);
      g_movie.pending = false;
      g_movie.sound_offset = 0;
    }
    if (!g_movie.pending) {
      const int r = tov_movie_decoder_next(d, &g_movie.event);
      if (r < 0) hle_fatal("movie decode failed: %s", tov_movie_decoder_error(d));
      if (r == 0) {
        // Nothing is pending here, so the next step asks the decoder again and comes back to this
        // test until the queue is empty.
        if (g_movie.stream >= 0 && hle_audio_stream_queued(g_movie.stream) > 0) return;  // sound drains first
        complete();
        return;
      }
      g_movie.pending = true;
      g_movie.sound_offset = 0;
      // Sound goes back to the loop above; a video event falls through to the time check.
      if (g_movie.event.kind == kMovieEventSound) continue;
    }
    // A held video frame waits for its time; at most one frame is shown per step.
    if (static_cast<u64>(now_ms() - g_movie.start_ms) < g_movie.event.time_ms) return;
    // A late frame is shown and not dropped, so a backlog shrinks by one frame per step. The clock
    // difference is taken in 32 bits and survives a wrap: start 0xFFFFFF00 and now 0x100 give 512
    // ms.
    show_frame();
    ++g_movie.frames_shown;
    tov_movie_decoder_release(d);
    g_movie.pending = false;
    return;
  }
}

// Releases the host resources without posting a message or calling DestroyWindow. The installed
// output is kept.
void movie_reset() {
  close_stream();
  tov_movie_decoder_close(g_movie.decoder);
  std::free(g_movie.pixels);
  g_movie = movie_state{};
  g_skip_movies = false;
  g_movie_clock = hle_ticks_ms;
}
TOV_ON_RESET(movie_reset);

const tov_hle_export kMovieTable[] = {
    HLE_EXPORT("mciSendCommandA", 16, m_mciSendCommandA),
    HLE_TABLE_END,
};

}  // namespace

// Only the pointer is stored, so the table must outlive its use here.
void tov_movie_set_output(const tov_movie_output* output) { g_movie_output = output; }

void tov_movie_set_clock(u32 (*clock)()) { g_movie_clock = clock ? clock : hle_ticks_ms; }

void tov_movie_register(int skip) {
  g_skip_movies = skip != 0;
  if (hle_resolve("mciSendCommandA") == 0) win32hle_register(kMovieTable);
}

void tov_movie_pump() {
  if (g_movie.playing && !g_movie.paused && g_movie.decoder) pump_step();
}

// The device id is ignored because there is a single movie. Commands outside the list end in
// hle_fatal.
u32 m_mciSendCommandA(u32 /*device*/, u32 command, u32 flags, u32 params) {
  switch (command) {
    case MCI_OPEN:
      return mci_open(params);
    case MCI_CLOSE:
      close_movie();
      return 0;
    case MCI_PLAY:
      return mci_play(flags, params);
    case MCI_SEEK:
      if (!g_movie.decoder || !(flags & kMciSeekToStart)) return kErrUnsupported;
      // Seeking ends playback, abort message included; the guest has to send MCI_PLAY again
      // afterwards.
      cancel_playback();
      if (tov_movie_decoder_rewind(g_movie.decoder) != 0) {
        std::fprintf(stderr, "[movie] %s\n", tov_movie_decoder_error(g_movie.decoder));
        return kErrInternal;
      }
      return 0;
    case MCI_STOP:
      cancel_playback();
      return 0;
    case MCI_PAUSE:
      if (g_movie.playing && !g_movie.paused) {
        g_movie.paused = true;
        g_movie.pause_start_ms = now_ms();
        if (g_movie.stream >= 0) hle_audio_stream_pause(g_movie.stream, 1);
      }
      return 0;
    case MCI_SET:
      // The only time format accepted is 0, milliseconds, which is the unit MCI_STATUS_LENGTH
      // answers in.
      if (!params || ((flags & kMciSetTimeFormat) && guest_rec<MCI_SET_PARMS>(params)->dwTimeFormat != 0))
        return kErrUnsupported;
      return 0;
    case MCI_STATUS: {
      if (!params || !g_movie.decoder) return kErrInvalidDevice;
      MCI_STATUS_PARMS* status = guest_rec<MCI_STATUS_PARMS>(params);
      const u32 item = status->dwItem;
      if (item == MCI_STATUS_LENGTH)
        status->dwReturn = static_cast<u32>(g_movie.info.duration_ms);
      else if (item == MCI_DGV_STATUS_HWND)
        status->dwReturn = g_movie.window;
      else if (item == MCI_STATUS_MODE)  // the game asks it when it resumes a paused movie
        status->dwReturn = g_movie.paused ? MCI_MODE_PAUSE : MCI_MODE_PLAY;
      else
        hle_fatal("unsupported MCI_STATUS item 0x%X", item);
      return 0;
    }
    case MCI_REALIZE:
      return 0;
    case MCI_PUT: {  // the movie window, placed for the display mode; right and bottom are the size
      if ((flags & kMciPutWindowRect) != kMciPutWindowRect)
        hle_fatal("unsupported MCI_PUT flags 0x%X", flags);
      if (!params || !g_movie.decoder) return kErrInvalidDevice;
      const RECT rc = guest_rec<MCI_DGV_RECT_PARMS>(params)->rc;
      call_user32("MoveWindow", {g_movie.window, static_cast<u32>(rc.left), static_cast<u32>(rc.top),
                                 static_cast<u32>(rc.right), static_cast<u32>(rc.bottom), 1});
      return 0;
    }
    case MCI_WINDOW:
      if (flags != kMciWindowState) hle_fatal("unsupported MCI_WINDOW flags 0x%X", flags);
      if (!params) return kErrInvalidDevice;
      call_user32("ShowWindow", {g_movie.window, guest_rec<MCI_DGV_WINDOW_PARMSA>(params)->nCmdShow});
      return 0;
    case MCI_WHERE:
      if (!params || !g_movie.decoder) return kErrInvalidDevice;
      guest_rec<MCI_DGV_RECT_PARMS>(params)->rc =
          RECT{0, 0, static_cast<i32>(g_movie.info.width), static_cast<i32>(g_movie.info.height)};
      return 0;
    case MCI_UPDATE:
      if (g_movie.playing && !g_movie.paused) pump_step();
      return 0;
    case MCI_RESUME:
      if (g_movie.playing && g_movie.paused) {
        // Leaves the pause out of movie time: started at 1000, paused at 5000 and resumed at 8000,
        // start_ms becomes 4000, so 4000 ms have elapsed, just as at the pause.
        g_movie.start_ms += now_ms() - g_movie.pause_start_ms;
        g_movie.paused = false;
        if (g_movie.stream >= 0) hle_audio_stream_pause(g_movie.stream, 0);
      }
      return 0;
    default:
      hle_fatal("unsupported MCI command 0x%X", command);
  }
}
