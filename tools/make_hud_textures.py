#!/usr/bin/env python3
"""Generates the HUD and end-screen images under Data/Textures: the crosshair, the three
full-screen skill overlays (dash, whirl, sword), the skill icons the configuration names, the end
screens' background and the minimap's disc. Everything is computed here; run it again after changing it:

    python3 tools/make_hud_textures.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_resource_data import TEXTURES, png_bytes, tga_bytes, write  # noqa: E402


def image(width, height, texel):
    return [[texel(x, y) for x in range(width)] for y in range(height)]


def rgba_to_bgra(rows):
    return [[(p[2], p[1], p[0], p[3]) for p in row] for row in rows]


def clamp8(v):
    return max(0, min(255, int(round(v))))


def crosshair(size):
    """Four short white bars around an open centre, with a dark rim so it reads on snow and sky."""
    c = (size - 1) / 2.0

    def texel(x, y):
        dx, dy = abs(x - c), abs(y - c)
        bar = (dx <= 1.5 and 8 <= dy <= 30) or (dy <= 1.5 and 8 <= dx <= 30)
        rim = (dx <= 3.0 and 6 <= dy <= 32) or (dy <= 3.0 and 6 <= dx <= 32)
        dot = dx * dx + dy * dy <= 2.0
        if bar or dot:
            return (255, 255, 255, 235)
        if rim:
            return (0, 0, 0, 150)
        return (0, 0, 0, 0)
    return image(size, size, texel)


def vignette(width, height, colour, streaks):
    """A coloured frame that fades towards the centre, with radial streaks for a sense of motion."""
    def texel(x, y):
        u = (x + 0.5) / width * 2.0 - 1.0
        v = (y + 0.5) / height * 2.0 - 1.0
        r = math.sqrt(u * u + v * v) / math.sqrt(2.0)
        angle = math.atan2(v, u)
        streak = 0.5 + 0.5 * math.cos(angle * streaks)
        edge = max(0.0, (r - 0.35) / 0.65)
        alpha = 200 * edge ** 1.5 * (0.55 + 0.45 * streak)
        return (colour[0], colour[1], colour[2], clamp8(alpha))
    return image(width, height, texel)


def slash(size):
    """A bright diagonal arc with a soft falloff: the sword's swing across the view."""
    c = (size - 1) / 2.0

    def texel(x, y):
        dx, dy = (x - c) / c, (y - c) / c
        r = math.sqrt(dx * dx + dy * dy)
        band = max(0.0, 1.0 - abs(r - 0.7) / 0.12)
        # Only the upper-left to lower-right half of the circle, thinning towards its ends.
        t = (dx - dy) / 2.0
        along = max(0.0, 1.0 - abs(t) * 1.2) if dx + dy < 0.4 else 0.0
        alpha = 230 * band * along
        return (235, 240, 255, clamp8(alpha))
    return image(size, size, texel)


def end_background(width, height):
    """A pale parchment gradient with a faint darker border: dark text reads well on it."""
    def texel(x, y):
        t = y / (height - 1)
        base = (236 - 30 * t, 226 - 34 * t, 204 - 40 * t)
        u = min(x, width - 1 - x) / (width * 0.08)
        v = min(y, height - 1 - y) / (height * 0.08)
        edge = min(1.0, u, v)
        shade = 0.75 + 0.25 * edge
        return (clamp8(base[0] * shade), clamp8(base[1] * shade), clamp8(base[2] * shade), 255)
    return image(width, height, texel)


def radar(size):
    """A translucent dark disc with two range rings, cross hairs and a bright rim; clear outside."""
    c = (size - 1) / 2.0
    radius = size / 2.0 - 1.0

    def texel(x, y):
        dx, dy = x - c, y - c
        r = math.sqrt(dx * dx + dy * dy)
        if r > radius:
            return (0, 0, 0, 0)
        if r > radius - 3.0:
            return (200, 220, 200, 230)
        ring = min(abs(r - radius / 3.0), abs(r - 2.0 * radius / 3.0)) < 0.8
        cross = abs(dx) < 0.8 or abs(dy) < 0.8
        if ring or cross:
            return (120, 170, 120, 170)
        return (16, 32, 20, 150)
    return image(size, size, texel)


def skill_icon(size, symbol):
    """A rounded dark tile with a light symbol: symbol(u, v) in [-1, 1]^2 says where it is lit."""
    def texel(x, y):
        u = (x + 0.5) / size * 2.0 - 1.0
        v = (y + 0.5) / size * 2.0 - 1.0
        corner = max(abs(u), abs(v))
        if corner > 0.97:
            return (0, 0, 0, 0)
        if corner > 0.88:
            return (210, 200, 170, 255)
        if symbol(u, v):
            return (240, 236, 220, 255)
        return (40, 44, 60, 230)
    return image(size, size, texel)


def whirl_symbol(u, v):
    r = math.sqrt(u * u + v * v)
    if r < 0.08 or r > 0.7:
        return False
    angle = math.atan2(v, u)
    # Three arms of a spiral.
    phase = (angle * 3.0 / (2.0 * math.pi) + r * 2.2) % 1.0
    return phase < 0.28


def dash_symbol(u, v):
    # Two chevrons pointing right.
    for offset in (-0.3, 0.15):
        x = u - offset
        if abs(abs(v) - (0.45 - x)) < 0.11 and -0.2 < x < 0.45:
            return True
    return False


def range_symbol(u, v):
    # A four-pointed throwing star.
    r = math.sqrt(u * u + v * v)
    angle = math.atan2(v, u)
    reach = 0.18 + 0.5 * abs(math.cos(2.0 * angle)) ** 6
    return 0.07 < r < reach


def main():
    write(os.path.join(TEXTURES, "WhirlIcon.png"), png_bytes(64, 64, skill_icon(64, whirl_symbol)))
    write(os.path.join(TEXTURES, "DashIcon.png"), png_bytes(64, 64, skill_icon(64, dash_symbol)))
    write(os.path.join(TEXTURES, "RangeIcon.png"), png_bytes(64, 64, skill_icon(64, range_symbol)))
    write(os.path.join(TEXTURES, "crosshair.png"), png_bytes(64, 64, crosshair(64)))
    write(os.path.join(TEXTURES, "dash_overlay.tga"),
          tga_bytes(256, 128, rgba_to_bgra(vignette(256, 128, (120, 200, 255), 24)), 32))
    write(os.path.join(TEXTURES, "whirl_overlay.tga"),
          tga_bytes(256, 128, rgba_to_bgra(vignette(256, 128, (255, 200, 90), 12)), 32))
    write(os.path.join(TEXTURES, "sword_overlay.tga"), tga_bytes(128, 128, rgba_to_bgra(slash(128)), 32))
    write(os.path.join(TEXTURES, "GameOverBackground.png"), png_bytes(256, 144, end_background(256, 144)))
    write(os.path.join(TEXTURES, "Map.png"), png_bytes(128, 128, radar(128)))


if __name__ == "__main__":
    main()
