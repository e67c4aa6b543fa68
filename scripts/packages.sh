# Sourced by the scripts: installs the Debian packages that are missing.
# As root through apt-get, otherwise through sudo; without either it prints the
# exact command and stops.

zelmora_missing_packages() {
    local p missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    echo "${missing[@]}"
}

zelmora_ensure_packages() {
    local missing
    missing=$(zelmora_missing_packages "$@")
    [ -z "$missing" ] && return 0
    local cmd="apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing"
    echo "Installing missing packages: $missing" >&2
    if [ "$(id -u)" = 0 ]; then
        (export DEBIAN_FRONTEND=noninteractive; apt-get update -qq && apt-get install -y -qq --no-install-recommends $missing) >&2
    elif command -v sudo >/dev/null 2>&1; then
        sudo sh -c "$cmd" >&2
    else
        echo "Please run as root: $cmd" >&2
        return 1
    fi
}

# What building the programs needs. libx11-dev: the status bar reads the lock
# indicators (KANA, CAP, NUM, SCRL) from the X11 keyboard state through XKB,
# and (with libxcb1-dev, which it brings) the start flushes the X connection.
# libqt6svg6: the toolbar and window icons are SVG, drawn by it at build time
# too (at the sizes the first window shows them). qt6-translations-l10n: Qt's
# own dialogs (file, print setup) speak Japanese like the rest of the program.
# librsvg2-bin: the icon's PNG sizes are drawn from its SVG; python3 makes the
# manual; fonts-ipafont-gothic is the face of the dialogs and of "FixedSys".
ZELMORA_BUILD_PACKAGES="cmake ninja-build g++ pkg-config python3 libicu-dev qt6-base-dev libgl-dev fonts-ipafont-gothic libx11-dev libqt6svg6 qt6-translations-l10n librsvg2-bin"
# A virtual display driven by xdotool, with screenshots (imagemagick): the
# tests of the real program and the README's picture.
ZELMORA_DISPLAY_PACKAGES="xvfb xauth xdotool imagemagick"
# What building the Debian package and checking it need: cpack's
# dpkg-shlibdeps (dpkg-dev), which finds the programs with file; lintian.
ZELMORA_PACKAGE_PACKAGES="dpkg-dev file lintian"

# What testing needs beyond building: GoogleTest, PDFs read back
# (poppler-utils), the accessibility tree read over AT-SPI (python3-pyatspi,
# at-spi2-core, dbus), the installed desktop entry, metainfo and man pages
# validated (desktop-file-utils, appstream, groff-base), the Debian package
# built and checked, a long lookup read over AT-SPI from the demo dictionary
# (edict).
ZELMORA_TEST_PACKAGES="libgtest-dev libgmock-dev poppler-utils fonts-dejavu-core $ZELMORA_DISPLAY_PACKAGES python3-pyatspi at-spi2-core dbus desktop-file-utils appstream groff-base edict $ZELMORA_PACKAGE_PACKAGES"
# The README's picture (scripts/screenshot): the demo's dictionary and a
# lossless PNG optimiser.
ZELMORA_SCREENSHOT_PACKAGES="edict optipng $ZELMORA_DISPLAY_PACKAGES"
# What bench/compare.sh needs beyond building: Google Benchmark, the peers
# (hyperfine, sqlite3 with FTS5), and Xvfb with X DAMAGE for timing a start
# to its first painted window from outside.
ZELMORA_BENCH_PACKAGES="libbenchmark-dev hyperfine sqlite3 edict xvfb xauth libxdamage-dev"
# What the programs read at run time: WordNet's exception lists of irregular
# English forms (the inflected lookup works without them, on its suffix rules).
ZELMORA_RUN_PACKAGES="wordnet-base"

# Jobs of a build (and of the test run): ZELMORA_JOBS, else every processor.
zelmora_jobs() {
    echo "${ZELMORA_JOBS:-$(nproc)}"
}

zelmora_build() {
    local dir=$1; shift
    cmake -S "$ZELMORA_ROOT" -B "$dir" -G Ninja "$@" >/dev/null || return 1
    cmake --build "$dir" -- -j"$(zelmora_jobs)" || return 1
}
