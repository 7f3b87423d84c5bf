#!/usr/bin/env bash
# CPU of zeltra on the status page with the port open and the simulator answering, over
# 30 s, as a whole process (utime + stime from /proc). Goal: under 0.5% of one core.
# Arguments: zeltra, zeltra-sim, seconds (default 30).
set -euo pipefail
zeltra="$(realpath "$1")" sim="$(realpath "$2")" secs="${3:-30}"
work="$(mktemp -d /tmp/zeltra-bench-XXXXXX)"
sock="zeltra-bench-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; kill "$simpid" 2>/dev/null || true; rm -rf "$work"' EXIT
printf 'redundant_flag = 1\nuser_addr = 1\ncom_port = 0\nuser_br = 0\nuser_ps = 0\ndisplay_type = 0\n' >"$work/zeltra.ini"
"$sim" --link "$work/tty" >/dev/null 2>&1 &
simpid=$!
for _ in $(seq 100); do [ -e "$work/tty" ] && break; sleep 0.05; done
tmux -L "$sock" new-session -d -s z -x 80 -y 30 \
  "cd '$work' && ZELTRA_COM1='$work/tty' ZELTRA_DISPLAY=terminal '$zeltra'"
sleep 1
tmux -L "$sock" send-keys -t z Enter
sleep 1
tmux -L "$sock" send-keys -t z Space
sleep 2
pid="$(pgrep -x -f "$zeltra" | head -1)"
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz="$(getconf CLK_TCK)"
t0="$(ticks)"
sleep "$secs"
t1="$(ticks)"
awk -v d="$((t1 - t0))" -v hz="$hz" -v s="$secs" \
  'BEGIN { printf "zeltra CPU on the status page: %.3f%% of one core over %d s\n", 100 * d / hz / s, s }'
tmux -L "$sock" send-keys -t z F7
