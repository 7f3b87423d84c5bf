#!/usr/bin/env bash
# "Acquire Comm?" on the comm/util page in a real terminal against zeltra-sim: a search
# stopped by a key leaves the program talking to the equipment as before; a unit moved to an
# address, rate and parity that zeltra.ini does not have is found, polled at its new
# settings, and reached again after a restart with "y"; SIGTERM during a search ends the
# program at once.
# Arguments: redundant or single, then the two binaries.
set -euo pipefail
export LC_ALL=C.UTF-8
setup="$1" how="acquire-$1" zeltra="$(realpath "$2")" sim="$(realpath "$3")"
. "$(dirname "$0")/e2e_lib.sh"

# The unit the PC talks to: its panel's label column, its "Acquire Comm? = " label column,
# and the simulator's name for it. It moves to address 5 at 19200 baud, odd parity.
if [ "$setup" = single ]; then
  col=32 acq=30 unit=A id_col=29 id="UNIT A: TRX-4400 SW_2.0"
else
  col=6 acq=4 unit=S id_col=7 id="SWU-880 SW_1.4"
fi
replies() { grep -c ' out ' "$work/sim.log" || true; }

start_sim
start_zeltra
start_to_status_page
keys F3
wait_at 6 "$col" "Address   = 1" 20
wait_at 2 "$id_col" "$id" 20
keys Down Down Down

# Stopped by a key during the first probes (at 19200 baud, which the unit does not use).
keys Space
wait_at 10 "$acq" "Acquire Comm? = YES" 5
keys Enter
wait_at 10 "$acq" "Acquire Comm? = WORKING" 10
keys Escape
wait_at 10 "$acq" "Acquire Comm? = NO     " 10
before="$(replies)"
for _ in $(seq 100); do [ "$(replies)" -gt $((before + 3)) ] && break; sleep 0.1; done
[ "$(replies)" -gt $((before + 3)) ] || fail "no polls answered after the stopped search"

# The unit moves; the program loses it.
order "address $unit 5"
order "line $unit 19200 OD"
wait_for "No Communication" 20

keys Space Enter
wait_at 6 "$col" "Address   = 5" 60
wait_at 7 "$col" "Baud Rate = 19200" 5
wait_at 8 "$col" "Parity    = OD" 5
wait_at 10 "$acq" "Acquire Comm? = NO " 5
if [ "$setup" != single ]; then
  # The switch unit's record of the transceivers.
  wait_at 6 32 "Address   = 2" 5
  wait_at 6 59 "Address   = 3" 5
fi
# Polled normally at the new settings.
wait_at 2 "$id_col" "$id" 30
for _ in $(seq 100); do grep -q ' out >5/' "$work/sim.log" && break; sleep 0.1; done
grep -q ' out >5/' "$work/sim.log" || fail "no poll answered at address 5: $(tail -5 "$work/sim.log")"
grep -qx "user_addr = 5" "$work/zeltra.ini" || fail "zeltra.ini: $(cat "$work/zeltra.ini")"
grep -qx "user_br = 6" "$work/zeltra.ini" || fail "zeltra.ini: $(cat "$work/zeltra.ini")"
grep -qx "user_ps = 1" "$work/zeltra.ini" || fail "zeltra.ini: $(cat "$work/zeltra.ini")"

# A restart with the last values reaches the unit.
keys F7
expect_orderly_end
rm -f "$work/status" "$work/stty"
tmux -L "$sock" kill-session -t z
start_zeltra
start_to_status_page
wait_at 2 "$id_col" "$id" 30

# SIGTERM during a search that finds nothing ends the program in the orderly way at once.
keys F3
wait_at 6 "$col" "Address   = 5" 20
keys Down Down Down
order "silent $unit"
keys Space
wait_at 10 "$acq" "Acquire Comm? = YES" 5
keys Enter
wait_at 10 "$acq" "Acquire Comm? = WORKING" 10
pid="$(pgrep -f -x "$zeltra" -P "$(tmux -L "$sock" list-panes -t z -F '#{pane_pid}')" || true)"
[ -n "$pid" ] || fail "no zeltra process"
kill -TERM "$pid"
expect_orderly_end
echo "ok: $how"
