#!/usr/bin/env bash
# Sets up, builds, and runs zeltra in this terminal against the simulated equipment.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
cd "$root"
# Built on every run, so the demo always shows the sources as they are now.
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target zeltra zeltra-sim

demo="$root/demo"
mkdir -p "$demo"
# Redundant system, switch unit at address 1, COM1, 9600 baud, even parity, standard colours.
printf 'redundant_flag = 1\nuser_addr = 1\ncom_port = 0\nuser_br = 0\nuser_ps = 0\ndisplay_type = 0\n' \
  >"$demo/zeltra.ini"

link="$demo/ttyZELTRA"
rm -f "$link"
scenario=()
[ -f "$root/scenarios/demo.scn" ] && scenario=(--scenario "$root/scenarios/demo.scn")
"$root/build/zeltra-sim" --link "$link" "${scenario[@]}" --log "$demo/sim.log" >"$demo/sim.out" 2>&1 </dev/null &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
[ -e "$link" ] || { echo "demo: the simulator did not start" >&2; exit 1; }

cd "$demo"
status=0
# The display by default: this terminal, asked to grow to 80 x 30 when smaller, or the
# window when it cannot and a desktop is there.
ZELTRA_COM1="$link" "$root/build/zeltra" || status=$?
exit "$status"
