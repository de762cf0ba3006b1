#!/usr/bin/env bash
# How long the program takes to end once its main window is closed: right after the start and
# after a session with the template preview and the log viewer, each run several times under
# Xvfb. Prints, per run, the milliseconds from the close to each step of the end and to the
# process's end, then the median and the largest of those ends per mode. The program switches the
# graphics driver's shader disk cache off; MESA_SHADER_CACHE_DISABLE=false in the environment
# keeps it on, as it was before. BUSY processes that spin meanwhile stand for a busy machine.
# Usage: quit_trace.sh [BUILD_DIR] [RUNS] [BUSY]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
runs=${2:-5}
busy=${3:-0}
if [ "${QUIT_TRACE_INSIDE:-}" != 1 ]; then
  # The preview's browser engine refuses to start as root without this.
  [ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
  QUIT_TRACE_INSIDE=1 QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$runs" "$busy"
fi
runtime=$(mktemp -d)
spinners=()
trap 'kill "${spinners[@]}" 2>/dev/null || true; rm -rf "$runtime"' EXIT
for _ in $(seq 1 "$busy"); do
  (while :; do :; done) &
  spinners+=($!)
done
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
printf '%-8s %6s %12s %17s %17s %8s\n' mode run window-gone program-returned application-gone ended
summary=""
for mode in start session; do
  for run in $(seq 1 "$runs"); do
    out=$("$build/bench/quit_trace" "$mode" 2>/dev/null)
    ended=$(date +%s%3N)
    at() { sed -n "s/^$1 //p" <<<"$out"; }
    close=$(at close)
    printf '%-8s %6s %12s %17s %17s %8s\n' "$mode" "$run" $(($(at window-gone) - close)) \
      $(($(at program-returned) - close)) $(($(at application-gone) - close)) $((ended - close))
    summary+="$mode $((ended - close))"$'\n'
  done
done
for mode in start session; do
  sort -n -k2 <<<"$(grep "^$mode " <<<"$summary")" |
    awk -v mode="$mode" '{ v[NR] = $2 } END { printf "%s: median %d ms, largest %d ms to the end\n", mode, v[int((NR + 1) / 2)], v[NR] }'
done
