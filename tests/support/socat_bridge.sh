#!/usr/bin/env bash
# A serial device served over TCP on loopback, as ser2net or socat serves a station's port,
# and reached through a new local pseudo-terminal, as on the operator's PC:
#   socat TCP-LISTEN:PORT,bind=127.0.0.1,reuseaddr FILE:DEVICE,raw,echo=0,b9600
#   socat PTY,link=LINK,raw,echo=0 TCP:127.0.0.1:PORT
# Prints "ready PORT" once both ends are connected, then runs until SIGTERM, SIGINT or SIGHUP,
# and stops both. Arguments: the device, the link to make.
set -euo pipefail
device="$1" link="$2"
logs="$(mktemp -d /tmp/zeltra-bridge-XXXXXX)"
pids=()
stop() {
  [ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$logs"
}
trap stop EXIT
trap 'exit 0' TERM INT HUP

wait_line() {  # log file, text, pid of the socat writing it
  for _ in $(seq 200); do
    grep -qF "$2" "$1" && return 0
    kill -0 "$3" 2>/dev/null || return 1
    sleep 0.025
  done
  return 1
}

# A free port: socat says so once it listens, and ends at once when the port is taken.
port=""
for _ in $(seq 20); do
  candidate=$((20000 + RANDOM % 40000))
  socat -d -d "TCP-LISTEN:$candidate,bind=127.0.0.1,reuseaddr" "FILE:$device,raw,echo=0,b9600" \
    2>"$logs/station" &
  station=$!
  if wait_line "$logs/station" "listening on" "$station"; then
    port="$candidate"
    pids+=("$station")
    break
  fi
  kill "$station" 2>/dev/null || true
done
[ -n "$port" ] || { echo "socat_bridge: no port to listen on" >&2; exit 1; }

socat -d -d "PTY,link=$link,raw,echo=0" "TCP:127.0.0.1:$port" 2>"$logs/pc" &
pc=$!
pids+=("$pc")
wait_line "$logs/pc" "starting data transfer loop" "$pc" || { cat "$logs/pc" >&2; exit 1; }
echo "ready $port"
wait
