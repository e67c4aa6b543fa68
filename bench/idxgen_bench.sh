#!/usr/bin/env bash
# Times zelmora-idxgen indexing the whole demo dictionary (EDICT in CP932)
# against the word count a user could run instead on the same file,
#   tr -cs 'A-Za-z0-9' '\n' < DICT | sort | uniq -c > /dev/null
# side by side in one run (the two alternate, several repetitions), and
# measures the builder's peak memory against three times the dictionary size.
# Targets: median time ratio <= 1.0; peak resident memory <= 3 x size.
# Usage: bench/idxgen_bench.sh [REPETITIONS] [DICTFILE]
# Exit status: 0 both targets met, 1 a target missed or a step failed.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
REPS=${1:-7}
ZELMORA_ROOT=$ROOT
. "$ROOT/scripts/demo.sh"
zelmora_ensure_packages $ZELMORA_BUILD_PACKAGES time || exit 1

B=$ROOT/build-bench-idxgen
cmake -S "$ROOT" -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null || exit 1
cmake --build "$B" --target zelmora-idxgen >/dev/null || exit 1
IDXGEN=$B/zelmora-idxgen

if [ $# -ge 2 ]; then
    DICT=$2
else
    zelmora_demo_dictionary || exit 1
    DICT=$ZELMORA_DEMO_DICT
fi
WORK=$(mktemp -d "$B/run.XXXXXX") || exit 1
trap 'rm -rf "$WORK"' EXIT

run_idxgen() { "$IDXGEN" -o "$WORK/index" "$DICT"; }
run_pipeline() { tr -cs 'A-Za-z0-9' '\n' <"$DICT" | sort | uniq -c >/dev/null; }

# Wall time of one run in microseconds; a fresh index folder each time.
time_us() {
    local t0 t1
    rm -rf "$WORK/index"
    t0=$(date +%s%N)
    "$@" || return 1
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000))
}
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

size=$(stat -L -c %s "$DICT")
echo "== zelmora-idxgen vs tr | sort | uniq -c on $DICT"
echo "   $(wc -l <"$DICT") lines, $size bytes; $REPS repetitions, alternating; locale ${LC_ALL:-${LANG:-POSIX}}"
# One untimed run of each puts the file in the page cache for both.
run_idxgen || exit 1
run_pipeline || exit 1

printf '%4s %14s %14s %8s\n' run idxgen_us pipeline_us ratio
ti=() tp=()
for i in $(seq "$REPS"); do
    a=$(time_us run_idxgen) || exit 1
    b=$(time_us run_pipeline) || exit 1
    ti+=("$a")
    tp+=("$b")
    printf '%4d %14d %14d %8s\n' "$i" "$a" "$b" "$(ratio "$a" "$b")"
done
mi=$(median "${ti[@]}")
mp=$(median "${tp[@]}")
r=$(ratio "$mi" "$mp")
echo "median: idxgen $mi us, pipeline $mp us, ratio $r (target <= 1.0)"

rm -rf "$WORK/index"
peak_kb=$(/usr/bin/time -f %M "$IDXGEN" -o "$WORK/index" "$DICT" 2>&1 >/dev/null | tail -1)
limit_kb=$((3 * size / 1024))
echo "peak resident memory: $peak_kb KiB; 3 x dictionary size: $limit_kb KiB;" \
    "ratio to the size $(ratio "$((peak_kb * 1024))" "$size") (target <= 3.0)"

ok=0
awk -v r="$r" 'BEGIN { exit !(r <= 1.0) }' || { echo "time target missed"; ok=1; }
[ "$peak_kb" -le "$limit_kb" ] || { echo "memory target missed"; ok=1; }
exit $ok
