#!/usr/bin/env bash
# Terminal mode in a real terminal against zeltra-sim: F4, a typed frame and its reply; Alt-K,
# a macro with "^M" stored and saved with Alt-S; a new start of the program plays it with its
# Alt-digit key. Arguments: the two binaries.
set -euo pipefail
export LC_ALL=C.UTF-8
how=terminal zeltra="$(realpath "$1")" sim="$(realpath "$2")"
. "$(dirname "$0")/e2e_lib.sh"

start_sim
start_zeltra
start_to_status_page

keys F4
wait_at 1 20 "REDUNDANT CONFIGURATION - TERMINAL MODE" 10
wait_for "<Alt>K - Key defs./macros" 5
keys -l '<1/lm_'
keys Enter
wait_at 3 5 "<1/LM_" 5
wait_at 4 5 ">1/LM_EN" 10
wait_at 5 5 "]" 5

keys M-k
wait_for "KEY DEFINITION / MACROS SCREEN" 10
# The frame's sides, as the window draws them: a double line down both edges.
for row in 4 14 24; do
  screen | sed -n "${row}p" | grep -q '^║.*║ *$' || fail "key page row $row has no side borders"
done
keys Down Down
keys -l '<1/pacos_^M'
keys Enter M-s
wait_for "Changes Saved" 5
grep -qxF $'<Alt>2 -\t"<1/PACOS_^M"' "$work/zeltra.key" || fail "macro not saved: $(cat "$work/zeltra.key")"
keys F4
wait_at 1 20 "REDUNDANT CONFIGURATION - TERMINAL MODE" 10
keys F7
expect_orderly_end

# A second run in the same folder: the macro comes back from zeltra.key.
tmux -L "$sock" kill-session -t z
rm -f "$work/status" "$work/stty"
start_zeltra
start_to_status_page
keys F4
wait_at 1 20 "REDUNDANT CONFIGURATION - TERMINAL MODE" 10
keys M-2
wait_at 3 5 "<1/PACOS_" 5
wait_at 4 5 ">1/PACOS_0F02030000" 10
keys F7
expect_orderly_end
echo "ok: $how"
