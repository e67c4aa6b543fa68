#!/usr/bin/env bash
# A lookup over an index of many dictionaries: a word found once in each of N
# one-line dictionaries (N = 4,096 and 32,768, the most an index can name),
# so the lookup reads the descriptor for every posting. Timed against cat of
# all the dictionaries, the least a lookup that opens each of them costs.
# Target: the 32,768-dictionary lookup within 3 x cat.
# Usage: bench/many_dictionaries_bench.sh [RUNS] [BUILD_DIR]
#   BUILD_DIR holds zelmora-lookup and zelmora-idxgen (default: a Release
#   build in build-bench-many).
# Exit status: 0 the target met, 1 missed or a step failed.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-5}
. "$ROOT/scripts/packages.sh"
zelmora_ensure_packages $ZELMORA_BUILD_PACKAGES hyperfine
if [ $# -ge 2 ]; then
    B=$(cd "$2" && pwd)
else
    B=$ROOT/build-bench-many
    cmake -S "$ROOT" -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$B" --target zelmora-lookup zelmora-idxgen >/dev/null
fi
W=$B/many-dictionaries
mkdir -p "$W"
export LC_ALL=C XDG_CONFIG_HOME="$W/config"

median_us() {
    local cmd="" arg
    for arg in "$@"; do cmd+=" $(printf '%q' "$arg")"; done
    hyperfine -N -i --warmup 1 --runs "$RUNS" --output="$W/out.tmp" --export-json "$W/run.json" "$cmd" >/dev/null 2>&1
    sed -n 's/.*"median": *\([0-9.e+-]*\).*/\1/p' "$W/run.json" | head -1 | awk '{ printf "%d", $1 * 1000000 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

ok=0
printf '%12s %8s %12s %12s %8s\n' dictionaries lines lookup_us cat_us ratio
for n in 4096 32768; do
    D=$W/n$n
    if [ ! -s "$D/index/wdxindex.ini" ]; then
        rm -rf "$D"
        mkdir -p "$D/d"
        awk -v n="$n" -v dir="$D/d" 'BEGIN {
            for (i = 0; i < n; i++) {
                f = sprintf("%s/%05d.txt", dir, i)
                printf "harbour %d: a place for ships\r\n", i > f
                close(f)
            }
        }'
        # Relative names keep the command line short; the descriptor holds
        # absolute paths.
        (cd "$D" && printf 'd/%05d.txt\n' $(seq 0 $((n - 1))) > list && mapfile -t files < list &&
            "$B/zelmora-idxgen" -o index "${files[@]}" >/dev/null)
        # An index in use was built a while before; a descriptor changed
        # within the last second is parsed afresh at every read.
        sleep 2
    fi
    lines=$("$B/zelmora-lookup" --raw --dir "$D/index/" harbour | grep -c .)
    [ "$lines" = "$n" ] || { echo "expected $n lines, got $lines"; exit 1; }
    tl=$(median_us "$B/zelmora-lookup" --raw --dir "$D/index/" harbour)
    tc=$(cd "$D" && median_us xargs -a list cat)
    r=$(ratio "$tl" "$tc")
    printf '%12d %8d %12d %12d %8s\n' "$n" "$lines" "$tl" "$tc" "$r"
done
echo "target: the 32768-dictionary lookup within 3 x cat of its dictionaries: ratio $r"
awk -v r="$r" 'BEGIN { exit !(r <= 3.0) }' || ok=1
exit $ok
