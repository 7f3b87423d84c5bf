#!/usr/bin/env bash
# Sets up, checks that the builds a user or a packager makes are free of warnings, builds with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${ZELTRA_JOBS:-$(nproc)}"  # lower it when several checkouts build on one machine
"$root/scripts/setup.sh"

# The README's plain build and a packager's Release build, whole (tests and benchmarks too) and
# with warnings as errors: each optimisation level finds warnings that the others miss.
warning_free() {  # folder, build type
  cmake -S "$root" -B "$root/$1" -DCMAKE_BUILD_TYPE="$2" -DZELTRA_WERROR=ON >/dev/null
  cmake --build "$root/$1" -j "$jobs"
}
warning_free build-check-plain ""
warning_free build-check-release Release

build="$root/build-check"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELTRA_SANITIZE=ON \
  -DZELTRA_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" "$@"
