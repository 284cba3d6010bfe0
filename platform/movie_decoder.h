// Movie decoder: opens an AVI with one video stream and optional unsigned 8-bit sound, hands
// its content out as a sequence of events (a video frame with its time, or a block of at most
// 4,096 sound frames as signed 16-bit samples) and scales the current frame into a picture.
// It knows nothing of MCI, windows or the mixer. Nothing here is fatal: failures return null
// or -1 and leave a text readable through tov_movie_decoder_error.
#pragma once

#include <cstddef>
#include <cstdint>

struct tov_movie_decoder;

struct tov_movie_info {
  uint32_t width;
  uint32_t height;
  uint32_t audio_rate;      // 0 without sound
  uint32_t audio_channels;  // 0 without sound
  uint64_t duration_ms;
};

enum : uint32_t { kMovieEventVideo = 0, kMovieEventSound = 1 };
enum : uint32_t { kMovieFormatRgb565 = 0, kMovieFormatBgra = 1 };

inline constexpr uint32_t kMovieSoundBlockFrames = 4096;

struct tov_movie_event {
  uint32_t kind;
  uint64_t time_ms;        // video events
  const int16_t* samples;  // sound events: interleaved, owned by the decoder
  uint32_t frames;         // sound events
};

// Null on failure; the error text is copied to `error` when `size` is not 0.
tov_movie_decoder* tov_movie_decoder_open(const char* path, tov_movie_info* info, char* error, size_t size);
// 1: an event (now held until released), 0: end of movie, -1: error.
int tov_movie_decoder_next(tov_movie_decoder* d, tov_movie_event* event);
void tov_movie_decoder_release(tov_movie_decoder* d);
void tov_movie_decoder_discard(tov_movie_decoder* d);
int tov_movie_decoder_rewind(tov_movie_decoder* d);
// Scales the held video frame into target (pitch in bytes); format kMovieFormatRgb565 or
// kMovieFormatBgra. 0 or -1.
int tov_movie_decoder_render(tov_movie_decoder* d, void* target, uint32_t width, uint32_t height,
                             uint32_t pitch, uint32_t format);
const char* tov_movie_decoder_error(const tov_movie_decoder* d);
void tov_movie_decoder_close(tov_movie_decoder* d);
