#!/usr/bin/env bash
# Builds zeltra the way a packager does (no tests, no sanitizers), makes the two Debian
# packages with CPack (zeltra, zeltra-window), checks them with lintian (no error, no
# warning) and the programs with hardening-check, checks their control fields, unpacks
# zeltra alone into a temporary root and runs the installed zeltra-sim and zeltra there
# (headless, and in a terminal under tmux, to the status page and F7; the window refused
# with the package to install), then adds zeltra-window and opens the window under Xvfb.
# Also checks what `cmake --install` lays out.
# Arguments: the source folder, a build folder for the package build.
set -euo pipefail
export LC_ALL=C.UTF-8
src="$(realpath "$1")" build="$2"
work="$(mktemp -d /tmp/zeltra-package-XXXXXX)"
sock="zeltra-package-$$"
source "$(dirname "$0")/../support/watchdog.sh"
source "$(dirname "$0")/../support/xvfb.sh"
cleanup() {
  stop_watchdog
  exec 3>&- 2>/dev/null || true
  tmux -L "$sock" kill-server 2>/dev/null || true
  [ -n "${zpid:-}" ] && kill "$zpid" 2>/dev/null || true
  [ -n "${simpid:-}" ] && kill "$simpid" 2>/dev/null || true
  [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
start_watchdog

cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZELTRA_SANITIZE=OFF \
  -DZELTRA_TESTS=OFF -DZELTRA_BENCH=OFF >/dev/null
cmake --build "$build" -j 4 >/dev/null
rm -f "$build"/zeltra*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/zeltra*.deb)
[ ${#debs[@]} = 2 ] || fail "not two packages: ${debs[*]}"
version="$(sed -n 's/^project(zeltra VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")"
[ -n "$version" ] || fail "no version in CMakeLists.txt"
deb="$build/zeltra_${version}_amd64.deb" window_deb="$build/zeltra-window_${version}_amd64.deb"
[ -f "$deb" ] && [ -f "$window_deb" ] || fail "packages: ${debs[*]}"

for d in "$deb" "$window_deb"; do
  # lintian: any error or warning fails; info tags are printed for the log.
  lint="$(lintian --pedantic --display-info "$d" 2>&1)" || fail "lintian failed to run: $lint"
  lint="$(grep -v '^running with root privileges' <<<"$lint" || true)"
  [ -n "$lint" ] && echo "$lint"
  grep -E '^[EW]: ' <<<"$lint" && fail "lintian reports errors or warnings on $(basename "$d")"

  # Control fields: the project's version, a long description in short lines.
  [ "$(dpkg-deb -f "$d" Version)" = "$version" ] || fail "$d: version, project $version"
  [ -n "$(dpkg-deb -f "$d" Description | sed -n 2p)" ] || fail "$d: no long description"
  dpkg-deb -f "$d" Description | awk 'length > 80 { bad = 1 } END { exit bad }' ||
    fail "$d: description lines over 80 characters"
  grep -q 'asan\|ubsan' <<<"$(dpkg-deb -f "$d" Depends)" && fail "$d: sanitizer runtime in Depends"
done

# Dependencies (from dpkg-shlibdeps): zeltra needs ncurses and the C++ runtime only, the
# window package SDL2 and zeltra of the same version.
names() { dpkg-deb -f "$1" Depends | sed 's/ *([^)]*)//g; s/, */\n/g' | sort; }
[ "$(names "$deb" | tr '\n' ' ')" = "libc6 libgcc-s1 libncursesw6 libstdc++6 libtinfo6 " ] ||
  fail "zeltra depends on: $(dpkg-deb -f "$deb" Depends)"
grep -qxF libsdl2-2.0-0 <<<"$(names "$window_deb")" ||
  fail "zeltra-window depends on: $(dpkg-deb -f "$window_deb" Depends)"
grep -qF "zeltra (= $version)" <<<"$(dpkg-deb -f "$window_deb" Depends)" ||
  fail "zeltra-window does not depend on zeltra $version"

# hardening-check: yes on every line. Its stack clash check knows only the probe loop of a
# variable-sized frame (alloca), so where it says "unknown" the disassembly shows instead that
# every frame of a page or more is probed page by page (sub rsp,0x1000 then or [rsp],0x0), and
# that no other frame of that size is taken at once.
hardened() {
  local report
  report="$(hardening-check "$1" 2>/dev/null)" || fail "hardening-check $1: $report"
  echo "$report"
  grep -v "^$1:" <<<"$report" | grep -v ': yes' | grep -v '^ Stack clash protection: unknown' &&
    fail "$1 is not hardened"
  if grep -q '^ Stack clash protection: unknown' <<<"$report"; then
    objdump -d --no-show-raw-insn -M intel "$1" | awk '
      probe { if ($0 !~ /or +QWORD PTR \[rsp\],0x0/) bad = 1; probe = 0 }
      /sub +rsp,0x[0-9a-f]+$/ {
        imm = $NF; sub(/.*,0x/, "", imm)
        if (length(imm) >= 4 && length(imm) < 16) {  # 0x1000 and more, not negative
          if (imm == "1000") probe = 1; else bad = 1
        }
      }
      END { exit bad }' || fail "$1: a large stack frame without stack clash probes"
  fi
}

# The files of zeltra alone, where Debian keeps them.
root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/zeltra usr/bin/zeltra-sim; do
  [ -x "$root/$f" ] || fail "$f not executable"
  readelf -d "$root/$f" | grep -qE 'RPATH|RUNPATH' && fail "$f keeps a library path"
  hardened "$root/$f"
done
readelf -d "$root/usr/bin/zeltra" | grep -iE 'NEEDED.*(SDL|png)' && fail "zeltra links SDL2 or libpng"
for f in usr/share/man/man1/zeltra.1.gz usr/share/man/man1/zeltra-sim.1.gz \
  usr/share/doc/zeltra/README.md usr/share/doc/zeltra/simulator.md \
  usr/share/doc/zeltra/copyright usr/share/doc/zeltra/changelog.gz \
  usr/share/doc/zeltra/examples/demo.scn usr/share/doc/zeltra/docs/operator.md \
  usr/share/doc/zeltra/docs/screenshots/status_redundant.png; do
  [ -s "$root/$f" ] || fail "$f missing"
done
for page in zeltra zeltra-sim; do
  warnings="$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -man -ww -z 2>&1)"
  [ -z "$warnings" ] || fail "$page.1: $warnings"
done
top="$(zcat "$root/usr/share/doc/zeltra/changelog.gz" | head -1)"
[[ "$top" == "zeltra ($version) "* ]] || fail "changelog's last entry is not $version: $top"
[ -z "$(find "$root" -name '*.so')" ] || fail "zeltra holds a module: $(find "$root" -name '*.so')"

# `cmake --install` gives the same layout under any prefix.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in bin/zeltra bin/zeltra-sim share/man/man1/zeltra.1.gz share/man/man1/zeltra-sim.1.gz \
  share/doc/zeltra/README.md; do
  [ -e "$work/prefix/$f" ] || fail "cmake --install: no $f"
done
[ -n "$(find "$work/prefix" -name zeltra-window.so)" ] || fail "cmake --install: no window module"

# The installed programs: the simulator on a pseudo-terminal, zeltra headless against it.
"$root/usr/bin/zeltra-sim" --help | grep -q '^usage: zeltra-sim' || fail "zeltra-sim --help"
run="$work/run"
mkdir "$run"
printf 'redundant_flag = 1\nuser_addr = 1\ncom_port = 0\nuser_br = 0\nuser_ps = 0\ndisplay_type = 0\n' \
  >"$run/zeltra.ini"
"$root/usr/bin/zeltra-sim" --link "$run/tty" </dev/null >/dev/null 2>&1 &
simpid=$!
for _ in $(seq 100); do [ -e "$run/tty" ] && break; sleep 0.05; done
[ -e "$run/tty" ] || fail "no simulator link"

mkfifo "$run/keys"
(cd "$run" && ZELTRA_COM1="$run/tty" ZELTRA_DISPLAY=headless ZELTRA_HEADLESS_TEXT="$run/screen.txt" \
  exec "$root/usr/bin/zeltra" <"$run/keys" >"$run/out" 2>&1) &
zpid=$!
exec 3>"$run/keys"
printf '\r' >&3  # last values; the banner ends by itself

# SIGUSR1 writes the screen's text once zeltra catches it; before that it would end zeltra.
catches_usr1() {
  local mask
  mask="$(sed -n 's/^SigCgt:\t*//p' "/proc/$zpid/status" 2>/dev/null)"
  [ -n "$mask" ] && (((0x$mask >> 9) & 1))
}
for _ in $(seq 100); do catches_usr1 && break; sleep 0.05; done
catches_usr1 || fail "zeltra does not catch SIGUSR1: $(cat "$run/out")"

# The status page with the simulator's values on it.
seen=""
for _ in $(seq 200); do
  kill -USR1 "$zpid"
  sleep 0.1
  if grep -qF '*Polling*' "$run/screen.txt" 2>/dev/null &&
    grep -qF 'UNIT A: TRX-4400 SW_2.0' "$run/screen.txt"; then
    seen=1
    break
  fi
done
[ -n "$seen" ] || fail "no status page: $(cat "$run/screen.txt" 2>/dev/null)"

# A key within 1.5 s after the banner closed by itself is taken as the banner's and dropped.
sleep 2
printf '\033[18~' >&3  # F7
ended() { [ "$(awk '{ print $3 }' "/proc/$zpid/stat" 2>/dev/null || echo gone)" = Z ] ||
  [ ! -e "/proc/$zpid" ]; }
for _ in $(seq 100); do ended && break; sleep 0.1; done
ended || fail "zeltra did not end after F7"
status=0
wait "$zpid" || status=$?
zpid=""
[ "$status" = 0 ] || fail "zeltra exit status '${status}': $(cat "$run/out")"
[ -f "$run/zeltra.flt" ] || fail "fault log not saved"
exec 3>&-

# In a terminal (tmux), without the window package: the status page, then F7.
cat >"$run/term.sh" <<EOF
#!/bin/sh
cd "$run" && ZELTRA_COM1="$run/tty" ZELTRA_DISPLAY=terminal "$root/usr/bin/zeltra" 2>"$run/term.err"
echo \$? >"$run/term.status"
EOF
chmod +x "$run/term.sh"
tmux -L "$sock" new-session -d -s z -x 80 -y 30 "$run/term.sh"
pane() { tmux -L "$sock" capture-pane -p -t z 2>/dev/null; }
for _ in $(seq 100); do pane | grep -q 'Use last values' && break; sleep 0.1; done
tmux -L "$sock" send-keys -t z Enter
for _ in $(seq 300); do pane | grep -qF 'UNIT A: TRX-4400 SW_2.0' && break; sleep 0.1; done
pane | grep -qF 'UNIT A: TRX-4400 SW_2.0' || fail "no status page in the terminal: $(pane)"
sleep 2  # past the banner's grace, as above
tmux -L "$sock" send-keys -t z F7
for _ in $(seq 100); do [ -s "$run/term.status" ] && break; sleep 0.1; done
[ "$(cat "$run/term.status" 2>/dev/null)" = 0 ] ||
  fail "terminal: status $(cat "$run/term.status" 2>/dev/null): $(cat "$run/term.err")"

# The window without its package: the package to install, status 1, before any question.
status=0
(cd "$run" && ZELTRA_COM1="$run/tty" ZELTRA_DISPLAY=window DISPLAY=:0 "$root/usr/bin/zeltra" \
  </dev/null >"$run/out" 2>"$run/err") || status=$?
[ "$status" = 1 ] || fail "window without its package: status $status"
grep -q '^zeltra: .*zeltra-window (sudo apt install zeltra-window)' "$run/err" ||
  fail "window without its package: $(cat "$run/err")"
grep -q 'Use last values' "$run/out" && fail "the window's refusal came after the question"

# With zeltra-window: the window opens under Xvfb; SIGTERM ends it in the orderly way.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  dpkg-deb -x "$window_deb" "$root"
  start_xvfb "$work/xdisplay"
  (cd "$run" && exec env ZELTRA_COM1="$run/tty" ZELTRA_DISPLAY=window DISPLAY="$display" \
    "$root/usr/bin/zeltra" </dev/null >"$run/out" 2>"$run/err") &
  zpid=$!
  for _ in $(seq 100); do
    DISPLAY="$display" xdotool search --name ZELTRA >/dev/null 2>&1 && break
    sleep 0.1
  done
  DISPLAY="$display" xdotool search --name ZELTRA >/dev/null 2>&1 ||
    fail "no window: $(cat "$run/err")"
  kill -TERM "$zpid"
  status=0
  wait "$zpid" || status=$?
  zpid=""
  [ "$status" = 0 ] || fail "window: status $status: $(cat "$run/err")"
else
  echo "no Xvfb or xdotool: the window is not opened"
fi
echo "ok: $(basename "$deb") $(basename "$window_deb")"

