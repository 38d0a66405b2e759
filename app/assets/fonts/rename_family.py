#!/usr/bin/env python3
"""Gives a TrueType font a family name of its own, so that the app's pinned
fonts never mix with a system copy of the same family.

    rename_family.py SOURCE.ttf TARGET.ttf FAMILY STYLE

Only the naming table changes (family, unique, full and PostScript names);
the glyphs are untouched. The table checksums and the font checksum are
written anew.
"""
import struct
import sys


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def rename(name_table, family, style):
    fmt, count, string_offset = struct.unpack(">HHH", name_table[:6])
    full = family if style in ("Regular", "Book") else family + " " + style
    postscript = family if style in ("Regular", "Book") else family + "-" + style
    replace = {1: family, 3: full, 4: full, 6: postscript, 16: family}
    records, strings = [], b""
    for i in range(count):
        pid, eid, lid, nid, length, offset = struct.unpack(">6H", name_table[6 + 12 * i:18 + 12 * i])
        raw = name_table[string_offset + offset:string_offset + offset + length]
        if nid in replace:
            text = replace[nid]
            raw = text.encode("utf-16-be") if pid in (0, 3) else text.encode("latin-1")
        records.append((pid, eid, lid, nid, len(raw), len(strings)))
        strings += raw
    head = struct.pack(">HHH", 0, len(records), 6 + 12 * len(records))
    return head + b"".join(struct.pack(">6H", *r) for r in records) + strings


def main(source, target, family, style):
    font = open(source, "rb").read()
    sfnt, num_tables = struct.unpack(">IH", font[:6])
    tables = {}
    for i in range(num_tables):
        tag, _, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        tables[tag] = font[offset:offset + length]
    tables[b"name"] = rename(tables[b"name"], family, style)
    head = bytearray(tables[b"head"])
    head[8:12] = b"\0\0\0\0"
    tables[b"head"] = bytes(head)

    tags = sorted(tables)
    entry_selector = max(i for i in range(16) if 2 ** i <= len(tags))
    search_range = 16 * 2 ** entry_selector
    out = struct.pack(">IHHHH", sfnt, len(tags), search_range, entry_selector, 16 * len(tags) - search_range)
    offset = 12 + 16 * len(tags)
    directory, body = b"", b""
    for tag in tags:
        data = tables[tag]
        directory += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    out += directory + body
    adjustment = (0xB1B0AFBA - checksum(out)) & 0xFFFFFFFF
    head_offset = offset + sum(len(tables[t]) + (-len(tables[t]) % 4) for t in tags[:tags.index(b"head")])
    out = out[:head_offset + 8] + struct.pack(">I", adjustment) + out[head_offset + 12:]
    open(target, "wb").write(out)


if __name__ == "__main__":
    main(*sys.argv[1:5])
