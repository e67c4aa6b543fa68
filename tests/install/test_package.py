#!/usr/bin/env python3
"""Packs the build into a Debian package with cpack (as scripts/package does
from its Release tree), checks what the package holds and declares with
dpkg-deb, and lintian's verdict: no error.

    test_package.py BUILD_DIR SOURCE_DIR
"""

import gzip
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xsession  # noqa: E402

APP_ID = "org.zelmora.Zelmora"
PROGRAMS = ["zelmora", "zelmora-lookup", "zelmora-idxgen"]
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def fail(message):
    raise xsession.StepFailed(message)


def run(argv, what):
    result = subprocess.run(argv, capture_output=True, timeout=100)
    if result.returncode != 0:
        fail("%s: %s exits with %d:\n%s%s" % (what, " ".join(argv), result.returncode,
                                               result.stdout.decode(errors="replace"),
                                               result.stderr.decode(errors="replace")))
    return result.stdout.decode()


def expected_files():
    files = ["usr/bin/" + p for p in PROGRAMS]
    files += ["usr/share/man/man1/%s.1.gz" % p for p in PROGRAMS]
    files += ["usr/share/applications/%s.desktop" % APP_ID,
              "usr/share/metainfo/%s.metainfo.xml" % APP_ID,
              "usr/share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
              "usr/share/zelmora/manual.html",
              "usr/share/doc/zelmora/copyright",
              "usr/share/doc/zelmora/changelog.gz"]
    files += ["usr/share/icons/hicolor/%dx%d/apps/%s.png" % (s, s, APP_ID) for s in ICON_SIZES]
    return files


def check_contents(deb):
    # Lines as "-rwxr-xr-x root/root 1653800 2026-12-21 08:29 ./usr/bin/zelmora".
    entries = {}
    for line in run(["dpkg-deb", "-c", deb], "the package's contents").splitlines():
        fields = line.split(None, 5)
        entries[fields[5].removeprefix("./").rstrip("/")] = fields
    for path in expected_files():
        if path not in entries or entries[path][0].startswith("d"):
            fail("the package does not hold %s" % path)
        if entries[path][1] != "root/root":
            fail("%s belongs to %s, not root/root" % (path, entries[path][1]))
    for program in PROGRAMS:
        if entries["usr/bin/" + program][0] != "-rwxr-xr-x":
            fail("usr/bin/%s has the mode %s" % (program, entries["usr/bin/" + program][0]))
    # Everything lies under /usr, and a man page only compressed.
    for path in entries:
        if path and not (path == "usr" or path.startswith("usr/")):
            fail("the package installs %s, outside /usr" % path)
        if re.search(r"/man/man\d/[^/]+\.\d$", path):
            fail("the man page %s is not compressed" % path)


def check_fields(deb, version):
    def field(name):
        return run(["dpkg-deb", "-f", deb, name], "the package's %s field" % name).strip()

    if field("Package") != "zelmora" or field("Version") != version or field("Architecture") != "amd64":
        fail("the package is %s %s %s, not zelmora %s amd64"
             % (field("Package"), field("Version"), field("Architecture"), version))
    depends = [d.split()[0] for d in field("Depends").split(", ")]
    # dpkg-shlibdeps found the libraries the programs link; what is loaded at
    # run time is named by hand.
    for package in ("libqt6widgets6", "libqt6printsupport6", "libc6",
                    "libqt6svg6", "fonts-ipafont-gothic"):
        if package not in depends:
            fail("the package does not depend on %s: Depends: %s" % (package, field("Depends")))
    if "wordnet-base" not in field("Recommends").split(", "):
        fail("wordnet-base is not recommended: Recommends: %s" % field("Recommends"))
    if "edict" not in field("Suggests").split(", "):
        fail("edict is not suggested: Suggests: %s" % field("Suggests"))
    if not re.fullmatch(r".+ <[^@ ]+@[^@ ]+>", field("Maintainer")):
        fail("the Maintainer %r is no name with an address" % field("Maintainer"))


def check_docs(deb, work, source):
    root = os.path.join(work, "root")
    run(["dpkg-deb", "-x", deb, root], "unpacking the package")
    doc = os.path.join(root, "usr", "share", "doc", "zelmora")
    with open(os.path.join(doc, "copyright"), encoding="utf-8") as f:
        copyright_text = f.read()
    with open(os.path.join(source, "LICENSE"), encoding="utf-8") as f:
        permission = re.search(r"^Permission is hereby granted[^\n]*", f.read(), re.M).group(0)
    if "License: Expat" not in copyright_text or " " + permission not in copyright_text:
        fail("the copyright file does not carry LICENSE's terms:\n%s" % copyright_text)
    with gzip.open(os.path.join(doc, "changelog.gz"), "rt", encoding="utf-8") as f:
        head = f.readline()
    return head


def main():
    build = os.path.abspath(sys.argv[1])
    source = os.path.abspath(sys.argv[2])
    xsession.need_tools("cpack", "dpkg-deb", "dpkg-shlibdeps", "file", "lintian")
    xsession.bound_time(110, "the package check")  # CTest stops it at 120 s

    def check(work):
        out = os.path.join(work, "out")
        run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out], "cpack")
        debs = [f for f in os.listdir(out) if f.endswith(".deb")]
        match = re.fullmatch(r"zelmora_([0-9][^_]*)_amd64\.deb", debs[0]) if len(debs) == 1 else None
        if not match:
            fail("cpack made %s, not one zelmora_VERSION_amd64.deb" % debs)
        deb, version = os.path.join(out, debs[0]), match.group(1)
        check_contents(deb)
        check_fields(deb, version)
        head = check_docs(deb, work, source)
        if not head.startswith("zelmora (%s) " % version):
            fail("the changelog's newest entry %r is not version %s" % (head, version))
        result = subprocess.run(["lintian", "--fail-on", "error", deb], capture_output=True, timeout=100)
        if result.returncode != 0:
            fail("lintian finds errors in %s:\n%s" % (debs[0], result.stdout.decode(errors="replace")))
        print("%s: the programs, entry, metainfo, icons, man pages and manual; lintian: no error" % debs[0])

    return xsession.run_in_scratch("zelmora-package.", check)


if __name__ == "__main__":
    sys.exit(main())
