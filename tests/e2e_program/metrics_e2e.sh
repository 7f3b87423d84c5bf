#!/usr/bin/env bash
# The metrics file read by the real node exporter: zeltra (headless) polls zeltra-sim with an
# HPA fault standing on Unit A and writes ZELTRA_METRICS into a textfile-collector folder;
# prometheus-node-exporter, listening only on 127.0.0.1 on a free port and stopped by this
# script (or by its own time limit), serves them over HTTP, with the model's values.
set -euo pipefail
zeltra="$1" sim="$2"
work="$(mktemp -d /tmp/zeltra-metrics-XXXXXX)"
source "$(dirname "$0")/../support/watchdog.sh"
cleanup() {
  stop_watchdog
  exec 3>&- 2>/dev/null || true
  end_processes ${zpid:-} ${exporterpid:-} ${simpid:-}
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
start_watchdog

mkdir "$work/textfile"
printf 'redundant_flag = 1\nuser_addr = 1\ncom_port = 0\nuser_br = 0\nuser_ps = 0\ndisplay_type = 0\n' \
  >"$work/zeltra.ini"
"$sim" --link "$work/tty" --order "fault A HPA on" </dev/null >"$work/sim.out" 2>&1 &
simpid=$!
for _ in $(seq 100); do [ -e "$work/tty" ] && break; sleep 0.05; done
[ -e "$work/tty" ] || fail "no simulator link"

mkfifo "$work/keys"
(cd "$work" && ZELTRA_COM1="$work/tty" ZELTRA_DISPLAY=headless \
  ZELTRA_METRICS="$work/textfile/zeltra.prom" exec "$zeltra" <"$work/keys" >"$work/out" 2>&1) &
zpid=$!
exec 3>"$work/keys"
printf '\r' >&3  # last values; the banner ends by itself

prom="$work/textfile/zeltra.prom"
for _ in $(seq 600); do
  grep -q '^zeltra_fault{unit="a",.*code="HPA"} 1$' "$prom" 2>/dev/null &&
    grep -q '^zeltra_fault{unit="b",.*code="HPA"} 0$' "$prom" && break
  sleep 0.1
done
grep -q '^zeltra_fault{unit="a",.*code="HPA"} 1$' "$prom" 2>/dev/null ||
  fail "no standing HPA fault in the metrics file: $(cat "$prom" 2>/dev/null)"
# Only the finished file is in the folder: the one being written has another name.
[ "$(ls "$work/textfile" | grep -c '\.prom$')" = 1 ] || fail "$(ls "$work/textfile")"

# A port that nothing listens on; the exporter ends by itself after a minute at most.
get() {  # port path: the HTTP response body
  exec 4<>"/dev/tcp/127.0.0.1/$1" || return 1
  printf 'GET %s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' "$2" >&4
  sed '1,/^\r$/d' <&4
  exec 4>&-
}
started=""
for _ in $(seq 10); do
  port=$((20000 + RANDOM % 40000))
  (exec 4<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue
  timeout 60 prometheus-node-exporter --web.listen-address="127.0.0.1:$port" \
    --collector.disable-defaults --collector.textfile \
    --collector.textfile.directory="$work/textfile" >"$work/exporter.out" 2>&1 &
  exporterpid=$!
  for _ in $(seq 100); do
    get "$port" / >/dev/null 2>&1 && started=1 && break
    kill -0 "$exporterpid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$started" ] && break
  wait "$exporterpid" 2>/dev/null || true
  exporterpid=""
done
[ -n "$started" ] || fail "the node exporter did not start: $(cat "$work/exporter.out")"

body="$(get "$port" /metrics)"
want() {  # a regular expression for one line of /metrics
  grep -qE "^$1\$" <<<"$body" || fail "no line '$1' in /metrics: $(grep zeltra_ <<<"$body")"
}
want 'node_textfile_scrape_error 0'
# The exporter orders the labels by name.
want 'zeltra_fault\{address="2",code="HPA",port="COM1",unit="a"\} 1'
want 'zeltra_fault\{address="3",code="HPA",port="COM1",unit="b"\} 0'
want 'zeltra_unit_up\{address="1",port="COM1",unit="swu"\} 1'
want 'zeltra_temperature_celsius\{address="2",port="COM1",sensor="UCT",unit="a"\} 35'
want 'zeltra_voltage_volts\{address="1",monitor="32V",port="COM1",unit="swu"\} 31.9'
want 'zeltra_frequency_megahertz\{address="3",converter="up",port="COM1",unit="b"\} 6175'
want 'zeltra_port_up\{port="COM1"\} 1'
want 'zeltra_fault_records_total\{port="COM1"\} [1-9][0-9]*'
want 'zeltra_build_info\{version="[0-9.]+"\} 1'
echo "ok: $(grep -c '^zeltra_' <<<"$body") zeltra series served by the node exporter"
