#!/usr/bin/env bash
# The ways the real program stops before it runs, and the one where its display goes away:
#   arguments        --help (naming every ZELTRA_ variable that the sources read or the
#                    README lists) and --version print and exit 0, anything else exits 2;
#                    zeltra-sim's --help, --version and long options the same way; no file
#   sim_background   zeltra-sim started with & from an interactive shell, as its manual page
#                    shows, keeps running (it is not stopped for reading the terminal)
#   port_permission  a serial device the user may not open: refused before the start-up
#                    question when zeltra.ini names it, and after the dialogue (status
#                    -492 on the screen) when the dialogue chooses it; both with the device
#                    and the group fix on the error stream; a folder it may not write in is
#                    refused before the question too
#   small_terminal   a default 80 x 24 terminal (tmux, which does not grow when asked): one
#                    line of what to do and status 1 without a desktop; the window with one
#   second_instance  a folder held by another run is refused with status 1; no file touched
#   dumb_terminal    TERM=dumb is refused with a message and status 1
#   x_server_loss    the X server dies under the window: status 1, the port's lock file gone
# Arguments: the case, then the two binaries.
set -euo pipefail
export LC_ALL=C.UTF-8
how="$1" zeltra="$(realpath "$2")" sim="$(realpath "$3")"
. "$(dirname "$0")/e2e_lib.sh"
. "$(dirname "$0")/../support/xvfb.sh"

# A folder with nothing in it: whatever appears there was written by the program.
empty="$work/empty"
mkdir "$empty"
expect_untouched() {
  [ -z "$(ls -A "$empty")" ] || fail "files written: $(ls -A "$empty")"
}

