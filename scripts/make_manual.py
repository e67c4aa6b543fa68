#!/usr/bin/env python3
"""Builds the manual that ﾍﾙﾌﾟ > 目次 opens: one HTML page made of the
README's reading section and the zelmora(1) man page, so the two never
drift apart from what the program shows.

Usage: make_manual.py README.md zelmora.1 VERSION OUT.html

Only what those two files use is understood: in the README, headings,
paragraphs, "- " lists, **bold**, *emphasis*, `code`, <links> and
[text](links) (pictures are left out); in the man page, the -man macros
.TH .SH .SS .PP .LP .TP .B .I .BR .IR .RB .RI and the escapes \\- \\fB \\fI
\\fR \\fP.
"""

import html
import re
import sys

READING_SECTIONS = ("Reading with Zelmora", "Reading help in the windows")


def inline_markdown(text):
    out = html.escape(text, quote=False)
    out = re.sub(r"`([^`]+)`", r"<code>\1</code>", out)
    out = re.sub(r"\*\*([^*]+)\*\*", r"<b>\1</b>", out)
    out = re.sub(r"\*([^*]+)\*", r"<i>\1</i>", out)
    out = re.sub(r"\[([^\]]+)\]\(([^)]+)\)", r'<a href="\2">\1</a>', out)
    out = re.sub(r"&lt;(https?://[^&]+)&gt;", r'<a href="\1">\1</a>', out)
    return out


def readme_sections(text):
    """The README's reading sections as HTML."""
    parts = []
    lines = text.splitlines()
    keep = False
    block = []
    kind = None

    def flush():
        nonlocal block, kind
        if block:
            body = inline_markdown(" ".join(s.strip() for s in block))
            parts.append(f"<li>{body}</li>" if kind == "item" else f"<p>{body}</p>")
        block = []

    in_list = False
    for line in lines:
        heading = re.match(r"^(#+) (.*)$", line)
        if heading and len(heading.group(1)) == 2:
            flush()
            if in_list:
                parts.append("</ul>")
                in_list = False
            keep = heading.group(2).strip() in READING_SECTIONS
            if keep:
                parts.append(f"<h2>{inline_markdown(heading.group(2))}</h2>")
            continue
        if not keep:
            continue
        if heading:
            flush()
            parts.append(f"<h3>{inline_markdown(heading.group(2))}</h3>")
        elif line.startswith("!["):
            # A picture: its text runs on until the closing ")".
            flush()
            kind = "skip"
        elif kind == "skip":
            if line.rstrip().endswith(")"):
                kind = None
        elif line.startswith("- "):
            flush()
            if not in_list:
                parts.append("<ul>")
                in_list = True
            kind = "item"
            block = [line[2:]]
        elif not line.strip():
            flush()
            if in_list and kind != "item":
                parts.append("</ul>")
                in_list = False
            kind = None
        else:
            if not block:
                if in_list and not line.startswith("  "):
                    parts.append("</ul>")
                    in_list = False
                kind = "item" if in_list else "para"
            block.append(line)
    flush()
    if in_list:
        parts.append("</ul>")
    return "\n".join(parts)


def man_inline(text):
    text = text.replace("\\-", "-").replace("\\(em", "\u2014").replace("\\e", "\\")
    out = []
    pos = 0
    font = None
    for m in re.finditer(r"\\f([BIRP])", text):
        out.append(html.escape(text[pos:m.start()], quote=False))
        if font:
            out.append(f"</{font}>")
            font = None
        if m.group(1) in "BI":
            font = "b" if m.group(1) == "B" else "i"
            out.append(f"<{font}>")
        pos = m.end()
    out.append(html.escape(text[pos:], quote=False))
    if font:
        out.append(f"</{font}>")
    return "".join(out)


def man_args(rest):
    args = []
    for m in re.finditer(r'"([^"]*)"|(\S+)', rest):
        args.append(m.group(1) if m.group(1) is not None else m.group(2))
    return args


def alternate(args, fonts):
    pieces = []
    for i, arg in enumerate(args):
        tag = fonts[i % 2]
        piece = man_inline(arg)
        pieces.append(f"<{tag}>{piece}</{tag}>" if tag else piece)
    return "".join(pieces)


def man_page(text):
    """The man page's sections as HTML."""
    parts = []
    para = []
    term_next = False

    def flush():
        nonlocal para
        if para:
            parts.append("<p>" + " ".join(para) + "</p>")
        para = []

    for line in text.splitlines():
        if line.startswith(".\\\"") or line.startswith("'\\\""):
            continue
        if not line.startswith("."):
            piece = man_inline(line)
        else:
            macro, _, rest = line[1:].partition(" ")
            args = man_args(rest)
            if macro == "TH":
                continue
            if macro in ("SH", "SS"):
                flush()
                level = "h3" if macro == "SH" else "h4"
                parts.append(f"<{level}>{man_inline(' '.join(args))}</{level}>")
                continue
            if macro in ("PP", "LP", "P"):
                flush()
                continue
            if macro == "TP":
                flush()
                term_next = True
                continue
            fonts = {
                "B": ("b", "b"), "I": ("i", "i"), "BR": ("b", None), "RB": (None, "b"),
                "IR": ("i", None), "RI": (None, "i"), "BI": ("b", "i"), "IB": ("i", "b"),
            }.get(macro)
            if fonts is None:
                continue
            if macro in ("B", "I"):
                piece = f"<{fonts[0]}>{man_inline(' '.join(args))}</{fonts[0]}>"
            else:
                piece = alternate(args, fonts)
        if term_next:
            parts.append(f'<p class="term">{piece}</p>')
            term_next = False
            continue
        para.append(piece)
    flush()
    return "\n".join(parts)


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    readme, man, version, out = argv[1:]
    with open(readme, encoding="utf-8") as f:
        reading = readme_sections(f.read())
    with open(man, encoding="utf-8") as f:
        reference = man_page(f.read())
    if not reading or not reference:
        sys.stderr.write("make_manual.py: a section to take is missing\n")
        return 1
    page = f"""<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="utf-8">
<title>Zelmora {html.escape(version)}</title>
<style>
body {{ font-family: sans-serif; max-width: 50em; margin: 1em auto; padding: 0 1em; line-height: 1.5; }}
code {{ font-family: monospace; }}
p.term {{ margin-bottom: 0; font-weight: bold; }}
</style>
</head>
<body>
<h1>Zelmora {html.escape(version)}</h1>
{reading}
<h2>zelmora(1)</h2>
{reference}
</body>
</html>
"""
    with open(out, "w", encoding="utf-8") as f:
        f.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
