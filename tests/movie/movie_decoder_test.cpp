// The movie decoder against movies written by ffmpeg, judged by ffprobe's frame times and
// ffmpeg's own decode of the same pictures and sound.
#include "platform/movie_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"

using tov_test::read_file;
using tov_test::run_process;
using tov_test::temp_dir;

namespace {

// Runs a tool and returns its standard output. A failing tool is reported with its error text but
// does not stop the caller, which goes on with whatever was printed.
std::string run_ok(const std::vector<std::string>& argv) {
  auto r = run_process(argv);
  EXPECT_EQ(r.status, 0) << argv[0] << ": " << r.err;
  return r.out;
}

// A small game-like movie: Cinepak pictures at 10 frames per second with unsigned 8-bit sound.
void make_movie(const std::string& path, const std::string& audio_args, bool sound = true) {
  std::vector<std::string> argv = {
      "/usr/bin/ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1"};
  if (sound) {
    // The sound input has to precede the words of audio_args: ffmpeg applies options to the next
    // file named, and these are meant for the output.
    argv.insert(argv.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=11025:duration=1"});
    std::istringstream in(audio_args);
    // The arguments go to the process as a list, so each word needs an entry of its own.
    for (std::string w; in >> w;) argv.push_back(w);
  }
  argv.insert(argv.end(), {"-c:v", "cinepak", "-y", path});
  run_ok(argv);
}

// Everything a movie delivered, kept per kind in order of arrival. frame_times and pictures run in
// parallel, and each entry of blocks is the frame count of one sound event whose bytes were
// appended to sound.
struct decoded {
  std::vector<uint64_t> frame_times;
  std::vector<std::vector<uint8_t>> pictures;  // BGRA at the movie's size
  std::vector<uint8_t> sound;                  // s16le bytes in order
  std::vector<uint32_t> blocks;
};

// Drains the decoder: next returns 1 with an event, 0 at the end and -1 on failure. Each event is
// rendered or copied while it is held and then released, without which the following next would
// fail.
decoded decode_all(tov_movie_decoder* d, const tov_movie_info& info) {
  decoded out;
  tov_movie_event e{};
  int r;
  while ((r = tov_movie_decoder_next(d, &e)) == 1) {
    if (e.kind == kMovieEventVideo) {
      out.frame_times.push_back(e.time_ms);
      std::vector<uint8_t> px(info.width * info.height * 4);
      EXPECT_EQ(
          tov_movie_decoder_render(d, px.data(), info.width, info.height, info.width * 4, kMovieFormatBgra),
          0)
          << tov_movie_decoder_error(d);
      out.pictures.push_back(std::move(px));
    } else {
      out.blocks.push_back(e.frames);
      const auto* b = reinterpret_cast<const uint8_t*>(e.samples);
      // A frame is one 16-bit sample per channel, so 4,096 stereo frames are 16,384 bytes.
      out.sound.insert(out.sound.end(), b, b + e.frames * info.audio_channels * 2);
    }
    tov_movie_decoder_release(d);
  }
  // Tells a proper end from a decoding error, both of which leave the loop.
  EXPECT_EQ(r, 0) << tov_movie_decoder_error(d);
  return out;
}

// Ties a decoder to a scope, so an assertion that leaves a test early still closes it. After a
// failed open d is null and error holds the reason; tests check d before using it. The destructor
// hands d to close in either case.
struct opened {
  tov_movie_info info{};
  tov_movie_decoder* d = nullptr;
  char error[256] = {};
  explicit opened(const std::string& path) {
    d = tov_movie_decoder_open(path.c_str(), &info, error, sizeof error);
  }
  ~opened() { tov_movie_decoder_close(d); }
};

TEST(MovieDecoder, MatchesFfmpegFramesPicturesAndSound) {
  for (const char* layout : {"-ac 2 -c:a pcm_u8", "-ac 1 -c:a pcm_u8"}) {
    SCOPED_TRACE(layout);
    temp_dir dir;
    const std::string movie = dir.file("m.avi");
    make_movie(movie, layout);
    opened m(movie);
    ASSERT_NE(m.d, nullptr) << m.error;
    // Derived from the layout string, so the expected channel count follows the encoder arguments.
    const uint32_t channels = std::string(layout).find("-ac 2") != std::string::npos ? 2 : 1;
    EXPECT_EQ(m.info.width, 64u);
    EXPECT_EQ(m.info.height, 48u);
    EXPECT_EQ(m.info.audio_rate, 11025u);
    EXPECT_EQ(m.info.audio_channels, channels);
    EXPECT_EQ(m.info.duration_ms, 1000u);

    const decoded got = decode_all(m.d, m.info);

    // Frame times: ffprobe's timestamps in the video stream's time base of 1/10 s.
    std::istringstream probe(
        run_ok({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                "frame=best_effort_timestamp", "-of", "csv=p=0", movie}));
    std::vector<uint64_t> want_times;
    // Timestamps count tenths of a second, so ffprobe's 3 becomes 300 ms.
    for (uint64_t t; probe >> t;) want_times.push_back(t * 100);
    EXPECT_EQ(got.frame_times, want_times);

    // Pictures: ffmpeg's decode converted to BGRA at the same size.
    const std::string raw = dir.file("frames.bgra");
    run_ok({"/usr/bin/ffmpeg", "-v", "error", "-i", movie, "-f", "rawvideo", "-pix_fmt", "bgra", "-y", raw});
    const std::string want_px = read_file(raw);
    // Checked before the comparison, because the loop reads 12,288 bytes of the reference for each
    // decoded picture and would run past its end if the decoder gave too many.
    ASSERT_EQ(want_px.size(), got.pictures.size() * 64 * 48 * 4);
    for (size_t i = 0; i < got.pictures.size(); ++i)
      EXPECT_EQ(0, std::memcmp(got.pictures[i].data(), want_px.data() + i * 64 * 48 * 4, 64 * 48 * 4))
          << "frame " << i;

    // Sound: byte for byte what ffmpeg writes as s16le, in blocks of at most 4,096 frames.
    const std::string pcm = dir.file("sound.s16");
    run_ok({"/usr/bin/ffmpeg", "-v", "error", "-i", movie, "-f", "s16le", "-acodec", "pcm_s16le", "-y", pcm});
    const std::string want_pcm = read_file(pcm);
    // Equal lengths are needed first, as the comparison below uses the reference's length for both
    // buffers.
    ASSERT_EQ(got.sound.size(), want_pcm.size());
    EXPECT_EQ(0, std::memcmp(got.sound.data(), want_pcm.data(), want_pcm.size()));
    // How the sound is split is the decoder's choice within this limit; only the joined bytes have
    // to match ffmpeg's.
    for (uint32_t b : got.blocks) EXPECT_LE(b, kMovieSoundBlockFrames);
  }
}

// The game's own RGB565 pictures: a movie of four known colours and ffmpeg's test picture,
// against ffmpeg's decode of the same files to rgb565le, at the movie's size and scaled.
struct rgb565_picture {
  // Pixels are packed row after row with no padding, so y * width + x finds one. at() does not
  // check its arguments.
  uint32_t width = 0, height = 0;
  std::vector<uint16_t> px;
  uint16_t at(uint32_t x, uint32_t y) const { return px[y * width + x]; }
};

// The first picture of the movie rendered in RGB565 at width x height, with a pitch wider
// than the rows.
rgb565_picture first_rgb565(const std::string& movie, uint32_t width, uint32_t height) {
  rgb565_picture p;
  opened m(movie);
  EXPECT_NE(m.d, nullptr) << m.error;
  // The function returns a value, so a fatal assertion can't be used here. The empty picture makes
  // the size checks in the callers fail instead.
  if (!m.d) return p;
  tov_movie_event e{};
  while (tov_movie_decoder_next(m.d, &e) == 1) {
    if (e.kind == kMovieEventVideo) {
      // Three extra pixels end each row: at width 64 the pitch is 67 pixels, or 134 bytes. A
      // renderer that ignored the pitch would shift the rows, and one that wrote too far would
      // overwrite the 0xBEEF filler.
      const uint32_t pitch_px = width + 3;
      std::vector<uint16_t> target(pitch_px * height, 0xBEEF);
      EXPECT_EQ(tov_movie_decoder_render(m.d, target.data(), width, height, pitch_px * 2, kMovieFormatRgb565),
                0)
          << tov_movie_decoder_error(m.d);
      p.width = width, p.height = height;
      for (uint32_t y = 0; y < height; ++y) {
        // Only the visible part of the row is kept, which gives the same packed layout as the
        // reference picture.
        p.px.insert(p.px.end(), target.begin() + y * pitch_px, target.begin() + y * pitch_px + width);
        for (uint32_t x = width; x < pitch_px; ++x)
          EXPECT_EQ(target[y * pitch_px + x], 0xBEEF) << "past row " << y;
      }
      tov_movie_decoder_release(m.d);
      return p;
    }
    // Sound that arrives before the first picture is released unused.
    tov_movie_decoder_release(m.d);
  }
  ADD_FAILURE() << "no picture in " << movie;
  return p;
}

// ffmpeg's first picture of the movie as rgb565le, scaled bilinearly to width x height.
rgb565_picture ffmpeg_rgb565(const temp_dir& dir, const std::string& movie, uint32_t width, uint32_t height) {
  // Each call overwrites the same file, so the bytes are read back before the next call.
  const std::string raw = dir.file("want.rgb565");
  run_ok({"/usr/bin/ffmpeg", "-v", "error", "-i", movie, "-frames:v", "1", "-vf",
          "scale=" + std::to_string(width) + ":" + std::to_string(height) + ":flags=bilinear", "-f",
          "rawvideo", "-pix_fmt", "rgb565le", "-y", raw});
  const std::string bytes = read_file(raw);
  rgb565_picture p;
  EXPECT_EQ(bytes.size(), size_t{width} * height * 2);
  // A short or missing output gives an empty picture rather than a copy beyond the bytes read.
  if (bytes.size() != size_t{width} * height * 2) return p;
  p.width = width, p.height = height;
  p.px.resize(size_t{width} * height);
  // The file holds little-endian pixels, so a plain copy gives the right values on a little-endian
  // machine.
  std::memcpy(p.px.data(), bytes.data(), bytes.size());
  return p;
}

// The largest difference of one channel (in its own 5- or 6-bit steps) between two pixels.
int channel_distance(uint16_t a, uint16_t b) {
  // The shift binds tighter than the mask, so this reads (a >> shift) & mask. For 0xF800 and
  // 0xF020 the channels are 31, 0, 0 and 30, 1, 0, which makes the distance 1.
  const auto d = [&](int shift, int mask) { return std::abs((a >> shift & mask) - (b >> shift & mask)); };
  return std::max({d(11, 31), d(5, 63), d(0, 31)});
}

// Allows one step in each channel, since two converters may round differently, and no pixel beyond
// that. The count of pixels further off only serves the failure message.
void expect_close(const rgb565_picture& got, const rgb565_picture& want) {
  ASSERT_EQ(got.px.size(), want.px.size());
  int worst = 0;
  size_t off = 0;
  for (size_t i = 0; i < got.px.size(); ++i) {
    const int d = channel_distance(got.px[i], want.px[i]);
    worst = std::max(worst, d);
    if (d > 1) ++off;
  }
  EXPECT_LE(worst, 1) << off << " of " << got.px.size() << " pixels differ by more than one step";
}

TEST(MovieDecoder, Rgb565PicturesHaveFfmpegsColours) {
  temp_dir dir;
  // Red, green, blue and white quarters.
  constexpr uint32_t w = 64, h = 48;
  const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  std::string rgb;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      // The right half adds 1 and the lower half adds 2, which puts red and green on top, blue and
      // white below. A swap of red and blue or a flipped picture would therefore show.
      const uint8_t* c = colours[(x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0)];
      rgb.append(reinterpret_cast<const char*>(c), 3);
    }
  dir.write("quarters.rgb", rgb);
  const std::string quarters = dir.file("quarters.avi");
  run_ok({"/usr/bin/ffmpeg", "-v", "error", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "64x48", "-r", "10",
          "-i", dir.file("quarters.rgb"), "-frames:v", "3", "-c:v", "cinepak", "-y", quarters});
  const std::string test_picture = dir.file("testsrc.avi");
  make_movie(test_picture, "", false);

  struct size {
    uint32_t width, height;
  };
  // The movie's own size, half of it, and five times it, to cover copying, shrinking and
  // enlarging.
  for (const size s : {size{w, h}, size{w / 2, h / 2}, size{320, 240}}) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    const rgb565_picture got = first_rgb565(quarters, s.width, s.height);
    ASSERT_EQ(got.px.size(), size_t{s.width} * s.height);
    // The middle of each quarter: red, green, blue, white.
    const uint32_t qx = s.width / 4, qy = s.height / 4;
    const uint16_t want[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (uint32_t q = 0; q < 4; ++q) {
      // At 64x48 the points are (16, 12), (48, 12), (16, 36) and (48, 36), far enough from the
      // borders that scaling does not blend in a neighbouring colour.
      const uint16_t p = got.at(qx + (q & 1) * s.width / 2, qy + (q >> 1) * s.height / 2);
      EXPECT_LE(channel_distance(p, want[q]), 1) << "quarter " << q << ": 0x" << std::hex << p;
    }
    expect_close(got, ffmpeg_rgb565(dir, quarters, s.width, s.height));
    // The test picture has fine detail and many colours, which the flat quarters can't check.
    expect_close(first_rgb565(test_picture, s.width, s.height),
                 ffmpeg_rgb565(dir, test_picture, s.width, s.height));
  }
}

TEST(MovieDecoder, SampleConversionAndLargeSoundPackets) {
  // 10,000 bytes of stereo sound in one packet: blocks of 4,096 and 904 frames.
  temp_dir dir;
  std::string raw(10000, '\0');
  // Left and right alternate, so the first two frames are (0x80, 0x00) and (0xFF, 0x01): the
  // midpoint, the minimum, the maximum and one above the minimum.
  const uint8_t pattern[] = {0x80, 0x00, 0xFF, 0x01};
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<char>(pattern[i % 4]);
  dir.write("s.u8", raw);
  run_ok({"/usr/bin/ffmpeg", "-v", "error", "-f", "u8", "-ar", "11025", "-ac", "2", "-i", dir.file("s.u8"),
          "-c:a", "pcm_u8", "-y", dir.file("s.wav")});
  // Matroska keeps the one 10,000-byte packet the WAV reader is told to make.
  const std::string movie = dir.file("big.mkv");
  // The packet size option stands before the WAV input because it applies to reading that file.
  // Copying the sound keeps the packet as it was read instead of encoding it anew.
  run_ok({"/usr/bin/ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=16x16:rate=1:duration=1",
          "-max_size", "10000", "-i", dir.file("s.wav"), "-c:v", "cinepak", "-c:a", "copy", "-y", movie});
  opened m(movie);
  ASSERT_NE(m.d, nullptr) << m.error;
  const decoded got = decode_all(m.d, m.info);
  // Two channels of one byte each make 10,000 bytes into 5,000 frames: one full block of 4,096 and
  // a rest of 904.
  EXPECT_EQ(got.blocks, (std::vector<uint32_t>{4096, 904}));
  ASSERT_GE(got.sound.size(), 8u);
  const auto sample = [&](size_t i) {
    // Joins two bytes, low one first; the cast then restores the sign.
    return static_cast<int16_t>(got.sound[2 * i] | got.sound[2 * i + 1] << 8);
  };
  // Unsigned 8-bit sound becomes (value - 128) * 256: 0x80 gives 0, 0x00 gives -32768, 0xFF gives
  // 127 * 256 = 32512 and 0x01 gives -32512.
  EXPECT_EQ(sample(0), 0);
  EXPECT_EQ(sample(1), -32768);
  EXPECT_EQ(sample(2), 32512);
  EXPECT_EQ(sample(3), -32512);
}

TEST(MovieDecoder, WithoutSoundOnlyVideoAndRewindStartsAgain) {
  temp_dir dir;
  const std::string movie = dir.file("silent.avi");
  make_movie(movie, "", false);
  opened m(movie);
  ASSERT_NE(m.d, nullptr) << m.error;
  // A rate and channel count of zero are how a movie without sound is reported.
  EXPECT_EQ(m.info.audio_rate, 0u);
  EXPECT_EQ(m.info.audio_channels, 0u);
  const decoded first = decode_all(m.d, m.info);
  EXPECT_TRUE(first.sound.empty());
  EXPECT_EQ(first.frame_times.size(), 10u);

  // The decoder has already reached its end here, so rewinding must also undo that state; times
  // and pictures then have to repeat exactly.
  ASSERT_EQ(tov_movie_decoder_rewind(m.d), 0) << tov_movie_decoder_error(m.d);
  const decoded again = decode_all(m.d, m.info);
  EXPECT_EQ(again.frame_times, first.frame_times);
  EXPECT_EQ(again.pictures, first.pictures);
}

TEST(MovieDecoder, HeldEventRulesAndRenderTargets) {
  temp_dir dir;
  const std::string movie = dir.file("m.avi");
  make_movie(movie, "-ac 1 -c:a pcm_u8");
  opened m(movie);
  ASSERT_NE(m.d, nullptr) << m.error;
  std::vector<uint16_t> px(64 * 48);
  bool saw_sound = false, saw_video = false;
  tov_movie_event e{}, again{};
  // Runs until one event of each kind has been held, in whichever order the file delivers them.
  while (!(saw_sound && saw_video) && tov_movie_decoder_next(m.d, &e) == 1) {
    // A second next without release fails and keeps the event.
    EXPECT_EQ(tov_movie_decoder_next(m.d, &again), -1);
    EXPECT_STREQ(tov_movie_decoder_error(m.d),
                 "release the previous movie event first: Invalid argument (-22)");
    if (e.kind == kMovieEventSound) {
      saw_sound = true;
      // A sound event has no picture, so rendering fails with the same message as a bad target,
      // although this target would suit a picture.
      EXPECT_EQ(tov_movie_decoder_render(m.d, px.data(), 64, 48, 128, kMovieFormatRgb565), -1);
      EXPECT_STREQ(tov_movie_decoder_error(m.d),
                   "invalid movie render target or event: Invalid argument (-22)");
    } else {
      saw_video = true;
      // A row of 64 RGB565 pixels needs 128 bytes, so 127 is one short.
      EXPECT_EQ(tov_movie_decoder_render(m.d, px.data(), 64, 48, 127, kMovieFormatRgb565),
                -1);                                                            // pitch too small
      EXPECT_EQ(tov_movie_decoder_render(m.d, px.data(), 64, 48, 128, 2), -1);  // no such format
      EXPECT_EQ(tov_movie_decoder_render(m.d, nullptr, 64, 48, 128, kMovieFormatRgb565), -1);
      EXPECT_EQ(tov_movie_decoder_render(m.d, px.data(), 0, 48, 128, kMovieFormatRgb565), -1);
      // Scaled down to half size into the top-left of a wider picture.
      EXPECT_EQ(tov_movie_decoder_render(m.d, px.data(), 32, 24, 128, kMovieFormatRgb565), 0)
          << tov_movie_decoder_error(m.d);
      // Rendering again at full size succeeds, which shows that neither the refused targets nor an
      // earlier render uses up the held picture.
      EXPECT_EQ(tov_movie_decoder_render(m.d, px.data(), 64, 48, 128, kMovieFormatRgb565), 0);
    }
    tov_movie_decoder_release(m.d);
  }
  EXPECT_TRUE(saw_sound && saw_video);
}

TEST(MovieDecoder, RefusesWhatItCannotPlay) {
  temp_dir dir;
  char err[256];
  tov_movie_info info{};
  EXPECT_EQ(tov_movie_decoder_open(dir.file("missing.avi").c_str(), &info, err, sizeof err), nullptr);
  EXPECT_STREQ(err, "open movie: No such file or directory (-2)");

  const std::string s16 = dir.file("s16.avi");
  make_movie(s16, "-ac 1 -c:a pcm_s16le");
  EXPECT_EQ(tov_movie_decoder_open(s16.c_str(), &info, err, sizeof err), nullptr);
  // Only the start of the message is compared; what follows it is left open. Finding the text at
  // position 0 is a starts-with test.
  EXPECT_EQ(std::string(err).rfind("unsupported movie audio format: ", 0), 0u) << err;

  dir.write("text.avi", "not a movie at all");
  // The caller may pass no error buffer at all, with a size of 0, and still gets a null decoder.
  EXPECT_EQ(tov_movie_decoder_open(dir.file("text.avi").c_str(), &info, nullptr, 0), nullptr);
}

// Damaged movies (cut short or with random bytes) end with 0 or -1, never a crash or a hang.
TEST(MovieDecoder, DamagedMoviesEndCleanly) {
  temp_dir dir;
  const std::string movie = dir.file("m.avi");
  make_movie(movie, "-ac 2 -c:a pcm_u8");
  const std::string whole = read_file(movie);
  ASSERT_FALSE(whole.empty());
  // The fixed seed repeats the same cuts and bytes on every run over the same movie, so a failing
  // round can be reproduced.
  std::mt19937 rng(1234);
  for (int round = 0; round < 60; ++round) {
    std::string bytes = whole;
    // Even rounds cut the file to any length from 0 to one byte below the whole; odd rounds keep
    // the length and overwrite 20 random positions, some perhaps twice.
    if (round % 2 == 0) {
      bytes.resize(rng() % bytes.size());
    } else {
      for (int k = 0; k < 20; ++k) bytes[rng() % bytes.size()] = static_cast<char>(rng());
    }
    dir.write("bad.avi", bytes);
    opened m(dir.file("bad.avi"));
    // Refusing a damaged file at open is an acceptable outcome; only files that still open go
    // through the loop.
    if (!m.d) continue;
    // Sized from what the damaged header claims, since those are the dimensions passed to the
    // renderer.
    std::vector<uint16_t> px(m.info.width * m.info.height);
    tov_movie_event e{};
    int r = 0, events = 0;
    // The cap turns a decoder that never ends into a failed check instead of a hanging test. It is
    // tested first, so at the cap no further event is taken.
    while (events < 100000 && (r = tov_movie_decoder_next(m.d, &e)) == 1) {
      // The result of rendering is ignored, because a damaged picture may fail to render. The
      // event is released either way, so the next call can go on.
      if (e.kind == kMovieEventVideo)
        tov_movie_decoder_render(m.d, px.data(), m.info.width, m.info.height, m.info.width * 2,
                                 kMovieFormatRgb565);
      tov_movie_decoder_release(m.d);
      ++events;
    }
    EXPECT_LT(events, 100000);
    EXPECT_TRUE(r == 0 || r == -1);
  }
}

}  // namespace
