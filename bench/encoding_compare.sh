#!/usr/bin/env bash
# The rows of the encoding work, side by side in one run, interleaved (rounds
# in which every command runs a few times):
#   zelmora-lookup zebra and the (UTF-8 output) vs the same with --raw;
#   loading a 100 MB UTF-8 text (EDICT) vs iconv -c -f UTF-8 -t CP932 of it.
# Checks first that the compared commands give the same lines. Prints one line
# per row: row | now | comparator | ratio | target, then PASS or MISS.
# Usage: bench/encoding_compare.sh [ROUNDS]
#   ZELMORA_BEFORE=DIR adds the same zelmora commands from the Release build
#   in DIR (say, of an older commit), for before-and-after figures.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
ROUNDS=${1:-10}
. "$ROOT/scripts/packages.sh"
zelmora_ensure_packages $ZELMORA_BUILD_PACKAGES libbenchmark-dev edict hyperfine
B="$ROOT/build-bench"
ZELMORA_ROOT=$ROOT zelmora_build "$B" -DCMAKE_BUILD_TYPE=Release -DZELMORA_BENCH=ON -DBUILD_TESTING=OFF
W="$B/data"
mkdir -p "$W" "$W/config"
export LC_ALL=C XDG_CONFIG_HOME="$W/config"

DICT="$W/edict.cp932"
[ -s "$DICT" ] || iconv -c -f EUC-JP -t CP932 /usr/share/edict/edict > "$DICT" || true
[ -s "$W/index1/wdxindex.ini" ] || "$B/zelmora-idxgen" -o "$W/index1" "$DICT" >/dev/null
UTF8="$W/text100-utf8.txt"
if [ ! -s "$UTF8" ]; then
    iconv -c -f EUC-JP -t UTF-8 /usr/share/edict/edict > "$W/edict.utf8" || true
    : > "$UTF8"
    while [ "$(stat -c %s "$UTF8")" -lt 104857600 ]; do cat "$W/edict.utf8" >> "$UTF8"; done
    # Cut after a line end, so that the cut splits no character.
    head -c 104857600 "$UTF8" | sed '$d' > "$UTF8.tmp" && mv "$UTF8.tmp" "$UTF8"
fi

builds=("$B")
[ -n "${ZELMORA_BEFORE:-}" ] && builds+=("$ZELMORA_BEFORE")

echo "== checks"
for build in "${builds[@]}"; do
    for w in zebra the; do
        # The UTF-8 output is the raw lines, CR LF ended, decoded.
        if ! "$build/zelmora-lookup" --dir "$W/index1/" --raw "$w" | tr -d '\r' | iconv -f CP932 -t UTF-8 |
            cmp -s - <("$build/zelmora-lookup" --dir "$W/index1/" "$w"); then
            echo "MISMATCH: $build/zelmora-lookup $w: UTF-8 output is not the raw lines decoded" >&2
            exit 1
        fi
    done
    "$build/bench/bench_load_text" --print --detect "$UTF8" > "$W/load.out" 2>/dev/null
    iconv -c -f UTF-8 -t CP932 "$UTF8" > "$W/iconv.out" || true
    # As many lines as iconv gives, and the lines of a conversion made apart
    # (Python's cp932, with the loader's ASCII forms of typographic marks)
    # but where the load wrote '?' for a character ICU's CP932 lacks
    # (Python's and glibc's map a few more: U+301C, U+2212).
    python3 - "$UTF8" "$W/load.out" "$W/iconv.out" "$build" <<'EOF'
import re, sys
forms = {0x00A0: " ", 0x00AB: '"', 0x00BB: '"', 0x02BC: "'", 0x2007: " ", 0x2010: "-", 0x2011: "-",
         0x2012: "-", 0x2013: "-", 0x2014: "--", 0x2015: "--", 0x2018: "'", 0x2019: "'", 0x201A: "'",
         0x201B: "'", 0x201C: '"', 0x201D: '"', 0x201E: '"', 0x201F: '"', 0x2026: "...", 0x2039: "'",
         0x203A: "'", 0x202F: " "}