case "$how" in
arguments)
  run() {
    local rc=0
    (cd "$empty" && exec "$zeltra" "$@" </dev/null >"$work/out" 2>"$work/err") || rc=$?
    echo "$rc" >"$work/rc"
  }
  run --help
  [ "$(cat "$work/rc")" = 0 ] || fail "--help: status $(cat "$work/rc")"
  grep -q '^usage: zeltra \[--help | --version\]$' "$work/out" || fail "--help: $(cat "$work/out")"
  src="$(dirname "$(realpath "$0")")/../.."
  mapfile -t names < <({
    grep -rhoE '"ZELTRA_[A-Z0-9_]+' "$src/src" | tr -d '"' | sed 's/^ZELTRA_COM$/ZELTRA_COM1/'
    grep -oE '^\| `ZELTRA_[A-Z0-9_]+' "$src/README.md" | sed 's/^| `//'
  } | sort -u)
  [ ${#names[@]} -ge 5 ] || fail "too few variable names found: ${names[*]}"
  for name in "${names[@]}" ZELTRA_COM4 ZELTRA_CONFIRM ZELTRA_METRICS ZELTRA_SYSLOG ZELTRA_SYSLOG_FACILITY; do
    grep -qw "$name" "$work/out" || fail "--help does not name $name"
  done
  run --version
  [ "$(cat "$work/rc")" = 0 ] || fail "--version: status $(cat "$work/rc")"
  grep -qE '^zeltra [0-9]+\.[0-9]+' "$work/out" || fail "--version: $(cat "$work/out")"
  for bad in -h --helpme x "--help --version" --; do
    # shellcheck disable=SC2086
    run $bad
    [ "$(cat "$work/rc")" = 2 ] || fail "'$bad': status $(cat "$work/rc")"
    [ ! -s "$work/out" ] || fail "'$bad' wrote to standard output"
    grep -q '^usage: zeltra' "$work/err" || fail "'$bad': no usage: $(cat "$work/err")"
  done
  expect_untouched

  sim_run() {
    local rc=0
    "$sim" "$@" </dev/null >"$work/out" 2>"$work/err" || rc=$?
    echo "$rc" >"$work/rc"
  }
  sim_run --version
  [ "$(cat "$work/rc")" = 0 ] || fail "zeltra-sim --version: status $(cat "$work/rc")"
  [ "$(cat "$work/out")" = "$("$zeltra" --version | sed 's/^zeltra /zeltra-sim /')" ] ||
    fail "zeltra-sim --version: $(cat "$work/out")"
  sim_run -h
  grep -q '^usage: zeltra-sim' "$work/out" || fail "zeltra-sim -h: $(cat "$work/out")"
  for bad in --versions --link -x stray; do
    sim_run $bad
    [ "$(cat "$work/rc")" = 2 ] || fail "zeltra-sim '$bad': status $(cat "$work/rc")"
    grep -q '^usage: zeltra-sim' "$work/err" || fail "zeltra-sim '$bad': $(cat "$work/err")"
  done
  # --name=value, as getopt_long reads it: the link appears where it says.
  "$sim" --single --link="$work/sim-tty" </dev/null >"$work/out" 2>&1 &
  simpid=$!
  for _ in $(seq 100); do [ -e "$work/sim-tty" ] && break; sleep 0.05; done
  [ -e "$work/sim-tty" ] || fail "zeltra-sim --link=PATH: $(cat "$work/out")"
  kill "$simpid"
  wait "$simpid" || true
  simpid=""
  ;;
sim_background)
  tmux -L "$sock" new-session -d -s z -x 80 -y 30 "bash --norc --noprofile -i"
  # The foreground job (zeltra in the example; sleep here) leaves what is typed unread, so
  # the terminal has input that the background simulator sees.
  tmux -L "$sock" send-keys -t z "$sim --link $work/sim-tty & echo \$! >$work/sim.pid; sleep 30" Enter
  for _ in $(seq 100); do [ -s "$work/sim.pid" ] && [ -e "$work/sim-tty" ] && break; sleep 0.05; done
  [ -e "$work/sim-tty" ] || fail "no link"
  simpid="$(cat "$work/sim.pid")"
  tmux -L "$sock" send-keys -t z "typed" Enter
  sleep 1
  [ "$(awk '{ print $3 }' "/proc/$simpid/stat")" != T ] || fail "zeltra-sim was stopped in the background"
  ;;
port_permission)
  # As root (who may open anything) the program runs as nobody; otherwise the device is made
  # unreadable to its owner.
  as_user=()
  [ "$(id -u)" = 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  start_sim
  [ "$(id -u)" = 0 ] || chmod 000 "$(realpath "$work/tty")"
  chmod 755 "$work"
  station="$work/station"
  mkdir -m 777 "$station"
  run_as() {  # folder, keys; the rest is the environment
    local folder="$1" keys="$2" rc=0
    shift 2
    (cd "$folder" && printf '%b' "$keys" | env ZELTRA_DISPLAY=headless \
      ZELTRA_HEADLESS_TEXT="$station/screen.txt" "$@" "${as_user[@]}" "$zeltra" \
      >"$work/out" 2>"$work/err") || rc=$?
    echo "$rc" >"$work/rc"
  }
  fix='permission denied; add the user to the [a-z]* group and log in again$'

  # zeltra.ini names COM1, the device: nothing is asked.
  cp "$work/zeltra.ini" "$station/zeltra.ini"
  run_as "$station" '' ZELTRA_COM1="$work/tty"
  [ "$(cat "$work/rc")" = 1 ] || fail "early: status $(cat "$work/rc")"
  grep -q "^zeltra: $work/tty: $fix" "$work/err" || fail "early: $(cat "$work/err")"
  grep -q 'Use last values' "$work/out" && fail "early: the question was asked"

  # The dialogue chooses COM2, the device: status -492 on the screen, the fix on both.
  rm "$station/zeltra.ini"
  run_as "$station" 'n\r1\r1\rCOM2\r9600\rEVEN\r\r\r' ZELTRA_COM1=/dev/null ZELTRA_COM2="$work/tty"
  [ "$(cat "$work/rc")" = 1 ] || fail "late: status $(cat "$work/rc"): $(cat "$work/err")"
  grep -q "^zeltra: $work/tty: $fix" "$work/err" || fail "late: $(cat "$work/err")"
  grep -q '^Error opening port, status = -492' "$station/screen.txt" ||
    fail "late screen: $(cat "$station/screen.txt")"
  sed -n 28p "$station/screen.txt" | grep -q "^$work/tty *$" ||
    fail "late screen, row 28: $(sed -n 28p "$station/screen.txt")"
  sed -n 29p "$station/screen.txt" | grep -q "^${fix%$} *$" ||
    fail "late screen, row 29: $(sed -n 29p "$station/screen.txt")"

  # A folder it may not write in: nothing is asked.
  readonly_folder="$work/readonly"
  mkdir -m 555 "$readonly_folder"
  if [ "$(id -u)" = 0 ] || [ ! -w "$readonly_folder" ]; then
    run_as "$readonly_folder" '' ZELTRA_COM1=/dev/null
    [ "$(cat "$work/rc")" = 1 ] || fail "read-only folder: status $(cat "$work/rc")"
    grep -q "^zeltra: cannot write in this folder ($readonly_folder): Permission denied" \
      "$work/err" || fail "read-only folder: $(cat "$work/err")"
    grep -q 'Use last values' "$work/out" && fail "read-only folder: the question was asked"
  fi
  ;;
small_terminal)
  start_sim
  cat >"$work/small.sh" <<INNER
