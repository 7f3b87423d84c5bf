#!/usr/bin/env bash
# Builds zeltra the way a packager does (no tests, no sanitizers), makes the Debian package
# with CPack, checks it with lintian (no error, no warning) and its programs with
# hardening-check, checks its control fields, unpacks it into a temporary root and runs the
# installed zeltra-sim and zeltra (headless) to the status page and F7. Also checks what
# `cmake --install` lays out.
# Arguments: the source folder, a build folder for the package build.
set -euo pipefail
export LC_ALL=C.UTF-8
src="$(realpath "$1")" build="$2"
work="$(mktemp -d /tmp/zeltra-package-XXXXXX)"
cleanup() {
  exec 3>&- 2>/dev/null || true
  [ -n "${zpid:-}" ] && kill "$zpid" 2>/dev/null || true
  [ -n "${simpid:-}" ] && kill "$simpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZELTRA_SANITIZE=OFF \
  -DZELTRA_TESTS=OFF -DZELTRA_BENCH=OFF >/dev/null
cmake --build "$build" -j 4 >/dev/null
rm -f "$build"/zeltra_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/zeltra_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "no single package: ${debs[*]}"
deb="${debs[0]}"

# lintian: any error or warning fails; info tags are printed for the log.
lint="$(lintian --pedantic --display-info "$deb" 2>&1 | grep -v '^running with root privileges')" ||
  fail "lintian failed to run: $lint"
[ -n "$lint" ] && echo "$lint"
grep -E '^[EW]: ' <<<"$lint" && fail "lintian reports errors or warnings"

# Control fields: the project's version, dependencies found by dpkg-shlibdeps.
version="$(sed -n 's/^project(zeltra VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")"
[ -n "$version" ] || fail "no version in CMakeLists.txt"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zeltra ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version), project $version"
depends="$(field Depends)"
names="$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")"
for lib in libc6 libncursesw6 libsdl2-2.0-0 libpng16-16 libstdc++6; do
  grep -qxF "$lib" <<<"$names" || fail "Depends lacks $lib: $depends"
done
grep -q 'asan\|ubsan' <<<"$depends" && fail "sanitizer runtime in Depends: $depends"
[ -n "$(field Description | sed -n 2p)" ] || fail "no long description"
dpkg-deb -f "$deb" Description | awk 'length > 80 { bad = 1 } END { exit bad }' ||
  fail "description lines over 80 characters"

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

# The files, where Debian keeps them.
root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/zeltra usr/bin/zeltra-sim; do
  [ -x "$root/$f" ] || fail "$f not executable"
  readelf -d "$root/$f" | grep -qE 'RPATH|RUNPATH' && fail "$f keeps a library path"
  hardened "$root/$f"
done
for f in usr/share/man/man1/zeltra.1.gz usr/share/man/man1/zeltra-sim.1.gz \
  usr/share/doc/zeltra/README.md usr/share/doc/zeltra/simulator.md \
  usr/share/doc/zeltra/copyright usr/share/doc/zeltra/changelog.gz \
  usr/share/doc/zeltra/examples/demo.scn \
  usr/share/doc/zeltra/docs/screenshots/status_redundant.png; do
  [ -s "$root/$f" ] || fail "$f missing"
done
for page in zeltra zeltra-sim; do
  warnings="$(zcat "$root/usr/share/man/man1/$page.1.gz" | groff -man -ww -z 2>&1)"
  [ -z "$warnings" ] || fail "$page.1: $warnings"
done
top="$(zcat "$root/usr/share/doc/zeltra/changelog.gz" | head -1)"
[[ "$top" == "zeltra ($version) "* ]] || fail "changelog's last entry is not $version: $top"

# `cmake --install` gives the same layout under any prefix.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in bin/zeltra bin/zeltra-sim share/man/man1/zeltra.1.gz share/man/man1/zeltra-sim.1.gz \
  share/doc/zeltra/README.md; do
  [ -e "$work/prefix/$f" ] || fail "cmake --install: no $f"
done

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
echo "ok: $(basename "$deb")"
