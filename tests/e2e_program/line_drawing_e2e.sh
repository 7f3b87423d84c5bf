#!/usr/bin/env bash
# A terminal or a locale without UTF-8: zeltra in tmux under LC_ALL=C and TERM given as the
# first argument (linux, vt100). The status page's frame is drawn with the terminal's
# line-drawing set (tmux marks those cells with SO in capture-pane -e), the program writes no
# byte above ASCII, and the text is as it always is. Arguments 2 and 3: the two binaries.
set -euo pipefail
export LC_ALL=C.UTF-8
how="$1" zeltra="$(realpath "$2")" sim="$(realpath "$3")"
. "$(dirname "$0")/e2e_lib.sh"

start_sim
run_in_tmux "LC_ALL=C TERM=$how ZELTRA_COM1=\"$work/tty\" ZELTRA_DISPLAY=terminal \"$zeltra\""
tmux -L "$sock" pipe-pane -o -t z "cat >>\"$work/raw\""
start_to_status_page
wait_for "UNIT A: TRX-4400 SW_2.0" 15

# Row 3: the top of the three panels, corner, lines, tees and corner from the set.
top="$(tmux -L "$sock" capture-pane -p -e -t z -S 2 -E 2 | sed 's/\x1b\[[0-9;]*m//g')"
[[ "$top" == $'\x0e'lqqq*wwqqq*wwqqq*k* ]] || fail "row 3 is not drawn from the set: $top"
screen | grep -qF 'REDUNDANT CONFIGURATION - STATUS SCREEN' || fail "text: $(screen)"
if LC_ALL=C grep -q $'[\x80-\xff]' "$work/raw"; then
  fail "bytes above ASCII written: $(LC_ALL=C grep -o $'[\x80-\xff]' "$work/raw" | head -3 | od -c)"
fi
keys F7
expect_orderly_end
echo "ok: $how"
