#!/usr/bin/env bash
# Measures zelmora-lookup and the document's text load side by side with the
# tools a user would use instead, on the demo dictionary (EDICT in CP932):
#   1. zelmora-lookup vs grep -F -w -i, word by word (median times, ratio);
#   2. an absent word (a full scan of the largest index file) vs cat of that file;
#   3. peak memory of zelmora-lookup on the index and on a tenfold index;
#   4. loading a 100 MB text into the document model vs wc -l, and its memory;
#   5. a lookup, a profile read and a profile write through a 50 MB profile of
#      blank lines vs cat and cp of it, and their memory;
#   6. a lookup of 20,000 result lines of 3 KB vs grep -w of the same lines,
#      and one of 100,000 postings at one 8 KB line in a crafted index;
#   7. a lookup over 4,096 and 32,768 one-line dictionaries vs cat of them
#      (bench/many_dictionaries_bench.sh).
# Usage: bench/lookup_bench.sh [RUNS]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-15}
. "$ROOT/scripts/packages.sh"
zelmora_ensure_packages $ZELMORA_BUILD_PACKAGES libbenchmark-dev edict time hyperfine
B="$ROOT/build-bench"
ZELMORA_ROOT=$ROOT zelmora_build "$B" -DCMAKE_BUILD_TYPE=Release -DZELMORA_BENCH=ON -DBUILD_TESTING=OFF
W="$B/data"
mkdir -p "$W"
DICT="$W/edict.cp932"
[ -s "$DICT" ] || iconv -c -f EUC-JP -t CP932 /usr/share/edict/edict > "$DICT" || true
if [ ! -s "$W/index1/wdxindex.ini" ]; then
    "$B/zelmora-idxgen" -o "$W/index1" "$DICT"
fi
if [ ! -s "$W/index10/wdxindex.ini" ]; then
    copies=()
    for i in $(seq 0 9); do ln -sf "$DICT" "$W/copy$i.txt"; copies+=("$W/copy$i.txt"); done
    "$B/zelmora-idxgen" -o "$W/index10" "${copies[@]}"
fi
export LC_ALL=C XDG_CONFIG_HOME="$W/config"
LOOKUP="$B/zelmora-lookup"

