#!/bin/sh
# Runs one ZELTRA for the service zeltra@NAME, in the current folder (the unit's
# /var/lib/zeltra/NAME), with the environment of /etc/zeltra/NAME.env.
#
# With tmux installed, and ZELTRA_DISPLAY not "headless", zeltra runs in the terminal of the
# detached tmux session zeltra-NAME (80 x 30), for an operator to attach to; otherwise
# headless. Either way the start-up question is answered with Enter: the stored settings
# (zeltra.ini) are used. The exit status is zeltra's.
set -u
name="${1:?usage: zeltra-service NAME}"
# Installed as PREFIX/lib/zeltra/zeltra-service beside PREFIX/bin/zeltra.
zeltra="${ZELTRA_BINARY:-$(dirname "$0")/../../bin/zeltra}"
session="zeltra-$name"

# Unattended, the settings must be there: without zeltra.ini the question would lead to the
# setup dialogue, which waits for an operator. 78 (a configuration error) is not restarted.
if [ ! -f zeltra.ini ]; then
  echo "zeltra-service: no zeltra.ini in $(pwd); write it first (see operations.md)" >&2
  exit 78
fi

if [ "${ZELTRA_DISPLAY:-}" = headless ] || ! command -v tmux >/dev/null 2>&1; then
  export ZELTRA_DISPLAY=headless
  # A carriage return answers the question; standard input then ends, and zeltra runs on
  # without keys until it is stopped.
  answer="$(mktemp "${TMPDIR:-/tmp}/zeltra-$name-answer.XXXXXX")" || exit 1
  printf '\r' >"$answer"
  exec <"$answer"
  rm -f "$answer"
  exec "$zeltra"
fi

status_file="$(mktemp "${TMPDIR:-/tmp}/zeltra-$name-status.XXXXXX")" || exit 1
trap 'rm -f "$status_file"' EXIT
trap 'tmux kill-session -t "$session" 2>/dev/null; exit 143' TERM INT HUP

# A session of an earlier run that did not end (the program still holds the port then, and
# this start would fail on its lock): this run does not start a second one.
if tmux has-session -t "$session" 2>/dev/null; then
  echo "zeltra-service: the tmux session $session is still running" >&2
  exit 1
fi
tmux new-session -d -s "$session" -x 80 -y 30 \
  "ZELTRA_DISPLAY=terminal \"$zeltra\"; echo \$? >\"$status_file\"" || exit 1
tmux set-option -t "$session" remain-on-exit off >/dev/null 2>&1 || true

# The question, answered from the stored settings as soon as it shows (unanswered it takes
# them anyway after 15 seconds).
i=0
while [ "$i" -lt 100 ] && tmux has-session -t "$session" 2>/dev/null; do
  if tmux capture-pane -p -t "$session" 2>/dev/null | grep -q 'Use last values'; then
    tmux send-keys -t "$session" Enter
    break
  fi
  sleep 0.1
  i=$((i + 1))
done

while tmux has-session -t "$session" 2>/dev/null; do sleep 1 & wait $!; done
status="$(cat "$status_file" 2>/dev/null)"
exit "${status:-1}"
