#!/usr/bin/env bash
# Makes the README's screenshots (docs/screenshots/) anew: the golden-screen tests run every
# page in both set-ups on the virtual platform and write each picture as the headless
# display's PNG, together with the golden files (tests/golden/). `git diff` shows what moved.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target golden_screens_tests
ZELTRA_UPDATE_GOLDEN=1 "$root/build/tests/golden/golden_screens_tests" --gtest_brief=1
