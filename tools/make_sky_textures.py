#!/usr/bin/env python3
"""Generates the sky's textures under Data/Textures/: the sun's glow ("SunYello.dds") and the moon
("moon_1k.tif", an uncompressed RGBA TIFF). Everything is computed here (free to use like the rest
of the repository); make_resource_data.py runs it, or run it alone:

    python3 tools/make_sky_textures.py
"""
import math
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEXTURES = os.path.join(ROOT, "Data", "Textures")


def dds_rgba(width, height, pixels):
    """One-level R8G8B8A8 DDS; pixels is bytes of rows top to bottom."""
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x8
    pixel_format = struct.pack("<8I", 32, 0x40 | 0x1, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)
    header = struct.pack("<7I", 124, flags, height, width, width * 4, 0, 1)
    header += b"\0" * 44 + pixel_format + struct.pack("<5I", 0x1000, 0, 0, 0, 0)
    return b"DDS " + header + pixels


def tiff_rgba(width, height, pixels):
    """Baseline little-endian TIFF, one uncompressed strip of 8-bit RGBA (unassociated alpha)."""
    entries = []
    bits_offset = 8
    strip_offset = bits_offset + 8
    ifd_offset = strip_offset + len(pixels)
    if ifd_offset % 2:
        pixels += b"\0"
        ifd_offset += 1

    def entry(tag, kind, count, value):
        entries.append(struct.pack("<HHI", tag, kind, count) + value)

    short, long_ = 3, 4
    entry(256, long_, 1, struct.pack("<I", width))                 # ImageWidth
    entry(257, long_, 1, struct.pack("<I", height))                # ImageLength
    entry(258, short, 4, struct.pack("<I", bits_offset))           # BitsPerSample -> 8, 8, 8, 8
    entry(259, short, 1, struct.pack("<HH", 1, 0))                 # Compression: none
    entry(262, short, 1, struct.pack("<HH", 2, 0))                 # Photometric: RGB
    entry(273, long_, 1, struct.pack("<I", strip_offset))          # StripOffsets
    entry(277, short, 1, struct.pack("<HH", 4, 0))                 # SamplesPerPixel
    entry(278, long_, 1, struct.pack("<I", height))                # RowsPerStrip
    entry(279, long_, 1, struct.pack("<I", len(pixels)))           # StripByteCounts
    entry(284, short, 1, struct.pack("<HH", 1, 0))                 # PlanarConfiguration: chunky
    entry(338, short, 1, struct.pack("<HH", 2, 0))                 # ExtraSamples: unassociated alpha
    header = b"II" + struct.pack("<HI", 42, ifd_offset)
    bits = struct.pack("<4H", 8, 8, 8, 8)
    ifd = struct.pack("<H", len(entries)) + b"".join(entries) + struct.pack("<I", 0)
    return header + bits + pixels + ifd


def sun_pixels(size):
    """A white-yellow disc with a soft glow fading to transparent at the edge."""
    out = bytearray()
    centre = (size - 1) / 2.0
    for y in range(size):
        for x in range(size):
            r = math.hypot(x - centre, y - centre) / (size / 2.0)
            core = 1.0 if r < 0.18 else max(0.0, 1.0 - (r - 0.18) / 0.04)
            glow = max(0.0, 1.0 - r) ** 3
            a = min(1.0, core + 0.6 * glow)
            out += bytes((255, int(235 + 20 * core), int(150 + 100 * core), int(round(255 * a))))
    return bytes(out)


def moon_pixels(size):
    """A grey disc with a few darker maria, lit from one side; transparent outside the disc."""
    maria = [(-0.25, -0.2, 0.3), (0.2, 0.15, 0.22), (0.05, -0.45, 0.15), (-0.35, 0.35, 0.12)]
    out = bytearray()
    centre = (size - 1) / 2.0
    radius = size * 0.47
    for y in range(size):
        for x in range(size):
            u = (x - centre) / radius
            v = (y - centre) / radius
            d2 = u * u + v * v
            if d2 > 1.0:
                out += b"\0\0\0\0"
                continue
            shade = 0.85
            for mu, mv, mr in maria:
                m = math.hypot(u - mu, v - mv) / mr
                if m < 1.0:
                    shade -= 0.25 * (1.0 - m * m)
            limb = math.sqrt(1.0 - d2) ** 0.3
            edge = min(1.0, (1.0 - math.sqrt(d2)) * radius)
            g = int(255 * max(0.0, shade * limb))
            out += bytes((g, g, int(g * 0.97), int(255 * edge)))
    return bytes(out)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def main():
    write(os.path.join(TEXTURES, "SunYello.dds"), dds_rgba(128, 128, sun_pixels(128)))
    write(os.path.join(TEXTURES, "moon_1k.tif"), tiff_rgba(256, 256, moon_pixels(256)))


if __name__ == "__main__":
    main()
