// The sound-stream thread: every 100 ms it streams the music file through a 64 KB ring into
// a looping one-second buffer refilled half by half, plays requested voice clips, applies the
// music volume and parks on request. The game thread reaches it only through guest words.
#include <cstdio>
#include <cstring>

#include "game/flow/flow.h"
#include "game/platform/app_words.h"
#include "game/platform/sound.h"
#include "game/routine_addresses.h"
#include "runtime/memory.h"
#include "runtime/reset.h"

namespace {

using namespace dsound_method;

// Half of the music buffer lasts 500 ms, so a tick of 100 ms looks at the play cursor about five
// times per half. A tick near or above 500 ms could miss a half and repeat old sound.
constexpr u32 kTickMs = 100;
// The ring's 65,536 bytes less one read-ahead of 8,192.
constexpr u32 kFirstRead = 57344;
// Playing uses about 2,205 bytes a tick, so one read-ahead per tick fills the ring faster than it
// drains.
constexpr u32 kReadAhead = 8192;
constexpr u32 kReadAheadBelow = 57344;  // read only while at least 8,193 bytes are free
constexpr u32 kLooping = 1;
// The same value reports failure from CreateFileA, SetFilePointer and GetFileSize, and it is
// tested for all three.
constexpr u32 kInvalidHandle = 0xFFFFFFFFu;
constexpr u32 kGenericRead = 0x80000000u, kShareRead = 1, kOpenExisting = 3, kSequentialScan = 0x08000000;
constexpr u32 kNameBytes = 256;

// Debug texts of the game data.
constexpr u32 music_open_failed_format = 0x4516E8;
constexpr u32 music_first_read_failed_text = 0x4516D4;
constexpr u32 music_open_lock_failed_text = 0x4516C0;
constexpr u32 music_refill_lock_failed_text = 0x451668;
constexpr u32 music_cursor_failed_text = 0x451678;
constexpr u32 music_read_failed_text = 0x451698;
constexpr u32 music_silence_lock_failed_text = 0x4516AC;

// The open music file's name, for the lines that report a bad loop position.
char g_music_name[kNameBytes];
void reset_stream() { g_music_name[0] = 0; }
TOV_ON_RESET(reset_stream);

void debug_text(u32 text) { win32_call<"OutputDebugStringA">(text); }

u32 open_for_reading(u32 name) {
  return win32_call<"CreateFileA">(name, kGenericRead, kShareRead, 0, kOpenExisting, kSequentialScan, 0);
}

void close_music_file() {
  win32_call<"CloseHandle">(music_file.get());
  // A zero word means that no more data will come. Bytes already in the ring are still played by
  // stream_music_service.
  music_file = 0;
}

// ReadFile into guest memory; the bytes read (never more than asked), or -1 on failure.
i64 read_file(u32 file, u32 dst, u32 count) {
  const u32 mark = hle_scratch_mark();
  const u32 done = hle_scratch(4);
  wr32(done, 0);
  const u32 ok = win32_call<"ReadFile">(file, dst, count, done, 0);
  const u32 got = rd32(done);
  hle_scratch_release(mark);
  // The wide result keeps -1 apart from any 32-bit count. A result of 0 is a success at the file's
  // end.
  if (ok == 0) return -1;
  return got < count ? got : count;
}

// Stops both buffers and waits with them stopped; false when quit was asked meanwhile.
bool park() {
  if (music_buffer != 0) sound_com_call(music_buffer, kStop);
  if (voice_buffer != 0) sound_com_call(voice_buffer, kStop);
  // This releases the waiter in stream_pause, so it must come after both stops: from here on the
  // other thread may release or replace the buffers.
  stream_active = 0;
  while (stream_pause_request != 0 && stream_quit == 0) win32_call<"Sleep">(0);
  stream_active = 1;
  if (stream_quit != 0) return false;
  // The words are read again because the buffers may have gone during the wait. With a request
  // pending the music stays stopped, since the next tick opens or releases it anyway.
  if (music_buffer != 0 && stream_request == 0) sound_com_call(music_buffer, kPlay, 0, 0, kLooping);
  if (voice_buffer != 0) sound_com_call(voice_buffer, kPlay, 0, 0, 0);
  return true;
}

void tick_with_device() {
  // One kind of work is done per tick, music requests first. A clip asked for together with a new
  // track therefore starts a tick later.
  if (stream_request != 0) {
    if (stream_request == -1)
      sound_release(music_buffer);
    else
      stream_music_open();
    stream_request = 0;
  } else if (voice_clip_request != 0) {
    // Runs before the clip is loaded, so a half that is due does not wait for the clip's file.
    stream_music_service();
    stream_voice_play_clip();
    // Cleared only after the clip has started. The voice buffer is 0 while the clip loads, and
    // stream_voice_idle would report idle too early if the request were already gone.
    voice_clip_request = 0;
  } else {
    if (voice_buffer != 0 && !sound_buffer_playing(voice_buffer)) sound_release(voice_buffer);
    stream_music_service();
    stream_music_read_ahead();
  }
  if (music_attenuation != music_applied_attenuation) {
    // Recorded even without a buffer; stream_music_open gives the recorded value to the buffer it
    // starts.
    music_applied_attenuation = music_attenuation.get();
    if (music_buffer != 0) sound_com_call(music_buffer, kSetVolume, music_applied_attenuation.get());
  }
}

// Copies n ring bytes from the read offset to dst, wrapping at the ring's end.
void take_from_ring(u32 dst, u32 n) {
  while (n != 0) {
    const u32 read = music_ring_read & (kMusicRingBytes - 1);
    u32 m = n < music_ring_count ? n : music_ring_count.get();
    // For example, with the read offset at 65,000, 40,000 bytes held and 11,025 wanted, the first
    // round takes 536 bytes and sets the offset to 0. The second takes the other 10,489 from the
    // start, leaving 28,975.
    if (read + m >= kMusicRingBytes) {
      m = kMusicRingBytes - read;
      music_ring_read = 0;
    } else {
      music_ring_read = read + m;
    }
    music_ring_count = music_ring_count - m;
    std::memcpy(guest_host(dst), guest_host(music_ring + read), m);
    dst += m, n -= m;
    if (music_ring_count == 0) {
      // The ring ran dry: the rest of dst becomes silence, which is 0x80 for unsigned 8-bit
      // samples. When the request was met exactly, n is 0 and nothing is filled.
      guest_fill(dst, 0x80, n);
      return;
    }
  }
}

// The file's end was met: play once closes the file; a loop seeks to the loop position.
// False when the loop position is past the end or cannot be reached (the file is then
// played once), which would otherwise spin reading nothing.
bool end_of_music_file(bool nothing_since_seek) {
  const i32 loop = music_loop_position;
  if (loop == -1) {
    close_music_file();
    return false;
  }
  // Seeking past the end of a file succeeds in Windows, so a bad loop position usually shows only
  // when the read after the seek returns nothing.
  if (nothing_since_seek ||
      win32_call<"SetFilePointer">(music_file.get(), static_cast<u32>(loop), 0, 0) == kInvalidHandle) {
    std::fprintf(stderr, "[sound] %s: loop position %d lies outside the file; the track ends there\n",
                 g_music_name, loop);
    close_music_file();
    return false;
  }
  return true;
}

}  // namespace

