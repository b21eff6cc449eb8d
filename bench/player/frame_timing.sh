#!/usr/bin/env bash
# Frame-step timing and CPU use of the real player, on a private Xvfb with
# openbox:
#   bench/player/frame_timing.sh [BUILD_DIR] [SECONDS]
# For the demo character and for a 20-frame 256 x 256 shaped animation at
# 10 ms frames it reports the interval between successive frame steps minus
# the frame's duration (median and 99th percentile, ms) -- the step's own
# cost plus the frame clock's error -- and the player's CPU time per second
# of animation. Goals: median <= 0.5 ms, p99 <= 2 ms; CPU <= 1% of a core
# for the demo and <= 3% for the 10 ms animation. The same animation runs once
# more while its script downloads 10 MB from a local server again and again
# (Download File once a second, into a file): the steps must keep the same
# goals while the transfer and the file's writing go on. First it prints what the
# machine itself allows a 10 ms clock (bench_timer_wake): the player's
# figures cannot be better than those.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
SECONDS_PER_RUN=${2:-20}
PLAYER=$BUILD/src/platform/qt/vezozadore
ZPF=$BUILD/zpf
for f in "$PLAYER" "$ZPF" "$BUILD/examples/demo.zpf"; do
  [ -e "$f" ] || { echo "frame_timing: $f is missing; build first" >&2; exit 1; }
done

if [ -x "$BUILD/bench/bench_timer_wake" ]; then
  echo "This machine, a bare 10 ms clock without the player:"
  "$BUILD/bench/bench_timer_wake" 2>/dev/null | grep '^BM_' | sed 's/^/  /'
fi

exec bash "$ROOT/tests/e2e/with-xserver.sh" "$BUILD/e2e-artifacts" bash ${BENCH_TRACE:-} -c '
set -euo pipefail
PLAYER=$1 ZPF=$2 DEMO=$3 RUN_SECONDS=$4
WORK=$(mktemp -d)
trap "rm -rf $WORK" EXIT
KEEP=${BENCH_KEEP:-}

# 20 frames, 256 x 256, each a disc of another radius: the shape changes
# every step, so every step also reshapes the window.
mkdir -p "$WORK/anim"
FRAMES=""
for i in $(seq 0 19); do
  r=$((60 + i * 3))
  convert -size 256x256 xc:none -fill "#3366cc" -draw "circle 128,128 128,$((128 - r))" \
    "PNG32:$WORK/anim/f$i.png"
  FRAMES="$FRAMES${FRAMES:+,}{\"png\": \"f$i.png\", \"duration\": 1}"
done
cat >"$WORK/anim/manifest.json" <<JSON
{"animations": [{"name": "Spin", "kind": "idle", "repeat": 65535, "placement": 18,
                 "frames": [$FRAMES]}]}
JSON
"$ZPF" build "$WORK/anim/manifest.json" -o "$WORK/disc.zpf" >/dev/null

# The loopback server: 10 MB of noise (nothing to gain from compression),
# each request logged so the report can say how many downloads ran.
mkdir -p "$WORK/www"
head -c $((10 * 1024 * 1024)) /dev/urandom >"$WORK/www/ten.bin"
python3 -c "
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer((\"127.0.0.1\", 0), handler)
print(server.server_address[1], flush=True)
server.serve_forever()
" "$WORK/www" >"$WORK/port" 2>"$WORK/server.log" &
SERVER=$!
trap "kill $SERVER 2>/dev/null; rm -rf $WORK" EXIT
for _ in $(seq 1 100); do [ -s "$WORK/port" ] && break; sleep 0.05; done
PORT=$(head -n1 "$WORK/port")
cat >"$WORK/anim/manifest.json" <<JSON
{"scripts": [{"name": "Fetch", "trigger": "second", "actions": [
   {"action": "Download File", "params": ["http://127.0.0.1:$PORT/ten.bin", -1, -1,
                                          "{temp}/ten.bin"]}]}],
 "animations": [{"name": "Spin", "kind": "idle", "repeat": 65535, "placement": 18,
                 "frames": [$FRAMES]}]}
JSON
"$ZPF" build "$WORK/anim/manifest.json" -o "$WORK/disc-download.zpf" >/dev/null

cpu_ticks() { awk "{print \$14 + \$15}" "/proc/$1/stat"; }

measure() {
  local name=$1 package=$2
  local log=$WORK/$name.log
  VZ_FRAME_LOG=$log TMPDIR=$WORK "$PLAYER" "$package" >/dev/null 2>&1 &
  local pid=$!
  # Start-up: loading, the first animation and its sound; the audio device
  # closes a few seconds after the last sound, as it does on the desktop.
  sleep 5
  local t0 c0 t1 c1
  t0=$(date +%s.%N); c0=$(cpu_ticks $pid)
  sleep "$RUN_SECONDS"
  t1=$(date +%s.%N); c1=$(cpu_ticks $pid)
  kill $pid; wait $pid 2>/dev/null || true
  if [ -n "$KEEP" ]; then cp "$log" "$KEEP/"; fi
  local hz; hz=$(getconf CLK_TCK)
  python3 - "$log" "$name" "$t0" "$t1" "$c0" "$c1" "$hz" <<PY
import sys, statistics
log, name, t0, t1, c0, c1, hz = sys.argv[1:]
t0, t1, c0, c1, hz = float(t0), float(t1), int(c0), int(c1), int(hz)
rows = [tuple(map(int, l.split())) for l in open(log) if l.strip()]
late = []
for (ta, aa, fa, da), (tb, ab, fb, db) in zip(rows, rows[1:]):
    if da < 0: continue
    late.append((tb - ta) / 1000.0 - da)
late.sort()
def pct(p): return late[min(len(late) - 1, int(p / 100.0 * len(late)))]
cpu = (c1 - c0) / hz / (t1 - t0) * 100.0
print(f"{name:28s} steps {len(late):6d}  step-minus-duration median {statistics.median(late):6.3f} ms"
      f"  p99 {pct(99):6.3f} ms   CPU {cpu:5.2f}% of a core")
PY
}

measure demo "$DEMO"
measure shaped-256x256-10ms "$WORK/disc.zpf"
: >"$WORK/server.log"
measure shaped-10ms-downloading "$WORK/disc-download.zpf"
echo "  10 MB downloads served while measuring and before: $(grep -c "GET /ten.bin" "$WORK/server.log")"
' bench "$PLAYER" "$ZPF" "$BUILD/examples/demo.zpf" "$SECONDS_PER_RUN"
