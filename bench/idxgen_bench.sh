#!/usr/bin/env bash
# Times zelmora-idxgen against what a user could run instead on the same file,
# side by side in one run (the two alternate, several repetitions), and
# measures its peak resident memory against the dictionary's size.
#
# The dictionaries: the demo dictionary (EDICT in CP932), a 44 MiB list of
# distinct words one per line and 45 MiB of random eight-letter words, the two
# word lists made by bench/make_word_list.cpp (the same bytes on every run).
# On each of them the targets are
#   time:   median at most 2 x `sort -u` of the dictionary's words, that is of
#           `tr -cs 'A-Za-z0-9' '\n' < DICT` (made before the timing), sorted
#           in the C locale;
#   memory: peak resident memory at most 4 x the dictionary's size.
# On EDICT also the word count a user could run instead,
#   tr -cs 'A-Za-z0-9' '\n' < DICT | sort | uniq -c > /dev/null
# with the targets: median time ratio <= 1.0; peak memory <= 3 x the size.
#
# Usage: bench/idxgen_bench.sh [REPETITIONS] [DICTFILE...]
#   DICTFILE... replaces the three dictionaries (the 2 x and 4 x targets).
# Exit status: 0 every target met, 1 a target missed or a step failed.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
REPS=${1:-5}
ZELMORA_ROOT=$ROOT
. "$ROOT/scripts/demo.sh"
zelmora_ensure_packages $ZELMORA_BUILD_PACKAGES time || exit 1

B=$ROOT/build-bench-idxgen
cmake -S "$ROOT" -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null || exit 1
cmake --build "$B" --target zelmora-idxgen >/dev/null || exit 1
IDXGEN=$B/zelmora-idxgen

WORK=$(mktemp -d "$B/run.XXXXXX") || exit 1
trap 'rm -rf "$WORK"' EXIT

edict=
if [ $# -ge 2 ]; then
    shift
    dicts=("$@")
else
    zelmora_demo_dictionary || exit 1
    edict=$ZELMORA_DEMO_DICT
    # The word lists are made again only when their maker changed.
    LISTS=$B/word-lists
    mkdir -p "$LISTS" || exit 1
    "${CXX:-c++}" -O2 -std=c++20 -o "$LISTS/make_word_list.new" "$ROOT/bench/make_word_list.cpp" || exit 1
    if ! cmp -s "$LISTS/make_word_list.new" "$LISTS/make_word_list" || [ ! -s "$LISTS/random-45MiB.txt" ]; then
        mv "$LISTS/make_word_list.new" "$LISTS/make_word_list" || exit 1
        "$LISTS/make_word_list" distinct $((44 << 20)) >"$LISTS/distinct-44MiB.txt" || exit 1
        "$LISTS/make_word_list" random $((45 << 20)) >"$LISTS/random-45MiB.txt" || exit 1
    fi
    dicts=("$edict" "$LISTS/distinct-44MiB.txt" "$LISTS/random-45MiB.txt")
fi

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
within() { awk -v r="$1" -v t="$2" 'BEGIN { exit !(r <= t) }'; }

run_idxgen() { "$IDXGEN" -o "$WORK/index" "$DICT"; }
run_sort() { LC_ALL=C sort -u "$WORK/words" >/dev/null; }
run_count() { tr -cs 'A-Za-z0-9' '\n' <"$DICT" | sort | uniq -c >/dev/null; }

# compare NAME PEER: prints the table, sets r to the median ratio.
compare() {
    local name=$1 peer=$2 a b i ti=() tp=()
    printf '%4s %14s %14s %8s\n' run idxgen_us "${name}_us" ratio
    for i in $(seq "$REPS"); do
        a=$(time_us run_idxgen) || return 1
        b=$(time_us "$peer") || return 1
        ti+=("$a")
        tp+=("$b")
        printf '%4d %14d %14d %8s\n' "$i" "$a" "$b" "$(ratio "$a" "$b")"
    done
    r=$(ratio "$(median "${ti[@]}")" "$(median "${tp[@]}")")
    echo "median: idxgen $(median "${ti[@]}") us, $name $(median "${tp[@]}") us, ratio $r"
}

echo "$(nproc) processors; sort uses up to 8 of them, zelmora-idxgen up to 2 (index files made ahead)"
ok=0
summary=()
for DICT in "${dicts[@]}"; do
    size=$(stat -L -c %s "$DICT") || exit 1
    echo
    echo "== $DICT: $(wc -l <"$DICT") lines, $size bytes; $REPS repetitions, alternating"
    LC_ALL=C tr -cs 'A-Za-z0-9' '\n' <"$DICT" >"$WORK/words" || exit 1
    # One untimed run of each puts the files in the page cache for both.
    run_idxgen || exit 1
    run_sort || exit 1

    echo "-- against LC_ALL=C sort -u of its $(wc -l <"$WORK/words") words (target <= 2.0)"
    compare sort run_sort || exit 1
    time_ratio=$r
    within "$r" 2.0 || { echo "time target missed"; ok=1; }

    rm -rf "$WORK/index"
    peak_kb=$(/usr/bin/time -f %M "$IDXGEN" -o "$WORK/index" "$DICT" 2>&1 >/dev/null | tail -1)
    mem_ratio=$(ratio "$((peak_kb * 1024))" "$size")
    echo "peak resident memory: $peak_kb KiB, $mem_ratio x the size (target <= 4.0)"
    within "$mem_ratio" 4.0 || { echo "memory target missed"; ok=1; }
    summary+=("$(printf '%-24s time %s x sort -u (<= 2.0), memory %s x size (<= 4.0)' \
        "$(basename "$DICT")" "$time_ratio" "$mem_ratio")")

    if [ "$DICT" = "$edict" ]; then
        echo "-- against tr | sort | uniq -c, locale ${LC_ALL:-${LANG:-POSIX}} (target <= 1.0)"
        compare count run_count || exit 1
        within "$r" 1.0 || { echo "time target missed"; ok=1; }
        within "$mem_ratio" 3.0 || { echo "memory target (3 x the size) missed"; ok=1; }
        summary+=("$(printf '%-24s time %s x tr | sort | uniq -c (<= 1.0), memory %s x size (<= 3.0)' \
            "$(basename "$DICT")" "$r" "$mem_ratio")")
    fi
done

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
exit $ok
