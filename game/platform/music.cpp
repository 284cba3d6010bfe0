// The game thread's side of the music channel: which track the level wants, started looping
// or once through the track table, or stopped; the sound-stream thread does the rest.
#include <cstdio>

#include "game/flow/flow.h"
#include "game/platform/crt.h"
#include "game/platform/sound.h"

namespace {
constexpr u32 kTrackRecord = 8;  // track number, loop position
}

u32 music_request(i32 track) {
  if (music_enabled != 0) music_requested_track = track;
  return 1;
}

void music_play_looped() {
  if (music_enabled != 0) music_start_requested(1);
}

void music_play_once() {
  if (music_enabled != 0) music_start_requested(0);
}

void music_stop() {
  if (music_enabled != 0) stream_request = -1;
}

void music_start_requested(u32 looping) {
  const i32 track = music_requested_track;
  u32 record = music_track_table;
  for (;; record += kTrackRecord) {
    const bool readable = guest_span_ok(record, kTrackRecord);
    const i32 number = readable ? static_cast<i32>(rd32(record)) : 0;
    if (readable && number == track) break;
    if (number == 0) {
      // An unknown track ends the program, as the game does; it is a failure, so it says so
      // where it can be seen and ends with status 1.
      win32_call<"OutputDebugStringA">(music_unknown_track_text);
      std::fprintf(stderr, "[sound] music track %d: %s\n", track,
                   guest_span_ok(music_unknown_track_text, 1) ? guest_str(music_unknown_track_text) : "");
      crt_exit(1);
    }
  }
  music_loop_position = looping != 0 ? static_cast<i32>(rd32(record + 4)) : -1;
  stream_request = track;
}

u32 music_is_idle() { return music_enabled == 0 || music_buffer == 0 ? 1 : 0; }

u32 music_is_ready() { return 1; }

void music_reset_stub() {}
