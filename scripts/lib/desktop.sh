# Sourced by scripts: a private X11 test desktop (Xvfb, openbox, trayer), each with a temporary
# HOME and XDG_RUNTIME_DIR, stopped by their process ids when the calling script exits.

desktop_pids=()
desktop_dir=""

desktop_stop() {
  local pid
  for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${desktop_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  desktop_pids=()
  [ -n "$desktop_dir" ] && rm -rf "$desktop_dir"
  desktop_dir=""
}

# desktop_start [with-trayer]: exports DISPLAY for the new desktop.
desktop_start() {
  desktop_dir=$(mktemp -d /tmp/zarvane-desktop.XXXXXX)
  mkdir -p "$desktop_dir/home" "$desktop_dir/runtime"
  chmod 700 "$desktop_dir/runtime"
  # Xvfb picks a free display itself and writes its number to the pipe: no race between
  # desktops started side by side. -noreset: a server that resets when its last client (the
  # probe below) leaves turns away the window manager that connects meanwhile.
  local fd_file="$desktop_dir/display"
  HOME="$desktop_dir/home" XDG_RUNTIME_DIR="$desktop_dir/runtime" \
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fd_file" >"$desktop_dir/xvfb.log" 2>&1 &
  desktop_pids+=($!)
  local n="" i
  for i in $(seq 1 200); do
    n=$(tr -dc 0-9 <"$fd_file")
    [ -n "$n" ] && break
    sleep 0.05
  done
  if [ -z "$n" ]; then
    echo "desktop: Xvfb did not report a display (see $desktop_dir/xvfb.log)" >&2
    return 1
  fi
  export DISPLAY=":$n"
  for i in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  HOME="$desktop_dir/home" XDG_RUNTIME_DIR="$desktop_dir/runtime" DBUS_SESSION_BUS_ADDRESS=disabled: \
    openbox >"$desktop_dir/openbox.log" 2>&1 &
  desktop_pids+=($!)
  for i in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  if [ "${1:-}" = "with-trayer" ]; then
    HOME="$desktop_dir/home" XDG_RUNTIME_DIR="$desktop_dir/runtime" DBUS_SESSION_BUS_ADDRESS=disabled: \
      trayer --edge bottom --align right --widthtype pixel --width 200 --heighttype pixel \
      --height 24 --SetDockType true --SetPartialStrut true --transparent false \
      >"$desktop_dir/trayer.log" 2>&1 &
    desktop_pids+=($!)
    for i in $(seq 1 100); do
      xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
    sleep 0.5
  fi
}
