#!/usr/bin/env bash
# The service for unattended rack PCs, installed from the build folder into a temporary
# root: the files where systemd and the package expect them, `systemd-analyze verify` on
# the installed unit, and its runner for real against zeltra-sim, headless and in tmux.
set -euo pipefail
build="$1" sim="$2"
work="$(mktemp -d /tmp/zeltra-service-XXXXXX)"
root="$work/root"
export TMUX_TMPDIR="$work/tmux"  # a tmux server of this test's own
mkdir -p "$TMUX_TMPDIR"
source "$(dirname "$0")/../support/watchdog.sh"
cleanup() {
  stop_watchdog
  tmux kill-server 2>/dev/null || true
  end_processes ${runpid:-} ${simpid:-}
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  tmux capture-pane -p -t zeltra-rack1 >&2 2>/dev/null || true
  for f in "$work"/*.out; do [ -s "$f" ] && { echo "--- ${f##*/}"; tail -5 "$f"; } >&2; done
  exit 1
}
start_watchdog

step="install"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
unit="$root/usr/lib/systemd/system/zeltra@.service"
runner="$root/usr/lib/zeltra/zeltra-service"
for f in "$unit" "$runner" "$root/usr/lib/sysusers.d/zeltra.conf" \
  "$root/usr/share/doc/zeltra/operations.md" "$root/usr/share/doc/zeltra/examples/station.env.example"; do
  [ -e "$f" ] || fail "not installed: ${f#"$root"}"
done
[ -x "$runner" ] || fail "the runner is not executable"
grep -qx 'ExecStart=/usr/lib/zeltra/zeltra-service %i' "$unit" || fail "ExecStart: $(grep ExecStart "$unit")"

step="systemd-analyze verify"
# systemd-analyze verify on the installed unit, in the root with systemd's own units beside
# it (the targets it is ordered against) and the station's env file; any complaint fails.
cp -an /lib/systemd/system/. "$root/usr/lib/systemd/system/"
mkdir -p "$root/etc/zeltra"
: >"$root/etc/zeltra/rack1.env"
said="$(MANPATH="$root/usr/share/man" timeout 60 systemd-analyze verify --root="$root" zeltra@rack1.service 2>&1)" ||
  fail "systemd-analyze verify: $said"
[ -z "$said" ] || fail "systemd-analyze verify: $said"
step="systemd-sysusers"
# The user it runs as is made by systemd-sysusers from the installed file.
mkdir -p "$root/etc"
printf 'root:x:0:0::/root:/bin/sh\n' >"$root/etc/passwd"
printf 'root:x:0:\ndialout:x:20:\n' >"$root/etc/group"
made="$(systemd-sysusers --root="$root" --dry-run zeltra.conf 2>&1)" || fail "systemd-sysusers: $made"
grep -q "zeltra" <<<"$made" || fail "systemd-sysusers makes no user zeltra: $made"

step="the simulator"
# The runner against the simulator, as the unit starts it: in the station's folder, with
# the env file's settings.
station="$work/station"
mkdir "$station"
"$sim" --link "$work/tty" </dev/null >"$work/sim.out" 2>&1 &
simpid=$!
for _ in $(seq 100); do [ -e "$work/tty" ] && break; sleep 0.05; done
[ -e "$work/tty" ] || fail "no simulator link"
export ZELTRA_COM1="$work/tty" ZELTRA_METRICS="$work/rack1.prom"

step="the runner without zeltra.ini"
# Without zeltra.ini it refuses to start (status 78, which the unit does not restart).
status=0
(cd "$station" && ZELTRA_DISPLAY=headless "$runner" rack1 2>"$work/refused") || status=$?
[ "$status" = 78 ] || fail "without zeltra.ini: status $status"
grep -q 'no zeltra.ini' "$work/refused" || fail "without zeltra.ini: $(cat "$work/refused")"

printf 'redundant_flag = 1\nuser_addr = 1\ncom_port = 0\nuser_br = 0\nuser_ps = 0\ndisplay_type = 0\n' \
  >"$station/zeltra.ini"
polling() {  # all three units answer: the stored settings (the redundant set-up) are in use
  grep -q '^zeltra_unit_up{unit="b",.*} 1$' "$ZELTRA_METRICS" 2>/dev/null
}

step="headless"
# Headless: the question answered at once, the program stopped by SIGTERM as systemd does.
rm -f "$ZELTRA_METRICS"
(cd "$station" && ZELTRA_DISPLAY=headless exec "$runner" rack1 >"$work/headless.out" 2>&1) &
runpid=$!
for _ in $(seq 300); do polling && break; sleep 0.1; done
polling || fail "headless: not polling within 30 s: $(cat "$work/headless.out")"
step="headless: SIGTERM"
kill -TERM "$runpid"
status=0
wait "$runpid" || status=$?
runpid=""
[ "$status" = 0 ] || fail "headless: status $status after SIGTERM: $(cat "$work/headless.out")"

step="in tmux"
# In tmux: the session zeltra-rack1 with the live pages; a second start refused; F7 ends it.
rm -f "$ZELTRA_METRICS"
(cd "$station" && ZELTRA_DISPLAY=terminal exec "$runner" rack1 >"$work/tmux.out" 2>&1) &
runpid=$!
shown=""
for _ in $(seq 200); do
  if tmux capture-pane -p -t zeltra-rack1 2>/dev/null | grep -qF '*Polling*'; then shown=1; break; fi
  sleep 0.1
done
[ -n "$shown" ] || fail "no status page in the tmux session: $(tmux capture-pane -p -t zeltra-rack1 2>&1)"
for _ in $(seq 300); do polling && break; sleep 0.1; done
polling || fail "tmux: not polling"
status=0
(cd "$station" && "$runner" rack1 2>"$work/second") || status=$?
[ "$status" = 1 ] || fail "a second start: status $status"
grep -q 'still running' "$work/second" || fail "a second start: $(cat "$work/second")"
# Nothing pressed the banner's key, so it closed by itself just before the first poll; a key
# within 1.5 s after that is taken as meant for it. The identification's reply puts unit b
# up at once, so F7 could come inside that grace.
sleep 2
step="in tmux: F7"
tmux send-keys -t zeltra-rack1 F7
status=0
wait "$runpid" || status=$?
runpid=""
[ "$status" = 0 ] || fail "tmux: status $status after F7: $(cat "$work/tmux.out")"
tmux has-session -t zeltra-rack1 2>/dev/null && fail "the session is still there"
[ -f "$station/zeltra.flt" ] || fail "no fault log saved in the station's folder"
echo "ok: zeltra@.service verified; its runner polls headless and in tmux"
