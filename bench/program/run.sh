#!/usr/bin/env bash
# The whole program as a user runs it: 99 headlines scrolling in the docked strip. Prints the
# process's CPU share over 60 s, its resident memory, the time from start to the strip's first
# frame, and its context switches per second while the ticker is hidden.
# Usage: bash run.sh <build-dir>   (DISPLAY: a test desktop with a window manager)
set -euo pipefail
build=$(cd "${1:?usage: run.sh <build-dir>}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
: "${DISPLAY:?run.sh needs a test desktop in DISPLAY}"
cpu_seconds="${ZARVANE_BENCH_CPU_SECONDS:-60}"
hidden_seconds="${ZARVANE_BENCH_HIDDEN_SECONDS:-30}"
items="${ZARVANE_BENCH_ITEMS:-99}"

work=$(mktemp -d /tmp/zarvane-bench-program.XXXXXX)
pids=()
cleanup() {
  local pid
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

"$build/bin/zarvane-settings" init >/dev/null
"$build/bin/zarvane-settings" set UpdateSite "$url/update.asp?version=" >/dev/null
# The store size is a two-digit field at position 4 of the packed Flags value.
flags=$("$build/bin/zarvane-settings" get Flags)
"$build/bin/zarvane-settings" set Flags "${flags:0:3}${items}${flags:5}" >/dev/null

now_ms() { date +%s%3N; }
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

started=$(now_ms)
QT_LOGGING_RULES="zarvane.ticker.debug=true" "$build/bin/zarvane" >"$work/zarvane.out" 2>&1 &
zpid=$!
pids+=($zpid)
dock=""
for _ in $(seq 1 1000); do
  dock=$(dock_window "$zpid" || true)
  [ -n "$dock" ] && break
  sleep 0.01
done
first_frame=$(( $(now_ms) - started ))
[ -n "$dock" ] || { echo "bench/program: no docked strip appeared" >&2; cat "$work/zarvane.out" >&2; exit 1; }

# The first cycle runs 5 s after the update; give it time to deliver every headline.
for _ in $(seq 1 300); do
  grep -q 'GET /news.html' "$work/site.out" && break
  sleep 0.1
done
sleep 3

clk=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n }'
}

t0=$(cpu_ticks "$zpid"); w0=$(now_ms)
sleep "$cpu_seconds"
t1=$(cpu_ticks "$zpid"); w1=$(now_ms)
rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$zpid/status")
cpu_pct=$(awk -v t="$((t1 - t0))" -v c="$clk" -v w="$((w1 - w0))" 'BEGIN { printf "%.2f", 100 * t / c / (w / 1000) }')

# Hide the ticker from its popup menu: a right click on the strip, then the item's mnemonic.
read -r dx dy dw dh < <(xwininfo -id "$dock" | awk '
  /Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
  /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
xdotool mousemove $((dx + dw / 2)) $((dy + dh / 2))
sleep 0.3
xdotool click 3
sleep 1
xdotool key h
sleep 3
hidden="yes"
xwininfo -id "$dock" 2>/dev/null | grep -q IsViewable && hidden="no (the strip stayed on screen)"

s0=$(switches "$zpid"); w0=$(now_ms)
sleep "$hidden_seconds"
s1=$(switches "$zpid"); w1=$(now_ms)
ctx_rate=$(awk -v s="$((s1 - s0))" -v w="$((w1 - w0))" 'BEGIN { printf "%.2f", s / (w / 1000) }')

kill "$zpid" 2>/dev/null || true
wait "$zpid" 2>/dev/null || true

echo "program: $items items in a $(xdpyinfo | awk '/dimensions:/ { d = $2 } END { print d }') screen, strip ${dw}x${dh}"
echo "  headlines handed to the ticker: $(grep -c '^zarvane.ticker: Caption' "$work/zarvane.out" || true) (the first is its start text)"
echo "  start to first frame of the strip: ${first_frame} ms (target <= 300 ms)"
echo "  CPU over ${cpu_seconds} s while scrolling: ${cpu_pct}% of one core (target <= 1%)"
echo "  resident memory: $((rss / 1024)) MB (${rss} kB; target <= 60 MB)"
echo "  ticker hidden: ${hidden}; context switches, all threads: ${ctx_rate}/s over ${hidden_seconds} s"
