#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the demo need; skips what is there.
set -euo pipefail
packages=(
  g++ cmake pkg-config make
  libncurses-dev libsdl2-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  console-setup-linux
  tmux xvfb x11-apps xdotool procps
  dpkg-dev file groff-base
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
