#!/usr/bin/env bash
# Every row of the speed table in one run: zelmora against what a user or an
# engineer would run instead, on the demo dictionary (EDICT in CP932), the
# commands of a row alternating round by round, each row's median ratio
# printed against its target.
#
#   1 lookup of words whose lines are mostly hidden ("n", "1", "uk", "3")
#     vs `cat` of the dictionary                              target <= 0.1
#   2 zelmora-lookup zebra (UTF-8) vs --raw                   target <= 1.2
#     vs SQLite FTS5 MATCH 'zebra' through the sqlite3 shell  target <= 0.5
#   3 zelmora-lookup the (UTF-8) vs --raw                     target <= 1.3
#     vs FTS5 MATCH 'the'                                     target <= 0.5
#   4 start of zelmora to its first painted window vs a minimal Qt Widgets
#     window (bench/minimal_window), both under Xvfb, timed by
#     bench/first_paint from outside (X DAMAGE)               target <= 1.2
#   5 double-click to painted results       bench/lookup_compare.sh, if there
#   6 open a 100 MB CP932 text and paint it bench/open_compare.sh, if there
#   7 load a 100 MB UTF-8 text vs iconv     bench/encoding_compare.sh, if there
#   8 zelmora-idxgen on EDICT vs `tr -cs A-Za-z '\n' < D | LC_ALL=C sort -u`
#                                                             target <= 0.5
# The compared commands are checked to give the same lines first: the UTF-8
# output against --raw converted with iconv (exactly), and both against the
# FTS5 query's lines and `grep -F -w -i` (sorted; zelmora leaves out the lines
# where the word stands only inside parentheses, so it may show fewer, never
# a line the others lack).
#
# Usage: bench/compare.sh [ROUNDS]
# Exit status: 0 every target met, 1 a target missed, a check or a step failed.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
ROUNDS=${1:-7}
ZELMORA_ROOT=$ROOT
. "$ROOT/scripts/packages.sh"
. "$ROOT/scripts/demo.sh"
zelmora_ensure_packages $ZELMORA_BUILD_PACKAGES $ZELMORA_BENCH_PACKAGES || exit 1

B=$ROOT/build-bench
ZELMORA_ROOT=$ROOT zelmora_build "$B" -DCMAKE_BUILD_TYPE=Release -DZELMORA_BENCH=ON -DBUILD_TESTING=OFF >/dev/null || exit 1
zelmora_demo_setup "$B/zelmora-idxgen" >/dev/null 2>&1 || exit 1
DICT=$ZELMORA_DEMO_DICT
INDEX=$ZELMORA_DEMO_INDEX
LOOKUP=$B/zelmora-lookup
IDXGEN=$B/zelmora-idxgen
W=$B/compare
mkdir -p "$W" || exit 1
export LC_ALL=C

failed=0
summary=()
fail() { echo "FAILED: $*"; failed=1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }
# row NAME OURS_US PEER_US TARGET: one line of the summary.
row() {
    local r met=met
    r=$(ratio "$2" "$3")
    awk -v r="$r" -v t="$4" 'BEGIN { exit !(r <= t) }' || { met=MISSED; failed=1; }
    summary+=("$(printf '%-44s %10.0f %10.0f %7s %6s  %s' "$1" "$2" "$3" "$r" "<= $4" "$met")")
    printf '  %s: %s us vs %s us, ratio %s (target <= %s) %s\n' "$1" "$2" "$3" "$r" "$4" "$met"
}

# Median wall time in microseconds of each command, the commands taking
# turns: every round runs each of them three times through hyperfine (no
# shell, unless the command is given as "sh:..."). Sets the array times.
interleaved_us() {
    local -a all=() cmds=("$@") args
    local i round c
    for i in "${!cmds[@]}"; do all[i]=""; done
    for round in $(seq "$ROUNDS"); do
        for i in "${!cmds[@]}"; do
            c=${cmds[i]}
            if [[ $c == sh:* ]]; then
                args=(--prepare "${PREPARE:-true}" "${c#sh:}")
            else
                args=(-N "$c")
            fi
            hyperfine --warmup 1 --runs 3 -i --output=pipe --export-json "$W/run.json" "${args[@]}" >/dev/null 2>&1 ||
                { echo "hyperfine failed on: $c" >&2; return 1; }
            all[i]+=" $(python3 -c 'import json,sys; print(" ".join(str(t * 1e6) for t in json.load(open(sys.argv[1]))["results"][0]["times"]))' "$W/run.json")"
        done
    done
    times=()
    for i in "${!cmds[@]}"; do
        # shellcheck disable=SC2086
        times[i]=$(median ${all[i]})
    done
}

