# Ends the script that sources it through its own `fail` (and so its cleanup) a little before
# ctest's time-out would kill it. ctest's kill skips the cleanup trap, and a tmux server
# left behind keeps its zeltra running: it reopens its lost port by the old path, whose
# pseudo-terminal number a later test gets, and writes polls into that test's line.
# ctest passes the test's time-out as ZELTRA_TEST_TIMEOUT; the script keeps $step up to date
# so that the failure says where it stood.
start_watchdog() {
  watchdog_limit=$((${ZELTRA_TEST_TIMEOUT:-120} - 20))
  [ "$watchdog_limit" -ge 10 ] || watchdog_limit=10
  trap 'fail "still not done after $watchdog_limit s, at: ${step:-the start}"' USR1
  (
    trap 'kill "$nap" 2>/dev/null; exit 0' TERM
    sleep "$watchdog_limit" &
    nap=$!
    wait "$nap" && kill -USR1 $$
  ) >/dev/null 2>&1 &
  watchdog_pid=$!
}
stop_watchdog() {
  [ -n "${watchdog_pid:-}" ] && kill "$watchdog_pid" 2>/dev/null || true
  watchdog_pid=""
}
# TERM, then KILL for whatever has not gone within two seconds.
end_processes() {  # pid...
  local pid left
  for pid in "$@"; do kill "$pid" 2>/dev/null || true; done
  for _ in $(seq 20); do
    left=""
    for pid in "$@"; do kill -0 "$pid" 2>/dev/null && left=1; done
    [ -z "$left" ] && break
    sleep 0.1
  done
  for pid in "$@"; do
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  return 0
}
