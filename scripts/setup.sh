#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the demo need; skips what is there.
# Works on a bare Debian 12 with nothing but git: everything else is in this list.
set -euo pipefail
packages=(
  ca-certificates
  g++ make cmake pkg-config
  libncurses-dev libsdl2-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  console-setup-linux
  tmux procps
  xvfb x11-apps xdotool
  dpkg-dev file groff-base socat
  prometheus prometheus-node-exporter systemd
  lintian devscripts
)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing() {
  local p
  for p in "${packages[@]}"; do installed "$p" || echo "$p"; done
}
stop() { echo "setup: $*" >&2; exit 1; }

mapfile -t todo < <(missing)
[ ${#todo[@]} -eq 0 ] && exit 0

# Two checkouts setting up at once would fight over apt's lock: the second waits, then
# installs only what the first left missing.
exec 8>"${TMPDIR:-/tmp}/zeltra-setup.lock"
flock 8
mapfile -t todo < <(missing)
[ ${#todo[@]} -eq 0 ] && exit 0

echo "setup: installing ${todo[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null ||
    stop "these packages are missing and installing them needs root (no sudo here): ${todo[*]}"
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq || stop "apt-get update failed; cannot install ${todo[*]}"

# A package the archive does not offer would make apt-get refuse the whole list; name it.
unavailable=()
for p in "${todo[@]}"; do
  candidate="$(apt-cache policy "$p" 2>/dev/null | sed -n 's/^ *Candidate: //p')"
  [ -n "$candidate" ] && [ "$candidate" != "(none)" ] || unavailable+=("$p")
done
[ ${#unavailable[@]} -eq 0 ] ||
  stop "not available from the configured Debian archive: ${unavailable[*]}"

"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${todo[@]}" || true
mapfile -t still < <(missing)
[ ${#still[@]} -eq 0 ] || stop "could not install: ${still[*]} (see apt-get's messages above)"
