#!/usr/bin/env bash
# The share of the word tokens of a real English text whose double-click gives
# at least one line of the demo dictionary (EDICT), without and with the
# base-form fallback, and the kinds of words still missed.
# The text: Jane Austen's "Pride and Prejudice" (1813, public domain), as the
# Debian package r-cran-janeaustenr ships it (the package's code is under the
# MIT licence); the package is downloaded and unpacked here, not installed, and
# read without R. Another text: bench/inflection_coverage.sh FILE
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/packages.sh"
. "$ROOT/scripts/demo.sh"
zelmora_ensure_packages $ZELMORA_BUILD_PACKAGES $ZELMORA_RUN_PACKAGES libbenchmark-dev edict python3
B="$ROOT/build-bench"
ZELMORA_ROOT=$ROOT zelmora_build "$B" -DCMAKE_BUILD_TYPE=Release -DZELMORA_BENCH=ON -DBUILD_TESTING=OFF
zelmora_demo_setup "$B/zelmora-idxgen" >&2
W="$B/data"
mkdir -p "$W"

TEXT=${1:-}
if [ -z "$TEXT" ]; then
    TEXT="$W/pride-and-prejudice.txt"
    if [ ! -s "$TEXT" ]; then
        rm -rf "$W/janeaustenr"
        mkdir -p "$W/janeaustenr"
        (cd "$W/janeaustenr" && apt-get download r-cran-janeaustenr >&2 && dpkg-deb -x r-cran-janeaustenr_*.deb tree)
        python3 "$ROOT/bench/r_lazyload_text.py" "$W/janeaustenr/tree/usr/lib/R/site-library/janeaustenr/data/Rdata.rdb" \
            "PRIDE AND PREJUDICE" > "$TEXT"
    fi
fi
"$B/bench/inflection_coverage" "$ZELMORA_DEMO_INDEX" "$TEXT"
