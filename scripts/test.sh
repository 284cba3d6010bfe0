#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: an optimised build and a
# build with AddressSanitizer and UndefinedBehaviorSanitizer; then the fuzz targets briefly.
# TOV_JOBS limits the parallel jobs (default: every processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh" test
jobs=${TOV_JOBS:-$(nproc)}
bash "$root/scripts/check_includes.sh"
bash "$root/scripts/check_includes_test.sh"

build_and_test() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja -DTOV_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 300)
  # CTest runs every test in its own process; run each program whole and shuffled as well, so a
  # test that depends on what an earlier one left behind fails here.
  (cd "$dir/tests" && find . -maxdepth 1 -name 'tov_tests_*' -type f -perm -u+x -print0 |
    xargs -0 -P "$jobs" -I{} sh -c '{} --gtest_shuffle --gtest_brief=1 >{}.shuffled.log 2>&1 ||
      { echo "FAILED run whole and shuffled: {}"; tail -n 40 {}.shuffled.log; exit 1; }')
}

build_and_test "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DTOV_BENCH=ON
ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  build_and_test "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DTOV_SANITIZE=ON -DTOV_BENCH=OFF

if [ -d "$root/fuzz" ] && command -v clang++ >/dev/null; then
  fdir="$root/build/fuzz"
  cmake -S "$root" -B "$fdir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DTOV_FUZZ=ON -DTOV_TESTS=OFF -DTOV_BENCH=OFF >/dev/null
  cmake --build "$fdir" --target tov_fuzzers -j "$jobs"
  TOV_FUZZ_JOBS=$jobs bash "$root/fuzz/run.sh" "$fdir" "${TOV_FUZZ_SECONDS:-20}"
fi
