#!/usr/bin/env python3
"""Installs the build into a temporary prefix, checks what was installed
(programs, desktop entry, metainfo, icons, man pages) with the tools a
distribution uses, and starts the installed program from the entry's Exec
line on a virtual display: its main window must come up.

    test_install.py BUILD_DIR
"""

import os
import re
import shlex
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xsession  # noqa: E402

APP_ID = "org.zelmora.Zelmora"
PROGRAMS = ["zelmora", "zelmora-lookup", "zelmora-idxgen"]
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def fail(message):
    raise xsession.StepFailed(message)


def run(argv, what, env=None):
    result = subprocess.run(argv, capture_output=True, timeout=120, env=env)
    if result.returncode != 0:
        fail("%s: %s exits with %d:\n%s%s" % (what, " ".join(argv), result.returncode,
                                               result.stdout.decode(errors="replace"),
                                               result.stderr.decode(errors="replace")))
    return result


def desktop_entry(path):
    """The keys of the [Desktop Entry] group."""
    keys = {}
    group = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                keys[key.strip()] = value.strip()
    return keys


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def check_files(prefix):
    share = os.path.join(prefix, "share")
    for program in PROGRAMS:
        path = os.path.join(prefix, "bin", program)
        if not os.access(path, os.X_OK):
            fail("not installed as a program: bin/%s" % program)
    entry = os.path.join(share, "applications", APP_ID + ".desktop")
    metainfo = os.path.join(share, "metainfo", APP_ID + ".metainfo.xml")
    for path in [entry, metainfo, os.path.join(share, "icons", "hicolor", "scalable", "apps", APP_ID + ".svg")] + [
            os.path.join(share, "man", "man1", p + ".1") for p in PROGRAMS]:
        if not os.path.exists(path) or os.path.getsize(path) == 0:
            fail("not installed: %s" % os.path.relpath(path, prefix))
    for size in ICON_SIZES:
        png = os.path.join(share, "icons", "hicolor", "%dx%d" % (size, size), "apps", APP_ID + ".png")
        if not os.path.exists(png):
            fail("not installed: %s" % os.path.relpath(png, prefix))
        if png_size(png) != (size, size):
            fail("%s is %s pixels, not %d x %d" % (os.path.relpath(png, prefix), png_size(png), size, size))
    return entry, metainfo


def check_entry(entry, metainfo):
    run(["desktop-file-validate", entry], "the desktop entry")
    run(["appstreamcli", "validate", "--no-net", metainfo], "the metainfo")
    keys = desktop_entry(entry)
    if keys.get("Icon") != APP_ID:
        fail("the entry's Icon is %r, not the installed icon %s" % (keys.get("Icon"), APP_ID))
    if keys.get("Categories") != "Office;Dictionary;":
        fail("the entry's Categories are %r" % keys.get("Categories"))
    for key in ("Name", "Name[ja]", "Comment", "Comment[ja]", "Exec"):
        if not keys.get(key):
            fail("the entry has no %s" % key)
    # A file manager opens texts with the program, handing it their paths.
    if "%F" not in shlex.split(keys["Exec"]):
        fail("the entry's Exec %r takes no files (%%F)" % keys["Exec"])
    if keys.get("MimeType") != "text/plain;":
        fail("the entry's MimeType is %r, not text/plain;" % keys.get("MimeType"))
    with open(metainfo, encoding="utf-8") as f:
        if '<launchable type="desktop-id">%s.desktop</launchable>' % APP_ID not in f.read():
            fail("the metainfo does not launch %s.desktop" % APP_ID)
    return keys


def check_man_pages(prefix):
    env = dict(os.environ, LC_ALL="C.UTF-8")
    for program in PROGRAMS:
        page = os.path.join(prefix, "share", "man", "man1", program + ".1")
        warnings = run(["groff", "-man", "-ww", "-z", "-Tutf8", "-K", "utf8", page], "the man page", env).stderr
        if warnings.strip():
            fail("groff warns about %s.1:\n%s" % (program, warnings.decode(errors="replace")))
        text = run(["groff", "-man", "-Tutf8", "-K", "utf8", "-P-cbou", page], "the man page", env).stdout.decode()
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION"):
            if not re.search(r"^%s$" % section, text, re.M):
                fail("%s.1 has no %s section" % (program, section))
        if not re.search(r"^\s+%s - " % re.escape(program), text, re.M):
            fail("%s.1 does not name %s in its NAME section" % (program, program))


def exec_argv(exec_line):
    """The Exec line as a launcher runs it, its field codes dropped."""
    return [arg for arg in shlex.split(exec_line) if not re.fullmatch(r"%[fFuUdDnNickvm]", arg)]


def start_from_entry(work, prefix, keys):
    argv = exec_argv(keys["Exec"])
    with xsession.XSession(work) as x:
        home = os.path.join(work, "home")
        os.makedirs(home)
        env = {
            "PATH": os.path.join(prefix, "bin") + os.pathsep + os.environ.get("PATH", ""),
            "XDG_CONFIG_HOME": os.path.join(work, "config"),
            "XDG_DATA_DIRS": os.path.join(prefix, "share") + os.pathsep
            + os.environ.get("XDG_DATA_DIRS", "/usr/local/share:/usr/share"),
            "HOME": home,
            "QT_QPA_PLATFORM": "xcb",
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0",
        }
        # As a launcher: the program is looked up through PATH.
        program = shutil.which(argv[0], path=env["PATH"])
        if program != os.path.join(prefix, "bin", argv[0]):
            fail("the Exec line's %r is not the installed program (PATH finds %r)" % (argv[0], program))
        proc = x.start([program] + argv[1:], env=env, cwd=home, log_name="zelmora.log")
        window = x.wait_window("^Zelmora", "the program started from the entry's Exec line %r" % keys["Exec"],
                               30, proc)
        print("the installed program started from %s.desktop shows its main window %r"
              % (APP_ID, x.window_title(window)))


def main():
    build = os.path.abspath(sys.argv[1])
    xsession.need_tools("cmake", "desktop-file-validate", "appstreamcli", "groff", "Xvfb", "xdotool")
    xsession.bound_time(100, "the install check")  # CTest stops it at 120 s

    def check(work):
        prefix = os.path.join(work, "prefix")
        run(["cmake", "--install", build, "--prefix", prefix], "cmake --install")
        entry, metainfo = check_files(prefix)
        keys = check_entry(entry, metainfo)
        check_man_pages(prefix)
        start_from_entry(work, prefix, keys)

    return xsession.run_in_scratch("zelmora-install.", check)


if __name__ == "__main__":
    sys.exit(main())
