#!/usr/bin/env bash
# The lookup rows of the speed table, side by side in one run, on the demo
# dictionary (EDICT in CP932):
#   1. words whose lines are mostly hidden (inside parentheses): n, 1, uk, 3,
#      zelmora-lookup --raw against cat of the dictionary (target <= 0.1),
#      each with its floor (bench/postings_floor.cpp) beside it;
#   2. zelmora-lookup zebra and the (UTF-8 output) against the same with --raw
#      (targets <= 1.2 and <= 1.3) and against SQLite FTS5 MATCH on the same
#      lines through the sqlite3 shell (target <= 0.5);
#   3. a double-click on "zebra" to the result pane painted (bench_pane_lookup)
#      against zelmora-lookup zebra (target <= 2).
# The commands of a row take turns: ROUNDS rounds of a few runs each, the
# median of the round medians. The outputs compared are checked first.
# Prints one line a row: row | now | comparator | ratio | target.
# Usage: bench/lookup_compare.sh [ROUNDS] [BUILD_DIR]
#   BUILD_DIR holds zelmora-lookup and bench/bench_pane_lookup (default: the
#   Release build build-bench, built first).
# Exit status: 0 every target met, 1 one missed or a check failed.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
ROUNDS=${1:-7}
. "$ROOT/scripts/packages.sh"
. "$ROOT/scripts/demo.sh"
zelmora_ensure_packages $ZELMORA_BUILD_PACKAGES $ZELMORA_BENCH_PACKAGES
if [ $# -ge 2 ]; then
    B=$(cd "$2" && pwd)
else
    B=$ROOT/build-bench
    ZELMORA_ROOT=$ROOT zelmora_build "$B" -DCMAKE_BUILD_TYPE=Release -DZELMORA_BENCH=ON -DBUILD_TESTING=OFF
fi
LOOKUP=$B/zelmora-lookup
W=$B/data/lookup-compare
mkdir -p "$W"
zelmora_demo_setup "$B/zelmora-idxgen" >/dev/null
DICT=$ZELMORA_DEMO_DICT
export LC_ALL=C XDG_CONFIG_HOME=$ZELMORA_DEMO_CONFIG QT_QPA_PLATFORM=offscreen

# The peer: an FTS5 table of the same lines in UTF-8, made once per dictionary.
DB=$W/edict-fts5.db
stamp="$(zelmora_file_stamp "$DICT")"
if [ ! -s "$DB" ] || [ "$(cat "$W/fts5.stamp" 2>/dev/null)" != "$stamp" ]; then
    echo "Building the FTS5 table of $(basename "$DICT") ..." >&2
    rm -f "$DB" "$W/fts5.stamp"
    iconv -f CP932 -t UTF-8 "$DICT" >"$W/dict-utf8.txt"
    # ASCII mode: one line a row, no quoting; the unit separator occurs in no line.
    sqlite3 "$DB" <<EOF
CREATE VIRTUAL TABLE d USING fts5(line);
.mode ascii
.separator "\037" "\n"
.import $W/dict-utf8.txt d
EOF
    rm -f "$W/dict-utf8.txt"
    echo "$stamp" >"$W/fts5.stamp"
fi

failed=0
# Median wall time in microseconds of each command (given as one shell-quoted
# string each), the commands taking turns for ROUNDS rounds. Sets MEDIANS.
measure() {
    local r i cmds=("$@")
    local -a rounds=()
    for ((r = 0; r < ROUNDS; r++)); do
        for ((i = 0; i < ${#cmds[@]}; i++)); do
            # Output to a file: a command writing to /dev/null may take short cuts.
            hyperfine -N -i --warmup 1 --runs 5 --output="$W/out.tmp" --export-json "$W/run.json" "${cmds[i]}" \
                >/dev/null 2>&1
            rounds[i]+="$(sed -n 's/.*"median": *\([0-9.e+-]*\).*/\1/p' "$W/run.json" | head -1 |
                awk '{ printf "%d", $1 * 1000000 }') "
        done
    done
    MEDIANS=()
    for ((i = 0; i < ${#cmds[@]}; i++)); do
        MEDIANS+=("$(printf '%s\n' ${rounds[i]} | sort -n | sed -n "$(( (ROUNDS + 1) / 2 ))p")")
    done
}
ms() { awk -v u="$1" 'BEGIN { printf "%.2f ms", u / 1000 }'; }
# row | now | comparator | ratio | target; a missed target fails the run.
row() {
    local name=$1 now=$2 peer=$3 peerName=$4 target=$5 ratio
    ratio=$(awk -v a="$now" -v b="$peer" 'BEGIN { printf "%.3f", a / b }')
    if ! awk -v r="$ratio" -v t="$target" 'BEGIN { exit !(r <= t) }'; then
        failed=1
    fi
    echo "$name | $(ms "$now") | $peerName $(ms "$peer") | $ratio | <= $target"
}
q() { printf '%q ' "$@"; }

echo "== checks"
# UTF-8 output is the raw output converted, CR LF as LF.
for w in n 1 uk 3 zebra the; do
    if ! cmp -s <("$LOOKUP" --raw "$w" | iconv -f CP932 -t UTF-8 | sed 's/\r$//') <("$LOOKUP" "$w"); then
        echo "FAILED: zelmora-lookup $w and --raw $w differ" >&2
        failed=1
    fi
done
# FTS5 finds every line that holds the word, Zelmora leaves out the ones where
# it stands only inside parentheses: Zelmora's lines are FTS5's, less those.
for w in zebra the; do
    "$LOOKUP" "$w" | sort >"$W/zelmora.txt"
    sqlite3 -readonly "$DB" "SELECT line FROM d WHERE d MATCH '$w';" | sort >"$W/fts5.txt"
    extra=$(comm -23 "$W/zelmora.txt" "$W/fts5.txt" | wc -l)
    echo "$w: zelmora-lookup $(wc -l <"$W/zelmora.txt") lines, FTS5 $(wc -l <"$W/fts5.txt") lines," \
        "lines of Zelmora's not in FTS5's: $extra"
    [ "$extra" = 0 ] || failed=1
done
text=$W/zebra-text.txt
printf 'A zebra in the lamplight.\n' | cat - "$ZELMORA_DEMO_SAMPLE" >"$text"

echo
echo "== rows (median of $ROUNDS rounds of 5 runs, commands in turn)"
echo "row | now | comparator | ratio | target"
# Each beside its floor: postings_floor, started as zelmora-lookup is, walks
# the index to the word and reads its postings, and does nothing else. The
# format keeps a word's postings in its node with no count or size to skip
# by, so no lookup of the word can take less; where the floor itself is over
# the target, so is the row.
for w in n 1 uk 3; do
    measure "$(q "$LOOKUP" --raw "$w")" "$(q cat "$DICT")" "$(q "$B/bench/postings_floor" "$ZELMORA_DEMO_INDEX" "$w")"
    lines=$("$LOOKUP" --raw "$w" | wc -l)
    row "hidden lines: zelmora-lookup --raw $w ($lines lines)" "${MEDIANS[0]}" "${MEDIANS[1]}" \
        "cat of the dictionary" 0.1
    read -r shown hidden < <("$B/bench/postings_floor" "$ZELMORA_DEMO_INDEX" "$w")
    if [ "$shown" != "$lines" ]; then
        echo "FAILED: postings_floor finds $shown shown postings of $w, zelmora-lookup $lines lines" >&2
        failed=1
    fi
    echo "  floor: the index walk and the $((shown + hidden)) postings alone | $(ms "${MEDIANS[2]}") |" \
        "cat $(ms "${MEDIANS[1]}") | $(awk -v a="${MEDIANS[2]}" -v b="${MEDIANS[1]}" 'BEGIN { printf "%.3f", a / b }') |"
done
for w in zebra the; do
    measure "$(q "$LOOKUP" "$w")" "$(q "$LOOKUP" --raw "$w")" \
        "$(q sqlite3 -readonly "$DB" "SELECT line FROM d WHERE d MATCH '$w';")"
    target=1.2
    [ "$w" = the ] && target=1.3
    row "zelmora-lookup $w (UTF-8)" "${MEDIANS[0]}" "${MEDIANS[1]}" "--raw" "$target"
    row "zelmora-lookup $w (UTF-8)" "${MEDIANS[0]}" "${MEDIANS[2]}" "FTS5 MATCH '$w'" 0.5
done
# The pane benchmark times its double-clicks itself; the CLI's rounds take
# turns with its runs.
gui=()
cli=()
rounds=$ROUNDS
ROUNDS=1
for ((r = 0; r < rounds; r++)); do
    gui+=("$("$B/bench/bench_pane_lookup" "$text" 9 zebra 2>/dev/null | awk '$1 == "zebra" { printf "%d", $3 * 1000 }')")
    measure "$(q "$LOOKUP" zebra)"
    cli+=("${MEDIANS[0]}")
done
ROUNDS=$rounds
mid=$(( (ROUNDS + 1) / 2 ))
row "double-click to results painted, zebra" "$(printf '%s\n' "${gui[@]}" | sort -n | sed -n "${mid}p")" \
    "$(printf '%s\n' "${cli[@]}" | sort -n | sed -n "${mid}p")" "zelmora-lookup zebra" 2
exit "$failed"