q() { printf '%q ' "$@"; }

echo "$(nproc) processors, load $(cut -d' ' -f1-3 /proc/loadavg); $ROUNDS rounds of 3 runs per command"
echo "dictionary: $DICT ($(wc -l <"$DICT") lines, $(stat -L -c %s "$DICT") bytes)"

# The indexed-search peer: the same lines in UTF-8 in an FTS5 table, rowid =
# line number; made again when the dictionary changed.
FTS=$W/edict-fts5.db
if [ ! -s "$FTS" ] || [ "$DICT" -nt "$FTS" ]; then
    rm -f "$FTS"
    iconv -f CP932 -t UTF-8 "$DICT" >"$W/edict-utf8.txt" || exit 1
    python3 - "$W/edict-utf8.txt" "$FTS" <<'EOF' || exit 1
import sqlite3, sys
db = sqlite3.connect(sys.argv[2])
db.execute("CREATE VIRTUAL TABLE d USING fts5(line)")
with open(sys.argv[1], encoding="utf-8", newline="\n") as f:
    db.executemany("INSERT INTO d(line) VALUES (?)", ((l.rstrip("\r\n"),) for l in f))
db.commit()
EOF
fi
fts_query() { sqlite3 "$FTS" "SELECT line FROM d WHERE d MATCH '\"$1\"' ORDER BY rowid"; }

# check_lines WORD: the outputs agree; prints the line count.
check_lines() {
    local w=$1 n
    "$LOOKUP" --dir "$INDEX" "$w" >"$W/utf8" 2>/dev/null
    "$LOOKUP" --raw --dir "$INDEX" "$w" 2>/dev/null | iconv -f CP932 -t UTF-8 | tr -d '\r' >"$W/raw"
    cmp -s "$W/utf8" "$W/raw" || { fail "'$w': the UTF-8 output differs from --raw converted by iconv"; return 1; }
    sort -u "$W/utf8" >"$W/ours"
    fts_query "$w" | sort -u >"$W/fts"
    grep -F -w -i -- "$w" "$DICT" | iconv -f CP932 -t UTF-8 | tr -d '\r' | sort -u >"$W/grep"
    n=$(wc -l <"$W/ours")
    [ "$n" -gt 0 ] || { fail "'$w': no line found"; return 1; }
    if [ -n "$(comm -23 "$W/ours" "$W/fts")" ] || [ -n "$(comm -23 "$W/ours" "$W/grep")" ]; then
        fail "'$w': zelmora-lookup shows a line that FTS5 or grep does not give"
        return 1
    fi
    echo "  '$w': $n lines; UTF-8 = --raw; FTS5 $(wc -l <"$W/fts") lines, grep $(wc -l <"$W/grep") lines," \
        "$( [ "$(wc -l <"$W/fts")" -eq "$n" ] && echo "the same lines" || echo "each of zelmora's among them")"
}

echo
echo "== 1: words whose lines are mostly hidden, vs cat of the dictionary"
for w in n 1 uk 3; do
    "$LOOKUP" --raw --dir "$INDEX" "$w" >"$W/hidden" 2>/dev/null
    tr -d '\r' <"$W/hidden" | sort -u >"$W/ours"
    tr -d '\r' <"$DICT" | sort -u >"$W/all"
    [ -s "$W/ours" ] && [ -z "$(comm -23 "$W/ours" "$W/all")" ] || fail "'$w': lines not in the dictionary"
    interleaved_us "$(q "$LOOKUP" --raw --dir "$INDEX" "$w")" "$(q cat "$DICT")" || exit 1
    row "1 lookup '$w' ($(wc -l <"$W/ours") lines) vs cat" "${times[0]}" "${times[1]}" 0.1
