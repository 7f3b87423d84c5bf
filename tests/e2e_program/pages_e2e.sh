#!/usr/bin/env bash
# F2 and F3 show the simulator's pre-selects and comm/util settings at their positions, and
# follow a change ordered on the simulator's prompt within a poll cycle (about 12 s at
# 9600 baud; each wait allows some more for a loaded machine); a fault that comes on the
# comm/util page shows on its alarm line and goes into the fault log.
# Arguments: redundant or single, then the two binaries.
set -euo pipefail
export LC_ALL=C.UTF-8
setup="$1" how="pages-$1" zeltra="$(realpath "$2")" sim="$(realpath "$3")"
. "$(dirname "$0")/e2e_lib.sh"

start_sim
start_zeltra
start_to_status_page
wait_at 2 29 "UNIT A: TRX-4400 SW_2.0" 20

# Pre-select page: #1 and #3 programmed, #2 empty (the simulator's defaults).
preselects_at() {  # UCF label column, UCA label column
  wait_at 8 "$1" "UCF = 6175.0" 20
  wait_at 9 "$1" "DCF = 3950.0" 5
  wait_at 8 "$2" "UCA = 12.5" 5
  wait_at 9 "$2" "DCA = 3.0" 5
  wait_at 15 "$1" "UCF =        " 5
  wait_at 16 "$2" "DCA =     " 5
  wait_at 22 "$1" "UCF = 6200.0" 5
  wait_at 23 "$1" "DCF = 3975.0" 5
  wait_at 22 "$2" "UCA = 10.0" 5
  wait_at 23 "$2" "DCA = 0   " 5
}
keys F2
if [ "$setup" = single ]; then
  wait_for "SINGLE TRX-4400 CONFIGURATION - PRE-SELECT SCREEN" 5
  preselects_at 29 43
  wait_at 12 59 "TRX-4400, UNIT B" 5
  order "preselect A 2 6300.0 4000.0 1.5 20.5"
  wait_at 15 29 "UCF = 6300.0" 20
  wait_at 16 43 "DCA = 20.5" 5
else
  wait_for "REDUNDANT CONFIGURATION - PRE-SELECT SCREEN" 5
  wait_at 6 29 "PROG/CLR = NO" 5
  preselects_at 29 43
  preselects_at 55 69
  order "preselect B 2 6300.0 4000.0 1.5 20.5"
  order "preselect B 1 none"
  wait_at 15 55 "UCF = 6300.0" 20
  wait_at 15 69 "UCA = 1.5" 5
  wait_at 16 69 "DCA = 20.5" 5
  wait_at 8 55 "UCF =        " 20
  wait_at 8 29 "UCF = 6175.0" 5
fi

# Comm/util page: every unit's settings.
transceiver_at() {  # label column of the communication set-up, address
  local u=$(($1 + 4))
  wait_at 6 "$1" "Address   = $2" 20
  wait_at 7 "$1" "Baud Rate = 9600" 5
  wait_at 8 "$1" "Parity    = EV" 5
  wait_at 10 "$(($1 - 2))" "Acquire Comm? = NO" 5
  wait_at 15 "$u" "LOCK = EN" 5
  wait_at 17 "$u" " RFJ = 0" 5
  wait_at 18 "$u" " RSW = DEP" 5
  wait_at 19 "$u" " LFE = OFF" 5
  wait_at 20 "$u" " LPE = OFF" 5
  wait_at 21 "$u" "CLNA = NO" 5
  wait_at 23 "$u" " XFE = OFF" 5
}
keys F3
if [ "$setup" = single ]; then
  wait_for "SINGLE TRX-4400 CONFIGURATION - COMM/UTIL SCREEN" 5
  transceiver_at 32 1
  order "set A RFJ 77"
  order "version A TRX-4400 SW_1.6"
  wait_at 17 36 " RFJ = 77 " 20
  wait_at 18 36 " RSW = N/A  " 20
  wait_at 19 36 " LFE = N/A" 5
  wait_at 20 36 " LPE = N/A" 5
else
  wait_for "REDUNDANT CONFIGURATION - COMM/UTIL SCREEN" 5
  wait_at 6 6 "Address   = 1" 20
  wait_at 7 6 "Baud Rate = 9600" 5
  wait_at 8 6 "Parity    = EV" 5
  wait_at 15 10 "LOCK = EN" 5
  transceiver_at 32 2
  transceiver_at 59 3
  order "set A RFJ 77"
  order "lock B"
  order "set B RSW INDEP"
  order "lock S"
  wait_at 17 36 " RFJ = 77 " 20
  wait_at 15 63 "LOCK = LK" 20
  wait_at 18 63 " RSW = INDEP" 20
  wait_at 15 10 "LOCK = LK" 20
fi

# A fault that comes while the comm/util page is up: the fault watch reads it, the alarm
# line shows it and the fault log has it, before the status page is seen again.
unit=B; [ "$setup" = single ] && unit=A
order "fault $unit HPA on"
wait_at 29 1 "FAULT  UNIT $unit HPA" 20
grep -q "Unit $unit	HPA:  High Power Amplifier fault" "$work/zeltra.flt" || fail "no fault record: $(cat "$work/zeltra.flt")"
screen | grep -qF "COMM/UTIL SCREEN" || fail "left the comm/util page"

keys F7
expect_orderly_end
echo "ok: $how"
