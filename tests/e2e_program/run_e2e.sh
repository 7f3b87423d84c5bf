#!/usr/bin/env bash
# zeltra in a real terminal (tmux, 80 x 30) against zeltra-sim on a pseudo-terminal:
# the question, the banner, the status page with its poll markers, then an end by F7 or by
# SIGTERM (first argument: f7 or sigterm). Arguments 2 and 3: the two binaries.
set -euo pipefail
how="$1" zeltra="$(realpath "$2")" sim="$(realpath "$3")"
work="$(mktemp -d /tmp/zeltra-e2e-XXXXXX)"
sock="zeltra-e2e-$$-$how"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  [ -n "${simpid:-}" ] && kill "$simpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; tmux -L "$sock" capture-pane -p -t z 2>/dev/null >&2 || true; exit 1; }

printf 'redundant_flag = 1\nuser_addr = 1\ncom_port = 0\nuser_br = 0\nuser_ps = 0\ndisplay_type = 0\n' \
  >"$work/zeltra.ini"
"$sim" --link "$work/tty" >/dev/null 2>&1 &
simpid=$!
for _ in $(seq 100); do [ -e "$work/tty" ] && break; sleep 0.05; done
[ -e "$work/tty" ] || fail "no simulator link"

# The wrapper records the exit status itself; tmux does not always report it.
cat >"$work/run.sh" <<INNER
#!/usr/bin/env bash
cd "$work"
ZELTRA_COM1="$work/tty" ZELTRA_DISPLAY=terminal "$zeltra"
echo \$? >"$work/status"
stty -a >"$work/stty" 2>&1
sleep 30
INNER
chmod +x "$work/run.sh"
tmux -L "$sock" new-session -d -s z -x 80 -y 30 "$work/run.sh"

wait_for() {  # text, seconds
  local i
  for i in $(seq $(($2 * 10))); do
    tmux -L "$sock" capture-pane -p -t z | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "did not see: $1"
}
wait_for "Use last values for program initialization (Yes or No):?" 10
tmux -L "$sock" send-keys -t z Enter
wait_for "ZELTRA  Version 1.7" 10
wait_for "Strike any key when ready" 5
tmux -L "$sock" send-keys -t z Space
wait_for "*Polling*" 15
screen="$(tmux -L "$sock" capture-pane -p -t z)"
grep -q '[─━═│┃║]' <<<"$screen" || fail "no frame on the status page"

if [ "$how" = f7 ]; then
  tmux -L "$sock" send-keys -t z F7
else
  pid="$(pgrep -f -x "$zeltra" -P "$(tmux -L "$sock" list-panes -t z -F '#{pane_pid}')" || true)"
  [ -n "$pid" ] || fail "no zeltra process"
  kill -TERM "$pid"
fi
for _ in $(seq 100); do [ -s "$work/status" ] && break; sleep 0.1; done
[ -s "$work/status" ] || fail "zeltra did not end"
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
# The terminal is back in its ordinary mode: echo and line editing on.
for _ in $(seq 20); do [ -s "$work/stty" ] && break; sleep 0.1; done
grep -qE '(^| )icanon( |$)' "$work/stty" || fail "terminal left raw: $(cat "$work/stty")"
grep -qE '(^| )echo( |$)' "$work/stty" || fail "terminal left without echo"
[ -f "$work/zeltra.flt" ] || fail "fault log not saved"
echo "ok: $how"