#!/bin/sh
cd "$work" && env -u ZELTRA_DISPLAY ZELTRA_COM1="$work/tty" "\$@" "$zeltra" 2>"$work/err"
echo \$? >"$work/status"
sleep 30
INNER
  chmod +x "$work/small.sh"
  tmux -L "$sock" new-session -d -s z -x 80 -y 24 "$work/small.sh env -u DISPLAY -u WAYLAND_DISPLAY"
  for _ in $(seq 100); do [ -s "$work/status" ] && break; sleep 0.1; done
  [ "$(cat "$work/status" 2>/dev/null)" = 1 ] || fail "no desktop: status $(cat "$work/status" 2>/dev/null)"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "not one line: $(cat "$work/err")"
  grep -q '^zeltra: the terminal is 80 x 24 .*make it larger' "$work/err" || fail "$(cat "$work/err")"
  tmux -L "$sock" kill-server
  command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb"; exit 77; }
  rm -f "$work/status"
  start_xvfb "$work/xdisplay"
  trap 'kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; cleanup' EXIT
  tmux -L "$sock" new-session -d -s z -x 80 -y 24 "$work/small.sh env DISPLAY=$display"
  for _ in $(seq 100); do
    DISPLAY="$display" xdotool search --name ZELTRA >/dev/null 2>&1 && break
    sleep 0.1
  done
  DISPLAY="$display" xdotool search --name ZELTRA >/dev/null 2>&1 ||
    fail "no window on $display: $(cat "$work/err" 2>/dev/null)"
  ;;
second_instance)
  # This shell holds the folder the way a running program does: flock on the folder.
  exec 4<"$empty"
  flock -n 4 || fail "cannot take the folder lock"
  rc=0
  (cd "$empty" && exec env ZELTRA_DISPLAY=headless ZELTRA_COM1=/dev/null "$zeltra" </dev/null \
    >"$work/out" 2>"$work/err") || rc=$?
  exec 4<&-
  [ "$rc" = 1 ] || fail "status $rc"
  grep -q "^zeltra: another zeltra is running in this folder ($empty)" "$work/err" ||
    fail "message: $(cat "$work/err")"
  expect_untouched
  ;;
dumb_terminal)
  cat >"$work/run.sh" <<INNER
#!/usr/bin/env bash
cd "$empty"
TERM=dumb ZELTRA_DISPLAY=terminal "$zeltra" 2>"$work/err"
echo \$? >"$work/status"
sleep 30
INNER
  chmod +x "$work/run.sh"
  tmux -L "$sock" new-session -d -s z -x 80 -y 30 "$work/run.sh"
  for _ in $(seq 100); do [ -s "$work/status" ] && break; sleep 0.1; done
  [ "$(cat "$work/status" 2>/dev/null)" = 1 ] || fail "status $(cat "$work/status" 2>/dev/null)"
  grep -q 'TERM=dumb' "$work/err" || fail "message: $(cat "$work/err")"
  expect_untouched
  ;;
x_server_loss)
  command -v Xvfb >/dev/null || { echo "no Xvfb"; exit 77; }
  [ -w /run/lock ] || { echo "/run/lock is not writable: no lock file to leave"; exit 77; }
  display="" xpid=""
  # A server killed with SIGKILL leaves its lock file and socket behind, and later runs would
  # pass over that display number for good: whatever way this script ends, they go too.
  stop_x() {
    [ -n "$xpid" ] || return 0
    kill -KILL "$xpid" 2>/dev/null || true
    wait "$xpid" 2>/dev/null || true
    rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
    xpid=""
  }
  trap 'stop_x; cleanup' EXIT
  for n in $(seq 140 190); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xpid=$!
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
    if [ -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
    stop_x
  done
  [ -n "$display" ] || fail "no X server"
  start_sim
  lock="/run/lock/LCK..$(realpath "$work/tty" | sed 's|^/dev/||; s|/|_|g')"
  (
    rc=0
    (cd "$work" && exec env DISPLAY="$display" ZELTRA_DISPLAY=window ZELTRA_COM1="$work/tty" \
      "$zeltra" </dev/null >"$work/out" 2>"$work/err") || rc=$?
    echo "$rc" >"$work/status"
  ) &
  # The port opens once the start-up question has waited its 15 seconds.
  for _ in $(seq 300); do [ -e "$lock" ] && break; sleep 0.1; done
  [ -e "$lock" ] || fail "the port's lock file $lock never appeared"
  if command -v xdotool >/dev/null; then
    # The window's title names the port and the device, as the terminal's does.
    titled() { DISPLAY="$display" xdotool search --name "^ZELTRA COM1 $work/tty\$" >/dev/null 2>&1; }
    for _ in $(seq 50); do titled && break; sleep 0.1; done
    titled || fail "no window titled ZELTRA COM1 $work/tty"
  fi
  stop_x
  for _ in $(seq 100); do [ -s "$work/status" ] && break; sleep 0.1; done
  [ "$(cat "$work/status" 2>/dev/null)" = 1 ] || fail "status $(cat "$work/status" 2>/dev/null)"
  [ ! -e "$lock" ] || fail "the lock file $lock is left behind"
  ;;
*)
  fail "unknown case $how"
  ;;
esac
echo "ok: $how"
