# Shared by the end-to-end scripts: zeltra in a real terminal (tmux, 80 x 30) against
# zeltra-sim on a pseudo-terminal. Source it with the two binaries in $zeltra and $sim and a
# name in $how (and $setup "single" for the single set-up; redundant otherwise; and $bridge
# "socat" for the simulator's line served over TCP on loopback and reached through a second
# pseudo-terminal); it gives the work folder $work and the tmux socket $sock. zeltra's COM1
# is $work/tty either way.
work="$(mktemp -d /tmp/zeltra-e2e-XXXXXX)"
sock="zeltra-e2e-$$-$how"
source "$(dirname "${BASH_SOURCE[0]}")/../support/watchdog.sh"
cleanup() {
  stop_watchdog
  tmux -L "$sock" kill-server 2>/dev/null || true
  exec 3>&- 2>/dev/null || true
  [ -n "${bridgepid:-}" ] && kill "$bridgepid" 2>/dev/null && wait "$bridgepid" 2>/dev/null || true
  [ -n "${simpid:-}" ] && kill "$simpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; tmux -L "$sock" capture-pane -p -t z 2>/dev/null >&2 || true; exit 1; }
start_watchdog

redundant_flag=1 sim_setup=()
if [ "${setup:-redundant}" = single ]; then redundant_flag=0 sim_setup=(--single); fi
printf 'redundant_flag = %s\nuser_addr = 1\ncom_port = 0\nuser_br = 0\nuser_ps = 0\ndisplay_type = 0\n' \
  "$redundant_flag" >"$work/zeltra.ini"

# The simulator reads its orders from a FIFO that this shell keeps open on descriptor 3.
start_sim() {
  local link="$work/tty"
  [ "${bridge:-}" = socat ] && link="$work/station"
  mkfifo "$work/orders"
  "$sim" "${sim_setup[@]}" --link "$link" --log "$work/sim.log" <"$work/orders" >"$work/sim.out" 2>&1 &
  simpid=$!
  exec 3>"$work/orders"
  for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.05; done
  [ -e "$link" ] || fail "no simulator link"
  [ "${bridge:-}" = socat ] && start_bridge "$link"
  return 0
}

start_bridge() {  # the simulator's device
  "$(dirname "${BASH_SOURCE[0]}")/../support/socat_bridge.sh" "$1" "$work/tty" >"$work/bridge.out" &
  bridgepid=$!
  for _ in $(seq 200); do grep -q '^ready' "$work/bridge.out" && break; sleep 0.05; done
  grep -q '^ready' "$work/bridge.out" || fail "the socat bridge did not start"
}
order() { echo "$*" >&3; }

# Runs a command line in a new 80 x 30 tmux session, in $work. The wrapper records the exit
# status in $work/status itself (tmux does not always report it) and the terminal's modes
# afterwards in $work/stty.
run_in_tmux() {  # command line
  rm -f "$work/status" "$work/stty"
  tmux -L "$sock" kill-session -t z 2>/dev/null || true
  cat >"$work/run.sh" <<INNER
#!/usr/bin/env bash
cd "$work"
$1
echo \$? >"$work/status"
stty -a >"$work/stty" 2>&1
sleep 30
INNER
  chmod +x "$work/run.sh"
  tmux -L "$sock" new-session -d -s z -x 80 -y 30 "$work/run.sh"
}

start_zeltra() {
  run_in_tmux "ZELTRA_COM1=\"$work/tty\" ZELTRA_DISPLAY=terminal ZELTRA_TRAFFIC_LOG=\"$work/traffic.log\" \"$zeltra\""
}

screen() { tmux -L "$sock" capture-pane -p -t z; }
keys() { tmux -L "$sock" send-keys -t z "$@"; }

wait_for() {  # text, seconds
  local i
  for i in $(seq $(($2 * 10))); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "did not see: $1"
}

# Waits until a line of the file matches the pattern (grep's basic expressions).
wait_in_file() {  # pattern file seconds what
  local i
  for i in $(seq $(($3 * 10))); do
    grep -q -- "$1" "$2" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "$4: $(tail -5 "$2" 2>/dev/null)"
}

# The text at (row, column) of the screen, of the given length.
at() {  # row col length
  local line
  line="$(screen | sed -n "$1p")"
  printf '%s' "${line:$(($2 - 1)):$3}"
}
wait_at() {  # row col text seconds
  local i
  for i in $(seq $(($4 * 10))); do
    [ "$(at "$1" "$2" "${#3}")" = "$3" ] && return 0
    sleep 0.1
  done
  fail "($1, $2) shows '$(at "$1" "$2" "${#3}")', not '$3'"
}

# Start-up: take the last values, strike a key at the banner, wait for the status page.
start_to_status_page() {
  wait_for "Use last values for program initialization (Yes or No):?" 10
  keys Enter
  wait_for "ZELTRA  Version 1.7" 10
  wait_for "Strike any key when ready" 5
  keys Space
  wait_for "*Polling*" 15
}

# The program has ended with status 0 and left the terminal in its ordinary mode; its fault
# log is in the given folder ($work unless told).
expect_orderly_end() {  # [folder]
  local dir="${1:-$work}"
  for _ in $(seq 100); do [ -s "$work/status" ] && break; sleep 0.1; done
  [ -s "$work/status" ] || fail "zeltra did not end"
  [ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
  for _ in $(seq 20); do [ -s "$work/stty" ] && break; sleep 0.1; done
  grep -qE '(^| )icanon( |$)' "$work/stty" || fail "terminal left raw: $(cat "$work/stty")"
  grep -qE '(^| )echo( |$)' "$work/stty" || fail "terminal left without echo"
  [ -f "$dir/zeltra.flt" ] || fail "fault log not saved in $dir"
}
