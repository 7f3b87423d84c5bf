#!/usr/bin/env bash
# The question, the banner, the status page with its poll markers, then an end by F7 or by
# SIGTERM (first argument: f7 or sigterm). Arguments 2 and 3: the two binaries.
set -euo pipefail
export LC_ALL=C.UTF-8
how="$1" zeltra="$(realpath "$2")" sim="$(realpath "$3")"
. "$(dirname "$0")/e2e_lib.sh"

start_sim
start_zeltra
start_to_status_page
grep -q '[─━═│┃║]' <<<"$(screen)" || fail "no frame on the status page"

if [ "$how" = f7 ]; then
  keys F7
else
  pid="$(pgrep -f -x "$zeltra" -P "$(tmux -L "$sock" list-panes -t z -F '#{pane_pid}')" || true)"
  [ -n "$pid" ] || fail "no zeltra process"
  kill -TERM "$pid"
fi
expect_orderly_end
echo "ok: $how"
