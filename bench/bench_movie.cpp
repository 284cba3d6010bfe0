// Decoding and converting a movie into an RGB565 picture, beside ffmpeg decoding the same file
// to nothing; wall-clock time, since ffmpeg runs in a child process.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/movie_decoder.h"

namespace {

// A 320x240 Cinepak movie of 5 seconds at 15 frames per second with 8-bit sound, made once.
const std::string& fixture_movie() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "tov-bench-movie.avi").string();
    const std::string cmd =
        "ffmpeg -v error -f lavfi -i testsrc=size=320x240:rate=15:duration=5 -f lavfi -i "
        "sine=frequency=440:sample_rate=22050:duration=5 -ac 1 -c:v cinepak -c:a pcm_u8 -y '" +
        p + "'";
    if (std::system(cmd.c_str()) != 0) std::abort();
    std::atexit(
        [] { std::filesystem::remove(std::filesystem::temp_directory_path() / "tov-bench-movie.avi"); });
    return p;
  }();
  return path;
}

void BM_MovieDecodeAndConvert(benchmark::State& state) {
  const std::string& movie = fixture_movie();
  std::vector<uint16_t> picture(320 * 240);
  for (auto _ : state) {
    tov_movie_info info{};
    tov_movie_decoder* d = tov_movie_decoder_open(movie.c_str(), &info, nullptr, 0);
    if (!d) {
      state.SkipWithError("cannot open the fixture movie");
      return;
    }
    tov_movie_event e{};
    while (tov_movie_decoder_next(d, &e) == 1) {
      if (e.kind == kMovieEventVideo)
        tov_movie_decoder_render(d, picture.data(), 320, 240, 640, kMovieFormatRgb565);
      else
        benchmark::DoNotOptimize(e.samples[0]);
      tov_movie_decoder_release(d);
    }
    tov_movie_decoder_close(d);
  }
}
BENCHMARK(BM_MovieDecodeAndConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MovieFfmpegNullBaseline(benchmark::State& state) {
  const std::string cmd = "ffmpeg -v error -threads 1 -i '" + fixture_movie() + "' -f null -";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
  }
}
BENCHMARK(BM_MovieFfmpegNullBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
