#!/usr/bin/env bash
# Settings from the keyboard in a real terminal against the simulator: Unit A's UCF changed
# on the status page (the simulator takes it and turns RF off; the page shows the new value
# and RF OFF), refused by the locked unit ("LOCK") and out of range ("ERR"), then the switch
# unit's baud rate on the comm/util page (the PC's port follows on the pseudo-terminal,
# polling goes on, zeltra.ini keeps the new rate); the uplink switch asks Y/N first, and
# with ZELTRA_CONFIRM=0 it does not.
# Arguments: the two binaries.
set -euo pipefail
export LC_ALL=C.UTF-8
how=settings zeltra="$(realpath "$1")" sim="$(realpath "$2")"
. "$(dirname "$0")/e2e_lib.sh"

# Row 28 clears once the question or the edit has ended.
row28_blank() {
  for _ in $(seq 50); do [ -z "$(at 28 1 80 | tr -d ' ')" ] && return 0; sleep 0.1; done
  fail "row 28 still shows: $(at 28 1 80)"
}

# Steps the status page's first field, ULS, and sends it.
uplink_switch_step() { keys Home; keys Space; keys Enter; }

start_sim
start_zeltra
start_to_status_page
wait_at 7 29 "UCF = 6175.0" 20
wait_at 8 29 " RF = ON " 20

keys Home
keys Tab
keys -l 6200.0
keys Enter
wait_at 7 29 "UCF = 6200.0" 10
wait_at 8 29 " RF = OFF" 10
wait_in_file '>2/UCF_6200.0' "$work/sim.log" 5 "the simulator did not confirm"
order show
wait_in_file '^A: .*UCF 6200.0' "$work/sim.out" 5 "simulator state"
# The polls that follow read the simulator's new state.
order "set A DCF 3975.0"
wait_at 10 29 "DCF = 3975.0" 25
wait_at 7 29 "UCF = 6200.0" 5
wait_at 8 29 " RF = OFF" 5

# A locked unit refuses: "LOCK" stands for a moment, then the old value is back. Unlocked, a
# frequency out of range gives "ERR".
order "lock A"
keys F3
wait_at 15 36 "LOCK = LK" 25
keys F1
wait_at 7 29 "UCF = 6200.0" 20
keys Home
keys Tab
keys -l 6250.0
keys Enter
wait_at 7 35 "LOCK" 10
wait_at 7 29 "UCF = 6200.0 " 10
order "unlock A"
keys F3
wait_at 15 36 "LOCK = EN" 25
keys F1
wait_at 7 29 "UCF = 6200.0" 20
keys Home
keys Tab
keys -l 9999.0
keys Enter
wait_at 7 35 "ERR" 10
wait_at 7 29 "UCF = 6200.0 " 10
[ ! -s "$work/zeltra.flt" ] || ! grep -q 'Unit A' "$work/zeltra.flt" || fail "fault records: $(cat "$work/zeltra.flt")"

# The switch unit's baud rate: 9600 steps to 19200 with Space.
keys F3
wait_at 7 6 "Baud Rate = 9600" 20
keys Home
keys Down
keys Space
wait_at 7 6 "Baud Rate = 19200" 5
keys Enter
wait_in_file '^user_br = 6$' "$work/zeltra.ini" 10 "zeltra.ini"
order show
wait_in_file '^S: .*19200 EV' "$work/sim.out" 5 "simulator state"
keys F1
order "set A DCF 3950.0"
wait_at 10 29 "DCF = 3950.0" 25

# A hazardous command asks first on row 28: N sends nothing, Y sends it.
uplink_switch_step
wait_at 28 1 "Uplink switch to B? Y/N" 5
keys n
row28_blank
sleep 1
! grep -q '>1/ULS_B' "$work/sim.log" || fail "ULS_B went out after N"
uplink_switch_step
wait_at 28 1 "Uplink switch to B? Y/N" 5
keys y
wait_in_file '>1/ULS_B' "$work/sim.log" 5 "ULS_B did not go out after Y"
wait_at 7 4 "ULS = B" 20

keys F7
expect_orderly_end

# ZELTRA_CONFIRM=0 from the environment: the same command goes at once, with no question.
run_in_tmux "ZELTRA_CONFIRM=0 ZELTRA_COM1=\"$work/tty\" ZELTRA_DISPLAY=terminal \"$zeltra\""
start_to_status_page
wait_at 7 4 "ULS = B" 20
uplink_switch_step
wait_in_file '>1/ULS_A' "$work/sim.log" 5 "ULS_A did not go out at once"
row28_blank
keys F7
expect_orderly_end
echo "ok: $how"
