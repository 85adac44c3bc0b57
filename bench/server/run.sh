#!/usr/bin/env bash
# The update server under a burst of new installations at 200 concurrent connections (wrk, 5 s a
# run, loopback only): 1, 2 and 4 instances behind nginx on one PostgreSQL, then one instance on
# an SQLite file behind the same nginx. Every request is a new installation, so each one is
# recorded and has the message delivered (an insert that commits before the answer). wrk comes
# from one address, so nginx runs the shipped configuration with its per-address limits taken out
# and passes on the client address each request names in X-Forwarded-For (one of 65536), which
# the instances' own per-address limit counts.
set -euo pipefail
build="${1:?usage: run.sh <build-dir>}"
root=$(cd "$(dirname "$0")/../.." && pwd)
server="$build/bin/zarvane-server"
seconds="${ZARVANE_BENCH_SECONDS:-5}"
work=$(mktemp -d /tmp/zarvane-bench-server.XXXXXX)
pids=()
pg_bin=$(pg_config --bindir)
as_db_user=()
if [ "$(id -u)" -eq 0 ]; then
  # PostgreSQL refuses to run as root.
  chown nobody:nogroup "$work"
  as_db_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  "${as_db_user[@]}" "$pg_bin/pg_ctl" -D "$work/pg" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

pg_port=$(free_port)
"${as_db_user[@]}" "$pg_bin/initdb" -D "$work/pg" -U zarvane -A trust -E UTF8 --no-sync \
  --no-instructions >/dev/null
"${as_db_user[@]}" "$pg_bin/pg_ctl" -D "$work/pg" -l "$work/pg.log" -w -o \
  "-p $pg_port -k $work -c listen_addresses=127.0.0.1 -c max_connections=200" start >/dev/null
db="postgresql://zarvane@127.0.0.1:$pg_port/postgres"

mkdir "$work/definitions"
cp "$root"/server/demo/definitions/*.source "$work/definitions/"
echo "Maintenance tonight" > "$work/definitions/message.txt"

cat > "$work/burst.lua" <<'LUA'
local threads = 0
function setup(thread)
  threads = threads + 1
  thread:set("tid", threads)
end
local count = 0
function request()
  count = count + 1
  local k = string.format("%s%02d%06d", os.getenv("ZARVANE_RUN"), tid, count % 1000000)
  local client = string.format("10.%d.%d.%d", tid, count % 256, math.floor(count / 256) % 256)
  return wrk.format("GET", "/update.asp?version=100&v=100&a=BENCH&k=" .. k .. "&s=" .. k,
    {["X-Forwarded-For"] = client})
end
LUA

# Starts nginx with the shipped configuration in front of the given ports, on nginx_port.
start_nginx() {
  local port upstream=""
  port=$(free_port)
  nginx_port=$port
  for p in "$@"; do upstream+="    server 127.0.0.1:$p;\n"; done
  mkdir -p "$work/nginx"
  python3 - "$root/server/examples/nginx-zarvane-server.conf" "$work/nginx/site.conf" "$port" \
    "$upstream" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
text = re.sub(r"(    server 127\.0\.0\.1:\d+;\n)+", sys.argv[4].replace("\\n", "\n"), text)
text = text.replace("    listen 80;\n", f"    listen 127.0.0.1:{sys.argv[3]};\n")
text = re.sub(r"\n\s*limit_(req|conn) [^\n]*;", "", text)
text = text.replace("X-Forwarded-For $remote_addr;", "X-Forwarded-For $http_x_forwarded_for;")
open(sys.argv[2], "w").write(text)
PY
  local user=""
  [ "$(id -u)" -eq 0 ] && user="user root root;"
  cat > "$work/nginx/nginx.conf" <<CONF
$user
daemon off;
worker_processes 4;
worker_rlimit_nofile 16384;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 8192; }
http {
  access_log off;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  include $work/nginx/site.conf;
}
CONF
  nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" \
    >"$work/nginx/out" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.05
  done
}

start_instances() { # count db; the instances' ports in ports
  ports=()
  for _ in $(seq "$1"); do
    local port
    port=$(free_port)
    "$server" --definitions "$work/definitions" --port "$port" --db "$2" \
      --trust-proxy 127.0.0.1 > "$work/instance-$port.out" 2>&1 &
    pids+=($!)
    ports+=("$port")
  done
  for port in "${ports[@]}"; do
    for _ in $(seq 200); do grep -q listening "$work/instance-$port.out" && break; sleep 0.05; done
  done
}

stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
}

echo "server: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '  %-34s %10s %9s %9s %8s\n' "setup" "requests/s" "p50 ms" "p99 ms" "errors"
run=10
for setup in "1 postgres" "2 postgres" "4 postgres" "1 sqlite"; do
  read -r count kind <<<"$setup"
  target="$db"
  [ "$kind" = sqlite ] && target="$work/requests-$run.sqlite"
  start_instances "$count" "$target"
  start_nginx "${ports[@]}"
  out=$(ZARVANE_RUN=$run wrk -t4 -c200 -d"${seconds}s" --latency -s "$work/burst.lua" \
    "http://127.0.0.1:$nginx_port/")
  stop_all
  label="$count instance(s), $kind"
  python3 - "$label" <<PY
import re, sys
out = """$out"""
if not re.search(r"Requests/sec", out):
    sys.exit(f"wrk: {out}")
def ms(text):
    value, unit = re.match(r"([\d.]+)(us|ms|s|m)", text).groups()
    return float(value) * {"us": 0.001, "ms": 1, "s": 1000, "m": 60000}[unit]
rps = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
p50 = ms(re.search(r"^\s+50%\s+(\S+)", out, re.M).group(1))
p99 = ms(re.search(r"^\s+99%\s+(\S+)", out, re.M).group(1))
bad = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
errors = int(bad.group(1)) if bad else 0
socket = re.search(r"Socket errors: (.*)", out)
print(f"  {sys.argv[1]:34} {rps:10.0f} {p50:9.2f} {p99:9.2f} {errors:8d}" +
      (f"  socket errors: {socket.group(1)}" if socket else ""))
PY
  run=$((run + 1))
done
echo "server: load average $(cut -d' ' -f1-3 /proc/loadavg)"