u32 stream_thread(u32) {
  stream_active = 1;
  while (game_active == 0 && stream_quit == 0) win32_call<"Sleep">(0);
  while (stream_quit == 0) {
    const u32 start = win32_call<"GetTickCount">();
    // Requests are dropped while there is no device, so stale ones do not start when it comes
    // back.
    if (sound_device == 0) {
      stream_request = 0;
      voice_clip_request = 0;
    } else {
      tick_with_device();
    }
    // Checked after the tick's work, so a pause never cuts a refill or a file read in two. After
    // parking, the next tick starts without a sleep.
    if (stream_pause_request != 0) {
      if (!park()) break;
      continue;
    }
    // Sleeps only for what is left of the tick: after 30 ms of work 70 ms remain, after 130 ms the
    // result is -30 and there is no sleep. The signed difference stays right when the tick count
    // wraps.
    const i32 left = static_cast<i32>(start + kTickMs - win32_call<"GetTickCount">());
    if (left > 0) win32_call<"Sleep">(static_cast<u32>(left));
  }
  sound_release(music_buffer);
  sound_release(voice_buffer);
  stream_request = 0;
  voice_clip_request = 0;
  // Set last, so a caller waiting in stream_pause goes on only after the thread has let go of its
  // buffers.
  stream_active = 0;
  return 0;
}
RECOMP_STDCALL(routine_address::stream_thread, stream_thread);

void stream_pause() {
  // The request must be set before the wait, or the thread would never park. Calling this on the
  // stream thread itself would wait for ever. If the thread is not running, it returns at once.
  stream_pause_request = 1;
  while (stream_active != 0) win32_call<"Sleep">(0);
}

