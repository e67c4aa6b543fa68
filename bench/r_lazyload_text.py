#!/usr/bin/env python3
"""Prints one character vector of an R package's lazy-load data base, one
element a line: how the coverage script reads the novels of the Debian package
r-cran-janeaustenr without R. The data base (data/Rdata.rdb) is a row of
objects, each a 4-byte big-endian length and a zlib stream of R's XDR
serialisation; a character vector is a STRSXP of CHARSXP elements.

Usage: r_lazyload_text.py RDATA.rdb FIRST_ELEMENT   e.g. "PRIDE AND PREJUDICE"
"""

import struct
import sys
import zlib


def objects(rdb):
    pos = 0
    while pos + 4 < len(rdb):
        stream = zlib.decompressobj()
        data = stream.decompress(rdb[pos + 4:])
        pos = len(rdb) - len(stream.unused_data)
        yield data


def character_vector(data):
    """The elements of a serialised character vector, or None for anything else."""
    if data[:2] != b"X\n":
        return None
    version = struct.unpack(">i", data[2:6])[0]
    p = 14  # format version, R's version, the oldest R that reads it
    if version == 3:
        p += 4 + struct.unpack(">i", data[p:p + 4])[0]  # the native encoding's name
    flags, count = struct.unpack(">ii", data[p:p + 8])
    p += 8
    if flags & 0xFF != 16:  # STRSXP
        return None
    elements = []
    for _ in range(count):
        length = struct.unpack(">i", data[p + 4:p + 8])[0]
        p += 8
        if length < 0:  # NA
            elements.append("")
            continue
        elements.append(data[p:p + length].decode("utf-8"))
        p += length
    return elements


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        rdb = f.read()
    for data in objects(rdb):
        elements = character_vector(data)
        if elements and elements[0] == sys.argv[2]:
            sys.stdout.write("\n".join(elements) + "\n")
            return
    sys.exit(f"{sys.argv[1]}: no character vector starting with {sys.argv[2]!r}")


main()
