#!/usr/bin/env bash
# Builds the level reader's fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it: first once over every stored input (fuzz/corpus and the shipped level files), then on
# new inputs for a while. A level the reader accepts is also built, played and rebuilt by the game.
# New inputs it finds are kept in the build folder; the repository's corpus is only read. A crash leaves the input that caused it in the build folder and exits non-zero.
#
#   scripts/fuzz.sh [--seconds N] [--build-dir DIR] [-- more libFuzzer options]
#
# Exits 77 (the test is skipped) when clang or its libFuzzer runtime is not installed;
# scripts/install-deps.sh installs both.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
build=build/fuzz
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --build-dir) build="$2"; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) echo "fuzz.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

cxx=${FUZZ_CXX:-$(command -v clang++ || command -v clang++-14 || true)}
if [ -z "$cxx" ]; then
  echo "fuzz.sh: clang++ is not installed (scripts/install-deps.sh installs it); skipping"
  exit 77
fi
mkdir -p "$build"
probe="$build/probe.cpp"
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe"
if ! "$cxx" -fsanitize=fuzzer "$probe" -o "$build/probe" 2>/dev/null; then
  echo "fuzz.sh: $cxx has no libFuzzer runtime (libclang-rt-14-dev); skipping"
  exit 77
fi

# The fuzzer builds what the reader accepts through the real scene, so it is built by CMake from the
# game's libraries (option HH_FUZZ), in a clang build of its own; ninja rebuilds what changed.
cmake -S . -B "$build/cmake" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE= \
  -DCMAKE_CXX_FLAGS="-g -O1" -DHH_FUZZ=ON -DHH_BUILD_APP=OFF -DHH_BUILD_BENCH=OFF >/dev/null
echo "fuzz.sh: building $build/cmake/fuzz/level_reader_fuzz"
if ! cmake --build "$build/cmake" --target level_reader_fuzz -j "${FUZZ_JOBS:-8}" >"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log" >&2
  echo "fuzz.sh: the fuzzer did not build (whole log: $build/build.log)" >&2
  exit 1
fi
bin="$build/cmake/fuzz/level_reader_fuzz"

work="$build/corpus"
mkdir -p "$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# Every stored input once: what was found before stays checked.
# libFuzzer's own exit codes for a fault are 77 and 70, and 77 tells ctest the test was skipped.
faults=(-error_exitcode=1 -timeout_exitcode=1)
"$bin" -runs=0 "${faults[@]}" -artifact_prefix="$build/" fuzz/corpus resources/LevelDatas
# Then new inputs; the first folder receives what is found.
"$bin" -max_total_time="$seconds" -max_len=4096 -timeout=10 -dict=fuzz/level.dict -print_final_stats=1 "${faults[@]}" \
  -artifact_prefix="$build/" "${extra[@]}" "$work" fuzz/corpus resources/LevelDatas
