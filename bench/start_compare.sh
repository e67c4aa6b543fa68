#!/usr/bin/env bash
# Row 4 of bench/compare.sh on its own, measured the same way: the start of
# zelmora (a profile of its own pointing at the demo index, no text) to its
# first painted window against a minimal Qt Widgets window, both under an
# Xvfb of their own, timed by bench/first_paint from outside (X DAMAGE), the
# programs taking turns. More than one zelmora may be given (a build from
# before a change and one from after it): each is timed in the same rounds.
#
# Usage: bench/start_compare.sh [ROUNDS] [ZELMORA...]
#   ROUNDS   runs of each program (default 21)
#   ZELMORA  the programs to time (default build-bench/zelmora)
# Prints the median microseconds of each and its ratio to the minimal window;
# exit status 1 when the first one misses the target (<= 1.2).
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
ROUNDS=${1:-21}
shift $(($# > 0 ? 1 : 0))
ZELMORA_ROOT=$ROOT
. "$ROOT/scripts/packages.sh"
. "$ROOT/scripts/demo.sh"

B=$ROOT/build-bench
ZELMORA_ROOT=$ROOT zelmora_build "$B" -DCMAKE_BUILD_TYPE=Release -DZELMORA_BENCH=ON -DBUILD_TESTING=OFF >/dev/null || exit 1
zelmora_demo_setup "$B/zelmora-idxgen" >/dev/null 2>&1 || exit 1
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=("$B/zelmora")
W=$B/compare
mkdir -p "$W" || exit 1

median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

display=
for n in $(seq 150 250); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free display number" >&2; exit 1; }
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$W/xvfb-start.log" 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
[ -e "/tmp/.X11-unix/X$display" ] || { echo "no Xvfb display" >&2; exit 1; }

# A profile of its own for each program, as compare.sh makes it.
declare -a configs times
for i in "${!programs[@]}"; do
    configs[i]=$W/start-config-$i
    zelmora_set_index_dir "${configs[i]}/zelmora/ZELMORA.INI" "$ZELMORA_DEMO_INDEX"
    times[i]=""
done
peer=()
for _ in $(seq "$ROUNDS"); do
    for i in "${!programs[@]}"; do
        t=$(DISPLAY=:$display XDG_CONFIG_HOME=${configs[i]} XDG_RUNTIME_DIR=$W "$B/bench/first_paint" "${programs[i]}" 2>/dev/null)
        times[i]+=" $t"
    done
    peer+=("$(DISPLAY=:$display XDG_RUNTIME_DIR=$W "$B/bench/first_paint" "$B/bench/minimal_window" 2>/dev/null)")
done
p=$(median "${peer[@]}")
echo "minimal window: $p us"
status=0
for i in "${!programs[@]}"; do
    # shellcheck disable=SC2086
    m=$(median ${times[i]})
    r=$(ratio "$m" "$p")
    echo "${programs[i]}: $m us, ratio $r (target <= 1.2)"
    [ "$i" -ne 0 ] || awk -v r="$r" 'BEGIN { exit !(r <= 1.2) }' || status=1
done
exit $status
