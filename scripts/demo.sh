# Sets up the demo in build/demo/: the EDICT dictionary converted to CP932,
# its index, and a profile that points the lookup at that index.
# Sourced by scripts/run and bench/idxgen_bench.sh (it defines functions only);
# run on its own (bash scripts/demo.sh) it does the whole set-up.

ZELMORA_ROOT=${ZELMORA_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
. "$ZELMORA_ROOT/scripts/packages.sh"

ZELMORA_EDICT_SOURCE=/usr/share/edict/edict
ZELMORA_DEMO_DIR=$ZELMORA_ROOT/build/demo
ZELMORA_DEMO_DICT=$ZELMORA_DEMO_DIR/edict-cp932.txt
ZELMORA_DEMO_REJECTS=$ZELMORA_DEMO_DIR/edict-unconverted.txt
ZELMORA_DEMO_INDEX=$ZELMORA_DEMO_DIR/index/
ZELMORA_DEMO_CONFIG=$ZELMORA_DEMO_DIR/config
ZELMORA_DEMO_SAMPLE=$ZELMORA_ROOT/res/sample/the-lamplighters-dictionary.txt

# Size and modification time: enough to see that a file changed.
zelmora_file_stamp() {
    stat -L -c '%s %Y' "$1"
}

# zelmora_convert_dictionary SRC DST REJECTS
# EUC-JP to CP932 with iconv. A line holding a character that CP932 lacks
# (EDICT has some from JIS X 0212) cannot be converted: it is left out of DST,
# listed in REJECTS (line number and text in UTF-8) and counted on stderr.
zelmora_convert_dictionary() {
    local src=$1 dst=$2 rejects=$3
    local work piece linesBefore=0 bad=0
    work=$(mktemp -d "$(dirname "$dst")/.convert.XXXXXX") || return 1
    : >"$work/out"
    : >"$work/rejects"
    # iconv reads all its input before it converts, so the restarts after a
    # bad line go over one piece of the file, not over the rest of it.
    if ! split -C 1048576 -d -a 5 "$src" "$work/piece."; then
        rm -rf "$work"
        return 1
    fi
    for piece in "$work"/piece.*; do
        [ -e "$piece" ] || continue  # an empty dictionary gives no piece
        if ! zelmora_convert_piece "$piece" "$work"; then
            rm -rf "$work"
            return 1
        fi
        linesBefore=$((linesBefore + $(tr -dc '\n' <"$piece" | wc -c)))
    done
    if ! mv "$work/out" "$dst" || ! mv "$work/rejects" "$rejects"; then
        rm -rf "$work"
        return 1
    fi
    rm -rf "$work"
    if [ "$bad" -gt 0 ]; then
        echo "$(basename "$src"): $bad lines hold characters that CP932 lacks and were not converted;" \
            "they are listed in $rejects" >&2
    fi
}

# One piece for zelmora_convert_dictionary (uses its linesBefore and bad).
zelmora_convert_piece() {
    local piece=$1 work=$2
    local total pos=0 lineNo=0 failAt before lineBytes
    total=$(stat -c %s "$piece") || return 1
    while [ "$pos" -lt "$total" ]; do
        # iconv stops at the first character it cannot convert and tells its
        # position in the input; everything before it is written.
        if tail -c +$((pos + 1)) "$piece" | LC_ALL=C iconv -f EUC-JP -t CP932 >"$work/chunk" 2>"$work/error"; then
            cat "$work/chunk" >>"$work/out"
            return 0
        fi
        failAt=$(sed -n 's/.*illegal input sequence at position \([0-9][0-9]*\).*/\1/p' "$work/error")
        if [ -z "$failAt" ]; then
            echo "$piece: iconv failed: $(cat "$work/error")" >&2
            return 1
        fi
        # The complete lines before the failing one are kept; the failing line
        # is recorded and skipped.
        before=$(tail -c +$((pos + 1)) "$piece" | head -c "$failAt" | tr -dc '\n' | wc -c)
        head -n "$before" "$work/chunk" >>"$work/out"
        lineBytes=$(tail -c +$((pos + 1)) "$piece" | head -n $((before + 1)) | wc -c)
        lineNo=$((lineNo + before + 1))
        printf '%d: %s\n' "$((linesBefore + lineNo))" \
            "$(tail -c +$((pos + 1)) "$piece" | sed -n "$((before + 1)){p;q}" | iconv -c -f EUC-JP -t UTF-8)" \
            >>"$work/rejects"
        bad=$((bad + 1))
        pos=$((pos + lineBytes))
    done
}

# The demo dictionary in CP932, converted again only when EDICT changed.
zelmora_demo_dictionary() {
    zelmora_ensure_packages edict || return 1
    local stamp
    stamp="edict $(zelmora_file_stamp "$ZELMORA_EDICT_SOURCE")" || return 1
    mkdir -p "$ZELMORA_DEMO_DIR" || return 1
    if [ -f "$ZELMORA_DEMO_DICT" ] && [ "$(cat "$ZELMORA_DEMO_DIR/dictionary.stamp" 2>/dev/null)" = "$stamp" ]; then
        return 0
    fi
    rm -f "$ZELMORA_DEMO_DIR/dictionary.stamp"
    echo "Converting $ZELMORA_EDICT_SOURCE from EUC-JP to CP932 ..." >&2
    zelmora_convert_dictionary "$ZELMORA_EDICT_SOURCE" "$ZELMORA_DEMO_DICT" "$ZELMORA_DEMO_REJECTS" || return 1
    echo "$stamp" >"$ZELMORA_DEMO_DIR/dictionary.stamp"
}

# Sets Dir in section [Index] of an INI file, keeping everything else in it.
zelmora_set_index_dir() {
    local ini=$1 dir=$2
    mkdir -p "$(dirname "$ini")" || return 1
    [ -f "$ini" ] || : >"$ini"
    ZELMORA_INI_DIR=$dir awk '
        BEGIN { dir = ENVIRON["ZELMORA_INI_DIR"] }
        /^[ \t]*\[/ {
            if (inIndex && !done) { print "Dir=" dir; done = 1 }
            inIndex = tolower($0) ~ /^[ \t]*\[index\]/
        }
        inIndex && tolower($0) ~ /^[ \t]*dir[ \t]*=/ {
            if (!done) { print "Dir=" dir; done = 1 }
            next
        }
        { print }
        END { if (!done) { if (!inIndex) print "[Index]"; print "Dir=" dir } }
    ' "$ini" >"$ini.new" && mv "$ini.new" "$ini"
}

# zelmora_demo_setup IDXGEN
# The converted dictionary, its index (rebuilt when the dictionary or the
# index builder changed) and the demo profile.
zelmora_demo_setup() {
    local idxgen=$1 stamp
    zelmora_demo_dictionary || return 1
    stamp="dictionary $(zelmora_file_stamp "$ZELMORA_DEMO_DICT") idxgen $(zelmora_file_stamp "$idxgen")" || return 1
    if [ -f "$ZELMORA_DEMO_INDEX/wdxindex.ini" ] &&
        [ "$(cat "$ZELMORA_DEMO_DIR/index.stamp" 2>/dev/null)" = "$stamp" ]; then
        echo "Demo index is up to date: $ZELMORA_DEMO_INDEX" >&2
    else
        rm -f "$ZELMORA_DEMO_DIR/index.stamp"
        echo "Building the demo index in $ZELMORA_DEMO_INDEX ..." >&2
        "$idxgen" -o "$ZELMORA_DEMO_INDEX" "$ZELMORA_DEMO_DICT" || return 1
        echo "$stamp" >"$ZELMORA_DEMO_DIR/index.stamp"
    fi
    # The demo's own profile: XDG_CONFIG_HOME=build/demo/config leaves the
    # user's profile alone.
    zelmora_set_index_dir "$ZELMORA_DEMO_CONFIG/zelmora/ZELMORA.INI" "$ZELMORA_DEMO_INDEX"
}

# zelmora_demo_show LOOKUP: a few lookups of words from the sample text.
zelmora_demo_show() {
    local lookup=$1 entry count
    echo
    echo "Demo: dictionary lines for words of $ZELMORA_DEMO_SAMPLE"
    echo "(profile: XDG_CONFIG_HOME=$ZELMORA_DEMO_CONFIG)"
    for entry in lantern harbour "don't" 1990s "look up"; do
        echo
        count=$(XDG_CONFIG_HOME=$ZELMORA_DEMO_CONFIG "$lookup" -- "$entry" | wc -l)
        echo "== zelmora-lookup '$entry': $count lines; the first five:"
        XDG_CONFIG_HOME=$ZELMORA_DEMO_CONFIG "$lookup" -- "$entry" | head -n 5
    done
    echo
    echo "EDICT: Copyright Electronic Dictionary Research and Development Group, CC BY-SA 3.0;"
    echo "see README.md, section \"The demo\"."
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -uo pipefail
    zelmora_ensure_packages $ZELMORA_BUILD_PACKAGES || exit 1
    zelmora_build "$ZELMORA_ROOT/build" -DBUILD_TESTING=OFF || exit 1
    zelmora_demo_setup "$ZELMORA_ROOT/build/zelmora-idxgen" || exit 1
    zelmora_demo_show "$ZELMORA_ROOT/build/zelmora-lookup"
fi
