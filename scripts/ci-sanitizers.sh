#!/usr/bin/env bash
# The core, zpf and the tests once more with the address and undefined-
# behaviour sanitizers (no desktop backend, so no end-to-end tests), and every
# fuzz target built with clang and run for a while on its corpus. Run from the
# repository's root after `make test` (scripts/setup.sh installs clang and its
# sanitizer runtime).
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS=$(nproc)
FUZZ_SECONDS=${FUZZ_SECONDS:-20}

cmake -S . -B build-asan -G Ninja -DVZ_WERROR=ON -DVZ_SANITIZE=ON -DVZ_QT=OFF -DVZ_BENCH=OFF
cmake --build build-asan -j "$JOBS"
(cd build-asan && ctest --output-on-failure -j "$JOBS")

cmake -S . -B build-fuzz -G Ninja -DVZ_FUZZ=ON -DVZ_QT=OFF -DVZ_BENCH=OFF -DVZ_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
# Only the fuzz targets: the tools built along with them are not linked for
# coverage.
TARGETS=$(for f in fuzz/fuzz_*.cpp; do basename "$f" .cpp; done)
# shellcheck disable=SC2086
cmake --build build-fuzz -j "$JOBS" --target $TARGETS
for target in $TARGETS; do
  # New inputs go to a scratch folder: the committed corpus stays as it is.
  # A target without past finds starts from nothing.
  scratch=$(mktemp -d)
  inputs=("$scratch")
  [ -d "fuzz/corpus/$target" ] && inputs+=("fuzz/corpus/$target")
  echo "fuzz: $target for ${FUZZ_SECONDS}s"
  if ! "build-fuzz/fuzz/$target" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "${inputs[@]}" >"$scratch.log" 2>&1; then
    tail -n 60 "$scratch.log" >&2
    echo "fuzz: $target failed" >&2
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|Done)' "$scratch.log" || true
  rm -rf "$scratch" "$scratch.log"
done
