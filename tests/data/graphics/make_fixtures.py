#!/usr/bin/env python3
"""Writes the image fixtures of the graphics tests (DDS, TGA, PNG, BMP), good and
malformed. Run from anywhere; the files land beside this script."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The 2x2 test picture, top row first: red, green / blue, white (RGBA).
PICTURE = [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255)]


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# ---- DDS
DDSD_CAPS, DDSD_HEIGHT, DDSD_WIDTH, DDSD_PIXELFORMAT, DDSD_MIPMAPCOUNT, DDSD_DEPTH = 1, 2, 4, 0x1000, 0x20000, 0x800000
DDPF_ALPHAPIXELS, DDPF_FOURCC, DDPF_RGB = 0x1, 0x4, 0x40


def pixel_format(flags=DDPF_RGB | DDPF_ALPHAPIXELS, fourcc=b"\0\0\0\0", bits=32,
                 masks=(0xFF, 0xFF00, 0xFF0000, 0xFF000000), size=32):
    return struct.pack("<II4sIIIII", size, flags, fourcc, bits, *masks)


def dds_header(width, height, depth=0, mips=0, pf=None, caps2=0, size=124, flags=None):
    if flags is None:
        flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT
        if mips:
            flags |= DDSD_MIPMAPCOUNT
        if depth:
            flags |= DDSD_DEPTH
    pf = pf if pf is not None else pixel_format()
    return (b"DDS " + struct.pack("<7I", size, flags, height, width, 0, depth, mips) + b"\0" * 44 + pf +
            struct.pack("<5I", 0x1000, caps2, 0, 0, 0))


def dx10(fmt, dimension=3, misc=0, array=1):
    return struct.pack("<5I", fmt, dimension, misc, array, 0)


def rgba_bytes(pixels):
    return b"".join(bytes(p) for p in pixels)


def bgra_bytes(pixels):
    return b"".join(bytes((b, g, r, a)) for r, g, b, a in pixels)


def make_dds():
    dx10_pf = pixel_format(flags=DDPF_FOURCC, fourcc=b"DX10", bits=0, masks=(0, 0, 0, 0))
    write("rgba8_dx10_2x2.dds", dds_header(2, 2, pf=dx10_pf) + dx10(28) + rgba_bytes(PICTURE))
    bgra_pf = pixel_format(masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000))
    write("bgra8_legacy_2x2.dds", dds_header(2, 2, pf=bgra_pf) + bgra_bytes(PICTURE))
    # 4x4, 2x2 and 1x1 levels; level 0 all grey, level 1 the picture, level 2 black.
    mips = rgba_bytes([(128, 128, 128, 255)] * 16) + rgba_bytes(PICTURE) + rgba_bytes([(0, 0, 0, 255)])
    write("mips_dx10_4x4.dds", dds_header(4, 4, mips=3, pf=dx10_pf) + dx10(28) + mips)
    # One DXT1 block: both end colours pure red (5:6:5), every index 0.
    dxt1_pf = pixel_format(flags=DDPF_FOURCC, fourcc=b"DXT1", bits=0, masks=(0, 0, 0, 0))
    write("bc1_4x4.dds", dds_header(4, 4, pf=dxt1_pf) + struct.pack("<HHI", 0xF800, 0xF800, 0))
    write("cube_1x1.dds", dds_header(1, 1, pf=pixel_format(), caps2=0x200 | 0xFC00) + rgba_bytes(PICTURE[:1]) * 6)
    write("volume_2x2x2.dds", dds_header(2, 2, depth=2, caps2=0x200000) + rgba_bytes(PICTURE) * 2)

    good = dds_header(4, 4) + rgba_bytes([(1, 2, 3, 4)] * 16)
    write("bad_truncated_data.dds", good[:4 + 124 + 10])
    write("bad_magic.dds", b"DDX " + good[4:])
    write("bad_header_size.dds", dds_header(4, 4, size=100) + rgba_bytes([(1, 2, 3, 4)] * 16))
    write("bad_pixel_format_size.dds", dds_header(4, 4, pf=pixel_format(size=24)) + rgba_bytes([(1, 2, 3, 4)] * 16))
    write("bad_zero_width.dds", dds_header(0, 4) + rgba_bytes([(1, 2, 3, 4)] * 16))
    write("bad_lying_size.dds", dds_header(65535, 65535) + rgba_bytes([(1, 2, 3, 4)] * 4))
    write("bad_too_many_mips.dds", dds_header(4, 4, mips=5) + rgba_bytes([(1, 2, 3, 4)] * 64))
    write("bad_array_zero.dds", dds_header(2, 2, pf=dx10_pf) + dx10(28, array=0) + rgba_bytes(PICTURE))
    write("bad_unknown_format.dds", dds_header(2, 2, pf=dx10_pf) + dx10(200) + rgba_bytes(PICTURE))
    write("bad_missing_dx10_header.dds", dds_header(2, 2, pf=dx10_pf) + b"\0" * 8)
    write("bad_huge_array.dds", dds_header(2, 2, pf=dx10_pf) + dx10(28, array=0x7FFFFFFF) + rgba_bytes(PICTURE))
    write("bad_24bit_rgb.dds", dds_header(2, 2, pf=pixel_format(flags=DDPF_RGB, bits=24,
                                                                 masks=(0xFF0000, 0xFF00, 0xFF, 0))) + b"\0" * 12)
    write("bad_short_header.dds", good[:50])
    write("bad_empty.dds", b"")


# ---- TGA
def tga_header(image_type, width, height, bits, descriptor=0, id_length=0, map_type=0, map_length=0, map_bits=0):
    return struct.pack("<BBBHHBHHHHBB", id_length, map_type, image_type, 0, map_length, map_bits, 0, 0, width, height,
                       bits, descriptor)


def make_tga():
    top, bottom = PICTURE[:2], PICTURE[2:]
    bgr = lambda row: b"".join(bytes((b, g, r)) for r, g, b, a in row)
    bgra = lambda row: b"".join(bytes((b, g, r, a)) for r, g, b, a in row)
    # Bottom-up rows (the default origin).
    write("rgb24_bottomup_2x2.tga", tga_header(2, 2, 2, 24) + bgr(bottom) + bgr(top))
    half = [(255, 0, 0, 128), (0, 255, 0, 255), (0, 0, 255, 0), (255, 255, 255, 255)]
    write("rgba32_topdown_2x2.tga", tga_header(2, 2, 2, 32, descriptor=0x28) + bgra(half[:2]) + bgra(half[2:]))
    # Run-length: 4x2 top-down, row 0 a run of four reds, row 1 raw green, blue, white, red.
    rle = bytes([0x83]) + bgr([(255, 0, 0, 255)]) + bytes([0x03]) + bgr(
        [(0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255), (255, 0, 0, 255)])
    write("rle24_topdown_4x2.tga", tga_header(10, 4, 2, 24, descriptor=0x20) + rle)
    write("gray8_topdown_2x2.tga", tga_header(3, 2, 2, 8, descriptor=0x20) + bytes([0, 85, 170, 255]))
    # An image id and a colour map sit before the pixels and are skipped.
    write("with_id_and_map_2x2.tga", tga_header(2, 2, 2, 24, descriptor=0x20, id_length=5, map_type=1, map_length=2,
                                                map_bits=24) + b"hello" + b"\0" * 6 + bgr(top) + bgr(bottom))

    write("bad_truncated.tga", tga_header(2, 4, 4, 24) + b"\0" * 10)
    write("bad_rle_overrun.tga", tga_header(10, 2, 2, 24) + bytes([0xFF]) + bgr(PICTURE[:1]))
    write("bad_rle_short.tga", tga_header(10, 4, 4, 24) + bytes([0x83]) + bgr(PICTURE[:1]) + bytes([0x05]) + b"\1\2")
    write("bad_zero_size.tga", tga_header(2, 0, 2, 24) + b"\0" * 12)
    write("bad_colour_mapped.tga", tga_header(1, 2, 2, 8, map_type=1, map_length=2, map_bits=24) + b"\0" * 10)
    write("bad_lying_colour_map.tga", tga_header(2, 2, 2, 24, map_type=1, map_length=60000, map_bits=32) + b"\0" * 12)
    write("bad_pixel_depth.tga", tga_header(2, 2, 2, 12) + b"\0" * 12)
    write("bad_header_only.tga", tga_header(2, 2, 2, 24)[:10])


# ---- PNG and BMP
def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, rows, colour_type=6):
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)) +
            png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b""))


def make_png_bmp():
    rows = [rgba_bytes(PICTURE[:2]), rgba_bytes(PICTURE[2:])]
    good = png(2, 2, rows)
    write("rgba_2x2.png", good)
    write("bad_truncated.png", good[:40])
    write("bad_not_an_image.png", b"This is a text file, not a picture.\n")
    write("bad_lying_size.png", png(5000, 5000, rows))
    write("bad_zero_width.png", png(0, 2, rows))
    # A 24-bit bottom-up BMP of the picture (rows padded to four bytes).
    bgr_row = lambda row: b"".join(bytes((b, g, r)) for r, g, b, a in row) + b"\0\0"
    pixels = bgr_row(PICTURE[2:]) + bgr_row(PICTURE[:2])
    info = struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    write("rgb_2x2.bmp", b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54) + info + pixels)


if __name__ == "__main__":
    make_dds()
    make_tga()
    make_png_bmp()
