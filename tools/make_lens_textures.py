#!/usr/bin/env python3
"""Generates the lens textures of the screen-space lens flares: the lens dirt (a grey baseline JPEG,
Data/Textures/lensdirt.jpg), the starburst (Data/Textures/starburst.png) and the round light sprite
of the flare extraction (Data/Textures/Particles/ParticleSphere.png). Plain Python, no packages;
called by tools/make_resource_data.py."""
import math
import os
import random
import struct

from make_resource_data import png_bytes, write, TEXTURES

# Baseline JPEG: the example luminance tables of the JPEG standard (Annex K).
DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_VALUES = list(range(12))
AC_BITS = [0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D]
AC_VALUES = [
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
    0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0,
    0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28,
    0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
    0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
    0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5,
    0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2,
    0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
    0xF9, 0xFA,
]
ZIGZAG = [
    0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14, 21,
    28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61,
    54, 47, 55, 62, 63,
]
QUANT = 4  # one step for every coefficient: keeps the AC values within the baseline's ten bits


def huffman_codes(bits, values):
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


def category(value):
    magnitude = abs(value)
    size = 0
    while magnitude:
        size += 1
        magnitude >>= 1
    bits = value if value >= 0 else value + (1 << size) - 1
    return size, bits


class BitWriter:
    def __init__(self):
        self.data = bytearray()
        self.accumulator = 0
        self.count = 0

    def put(self, code, length):
        for i in range(length - 1, -1, -1):
            self.accumulator = (self.accumulator << 1) | ((code >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.data.append(self.accumulator)
                if self.accumulator == 0xFF:
                    self.data.append(0)
                self.accumulator = 0
                self.count = 0

    def flush(self):
        while self.count:
            self.put(1, 1)


def forward_dct(block):
    out = [0.0] * 64
    for v in range(8):
        for u in range(8):
            total = 0.0
            for y in range(8):
                for x in range(8):
                    total += block[y * 8 + x] * math.cos((2 * x + 1) * u * math.pi / 16) * \
                        math.cos((2 * y + 1) * v * math.pi / 16)
            cu = 1 / math.sqrt(2) if u == 0 else 1.0
            cv = 1 / math.sqrt(2) if v == 0 else 1.0
            out[v * 8 + u] = 0.25 * cu * cv * total
    return out


def grey_jpeg(width, height, grey):
    """A baseline JPEG of one 8-bit channel; width and height are multiples of 8."""
    dc_codes = huffman_codes(DC_BITS, DC_VALUES)
    ac_codes = huffman_codes(AC_BITS, AC_VALUES)
    writer = BitWriter()
    previous_dc = 0
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            block = [grey(bx + x, by + y) - 128 for y in range(8) for x in range(8)]
            coefficients = [int(round(c / QUANT)) for c in forward_dct(block)]
            zz = [coefficients[i] for i in ZIGZAG]
            size, bits = category(zz[0] - previous_dc)
            previous_dc = zz[0]
            writer.put(*dc_codes[size])
            if size:
                writer.put(bits, size)
            run = 0
            for value in zz[1:]:
                if value == 0:
                    run += 1
                    continue
                while run > 15:
                    writer.put(*ac_codes[0xF0])
                    run -= 16
                size, bits = category(value)
                writer.put(*ac_codes[(run << 4) | size])
                writer.put(bits, size)
                run = 0
            if run:
                writer.put(*ac_codes[0x00])
    writer.flush()

    def segment(marker, payload):
        return struct.pack(">HH", marker, len(payload) + 2) + payload

    out = bytearray(b"\xFF\xD8")
    out += segment(0xFFE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    out += segment(0xFFDB, bytes([0]) + bytes([QUANT] * 64))
    out += segment(0xFFC0, struct.pack(">BHHB", 8, height, width, 1) + bytes([1, 0x11, 0]))
    out += segment(0xFFC4, bytes([0x00] + DC_BITS + DC_VALUES))
    out += segment(0xFFC4, bytes([0x10] + AC_BITS + AC_VALUES))
    out += segment(0xFFDA, bytes([1, 1, 0x00, 0, 63, 0]))
    out += writer.data
    out += b"\xFF\xD9"
    return bytes(out)


def lens_dirt(size=64, seed=7):
    """Soft specks and smudges on a dark glass."""
    rng = random.Random(seed)
    specks = [(rng.uniform(0, size), rng.uniform(0, size), rng.uniform(1.5, 6.0), rng.uniform(40, 140))
              for _ in range(40)]

    def grey(x, y):
        value = 12.0
        for sx, sy, radius, strength in specks:
            # The texture wraps: specks near an edge reach across it.
            dx = min(abs(x - sx), size - abs(x - sx))
            dy = min(abs(y - sy), size - abs(y - sy))
            value += strength * math.exp(-(dx * dx + dy * dy) / (2 * radius * radius))
        return int(min(255, value))
    return grey


def starburst(size=64, rays=12):
    """Thin rays of different lengths out of a bright centre, on black."""
    rng = random.Random(3)
    lengths = [rng.uniform(0.5, 1.0) for _ in range(rays)]
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            dx = (x + 0.5) / size * 2 - 1
            dy = (y + 0.5) / size * 2 - 1
            r = math.hypot(dx, dy)
            angle = math.atan2(dy, dx) % (2 * math.pi)
            ray = int(angle / (2 * math.pi) * rays) % rays
            across = abs(((angle / (2 * math.pi) * rays) % 1.0) - 0.5) * 2  # 1 on the ray, 0 between
            value = max(0.0, 1 - r / lengths[ray]) * across ** 8 + max(0.0, 1 - r * 4) * 0.8
            v = int(min(255, 255 * value))
            row.append((v, v, v, 255))
        rows.append(row)
    return rows


def sphere_sprite(size=32):
    """A white disc fading to transparent at its rim."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            r = math.hypot((x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1)
            alpha = int(255 * max(0.0, 1 - r) ** 1.5)
            row.append((255, 255, 255, alpha))
        rows.append(row)
    return rows


def main():
    write(os.path.join(TEXTURES, "lensdirt.jpg"), grey_jpeg(64, 64, lens_dirt()))
    write(os.path.join(TEXTURES, "starburst.png"), png_bytes(64, 64, starburst()))
    write(os.path.join(TEXTURES, "Particles", "ParticleSphere.png"), png_bytes(32, 32, sphere_sprite()))


if __name__ == "__main__":
    main()