a = open(sys.argv[1], 'rb').read().decode('utf-8').translate(forms).encode('cp932', 'replace').split(b'\n')
b = open(sys.argv[2], 'rb').read().split(b'\n')
n = open(sys.argv[3], 'rb').read().count(b'\n')
if len(b) - 1 != n:
    sys.exit(f"MISMATCH: {sys.argv[4]}: {len(b) - 1} lines loaded, iconv gives {n}")
bad = [i for i, (x, y) in enumerate(zip(a, b)) if x != y and
       not re.fullmatch(b'(?s)' + b'.{1,2}'.join(re.escape(p) for p in y.split(b'?')), x)]
if len(a) != len(b) or bad:
    sys.exit(f"MISMATCH: {sys.argv[4]}: line {bad[0] + 1 if bad else len(a)} of the load differs")
print(f"{sys.argv[4]}: {n} lines loaded, as iconv's; "
      f"{sum(x != y for x, y in zip(a, b))} differ from a separate conversion only where the load has '?'")
EOF
done
for w in zebra the; do
    for build in "${builds[@]}"; do
        echo "$build: zelmora-lookup $w: $("$build/zelmora-lookup" --dir "$W/index1/" "$w" | wc -l) lines;" \
            "libraries with icu in their names loaded: $(LD_DEBUG=libs "$build/zelmora-lookup" --dir "$W/index1/" "$w" 2>&1 >/dev/null | grep -c 'calling init:.*libicu' || true)"
    done
done

# Every command of a round, each a few times, then the next round; the
# medians are over all rounds.
cmds=()
names=()
add() { names+=("$1"); shift; local c="" a; for a in "$@"; do c+=" $(printf '%q' "$a")"; done; cmds+=("$c"); }
for build in "${builds[@]}"; do
    tag=""
    [ "$build" = "$B" ] || tag=" (before)"
    add "zebra$tag" "$build/zelmora-lookup" --dir "$W/index1/" zebra
    add "zebra --raw$tag" "$build/zelmora-lookup" --dir "$W/index1/" --raw zebra
    add "the$tag" "$build/zelmora-lookup" --dir "$W/index1/" the
    add "the --raw$tag" "$build/zelmora-lookup" --dir "$W/index1/" --raw the
    add "load utf8$tag" "$build/bench/bench_load_text" --detect "$UTF8"
done
add "iconv" iconv -c -f UTF-8 -t CP932 "$UTF8"
rm -f "$W"/enc_round_*.json
for r in $(seq 1 "$ROUNDS"); do
    hyperfine -N -i --warmup 1 --runs 5 --output="$W/out.tmp" --export-json "$W/enc_round_$r.json" "${cmds[@]}" >/dev/null 2>&1
done

echo "== $ROUNDS rounds, medians"
python3 - "$W" "${names[@]}" <<'EOF'
import glob, json, statistics, sys
w, names = sys.argv[1], sys.argv[2:]
times = {n: [] for n in names}
for f in glob.glob(f"{w}/enc_round_*.json"):
    for n, r in zip(names, json.load(open(f))["results"]):
        times[n] += r["times"]
med = {n: statistics.median(t) for n, t in times.items()}
def ms(n): return f"{med[n] * 1000:.2f} ms"
rows = [("zelmora-lookup zebra (UTF-8)", "zebra", "zebra --raw", 1.2),
        ("zelmora-lookup the (UTF-8)", "the", "the --raw", 1.3),
        ("load a 100 MB UTF-8 text", "load utf8", "iconv", 1.0)]
for tag in ["", " (before)"]:
    for row, now, comp, target in rows:
        if now + tag not in med:
            continue
        ratio = med[now + tag] / med[comp + tag if comp != "iconv" else comp]
        print(f"{row}{tag} | {ms(now + tag)} | {comp}{tag if comp != 'iconv' else ' -c'} "
              f"{ms(comp + tag if comp != 'iconv' else comp)} | {ratio:.2f} | <= {target} "
              f"{'PASS' if ratio <= target else 'MISS'}")
EOF
