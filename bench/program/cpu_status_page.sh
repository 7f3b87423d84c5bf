#!/usr/bin/env bash
# What zeltra costs while it waits on the status page, the port open at 9600 and the
# simulator answering: CPU (utime + stime from /proc) and wake-ups per second (voluntary
# context switches: every return from a wait counts one), over SECONDS, for each presenter
# asked for. Goals: under 0.5% of one core, at most 3 wake-ups a second.
# Arguments: zeltra, zeltra-sim, seconds (default 60), presenters (default
# "terminal window headless"; the window runs under an Xvfb of its own).
# Everything it starts runs under its own tmux socket, and only that is ended.
set -euo pipefail
zeltra="$(realpath "$1")" sim="$(realpath "$2")" secs="${3:-60}"
presenters="${4:-terminal window headless}"
work="$(mktemp -d /tmp/zeltra-bench-XXXXXX)"
sock="zeltra-bench-$$"
simpid="" xpid=""
cleanup() {
  tmux -L "$sock" kill-session -t z 2>/dev/null || true
  [ -n "$simpid" ] && kill "$simpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
printf 'redundant_flag = 1\nuser_addr = 1\ncom_port = 0\nuser_br = 0\nuser_ps = 0\ndisplay_type = 0\n' >"$work/zeltra.ini"
"$sim" --link "$work/tty" >/dev/null 2>&1 &
simpid=$!
for _ in $(seq 100); do [ -e "$work/tty" ] && break; sleep 0.05; done

hz="$(getconf CLK_TCK)"
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"; }

measure() {  # presenter
  local kind="$1" env="" display=""
  if [ "$kind" = window ]; then
    if [ -z "$xpid" ]; then
      Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
      xpid=$!
      for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    fi
    display=":$(cat "$work/display")"
    env="DISPLAY=$display"
  fi
  # exec: the pane's own process is zeltra, so its pid is the pane's.
  tmux -L "$sock" new-session -d -s z -x 80 -y 30 \
    "cd '$work' && exec env $env ZELTRA_COM1='$work/tty' ZELTRA_DISPLAY=$kind '$zeltra'"
  local pid
  pid="$(tmux -L "$sock" display-message -p -t z '#{pane_pid}')"
  if [ "$(readlink "/proc/$pid/exe")" != "$zeltra" ]; then
    echo "$kind: the pane does not run $zeltra" >&2
    tmux -L "$sock" kill-session -t z
    return 1
  fi
  # Past the start-up question and the banner (a window is not sent keys: both run out).
  sleep 1
  tmux -L "$sock" send-keys -t z Enter
  sleep 1
  tmux -L "$sock" send-keys -t z Space
  if [ "$kind" = window ]; then sleep 22; else sleep 3; fi
  local t0 w0 t1 w1
  t0="$(ticks "$pid")" w0="$(wakeups "$pid")"
  sleep "$secs"
  t1="$(ticks "$pid")" w1="$(wakeups "$pid")"
  awk -v k="$kind" -v d="$((t1 - t0))" -v w="$((w1 - w0))" -v hz="$hz" -v s="$secs" \
    'BEGIN { printf "zeltra %-8s on the status page: CPU %.3f%% of one core, %.2f wake-ups/s over %d s\n", k, 100 * d / hz / s, w / s, s }'
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  tmux -L "$sock" kill-session -t z 2>/dev/null || true
}

for kind in $presenters; do measure "$kind"; done