void stream_resume() { stream_pause_request = 0; }

u32 stream_voice_load(u32, u32 clip, u32 channel) {
  // Only the clip number is noted, in one of two entries picked by the channel's low bit. The file
  // is opened when the clip is played, which is why stream_voice_ready can answer 1 at once.
  voice_channel_clips.set(channel & 1, clip);
  return 1;
}

u32 stream_voice_ready(u32) { return 1; }

u32 stream_voice_start(u32 channel) {
  // A clip still waiting to be picked up is not replaced. One already playing is, because its
  // request has been cleared by then.
  if (voice_enabled != 0 && demo_running == 0 && voice_clip_request == 0)
    voice_clip_request = voice_channel_clips.get(channel & 1);
  return 0;
}

u32 stream_voice_idle() {
  // In these states no new clip is accepted or will be played, so code waiting for the voice to
  // end must not be held up.
  if (voice_enabled == 0 || demo_running != 0 || stream_quit != 0) return 1;
  return voice_buffer == 0 && voice_clip_request == 0 ? 1 : 0;
}

void stream_music_open() {
  const i32 track = stream_request;
  // The buffer is kept from one track to the next and created only when there is none.
  if (music_buffer == 0 && stream_music_create_buffer() == 0) return;
  if (music_file != 0) close_music_file();
  // Stopped and rewound before new data goes in, so playing starts at the half that is filled
  // below.
  sound_com_call(music_buffer, kStop);
  sound_com_call(music_buffer, kSetCurrentPosition, 0);
  const u32 mark = hle_scratch_mark();
  const u32 name = hle_scratch(kNameBytes);
  win32_call<"wsprintfA">(name, music_name_format, track);
  std::snprintf(g_music_name, sizeof g_music_name, "%s", guest_str(name));
  const u32 file = open_for_reading(name);
  if (file == kInvalidHandle || file == 0) {
    win32_call<"wsprintfA">(name, music_open_failed_format, track);
    debug_text(name);
    music_file = 0;
    hle_scratch_release(mark);
    return;
  }
  hle_scratch_release(mark);
  music_file = file;
  const i64 got = read_file(file, music_ring, kFirstRead);
  if (got < 0) {
    debug_text(music_first_read_failed_text);
    close_music_file();
    return;
  }
  const sound_lock l = sound_lock_buffer(music_buffer, 0, kMusicHalf);
  if (l.result != 0) {
    debug_text(music_open_lock_failed_text);
    close_music_file();
    return;
  }
  // A file shorter than the first read gives only what it holds; the rest is silence.
  const u32 have = static_cast<u32>(got);
  music_ring_read = 0;
  // take_from_ring relies on the offset and the count both describing the new data, so they are
  // set before it is called.
  music_ring_count = have;
  take_from_ring(l.p1, l.n1 < kMusicHalf ? l.n1 : kMusicHalf);
  sound_com_call(music_buffer, kUnlock, l.p1, l.n1, l.p2, l.n2);
  music_ring_write = have & (kMusicRingBytes - 1);
  // Only the first half has been filled. With 1 here, stream_music_service fills the second half
  // as soon as it sees the cursor in the first.
  music_next_half = 1;
  // A short first read means the file's end was met. A looping track is moved to its loop position
  // here, so the next read-ahead goes on from there; a track played once is closed and runs from
  // the ring.
  if (have < kFirstRead) end_of_music_file(have == 0);
  // A newly created buffer starts at full volume, so the current attenuation must be set before
  // playing.
  sound_com_call(music_buffer, kSetVolume, music_applied_attenuation.get());
  sound_com_call(music_buffer, kPlay, 0, 0, kLooping);
}

u32 stream_music_create_buffer() {
  if (sound_create_buffer(sound_device, music_buffer.addr, kMusicBufferBytes, kStreamRate) == 0) return 0;
  // A new buffer's contents are undefined, and the second half could be reached before its first
  // refill.
  stream_music_fill_silence(0, kMusicBufferBytes);
  return 1;
}

void stream_music_fill_silence(u32 offset, u32 count) {
  const sound_lock l = sound_lock_buffer(music_buffer, offset, count);
  if (l.result != 0) {
    debug_text(music_silence_lock_failed_text);
    return;
  }
  guest_fill(l.p1, 0x80, count < l.n1 ? count : l.n1);
  sound_com_call(music_buffer, kUnlock, l.p1, l.n1, l.p2, l.n2);
}

