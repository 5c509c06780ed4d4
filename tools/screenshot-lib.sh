# SPDX-License-Identifier: Apache-2.0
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

# The ids of the window manager's windows (top-level and shown) whose title matches $1, newest
# last: a plug-in's embedded form has a native window of its own with the same title.
windows() {
  local patron=$'\t'".*($1)"
  [ "${1#^}" = "$1" ] || patron=$'\t'"(${1#^})"
  wmctrl -l 2>/dev/null | awk '{ id = $1; $1 = $2 = $3 = ""; sub(/^ +/, ""); print id "\t" $0 }' |
    grep -E "$patron" | cut -f1 || true
}

# Waits up to $2 seconds for such a window and prints its id; looks every 50 ms, since some
# windows (a short run's progress) last well under a second.
wait_window() {
  local id
  for _ in $(seq 1 $(( $2 * 20 ))); do
    id=$(windows "$1" | tail -1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  echo "no window \"$1\" after $2 s" >&2
  return 1
}

# Waits up to $2 seconds for no visible window titled $1.
wait_gone() {
  for _ in $(seq 1 $(( $2 * 20 ))); do
    [ -z "$(windows "$1")" ] && return 0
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
