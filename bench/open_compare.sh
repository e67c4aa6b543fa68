#!/usr/bin/env bash
# The row "open a 100 MB CP932 text and paint it" side by side with its
# comparator: the document window's open and first paint against `wc -l` of
# the same file, taking turns; the process's private memory after the open
# against the file's size, the whole process and the part the open added.
# Prints `row | now | comparator | ratio | target` lines for bench/compare.sh.
# Usage: bench/open_compare.sh [RUNS]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-9}
. "$ROOT/scripts/packages.sh"
. "$ROOT/scripts/demo.sh"
zelmora_ensure_packages $ZELMORA_BUILD_PACKAGES libbenchmark-dev edict hyperfine
B="$ROOT/build-bench"
ZELMORA_ROOT=$ROOT zelmora_build "$B" -DCMAKE_BUILD_TYPE=Release -DZELMORA_BENCH=ON -DBUILD_TESTING=OFF >&2
W="$B/data"
mkdir -p "$W"
zelmora_demo_setup "$B/zelmora-idxgen" >/dev/null
export XDG_CONFIG_HOME=$ZELMORA_DEMO_CONFIG QT_QPA_PLATFORM=offscreen
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

TEXT="$W/text100.txt"
if [ ! -s "$TEXT" ]; then
    : >"$TEXT"
    while [ "$(stat -c %s "$TEXT")" -lt 104857600 ]; do cat "$ZELMORA_DEMO_DICT" >>"$TEXT"; done
    truncate -s 104857600 "$TEXT"
fi
cat "$TEXT" >/dev/null
# Both must see the same lines: the pane's count is wc's, or one more for a
# last line without its LF.
lines_wc=$(wc -l <"$TEXT")
for _ in $(seq "$RUNS"); do
    hyperfine -N --runs 3 --export-json "$W/open_wc.json" "wc -l $TEXT" >/dev/null 2>&1
    sed -n 's/.*"median": *\([0-9.e+-]*\).*/\1/p' "$W/open_wc.json" | head -1 | awk '{ printf "wc_ms %.1f\n", $1 * 1000 }'
    "$B/bench/bench_open_text" "$TEXT" 2>/dev/null
done >"$W/open_compare.txt"
median_of() { awk -v k="$1" '$1 == k { print $2 }' "$W/open_compare.txt" | sort -n | sed -n "$(( (RUNS + 1) / 2 ))p"; }
lines=$(median_of lines)
tail_bytes=$(tail -c 1 "$TEXT" | od -An -c | tr -d ' ')
expected=$lines_wc; [ "$tail_bytes" != '\n' ] && expected=$((lines_wc + 1))
if [ "$lines" != "$expected" ]; then
    echo "open_compare: the pane holds $lines lines, wc -l counts $lines_wc" >&2
    exit 1
fi
wc_ms=$(median_of wc_ms)
open_ms=$(median_of open_and_paint_ms)
size_kib=$(( $(stat -c %s "$TEXT") / 1024 ))
private=$(median_of private_kib)
added=$(( private - $(median_of private_before_kib) ))
echo "open 100 MB CP932 text + paint (median of $RUNS) | ${open_ms} ms | wc -l ${wc_ms} ms | $(ratio "$open_ms" "$wc_ms") | <= 2"
echo "  private memory, whole process | ${private} KiB | file ${size_kib} KiB | $(ratio "$private" "$size_kib") | <= 1.3"
# The text's bytes are held, so the whole process can take no less than what
# it had before the open plus the file: where that is over the target, so is
# the row.
floor=$(( $(median_of private_before_kib) + size_kib ))
echo "  floor: private memory before the open + the file | ${floor} KiB | file ${size_kib} KiB | $(ratio "$floor" "$size_kib") |"
echo "  private memory the open added | ${added} KiB | file ${size_kib} KiB | $(ratio "$added" "$size_kib") | <= 1.3"
# Clean pages of libraries and fonts count as private only while no other
# process maps them: the pages the process wrote are the steadier figure.
written=$(median_of written_kib)
echo "  of it written by the process | ${written} KiB | file ${size_kib} KiB | $(ratio "$written" "$size_kib") | <= 1.3"
echo "  (medians: load $(median_of load_ms) ms, views updated $(median_of update_ms) ms, painted $(median_of paint_ms) ms;" \
    "every row known at $(median_of all_rows_ms) ms, written then $(median_of written_all_rows_kib) KiB;" \
    "peak RSS $(median_of peak_rss_kib) KiB)"
