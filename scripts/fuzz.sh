#!/usr/bin/env bash
# Builds the level reader's fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it: first once over every stored input (fuzz/corpus and the shipped level files), then on
# new inputs for a while. New inputs it finds are kept in the build folder; the repository's corpus is
# only read. A crash leaves the input that caused it in the build folder and exits non-zero.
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

bin="$build/level_reader_fuzz"
sources=(fuzz/level_reader_fuzz.cpp src/model/LevelData.cpp src/model/Enums.cpp)
rebuild=0
[ -x "$bin" ] || rebuild=1
for s in "${sources[@]}" src/model/LevelData.h src/model/Enums.h; do
  [ "$s" -nt "$bin" ] && rebuild=1
done
if [ "$rebuild" = 1 ]; then
  echo "fuzz.sh: building $bin"
  "$cxx" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -Isrc "${sources[@]}" -o "$bin"
fi

work="$build/corpus"
mkdir -p "$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# Every stored input once: what was found before stays checked.
"$bin" -runs=0 -artifact_prefix="$build/" fuzz/corpus resources/LevelDatas
# Then new inputs; the first folder receives what is found.
"$bin" -max_total_time="$seconds" -max_len=4096 -timeout=10 -dict=fuzz/level.dict -print_final_stats=1 \
  -artifact_prefix="$build/" "${extra[@]}" "$work" fuzz/corpus resources/LevelDatas