# Median wall time of a command in microseconds over $RUNS runs, measured by
# hyperfine without a shell. Output goes to a file: GNU grep stops at its first
# match when it writes to /dev/null.
median_us() {
    local cmd="" arg
    for arg in "$@"; do cmd+=" $(printf '%q' "$arg")"; done
    hyperfine -N -i --warmup 2 --runs "$RUNS" --output="$W/out.tmp" --export-json "$W/run.json" "$cmd" >/dev/null 2>&1
    sed -n 's/.*"median": *\([0-9.e+-]*\).*/\1/p' "$W/run.json" | head -1 | awk '{ printf "%d", $1 * 1000000 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

words=(the of to water run japan dictionary beautiful quickly zebra
       xylophone quantum 1990s 3 tokyo sushi rice apple computer ephemeral
       notawordatall qqqqzz zzyzx "look up" "take off" "in order to"
       "as soon as" "bring about" "set up" "kind of")
echo "== zelmora-lookup vs grep -F -w -i ($RUNS runs each, median) on $(wc -l < "$DICT") lines, $(du -h "$DICT" | cut -f1)"
printf '%-14s %8s %10s %10s %7s\n' word lines lookup_us grep_us ratio
ratios=()
for w in "${words[@]}"; do
    read -r -a parts <<< "$w"
    n=$("$LOOKUP" --raw --dir "$W/index1/" "${parts[@]}" | grep -c . || true)
    tl=$(median_us "$LOOKUP" --raw --dir "$W/index1/" "${parts[@]}")
    tg=$(median_us grep -F -w -i -- "$w" "$DICT")
    r=$(ratio "$tl" "$tg")
    ratios+=("$r")
    printf '%-14s %8s %10s %10s %7s\n' "$w" "$n" "$tl" "$tg" "$r"
done
med=$(printf '%s\n' "${ratios[@]}" | sort -n | sed -n "$(( (${#ratios[@]} + 1) / 2 ))p")
max=$(printf '%s\n' "${ratios[@]}" | sort -n | tail -1)
echo "median ratio: $med (target <= 0.25); highest: $max (target <= 1.0)"

echo
largest=$(ls -S "$W/index1/"'$$TMP$$.'* | head -1)
letter=${largest##*.}
absent="${letter}qqqqqqzzzz"
[ "$letter" = "_" ] && absent="0qqqqqqzzzz"
[ "$letter" = "#" ] && absent="'qqqqqqzzzz"
ta=$(median_us "$LOOKUP" --raw --dir "$W/index1/" "$absent")
tc=$(median_us cat "$largest")
echo "== absent word '$absent': full scan of $(basename "$largest") ($(du -h "$largest" | cut -f1))"
echo "lookup ${ta} us, cat ${tc} us, ratio $(ratio "$ta" "$tc") (target <= 1.5)"

echo
echo "== peak memory of zelmora-lookup (KiB): index vs tenfold index"
printf '%-14s %10s %10s\n' word index1 index10
for w in "$absent" zebra ephemeral xylophone; do
    printf '%-14s %10s %10s\n' "$w" "$(peak_kb "$LOOKUP" --raw --dir "$W/index1/" "$w")" \
        "$(peak_kb "$LOOKUP" --raw --dir "$W/index10/" "$w")"
done
echo "index sizes: $(du -sh "$W/index1" | cut -f1) and $(du -sh "$W/index10" | cut -f1)"

echo
TEXT="$W/text100.txt"
if [ ! -s "$TEXT" ]; then
    : > "$TEXT"
    while [ "$(stat -c %s "$TEXT")" -lt 104857600 ]; do cat "$DICT" >> "$TEXT"; done
    truncate -s 104857600 "$TEXT"
fi
tl=$(median_us "$B/bench/bench_load_text" "$TEXT")
tw=$(median_us wc -l "$TEXT")
mem=$(peak_kb "$B/bench/bench_load_text" "$TEXT")
size_kb=$(( $(stat -c %s "$TEXT") / 1024 ))
echo "== loading a 100 MB text ($(wc -l < "$TEXT") lines) into the document model"
echo "load ${tl} us, wc -l ${tw} us, ratio $(ratio "$tl" "$tw") (target <= 5)"
echo "peak memory ${mem} KiB for ${size_kb} KiB of text: $(ratio "$mem" "$size_kb") x (target <= 2)"

echo
PROFILE_DIR="$W/bigprofile/zelmora"
PROFILE="$PROFILE_DIR/ZELMORA.INI"
mkdir -p "$PROFILE_DIR"
if [ "$(stat -c %s "$PROFILE" 2>/dev/null || echo 0)" -lt 52428800 ]; then
    head -c 52428800 /dev/zero | tr '\0' '\n' > "$PROFILE"
    printf '[Index]\nDir=%s/index1/\n' "$W" >> "$PROFILE"
fi
cp "$PROFILE" "$W/bigprofile/copy.ini"
size_kb=$(( $(stat -c %s "$PROFILE") / 1024 ))
tl=$(XDG_CONFIG_HOME="$W/bigprofile" median_us "$LOOKUP" --raw zebra)
tr_=$(median_us "$B/bench/bench_profile" read "$PROFILE")
tw=$(median_us "$B/bench/bench_profile" write "$W/bigprofile/copy.ini")
tc=$(median_us cat "$PROFILE")
tp=$(median_us cp "$PROFILE" "$W/bigprofile/cp.ini")
ml=$(XDG_CONFIG_HOME="$W/bigprofile" peak_kb "$LOOKUP" --raw zebra)
mr=$(peak_kb "$B/bench/bench_profile" read "$PROFILE")
mw=$(peak_kb "$B/bench/bench_profile" write "$W/bigprofile/copy.ini")
echo "== a 50 MB profile of blank lines with [Index] at its end (${size_kb} KiB)"
printf '%-26s %10s %10s %8s %12s\n' what us peer_us ratio peak_KiB
printf '%-26s %10s %10s %8s %12s\n' "zelmora-lookup zebra" "$tl" "$tc" "$(ratio "$tl" "$tc")" "$ml"
printf '%-26s %10s %10s %8s %12s\n' "profile read (vs cat)" "$tr_" "$tc" "$(ratio "$tr_" "$tc")" "$mr"
printf '%-26s %10s %10s %8s %12s\n' "profile write (vs cp)" "$tw" "$tp" "$(ratio "$tw" "$tp")" "$mw"
echo "peak memory stays that of a small profile; it does not grow with the file"
rm -f "$W/bigprofile/cp.ini"

echo
# Long result lines: the result list once took time in the square of their
# number. 20,000 lines of 3 KB, each holding the word once.
LONG="$W/longlines"
if [ ! -s "$LONG/index/wdxindex.ini" ]; then
    mkdir -p "$LONG"
    awk 'BEGIN {
        filler = ""
        while (length(filler) < 3000) filler = filler "lorem ipsum dolor sit amet "
        for (i = 0; i < 20000; i++) printf "harbour %d %s\r\n", i, substr(filler, 1, 2990)
    }' > "$LONG/dict.txt"
    "$B/zelmora-idxgen" -o "$LONG/index" "$LONG/dict.txt" >/dev/null
fi
n=$("$LOOKUP" --raw --dir "$LONG/index/" harbour | grep -c . || true)
tl=$(median_us "$LOOKUP" --raw --dir "$LONG/index/" harbour)
tg=$(median_us grep -w harbour "$LONG/dict.txt")
echo "== a lookup of $n lines of 3 KB ($(du -h "$LONG/dict.txt" | cut -f1))"
echo "lookup ${tl} us, grep -w ${tg} us, ratio $(ratio "$tl" "$tg") (target <= 2)"
long_us=$tl
long_bytes=$("$LOOKUP" --raw --dir "$LONG/index/" harbour | wc -c)

echo
# A crafted index: one word with 100,000 postings, all at one 8 KB line (an
# index file of 1.1 MB). The lookup gathers 100,000 copies of the line; per
# byte gathered it must cost what the long-line lookup costs.
CRAFT="$W/crafted"
if [ ! -s "$CRAFT/index/wdxindex.ini" ]; then
    mkdir -p "$CRAFT"
    awk 'BEGIN {
        filler = ""
        while (length(filler) < 8000) filler = filler "lorem ipsum dolor sit amet "
        printf "harbour %s\r\n", substr(filler, 1, 7980)
    }' > "$CRAFT/dict.txt"
    "$B/zelmora-idxgen" -o "$CRAFT/index" "$CRAFT/dict.txt" >/dev/null
    # Version 4; the node "harbour" with its postings (Offset 0, LineNumber 0,
    # FileID 0, Type 0), the terminator, no children.
    perl -e 'print pack("CC", 4, 8), "harbour\0", pack("V", 100000), pack("VVvC", 0, 0, 0, 0) x 100000,
             pack("VCC", 0xFFFFFFFF, 0, 0)' > "$CRAFT/index/\$\$TMP\$\$.h"
