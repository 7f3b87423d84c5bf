# An X server of the script's own (Xvfb, 1280 x 1024) on a display number it picks itself:
# sets $display (":N") and $xpid. The script's cleanup ends it.
start_xvfb() {  # file that receives the display number
  Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>"$1" 2>/dev/null &
  xpid=$!
  for _ in $(seq 100); do [ -s "$1" ] && break; sleep 0.05; done
  display=":$(cat "$1")"
}