void stream_music_service() {
  if (music_buffer == 0) return;
  const u32 mark = hle_scratch_mark();
  const u32 cursors = hle_scratch(8);
  wr32(cursors, 0);
  const u32 r = sound_com_call(music_buffer, kGetCurrentPosition, cursors, cursors + 4);
  const u32 play = rd32(cursors);
  hle_scratch_release(mark);
  if (r != 0) {
    debug_text(music_cursor_failed_text);
    return;
  }
  const bool in_second_half = play > kMusicHalf - 1;
  // A half may be written only while the cursor is in the other one. With next half 0 and the
  // cursor at 12,000, the second half is playing, so the first is refilled and 1 becomes next. At
  // 5,000 nothing is due.
  const bool due = music_next_half == 0 ? in_second_half : !in_second_half;
  if (!due) return;
  // An open file counts even when the ring is empty: the refill then gives silence and the track
  // goes on once data arrives.
  if (music_ring_count != 0 || music_file != 0) {
    stream_music_refill_half(music_next_half);
    music_next_half = music_next_half == 0 ? 1 : 0;
  } else {
    sound_release(music_buffer);  // the stream has ended
  }
}

void stream_music_refill_half(u32 half) {
  const sound_lock l = sound_lock_buffer(music_buffer, half != 0 ? kMusicHalf : 0, kMusicHalf);
  if (l.result != 0) {
    debug_text(music_refill_lock_failed_text);
    return;
  }
  take_from_ring(l.p1, l.n1 < kMusicHalf ? l.n1 : kMusicHalf);
  sound_com_call(music_buffer, kUnlock, l.p1, l.n1, l.p2, l.n2);
}

void stream_music_read_ahead() {
  // Below this mark a full read-ahead always fits, so the writes below cannot run over bytes that
  // are not yet played.
  if (music_file == 0 || music_ring_count >= kReadAheadBelow) return;
  u32 left = kReadAhead;
  bool seeked = false;
  while (left != 0 && music_file != 0) {
    const u32 write = music_ring_write & (kMusicRingBytes - 1);
    const u32 room = kMusicRingBytes - write;
    // A read must not cross the ring's end: at write offset 60,000 the first piece is 5,536 bytes
    // and the second, at offset 0, is 2,656.
    const u32 piece = left < room ? left : room;
    const i64 r = read_file(music_file, music_ring + write, piece);
    if (r < 0) {
      debug_text(music_read_failed_text);
      close_music_file();
      return;
    }
    const u32 got = static_cast<u32>(r);
    if (got < piece) {
      // With no loop to continue, left is cut to got, so the subtraction below ends the loop after
      // these last bytes are counted. With a loop, reading goes on: if 3,000 of 8,192 bytes were
      // left in the file, the other 5,192 come from the loop position.
      if (!end_of_music_file(seeked && got == 0)) left = got;
      seeked = true;
    } else {
      seeked = false;
    }
    music_ring_write = (write + got) & (kMusicRingBytes - 1);
    music_ring_count = music_ring_count + got;
    left -= got;
  }
}

void stream_voice_play_clip() {
  const u32 clip = voice_clip_request;
  // A new clip cuts off the one still playing.
  sound_release(voice_buffer);
  const u32 mark = hle_scratch_mark();
  const u32 name = hle_scratch(kNameBytes);
  win32_call<"wsprintfA">(name, voice_name_format, clip);
  const u32 file = open_for_reading(name);
  if (file == kInvalidHandle || file == 0) {
    hle_scratch_release(mark);
    return;
  }
  // The whole file becomes the buffer, taken as bare samples with no header skipped: 44,100 bytes
  // play for two seconds.
  const u32 size = win32_call<"GetFileSize">(file, 0);
  if (size == 0 || size == kInvalidHandle) {
    std::fprintf(stderr, "[sound] %s: a voice clip of %u bytes; skipped\n", guest_str(name), size);
  } else if (sound_create_buffer(sound_device, voice_buffer.addr, size, kStreamRate) != 0) {
    if (sound_buffer_read_file(voice_buffer, file, size) == 0) {
      sound_release(voice_buffer);
    } else {
      win32_call<"CloseHandle">(file);
      hle_scratch_release(mark);
      // The attenuation is read once per clip here, so a later change of the voice volume is heard
      // from the next clip on.
      sound_com_call(voice_buffer, kSetVolume, voice_attenuation.get());
      sound_com_call(voice_buffer, kPlay, 0, 0, 0);
      return;
    }
  }
  win32_call<"CloseHandle">(file);
  hle_scratch_release(mark);
}
