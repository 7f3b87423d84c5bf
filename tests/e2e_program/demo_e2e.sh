#!/usr/bin/env bash
# The README's first command on a fresh copy of the sources: scripts/demo.sh builds into a new
# build folder and runs zeltra in this terminal against the simulator; the status page shows
# the simulator's values and F7 ends it with status 0. A second run after a change to a source
# shows the change: the demo never runs a stale build.
# Argument: the source folder.
set -euo pipefail
export LC_ALL=C.UTF-8
how=demo src="$(realpath "$1")"
. "$(dirname "$0")/e2e_lib.sh"

tree="$work/zeltra"
mkdir "$tree"
tar -C "$src" --exclude='./build*' --exclude=./demo --exclude=./.git -cf - . | tar -C "$tree" -xf -

run_in_tmux "\"$tree/scripts/demo.sh\""
# The first screen comes after the build, which takes a while on a small machine.
wait_for "Use last values for program initialization (Yes or No):?" 400
start_to_status_page
wait_at 2 7 "SWU-880 SW_1.4" 20
wait_at 2 29 "UNIT A: TRX-4400 SW_2.0" 20
wait_at 2 55 "UNIT B: TRX-4400 SW_2.0" 20
wait_at 7 29 "UCF = 6175.0" 20
wait_at 10 55 "DCF = 3950.0" 20
keys F7
expect_orderly_end "$tree/demo"

banner_source="$(grep -rlF '"ZELTRA  Version 1.7"' "$tree/src")" || fail "no banner text in the sources"
sed -i 's/"ZELTRA  Version 1.7"/"ZELTRA  Version 9.9"/' "$banner_source"
run_in_tmux "\"$tree/scripts/demo.sh\""
wait_for "Use last values for program initialization (Yes or No):?" 400
keys Enter
wait_for "ZELTRA  Version 9.9" 10
keys Space
wait_for "*Polling*" 15
keys F7
expect_orderly_end "$tree/demo"
echo "ok: $how"
