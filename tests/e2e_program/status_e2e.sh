#!/usr/bin/env bash
# The status page shows the simulator's values at their positions; a fault ordered on the
# simulator's prompt appears as "FLT" and in zeltra.flt; F5 shows it on the fault-log page;
# the traffic log of the run holds every frame and reply of it. Arguments: the two binaries,
# and "socat" to reach the simulator through a TCP bridge on loopback.
set -euo pipefail
export LC_ALL=C.UTF-8
how=status zeltra="$(realpath "$1")" sim="$(realpath "$2")" bridge="${3:-}"
. "$(dirname "$0")/e2e_lib.sh"

start_sim
start_zeltra
start_to_status_page

# The status line names the device the program was started with, the line and the log.
wait_at 30 2 "COM1 $work/tty  9600 7E2  link up  log" 20
# So does the terminal's title (xterm's sequence, which tmux takes as the pane's title).
title="$(tmux -L "$sock" display -p -t z '#{pane_title}')"
[ "$title" = "ZELTRA COM1 $work/tty" ] || fail "terminal title: $title"

# Identification texts on row 2, then values of each panel (the simulator's defaults).
wait_at 2 7 "SWU-880 SW_1.4" 20
wait_at 2 29 "UNIT A: TRX-4400 SW_2.0" 20
wait_at 2 55 "UNIT B: TRX-4400 SW_2.0" 20
wait_at 7 4 "ULS = A" 20
wait_at 11 4 "ASA = 2" 20
wait_at 17 4 "XVA = 12.0 V" 20
wait_at 7 29 "UCF = 6175.0" 20
wait_at 9 29 "UCA = 12.5" 20
wait_at 10 29 "DCF = 3950.0" 20
wait_at 8 43 " UL = OK " 20
wait_at 7 55 "UCF = 6175.0" 20
wait_at 8 69 " UL = OK " 20

order "fault A UL on"
wait_at 8 43 " UL = FLT" 25
# The switch (in AUTO) moves the uplink to Unit B and reports Unit A's uplink fault.
wait_at 7 4 "ULS = B" 25
wait_at 11 17 "ULA = FLT" 25
for _ in $(seq 50); do grep -q $'\tUnit A\t UL:  Uplink Fault$' "$work/zeltra.flt" 2>/dev/null && break; sleep 0.1; done
grep -qE $'^[0-9]{2}/[0-9]{2}/[0-9]{2}\t[0-9]{2}:[0-9]{2}:[0-9]{2}\tUnit A\t UL:  Uplink Fault$' \
  "$work/zeltra.flt" || fail "no record in zeltra.flt: $(cat "$work/zeltra.flt" 2>/dev/null)"
[ "$(grep -c 'UL:  Uplink Fault$' "$work/zeltra.flt")" = 1 ] || fail "fault logged more than once"

order "fault A UL off"
wait_at 8 43 " UL = OK*" 25

keys F5
wait_for "CURRENT FAULT LOG" 5
wait_for "Total number of stored faults = 2" 5
wait_for " UL:  Uplink Fault" 5
wait_for "ULA:  Uplink Fault on Unit A" 5

keys F7
expect_orderly_end

# zeltra's traffic log holds every frame the simulator got and every reply it sent, in
# order, each with its date and time to the millisecond.
stamp='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}'
bad="$(grep -vE "^$stamp (tx|rx|--) " "$work/traffic.log" | head -3)" || true
[ -z "$bad" ] || fail "traffic log lines: $bad"
words() { sed -E "s/^$stamp $2 //; t; d" "$1"; }
# The simulator logs a frame without its CR.
sim_in="$(sed -E "s/^$stamp in( | \(no reply\)) //; t; d" "$work/sim.log")"
got_tx="$(words "$work/traffic.log" tx | sed 's/\\r$//')"
[ "$got_tx" = "$sim_in" ] || fail "frames differ: $(diff <(echo "$got_tx") <(echo "$sim_in") | head -5)"
# The last reply may have been on its way when F7 closed the port.
sim_out="$(words "$work/sim.log" out)"
got_rx="$(words "$work/traffic.log" rx)"
[ "$got_rx" = "$sim_out" ] || [ "$got_rx" = "$(sed '$d' <<<"$sim_out")" ] ||
  fail "replies differ: $(diff <(echo "$got_rx") <(echo "$sim_out") | head -5)"
grep -q ' rx >2/PACFS_.*' "$work/traffic.log" || fail "no fault reply of Unit A in the log"
echo "ok: $how"
