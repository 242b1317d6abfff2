#!/usr/bin/env python3
"""Builds Data/Font/shanghai.ttf: DejaVu Sans (Debian package fonts-dejavu-core)
with its family renamed to "Shanghai".

The Bitstream Vera licence that covers DejaVu allows changed copies only under a
name without "Bitstream" or "Vera" (and the Arev part without "Arev"), and wants
its copyright and permission notice kept: only the naming records change, the
copyright (name 0) and licence (names 13, 14) records stay, and the licence text
is also written beside the font. Every other table is copied byte for byte.

Usage: tools/make_font.py [source.ttf] [output.ttf]
"""
import os
import struct
import sys

DEFAULT_SOURCE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FAMILY = "Shanghai"
# Family, unique id, full name, PostScript name, typographic family.
RENAMED_IDS = {1: FAMILY, 3: FAMILY, 4: FAMILY, 6: FAMILY, 16: FAMILY}
LICENCE_ID = 13


def checksum(data):
    data = data + b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def encode(platform, text):
    # Macintosh Roman records of this font are plain ASCII; Windows and Unicode ones UTF-16BE.
    return text.encode("ascii") if platform == 1 else text.encode("utf-16-be")


def decode(platform, raw):
    return raw.decode("latin-1") if platform == 1 else raw.decode("utf-16-be")


def rename(name_table):
    fmt, count, string_offset = struct.unpack(">HHH", name_table[:6])
    if fmt != 0:
        raise SystemExit("unsupported name table format %d" % fmt)
    records = []
    licence = None
    for i in range(count):
        platform, encoding, language, name_id, length, offset = struct.unpack(
            ">HHHHHH", name_table[6 + 12 * i:18 + 12 * i])
        raw = name_table[string_offset + offset:string_offset + offset + length]
        if name_id in RENAMED_IDS:
            raw = encode(platform, RENAMED_IDS[name_id])
        if name_id == LICENCE_ID and platform == 3:
            licence = decode(platform, raw)
        records.append((platform, encoding, language, name_id, raw))
    header = struct.pack(">HHH", 0, len(records), 6 + 12 * len(records))
    strings = b""
    entries = b""
    for platform, encoding, language, name_id, raw in records:
        entries += struct.pack(">HHHHHH", platform, encoding, language, name_id, len(raw), len(strings))
        strings += raw
    return header + entries + strings, licence


def build(source, output):
    font = open(source, "rb").read()
    sfnt_version, num_tables = struct.unpack(">IH", font[:6])
    tables = []
    for i in range(num_tables):
        tag, _, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        tables.append([tag, font[offset:offset + length]])
    licence = None
    for table in tables:
        if table[0] == b"name":
            table[1], licence = rename(table[1])
        if table[0] == b"head":
            # checkSumAdjustment is computed over the finished file with this field zeroed.
            table[1] = table[1][:8] + b"\0\0\0\0" + table[1][12:]

    search_range = 1
    entry_selector = 0
    while search_range * 2 <= num_tables:
        search_range *= 2
        entry_selector += 1
    header = struct.pack(">IHHHH", sfnt_version, num_tables, search_range * 16, entry_selector,
                         num_tables * 16 - search_range * 16)
    offset = 12 + 16 * num_tables
    directory = b""
    body = b""
    for tag, data in sorted(tables):
        directory += struct.pack(">4sIII", tag, checksum(data), offset, len(data))
        padded = data + b"\0" * (-len(data) % 4)
        body += padded
        offset += len(padded)
    result = bytearray(header + directory + body)
    adjustment = (0xB1B0AFBA - checksum(bytes(result))) & 0xFFFFFFFF
    head_entry = [i for i, (tag, _) in enumerate(sorted(tables)) if tag == b"head"][0]
    head_offset = struct.unpack(">I", result[12 + 16 * head_entry + 8:12 + 16 * head_entry + 12])[0]
    result[head_offset + 8:head_offset + 12] = struct.pack(">I", adjustment)

    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output, "wb") as out:
        out.write(result)
    if licence:
        with open(os.path.splitext(output)[0] + "-LICENCE.txt", "w", encoding="utf-8") as out:
            out.write("shanghai.ttf is DejaVu Sans 2.37 renamed to \"Shanghai\"; glyphs unchanged.\n\n")
            out.write(licence.replace("\r\n", "\n").rstrip() + "\n")


if __name__ == "__main__":
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "Data", "Font", "shanghai.ttf")
    build(source, output)
    print("wrote", output)
