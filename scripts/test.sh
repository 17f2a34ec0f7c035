#!/usr/bin/env bash
# Sets up the machine, builds Quillmark and runs every test: the plain build,
# the Windows build's tests under Wine, the Debian package's checks, the sharded example on a throwaway Slurm (as root),
# then the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the tests labelled "threads" (the workers) under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

scripts/build.sh
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== The Windows build under Wine"
scripts/build-windows.sh
ctest --test-dir build-windows --output-on-failure --no-tests=error

echo "== The Debian package"
scripts/check-package.sh

echo "== Sharded jobs on a throwaway Slurm"
if [[ $(id -u) -eq 0 ]]; then
  examples/test-slurm.sh build/bin
else
  echo "skipped: it starts Slurm's daemons, which needs root"
fi

echo "== The container image and the Job's pods on a real engine"
if [[ $(id -u) -eq 0 ]]; then
  examples/test-container.sh build
else
  echo "skipped: it runs podman as root"
fi

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=address >/dev/null
cmake --build build-asan -j"$jobs" >/dev/null
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== ThreadSanitizer"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=thread >/dev/null
cmake --build build-tsan -j"$jobs" --target engine_thread_tests >/dev/null
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L threads
