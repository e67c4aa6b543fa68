#!/usr/bin/env python3
"""Checks that every #include of the sources follows the layer order.

The folders stand in this order, and a file may include its own folder and
the folders before it, never one after it; there is no exception:

    core: base -> words -> profile -> index -> doc
    GUI:  res -> ui -> dialogs -> views -> app

No core file includes Qt. tools/ stand over the core and include no GUI file.
The build enforces the same order (each folder a library linking only those
below it); this check names the include that breaks it.

Usage:
    check_layers.py [--quiet] ROOT  ROOT: the source tree; --quiet: silent
                                    unless an include breaks the order
    check_layers.py --self-test     runs the check on a made-up tree
"""

import os
import re
import sys
import tempfile

CORE = ["base", "words", "profile", "index", "doc"]
GUI = ["res", "ui", "dialogs", "views", "app"]
ORDER = CORE + GUI
CHECKED_FOLDERS = ORDER + ["tools"]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^(Qt\w*/|Q[A-Z]\w*$|Q\w*\.h$)")


def folder_of(rel):
    top = rel.split("/", 1)[0]
    return top if top in CHECKED_FOLDERS else None


def allowed_for(folder):
    """The folders a file of `folder` may include."""
    if folder == "tools":
        return CORE + ["tools"]
    return ORDER[: ORDER.index(folder) + 1]


def resolve(root, including, quote, name):
    """The included file as a path relative to root, or None when it is not one of ours."""
    candidates = [os.path.join(os.path.dirname(including), name)] if quote == '"' else []
    candidates.append(name)
    for candidate in candidates:
        rel = os.path.normpath(candidate)
        if not rel.startswith("..") and os.path.isfile(os.path.join(root, rel)):
            return rel.replace(os.sep, "/")
    return None


def check_file(root, rel):
    folder = folder_of(rel)
    if folder is None:
        return []
    core = folder in CORE or folder == "tools"
    problems = []
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quote, name = match.groups()
            where = f"{rel}:{number}"
            target = resolve(root, rel, quote, name)
            if target is None:
                if core and quote == "<" and QT_HEADER.match(name):
                    problems.append(f"{where}: includes the Qt header <{name}>; {folder}/ has no Qt")
                continue
            target_folder = folder_of(target)
            if target_folder is None or target_folder in allowed_for(folder):
                continue
            problems.append(
                f"{where}: includes {target}, but {folder}/ may include only {', '.join(allowed_for(folder))} "
                f"(the order: {' -> '.join(CORE)}, then {' -> '.join(GUI)}; tools over the core)"
            )
    return problems


def check_tree(root):
    files = []
    for folder in CHECKED_FOLDERS:
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if name.endswith(SOURCE_SUFFIXES):
                    files.append(os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/"))
    problems = []
    for rel in sorted(files):
        problems += check_file(root, rel)
    return len(files), problems


# The self-test: (file, include line, whether the include breaks the order).
SELF_TEST_CASES = [
    ("base/a.cpp", '#include "base/b.h"', False),
    ("base/a2.cpp", "#include <string>", False),
    ("words/a.cpp", '#include "base/b.h"', False),
    ("profile/profile.cpp", '#include "words/c.h"', False),
    ("index/paths.cpp", '#include "profile/profile.h"', False),
    ("doc/entry_lookup.h", '#include "doc/zelmora_doc.h"', False),
    ("doc/zelmora_doc.cpp", '#include "index/tree.h"', False),
    ("tools/tool.cpp", '#include "doc/zelmora_doc.h"', False),
    ("ui/router.cpp", '#include "res/strings.h"', False),
    ("ui/feedback.cpp", "#include <QMessageBox>", False),
    ("dialogs/dlg.cpp", '#include "ui/feedback.h"', False),
    ("views/pane.cpp", '#include "dialogs/dlg.h"', False),
    ("views/pane.h", "#include <QWidget>", False),
    ("app/frame.cpp", '#include "views/pane.h"', False),
    ("app/frame.h", "#include <QtWidgets/QMainWindow>", False),
    ("base/up.cpp", '#include "words/c.h"', True),
    ("base/spaced.cpp", '#  include "doc/zelmora_doc.h"', True),
    ("words/up.h", '#include "profile/profile.h"', True),
    ("profile/up.h", '#include "doc/entry_lookup.h"', True),
    ("index/list.cpp", '#include "doc/list.h"', True),
    ("index/relative.cpp", '#include "../doc/list.h"', True),
    ("index/pane.cpp", '#include "views/pane.h"', True),
    ("doc/list.h", "#include <QString>", True),
    ("doc/gui.cpp", '#include "ui/feedback.h"', True),
    ("ui/up.cpp", '#include "dialogs/dlg.h"', True),
    ("dialogs/up.cpp", '#include "views/pane.h"', True),
    ("views/up.cpp", '#include "app/frame.h"', True),
    ("tools/gui.cpp", '#include "dialogs/dlg.h"', True),
    ("tools/res.cpp", '#include "res/strings.h"', True),
    ("tools/qt.cpp", "#include <QtCore/QString>", True),
    ("words/qt.cpp", "#include <QCoreApplication>", True),
]


def self_test():
    with tempfile.TemporaryDirectory(prefix="zelmora-layers-") as root:
        for rel, line, _ in SELF_TEST_CASES:
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as out:
                out.write("// made by the self-test\n" + line + "\n")
        for rel in ("base/b.h", "words/c.h", "profile/profile.h", "index/tree.h", "doc/zelmora_doc.h",
                    "doc/list.h", "res/strings.h", "ui/feedback.h", "dialogs/dlg.h", "views/pane.h"):
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if not os.path.exists(path):
                with open(path, "w", encoding="utf-8") as out:
                    out.write("#pragma once\n")
        _, problems = check_tree(root)
        flagged = {problem.split(":", 1)[0] for problem in problems}
        failures = 0
        for rel, line, breaks in SELF_TEST_CASES:
            if (rel in flagged) != breaks:
                failures += 1
                print(f"self-test: {rel} with {line}: expected {'a' if breaks else 'no'} complaint, got "
                      f"{'one' if rel in flagged else 'none'}")
        stray = flagged - {rel for rel, *_ in SELF_TEST_CASES}
        for rel in sorted(stray):
            failures += 1
            print(f"self-test: unexpected complaint about {rel}")
        for problem in problems:
            if not re.match(r"^[\w./]+:2: ", problem):
                failures += 1
                print(f"self-test: a complaint must name the file and line 2: {problem}")
        print(f"self-test: {len(SELF_TEST_CASES)} cases, {failures} failed")
        return 1 if failures else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    args = argv[1:]
    quiet = args[:1] == ["--quiet"]
    if quiet:
        args = args[1:]
    if len(args) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    count, problems = check_tree(args[0])
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} includes break the layer order ({count} files checked)")
        return 1
    if not quiet:
        print(f"{count} files checked, every include follows the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
