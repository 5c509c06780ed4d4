# Helpers of the screenshot scripts, sourced inside their X session (xvfb-run): a window
# manager, windows found by title, keys sent to the active window, whole-screen shots.
# Expects SHOT_DIR; positions are never used, so the scripts follow the windows wherever the
# window manager puts them and whatever the dpi.

# openbox, so that windows get frames, focus and activation as on a desktop.
start_wm() {
  openbox >/dev/null 2>&1 &
  for _ in $(seq 1 40); do
    xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 && xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window && break
    sleep 0.1
  done
}

# Waits up to $2 seconds for a visible window whose title matches $1 and prints its id; looks
# every 50 ms, since some windows (a short run's progress) last well under a second.
wait_window() {
  local id
  for _ in $(seq 1 $(( $2 * 20 ))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1) && [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  echo "no window \"$1\" after $2 s" >&2
  return 1
}

# Waits up to $2 seconds for no visible window titled $1.
wait_gone() {
  for _ in $(seq 1 $(( $2 * 20 ))); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  echo "window \"$1\" still there after $2 s" >&2
  return 1
}

activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"; }
keys() { xdotool key --delay 30 "$@"; }
type_text() { xdotool type --delay 20 "$1"; }
# Replaces the text of the focused edit.
replace_text() { keys ctrl+a; type_text "$1"; }
shot() { import -window root "$SHOT_DIR/$1.png"; echo "  $SHOT_DIR/$1.png" >&2; }
