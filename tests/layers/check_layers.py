#!/usr/bin/env python3
"""Checks that every #include of the sources follows the layer order.

The core folders stand in this order, and a file may include its own layer and
the layers before it, never one after it:

    base -> words -> app (the core part) -> index -> doc (the core part) -> tools

The one exception: index/ may include the document class, doc/zelmora_doc.h
(the document's lookup members are defined in index/). No core file includes Qt
or a GUI file. The core part of app/ and doc/ is what zelmora_core compiles
(a header counts with its source of the same name); their other files, views/,
dialogs/ and res/ are the GUI, which may include the core and itself freely.

Usage:
    check_layers.py ROOT CORE_SOURCES   ROOT: the source tree; CORE_SOURCES: a
                                        file listing zelmora_core's sources
    check_layers.py --self-test         runs the check on a made-up tree
"""

import os
import re
import sys
import tempfile

CORE_ORDER = ["base", "words", "app", "index", "doc", "tools"]
# Includes allowed against the order: (including folder, included file).
UPWARD_EXCEPTIONS = {("index", "doc/zelmora_doc.h")}
CHECKED_FOLDERS = CORE_ORDER + ["views", "dialogs", "res"]
ALWAYS_CORE = {"base", "words", "index"}
SPLIT_FOLDERS = {"app", "doc"}  # core or GUI, file by file
GUI_FOLDERS = {"views", "dialogs", "res"}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^(Qt\w*/|Q[A-Z]\w*$|Q\w*\.h$)")


def layer_of(rel, core_stems):
    """The layer of a file ('gui' for the GUI), or None outside the layers."""
    top = rel.split("/", 1)[0]
    if top in ALWAYS_CORE or top == "tools":
        return top
    if top in SPLIT_FOLDERS:
        return top if os.path.splitext(rel)[0] in core_stems else "gui"
    if top in GUI_FOLDERS:
        return "gui"
    return None


def resolve(root, including, quote, name):
    """The included file as a path relative to root, or None when it is not one of ours."""
    candidates = [os.path.join(os.path.dirname(including), name)] if quote == '"' else []
    candidates.append(name)
    for candidate in candidates:
        rel = os.path.normpath(candidate)
        if not rel.startswith("..") and os.path.isfile(os.path.join(root, rel)):
            return rel.replace(os.sep, "/")
    return None


def allowed_for(layer):
    return CORE_ORDER[: CORE_ORDER.index(layer) + 1]


def check_file(root, rel, core_stems):
    layer = layer_of(rel, core_stems)
    if layer in (None, "gui"):
        return []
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
                if quote == "<" and QT_HEADER.match(name):
                    problems.append(f"{where}: includes the Qt header <{name}>; the core ({layer}/) has no Qt")
                continue
            target_layer = layer_of(target, core_stems)
            if target_layer is None:
                continue
            if target_layer == "gui":
                problems.append(f"{where}: includes the GUI file {target}; the core ({layer}/) includes no GUI file")
            elif target_layer not in allowed_for(layer) and (layer, target) not in UPWARD_EXCEPTIONS:
                problems.append(
                    f"{where}: includes {target}, but {layer}/ comes before {target_layer}/ in the layer order "
                    f"({' -> '.join(CORE_ORDER)}); {layer}/ may include {', '.join(allowed_for(layer))}"
                )
    return problems


def core_stems_from(root, list_file):
    stems = set()
    with open(list_file, encoding="utf-8") as listing:
        for entry in re.split(r"[;\n]", listing.read()):
            entry = entry.strip()
            if not entry:
                continue
            rel = os.path.relpath(entry, root) if os.path.isabs(entry) else entry
            stems.add(os.path.splitext(os.path.normpath(rel))[0].replace(os.sep, "/"))
    return stems


def check_tree(root, core_stems):
    files = []
    for folder in CHECKED_FOLDERS:
        for base, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                if name.endswith(SOURCE_SUFFIXES):
                    files.append(os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/"))
    problems = []
    for rel in sorted(files):
        problems += check_file(root, rel, core_stems)
    return len(files), problems


# The self-test: (file, include line, the file of zelmora_core's sources it
# belongs with or None, whether the include breaks the order).
SELF_TEST_CASES = [
    ("base/a.cpp", '#include "base/b.h"', None, False),
    ("base/a2.cpp", "#include <string>", None, False),
    ("words/a.cpp", '#include "base/b.h"', None, False),
    ("app/profile.cpp", '#include "words/c.h"', "app/profile.cpp", False),
    ("index/lookup.cpp", '#include "doc/zelmora_doc.h"', None, False),
    ("index/lookup.h", '#include "doc/zelmora_doc.h"', None, False),
    ("index/other.cpp", '#include "app/profile.h"', None, False),
    ("doc/zelmora_doc.cpp", '#include "index/lookup.h"', "doc/zelmora_doc.cpp", False),
    ("tools/tool.cpp", '#include "doc/zelmora_doc.h"', None, False),
    ("views/pane.cpp", "#include <QWidget>", None, False),
    ("views/pane.h", '#include "doc/gui_doc.h"', None, False),
    ("dialogs/dlg.cpp", '#include "views/pane.h"', None, False),
    ("app/frame.cpp", '#include "dialogs/dlg.h"', None, False),
    ("app/frame.h", "#include <QtWidgets/QMainWindow>", None, False),
    ("doc/gui_doc.cpp", '#include "app/frame.h"', None, False),
    ("base/up.cpp", '#include "words/c.h"', None, True),
    ("base/spaced.cpp", '#  include "doc/zelmora_doc.h"', None, True),
    ("words/up.h", '#include "app/profile.h"', None, True),
    ("app/profile.h", '#include "index/lookup.h"', "app/profile.cpp", True),
    ("app/profile2.h", '#include "app/frame.h"', "app/profile2.cpp", True),
    ("index/list.cpp", '#include "doc/list.h"', None, True),
    ("index/relative.cpp", '#include "../doc/list.h"', None, True),
    ("index/pane.cpp", '#include "views/pane.h"', None, True),
    ("doc/list.h", "#include <QString>", "doc/list.cpp", True),
    ("doc/zelmora_doc.h", '#include "doc/gui_doc.h"', "doc/zelmora_doc.cpp", True),
    ("tools/gui.cpp", '#include "dialogs/dlg.h"', None, True),
    ("tools/qt.cpp", "#include <QtCore/QString>", None, True),
    ("words/qt.cpp", "#include <QCoreApplication>", None, True),
]


def self_test():
    with tempfile.TemporaryDirectory(prefix="zelmora-layers-") as root:
        core = set()
        for rel, line, core_source, _ in SELF_TEST_CASES:
            os.makedirs(os.path.join(root, os.path.dirname(rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as out:
                out.write("// made by the self-test\n" + line + "\n")
            if core_source:
                core.add(os.path.splitext(core_source)[0])
        for rel in ("base/b.h", "words/c.h", "app/profile.h", "doc/gui_doc.h", "doc/list.h", "dialogs/dlg.h"):
            path = os.path.join(root, rel)
            if not os.path.exists(path):
                with open(path, "w", encoding="utf-8") as out:
                    out.write("#pragma once\n")
        core |= {"app/profile", "doc/zelmora_doc", "doc/list"}
        _, problems = check_tree(root, core)
        flagged = {problem.split(":", 1)[0] for problem in problems}
        failures = 0
        for rel, line, _, breaks in SELF_TEST_CASES:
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
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root, list_file = argv[1], argv[2]
    count, problems = check_tree(root, core_stems_from(root, list_file))
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) against the layer order in {count} files")
        return 1
    print(f"{count} files follow the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