done

echo
echo "== 2, 3: zelmora-lookup (UTF-8) vs --raw and vs SQLite FTS5"
for spec in "zebra 1.2" "the 1.3"; do
    read -r w target <<<"$spec"
    check_lines "$w"
    interleaved_us "$(q "$LOOKUP" --dir "$INDEX" "$w")" "$(q "$LOOKUP" --raw --dir "$INDEX" "$w")" \
        "$(q sqlite3 "$FTS" "SELECT line FROM d WHERE d MATCH '\"$w\"' ORDER BY rowid")" || exit 1
    row "$([ "$w" = zebra ] && echo 2 || echo 3) lookup '$w' vs --raw" "${times[0]}" "${times[1]}" "$target"
    row "$([ "$w" = zebra ] && echo 2 || echo 3) lookup '$w' vs FTS5" "${times[0]}" "${times[2]}" 0.5
done

echo
echo "== 4: start to the first painted window, under Xvfb (both alike)"
display=
for n in $(seq 150 250); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
done
xvfb_pid=
if [ -n "$display" ]; then
    Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$W/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
fi
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null' EXIT
if [ -z "$xvfb_pid" ] || [ ! -e "/tmp/.X11-unix/X$display" ]; then
    fail "no Xvfb display"
else
    # A profile of its own that points at the demo index, as a user's would.
    START_CONFIG=$W/start-config
    zelmora_set_index_dir "$START_CONFIG/zelmora/ZELMORA.INI" "$INDEX"
    ours=() peer=() bare=()
    for _ in $(seq $((ROUNDS * 3))); do
        ours+=("$(DISPLAY=:$display XDG_CONFIG_HOME=$START_CONFIG XDG_RUNTIME_DIR=$W "$B/bench/first_paint" "$B/zelmora" 2>/dev/null)")
        peer+=("$(DISPLAY=:$display XDG_RUNTIME_DIR=$W "$B/bench/first_paint" "$B/bench/minimal_window" 2>/dev/null)")
        bare+=("$(DISPLAY=:$display XDG_RUNTIME_DIR=$W "$B/bench/first_paint" "$B/bench/minimal_window" --bare 2>/dev/null)")
    done
    # shellcheck disable=SC2068
    row "4 start to first paint vs minimal window" "$(median ${ours[@]})" "$(median ${peer[@]})" 1.2
    echo "  (an empty window with no text: $(median ${bare[@]}) us, ratio $(ratio "$(median ${ours[@]})" "$(median ${bare[@]})"); for information)"
fi

echo
for spec in "5 lookup_compare" "6 open_compare" "7 encoding_compare"; do
    read -r n name <<<"$spec"
    if [ -x "$ROOT/bench/$name.sh" ] || [ -f "$ROOT/bench/$name.sh" ]; then
        echo "== $n: bench/$name.sh"
        bash "$ROOT/bench/$name.sh" || failed=1
    else
        echo "== $n: missing (bench/$name.sh is not there yet)"
        summary+=("$(printf '%-44s %s' "$n (bench/$name.sh)" "missing")")
        failed=1
    fi
    echo
done

echo "== 8: zelmora-idxgen on EDICT vs tr -cs A-Za-z '\\n' | LC_ALL=C sort -u"
PREPARE="rm -rf $(q "$W/idx")"
interleaved_us "sh:$(q "$IDXGEN" -o "$W/idx" "$DICT") >/dev/null" \
    "sh:tr -cs A-Za-z '\\n' < $(q "$DICT") | LC_ALL=C sort -u >/dev/null" || exit 1
unset PREPARE
# The index made here is the demo's, byte for byte.
rm -rf "$W/idx"
"$IDXGEN" -o "$W/idx" "$DICT" >/dev/null || fail "zelmora-idxgen failed"
for f in "$INDEX"/'$$TMP$$.'*; do
    cmp -s "$f" "$W/idx/$(basename "$f")" || fail "the index file $(basename "$f") differs from the demo's"
done
row "8 zelmora-idxgen vs tr | sort -u" "${times[0]}" "${times[1]}" 0.5

echo
echo "== summary (median us; ratio; target)"
printf '%s\n' "${summary[@]}"
exit $failed
