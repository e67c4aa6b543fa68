#!/usr/bin/env bash
# Loading a 100 MB UTF-8 text converted to CP932, side by side with loading
# the same text already in CP932 and with wc -l: time and peak memory. The
# text is EDICT (Japanese and English) in UTF-8, repeated to 100 MB.
# Usage: bench/text_encoding_bench.sh [RUNS]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-5}
. "$ROOT/scripts/packages.sh"
zelmora_ensure_packages $ZELMORA_BUILD_PACKAGES libbenchmark-dev edict time hyperfine
B="$ROOT/build-bench"
ZELMORA_ROOT=$ROOT zelmora_build "$B" -DCMAKE_BUILD_TYPE=Release -DZELMORA_BENCH=ON -DBUILD_TESTING=OFF
W="$B/data"
mkdir -p "$W"
export LC_ALL=C

UTF8="$W/text100-utf8.txt"
CP932="$W/text100-cp932.txt"
if [ ! -s "$UTF8" ]; then
    iconv -c -f EUC-JP -t UTF-8 /usr/share/edict/edict > "$W/edict.utf8" || true
    : > "$UTF8"
    while [ "$(stat -c %s "$UTF8")" -lt 104857600 ]; do cat "$W/edict.utf8" >> "$UTF8"; done
    # Cut after a line end, so that the cut splits no character.
    head -c 104857600 "$UTF8" | sed '$d' > "$UTF8.tmp" && mv "$UTF8.tmp" "$UTF8"
fi
[ -s "$CP932" ] || iconv -c -f UTF-8 -t CP932 "$UTF8" > "$CP932" || true

median_us() {
    local cmd="" arg
    for arg in "$@"; do cmd+=" $(printf '%q' "$arg")"; done
    hyperfine -N -i --warmup 1 --runs "$RUNS" --output="$W/out.tmp" --export-json "$W/run.json" "$cmd" >/dev/null 2>&1
    sed -n 's/.*"median": *\([0-9.e+-]*\).*/\1/p' "$W/run.json" | head -1 | awk '{ printf "%d", $1 * 1000000 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

# An English text as today's files write it: the sample story with curly
# apostrophes and quotes and em dashes, repeated to 100 MB.
ENGLISH="$W/text100-english-utf8.txt"
if [ ! -s "$ENGLISH" ]; then
    sed -e "s/'/\xE2\x80\x99/g" -e 's/"\([^"]*\)"/\xE2\x80\x9C\1\xE2\x80\x9D/g' -e 's/ - / \xE2\x80\x94 /g' \
        "$ROOT/res/sample/the-lamplighters-dictionary.txt" > "$W/english.utf8"
    : > "$ENGLISH"
    while [ "$(stat -c %s "$ENGLISH")" -lt 104857600 ]; do cat "$W/english.utf8" >> "$ENGLISH"; done
fi

LOAD="$B/bench/bench_load_text"
size_kb=$(( $(stat -c %s "$UTF8") / 1024 ))
echo "== loading $size_kb KiB of UTF-8 text ($(wc -l < "$UTF8") lines) converted to CP932"
t_conv=$(median_us "$LOAD" --detect "$UTF8")
t_cp932=$(median_us "$LOAD" "$CP932")
t_wc=$(median_us wc -l "$UTF8")
echo "converted load ${t_conv} us; the same text in CP932 ${t_cp932} us (ratio $(ratio "$t_conv" "$t_cp932")); wc -l ${t_wc} us (ratio $(ratio "$t_conv" "$t_wc"))"
m_conv=$(peak_kb "$LOAD" --detect "$UTF8")
m_cp932=$(peak_kb "$LOAD" "$CP932")
echo "peak memory: converted ${m_conv} KiB for ${size_kb} KiB of file: $(ratio "$m_conv" "$size_kb") x (target <= 2);" \
    "CP932 load ${m_cp932} KiB"
echo "detection on a CP932 file: $(median_us "$LOAD" --detect "$CP932") us against ${t_cp932} us without it"

size_kb=$(( $(stat -c %s "$ENGLISH") / 1024 ))
echo "== loading $size_kb KiB of English UTF-8 text with curly quotes converted to CP932"
t_conv=$(median_us "$LOAD" --detect "$ENGLISH")
t_raw=$(median_us "$LOAD" "$ENGLISH")
echo "converted load ${t_conv} us; the same bytes loaded unconverted ${t_raw} us (ratio $(ratio "$t_conv" "$t_raw"))"
m_conv=$(peak_kb "$LOAD" --detect "$ENGLISH")
echo "peak memory: converted ${m_conv} KiB for ${size_kb} KiB of file: $(ratio "$m_conv" "$size_kb") x (target <= 2)"
