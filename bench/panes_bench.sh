#!/usr/bin/env bash
# Measures the panes on the demo dictionary (EDICT in CP932):
#   1. a paint at the end of a 1,000,000-line text against one at its top
#      (Google Benchmark; target: at most 2 x);
#   2. double-clicks on words of the sample text, from the click to the result
#      pane painted (target: <= 50 ms up to 1,000 lines; "the" and the other
#      long lists <= 200 ms, with the event loop's latency meanwhile);
#   3. a 100 MB text opened and its first screen painted, against wc -l
#      (target: <= 5 x) and its peak memory against the file (target: <= 2 x);
#      a stop asked during its load, to the load's end (target: <= 100 ms).
# The paints and the open run with long lines wrapped (the default) and again
# with wrapping off.
# Usage: bench/panes_bench.sh [RUNS]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-9}
. "$ROOT/scripts/packages.sh"
. "$ROOT/scripts/demo.sh"
zelmora_ensure_packages $ZELMORA_BUILD_PACKAGES libbenchmark-dev edict time hyperfine
B="$ROOT/build-bench"
ZELMORA_ROOT=$ROOT zelmora_build "$B" -DCMAKE_BUILD_TYPE=Release -DZELMORA_BENCH=ON -DBUILD_TESTING=OFF
W="$B/data"
mkdir -p "$W"
zelmora_demo_setup "$B/zelmora-idxgen" >/dev/null
export XDG_CONFIG_HOME=$ZELMORA_DEMO_CONFIG QT_QPA_PLATFORM=offscreen
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# The demo's profile with wrapping off.
NOWRAP="$W/nowrap-config"
rm -rf "$NOWRAP" && cp -r "$ZELMORA_DEMO_CONFIG" "$NOWRAP"
printf '[Option]\nWrap=0\n' >>"$NOWRAP/zelmora/ZELMORA.INI"

for config in "$ZELMORA_DEMO_CONFIG" "$NOWRAP"; do
    mode=wrapped; [ "$config" = "$NOWRAP" ] && mode="not wrapped"
    echo "== a paint at the top and at the end of a 1,000,000-line text ($mode)"
    XDG_CONFIG_HOME=$config "$B/bench/bench_panes" --benchmark_repetitions="$RUNS" \
        --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$W/paint.csv"
    top=$(awk -F, '/BM_PaintAtTop_median/ { print $3 }' "$W/paint.csv")
    end=$(awk -F, '/BM_PaintAtEnd_median/ { print $3 }' "$W/paint.csv")
    echo "top ${top} us, end ${end} us (median of $RUNS): end/top $(ratio "$end" "$top") (target <= 2)"
done

echo
echo "== double-click to painted results on $(basename "$ZELMORA_DEMO_SAMPLE") ($RUNS runs each)"
echo "   (inputs: key presses posted every 2 ms that reached the pane during the lookup;"
echo "    input_lag_ms: the longest wait of one; turns: turns of the event loop during the"
echo "    lookup; max_gap_ms: the longest time between two turns, the click and the painted"
echo "    results counted as turns: the longest the window went without handling input)"
"$B/bench/bench_pane_lookup" "$ZELMORA_DEMO_SAMPLE" "$RUNS" \
    harbour lantern dictionary iron word light the of to 2>/dev/null
echo "targets: median <= 50 ms up to 1,000 lines; <= 200 ms for the long lists"

echo
TEXT="$W/text100.txt"
if [ ! -s "$TEXT" ]; then
    : >"$TEXT"
    while [ "$(stat -c %s "$TEXT")" -lt 104857600 ]; do cat "$ZELMORA_DEMO_DICT" >>"$TEXT"; done
    truncate -s 104857600 "$TEXT"
fi
# wc -l and the open take turns, so that both see the same load on the machine.
cat "$TEXT" >/dev/null
for config in "$ZELMORA_DEMO_CONFIG" "$NOWRAP"; do
    mode=wrapped; [ "$config" = "$NOWRAP" ] && mode="not wrapped"
    for _ in $(seq "$RUNS"); do
        hyperfine -N --runs 3 --export-json "$W/wc.json" "wc -l $TEXT" >/dev/null 2>&1
        sed -n 's/.*"median": *\([0-9.e+-]*\).*/\1/p' "$W/wc.json" | head -1 | awk '{ printf "wc_ms %.1f\n", $1 * 1000 }'
        XDG_CONFIG_HOME=$config "$B/bench/bench_open_text" "$TEXT" 2>/dev/null
    done >"$W/open_runs.txt"
    median_of() { awk -v k="$1" '$1 == k { print $2 }' "$W/open_runs.txt" | sort -n | sed -n "$(( (RUNS + 1) / 2 ))p"; }
    wc_ms=$(median_of wc_ms)
    open_med=$(median_of open_and_paint_ms)
    XDG_CONFIG_HOME=$config "$B/bench/bench_open_text" "$TEXT" 2>/dev/null >"$W/open.txt"
    peak=$(awk '/^peak_rss_kib/ { print $2 }' "$W/open.txt")
    base=$(awk '/^peak_rss_before_kib/ { print $2 }' "$W/open.txt")
    size_kb=$(( $(stat -c %s "$TEXT") / 1024 ))
    echo
    echo "== a 100 MB text ($(wc -l <"$TEXT") lines, $mode) opened in a document window and its first screen painted"
    echo "open and paint ${open_med} ms (median), wc -l ${wc_ms} ms: ratio $(ratio "$open_med" "$wc_ms") (target <= 5)"
    echo "   of which (medians): load $(median_of load_ms) ms, views updated $(median_of update_ms) ms," \
        "first screen painted $(median_of paint_ms) ms"
    echo "peak memory ${peak} KiB (${base} KiB before the open) for ${size_kb} KiB of text:" \
        "$(ratio "$peak" "$size_kb") x, the text alone $(ratio "$((peak - base))" "$size_kb") x (target <= 2)"
    echo "a stop asked during the load (Esc, close, quit) ended it in $(median_of stop_ms) ms (median; target <= 100)"
done
