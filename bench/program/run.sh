#!/usr/bin/env bash
# The whole program as a user runs it, 99 headlines scrolling in the docked strip, against
# baselines that do the same work and the peer, in the same rounds: the floor (floor_strip, a bare
# xcb strip), the one-line Qt Widgets app (qt_strip 0, a label), the Qt strip holding the same 99
# rendered headlines (qt_strip 99), and Debian's tickr, a GTK feed ticker reading the same
# headlines as a local RSS feed. All are dock-like windows of the same size at the same edge
# moving 62.5 pixels a second (1 every 16 ms). They run in turn, round after round (A B C D E A B
# ...), each alone on the desktop, pinned with the X server to the same cores; every round's
# figures and ratios are printed with its load average, then the medians.
# Per subject: its own CPU and the X server's CPU over the same seconds (from the scheduler's run
# times of every thread), context switches a second (all threads, and the voluntary ones),
# Private_Dirty (what the process alone holds, from smaps_rollup) beside RSS, and the time from
# exec to the strip's window being mapped and to its first drawn pixels. Last, the program's
# switches while hidden.
# Usage: bash run.sh <build-dir>   (DISPLAY: a test desktop; ZARVANE_BENCH_XSERVER_PID: its X server)
# ZARVANE_BENCH_ROUNDS (5), ZARVANE_BENCH_CPU_SECONDS (10), ZARVANE_BENCH_CORES (the last two it may use).
set -euo pipefail
build=$(cd "${1:?usage: run.sh <build-dir>}" && pwd)
: "${DISPLAY:?run.sh needs a test desktop in DISPLAY}"
xserver="${ZARVANE_BENCH_XSERVER_PID:?run.sh needs the pid of the X server in ZARVANE_BENCH_XSERVER_PID}"
rounds="${ZARVANE_BENCH_ROUNDS:-5}"
cpu_seconds="${ZARVANE_BENCH_CPU_SECONDS:-10}"
hidden_seconds="${ZARVANE_BENCH_HIDDEN_SECONDS:-15}"
items="${ZARVANE_BENCH_ITEMS:-99}"
# By default the last two of the cores this script may run on (under taskset, nproc counts those
# but does not say which they are).
cores="${ZARVANE_BENCH_CORES:-$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0))[-2:])))')}"
height=35
command -v tickr >/dev/null || { echo "bench/program: tickr, the peer, is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/zarvane-bench-program.XXXXXX)
pids=()
subject=""
cleanup() {
  local pid
  [ -n "$subject" ] && kill "$subject" 2>/dev/null
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

mkdir -p "$work/home" "$work/config" "$work/runtime" "$work/site"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export DBUS_SESSION_BUS_ADDRESS=disabled: QT_LOGGING_RULES=

# A static site: the update file and one listing page that holds all the headlines at once, so
# the first cycle fills the whole store.
python3 -m http.server 0 --bind 127.0.0.1 --directory "$work/site" >"$work/site.out" 2>&1 &
pids+=($!)
url=""
for _ in $(seq 1 100); do
  port=$(grep -o 'port [0-9]*' "$work/site.out" | head -n 1 | cut -d' ' -f2 || true)
  [ -n "$port" ] && url="http://127.0.0.1:$port" && break
  sleep 0.1
done
[ -n "$url" ] || { echo "bench/program: the page server did not start" >&2; cat "$work/site.out" >&2; exit 1; }

markers='<ul class="wire">||~~/li></ul>||~~<li class="story">||~~/a>||~~</li>||~~href="||~~">||~~'
{
  printf '[url]\n1\n[end]\n[url1]\n'
  printf '100@@01@@Bench Wire@@@@%s/news.html@@%s@@%s/quotes.html?s=##,@@%s@@Unknown symbol@@\n' \
    "$url" "$markers" "$url" "$markers"
  printf '[end]\n'
} >"$work/site/update.asp"
{
  printf '<html><body>\n<ul class="wire">\n'
  for i in $(seq "$items" -1 1); do
    printf '<li class="story"><a href="%s/article/%d">Headline %d of the bench wire: markets move on news</a></li>\n' "$url" "$i" "$i"
  done
  printf '</ul>\n</body></html>\n'
} | sed -e ':a' -e 'N' -e '$!ba' -e 's#</li>\n</ul>#</li></ul>#' >"$work/site/news.html"

# The same headlines as an RSS feed for the peer, with its settings in a home of its own: tickr
# takes its folder from the password database, so it runs as root of a user namespace with a
# mount namespace of its own, where /root is this folder.
{
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<rss version="2.0"><channel>'
  printf '<title>Bench Wire</title><link>%s/</link><description>bench</description>\n' "$url"
  for i in $(seq "$items" -1 1); do
    printf '<item><title>Headline %d of the bench wire: markets move on news</title><link>%s/article/%d</link></item>\n' "$i" "$url" "$i"
  done
  printf '</channel></rss>\n'
} >"$work/site/feed.xml"
mkdir -p "$work/peer/.tickr"
# A saved feed list (the leading star selects it) keeps the first-run dialogs away.
printf '*%s/feed.xml\n' "$url" >"$work/peer/.tickr/tickr-url-list"
printf -- '-delay=16\n-shiftsize=1\n' >"$work/peer/.tickr/tickr-conf"
unshare --mount --map-root-user true 2>/dev/null ||
  { echo "bench/program: no mount namespace for the peer (unshare --mount --map-root-user)" >&2; exit 1; }

"$build/bin/zarvane-settings" init >/dev/null
"$build/bin/zarvane-settings" set UpdateSite "$url/update.asp?version=" >/dev/null
# The store size is a two-digit field at position 4 of the packed Flags value.
flags=$("$build/bin/zarvane-settings" get Flags)
"$build/bin/zarvane-settings" set Flags "${flags:0:3}${items}${flags:5}" >/dev/null

now_ms() { date +%s%3N; }
# In %.0f: mawk's %d stops at 2^31 ns.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f\n", n }'; }
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n + 0 }'
}
# Those the process asked for by waiting, without the preemptions a loaded machine adds.
voluntary() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'
}
stop_subject() {
  [ -n "$subject" ] || return 0
  kill "$subject" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$subject" 2>/dev/null || break; sleep 0.05; done
  subject=""
}
# start NAME COMMAND...: runs it under strip_watch on the bench's cores; sets subject, mapped_ms
# and drawn_ms.
start() {
  local name=$1 out
  shift
  out=$(taskset -c "$cores" "$build/bin/strip_watch" "$height" "$@" 2>"$work/$name.err") ||
    { echo "bench/program: $name showed no strip" >&2; cat "$work/$name.err" >&2; exit 1; }
  read -r subject mapped_ms drawn_ms <<<"$out"
}
# fetched PATH: how many times the site has served PATH.
fetched() { grep -c "GET $1" "$work/site.out" || true; }
# run_subject NAME SECONDS FETCH COMMAND...: starts the subject and measures it for SECONDS once
# it has settled: 2 s after its first frame or, with FETCH, 3 s after its first fetch of FETCH
# from the site (a news cycle of the program runs 5 s after the update; up to 30 s).
run_subject() {
  local name=$1 seconds=$2 fetch=$3 before=0
  shift 3
  [ -n "$fetch" ] && before=$(fetched "$fetch")
  start "$name" "$@"
  if [ -n "$fetch" ]; then
    for _ in $(seq 1 300); do
      [ "$(fetched "$fetch")" -gt "$before" ] && break
      sleep 0.1
    done
    sleep 3
  else
    sleep 2
  fi
  measure "$name" "$seconds"
}
# measure NAME SECONDS: one line of figures for the running subject.
measure() {
  local c0 x0 s0 v0 w0 c1 x1 s1 v1 w1 rss dirty
  c0=$(cpu_ns "$subject"); x0=$(cpu_ns "$xserver"); s0=$(switches "$subject"); v0=$(voluntary "$subject"); w0=$(now_ms)
  sleep "$2"
  c1=$(cpu_ns "$subject"); x1=$(cpu_ns "$xserver"); s1=$(switches "$subject"); v1=$(voluntary "$subject"); w1=$(now_ms)
  rss=$(awk '/^Rss:/ { print $2 }' "/proc/$subject/smaps_rollup")
  dirty=$(awk '/^Private_Dirty:/ { print $2 }' "/proc/$subject/smaps_rollup")
  echo "$round $1 $(awk -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v s=$((s1 - s0)) -v v=$((v1 - v0)) -v w=$((w1 - w0)) \
    'BEGIN { printf "%.3f %.3f %.1f %.1f", c / 1e4 / w, x / 1e4 / w, s * 1000 / w, v * 1000 / w }') $rss $dirty $mapped_ms $drawn_ms $(cut -d' ' -f1 /proc/loadavg)" \
    >>"$work/figures"
}
dock_window() {
  local id
  for id in $(xdotool search --pid "$1" 2>/dev/null); do
    if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DOCK &&
       xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# The band every subject takes: the bottom of the area the desktop's panels leave, where the
# program docks.
read -r screen_width screen_height < <(xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2] }')
read -r _ area_y _ area_h < <(xprop -root _NET_WORKAREA | sed -e 's/.*= //' -e 's/,//g' | cut -d' ' -f1-4)
band_y=$((area_y + area_h - height))
# The X server and the window manager's desktop share the subjects' cores.
taskset -a -pc "$cores" "$xserver" >/dev/null
# A file just linked stays dirty in the page cache until it is written back (minutes later), and
# smaps counts a dirty page of a file mapped once as the process's own Private_Dirty: the build's
# binaries and libraries are written out first, so that their pages count as an installed
# program's do.
sync "$build"/bin/* "$build"/lib/*
echo "program: $items items; strips ${screen_width}x${height} at 0,${band_y}; $rounds rounds of ${cpu_seconds} s on cores $cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 1 "$rounds"); do
  run_subject floor "$cpu_seconds" "" "$build/bin/floor_strip" 0 "$band_y" "$screen_width" "$height"
  stop_subject
  run_subject line 2 "" env QT_LOGGING_RULES= "$build/bin/qt_strip" 0 0 "$band_y" "$screen_width" "$height"
  stop_subject
  run_subject qt "$cpu_seconds" "" env QT_LOGGING_RULES= "$build/bin/qt_strip" "$items" 0 "$band_y" "$screen_width" "$height"
  stop_subject
  run_subject program "$cpu_seconds" /news.html env QT_LOGGING_RULES= "$build/bin/zarvane"
  [ -n "${ZARVANE_BENCH_MAPS:-}" ] && cp "/proc/$subject/smaps" "$ZARVANE_BENCH_MAPS.$round"

  if [ "$round" = "$rounds" ]; then
    # Hide the ticker from its popup menu: a right click on the strip, then the item's mnemonic.
    dock=$(dock_window "$subject" || true)
    hidden="no docked strip found"
    if [ -n "$dock" ]; then
      read -r dx dy dw dh < <(xwininfo -id "$dock" | awk '
        /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
      echo "  program strip ${dw}x${dh} at ${dx},${dy}"
      xdotool mousemove $((dx + dw / 2)) $((dy + dh / 2))
      sleep 0.3
      xdotool click 3
      sleep 1
      xdotool key h
      sleep 3
      hidden="yes"
      xwininfo -id "$dock" 2>/dev/null | grep -q IsViewable && hidden="no (the strip stayed on screen)"
      s0=$(switches "$subject"); w0=$(now_ms)
      sleep "$hidden_seconds"
      s1=$(switches "$subject"); w1=$(now_ms)
      hidden="$hidden; context switches, all threads: $(awk -v s=$((s1 - s0)) -v w=$((w1 - w0)) 'BEGIN { printf "%.2f", s * 1000 / w }')/s over ${hidden_seconds} s"
      # tickr holds still under the pointer.
      xdotool mousemove 0 0
    fi
  fi
  stop_subject

  run_subject peer "$cpu_seconds" /feed.xml unshare --mount --map-root-user \
    sh -c 'mount --bind "$1" /root && shift && exec "$@"' sh "$work/peer" \
    tickr -delay=16 -shiftsize=1 -win_x=0 -win_y="$band_y" -win_w="$screen_width" -win_h="$height" \
    -windec=n -feedtitle=n -itemdescription=n "$url/feed.xml"
  stop_subject
  echo "  round $round done, load average $(cut -d' ' -f1-3 /proc/loadavg)"
done

python3 - "$work/figures" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    round_, name, *values = line.split()
    rows.setdefault(name, {})[int(round_)] = [float(v) for v in values]
names = (("floor", "floor (bare xcb)"), ("line", "one-line Qt app"), ("qt", "Qt strip, same items"),
         ("program", "program"), ("peer", "tickr (peer)"))
header = f"{'CPU %':>7} {'X CPU %':>7} {'sw/s':>6} {'vol/s':>6} {'RSS MB':>7} {'PD MB':>6} {'map ms':>6} {'drawn ms':>8}"
def line(label, v):
    c, x, s, vol, rss, pd, up, drawn, load = v
    return f"  {label:24} {c:7.3f} {x:7.3f} {s:6.1f} {vol:6.1f} {rss / 1024:7.1f} {pd / 1024:6.1f} {up:6.0f} {drawn:8.0f}"
def ratio(a, b): return a / b if b else float("inf")
rounds = sorted(rows["program"])
for r in rounds:
    print(f"  round {r} (load average {rows['program'][r][8]:.2f} .. {rows['peer'][r][8]:.2f})")
    print(f"  {'':24} {header}")
    for name, label in names:
        print(line(label, rows[name][r]))
    p, f, q, l, t = (rows[n][r] for n in ("program", "floor", "qt", "line", "peer"))
    print(f"    CPU program/floor {ratio(p[0], f[0]):.2f}, program/peer {ratio(p[0], t[0]):.2f}, "
          f"program/Qt strip {ratio(p[0], q[0]):.2f}; X CPU program/floor {ratio(p[1], f[1]):.2f}; "
          f"PD program/one-line {ratio(p[5], l[5]):.2f}, RSS {ratio(p[4], l[4]):.2f}; "
          f"first frame program/one-line {ratio(p[7], l[7]):.2f}, program/peer {ratio(p[7], t[7]):.2f}")
med = {name: [statistics.median(rows[name][r][i] for r in rounds) for i in range(9)] for name, _ in names}
print(f"  {'median of ' + str(len(rounds)) + ' rounds':24} {header}")
for name, label in names:
    print(line(label, med[name]))
p, f, q, l, t = (med[n] for n in ("program", "floor", "qt", "line", "peer"))
per_round = lambda a, b, i: " ".join(f"{ratio(rows[a][r][i], rows[b][r][i]):.2f}" for r in rounds)
print(f"  program CPU / floor CPU:             {ratio(p[0], f[0]):.2f} (target <= 1.25 in every round; rounds: {per_round('program', 'floor', 0)})")
print(f"  program CPU / peer CPU:              {ratio(p[0], t[0]):.2f} (target < 1 in every round; rounds: {per_round('program', 'peer', 0)})")
print(f"  X CPU under program / under floor:   {ratio(p[1], f[1]):.2f}; under peer / under floor: {ratio(t[1], f[1]):.2f}")
print(f"  program context switches:            {p[2]:.1f}/s, {p[3]:.1f}/s voluntary; peer {t[2]:.1f}/s, {t[3]:.1f}/s")
print(f"  program Private_Dirty / one-line Qt: {ratio(p[5], l[5]):.2f} (target <= 1.5); / Qt strip {ratio(p[5], q[5]):.2f}; / peer {ratio(p[5], t[5]):.2f}")
print(f"  program RSS / one-line Qt:           {ratio(p[4], l[4]):.2f} (target <= 1.25); / Qt strip {ratio(p[4], q[4]):.2f}; / peer {ratio(p[4], t[4]):.2f}")
print(f"  program first frame / one-line Qt:   {ratio(p[7], l[7]):.2f} (target <= 1.5; rounds: {per_round('program', 'line', 7)}); / peer {ratio(p[7], t[7]):.2f}")
print(f"  Qt strip CPU / floor CPU:            {ratio(q[0], f[0]):.2f} (for reading the above)")
PY
echo "  ticker hidden: ${hidden}"