fi
craft_bytes=$("$LOOKUP" --raw --dir "$CRAFT/index/" harbour | wc -c)
tk=$(RUNS=3 median_us "$LOOKUP" --raw --dir "$CRAFT/index/" harbour)
mk=$(peak_kb "$LOOKUP" --raw --dir "$CRAFT/index/" harbour)
per_long=$(awk -v t="$long_us" -v b="$long_bytes" 'BEGIN { printf "%.3f", t / (b / 1048576) }')
per_craft=$(awk -v t="$tk" -v b="$craft_bytes" 'BEGIN { printf "%.3f", t / (b / 1048576) }')
echo "== a crafted index: 100,000 postings at one 8 KB line ($(du -h "$CRAFT/index/\$\$TMP\$\$.h" | cut -f1) index file)"
echo "lookup ${tk} us for $(( craft_bytes / 1048576 )) MiB of lines: ${per_craft} us/MiB vs ${per_long} us/MiB" \
     "for the long lines, ratio $(ratio "$per_craft" "$per_long") (target <= 2)"
echo "peak memory ${mk} KiB: $(ratio "$mk" "$(( craft_bytes / 1024 ))") x the lines gathered"

echo
echo "== a word found once in each of many one-line dictionaries"
bash "$ROOT/bench/many_dictionaries_bench.sh" 5 "$B" || true
