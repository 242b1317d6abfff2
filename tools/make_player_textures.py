#!/usr/bin/env python3
"""Generates the textures of the player and its HUD widgets under Data/Textures: the hit
indicators, the meter bar's rectangles and border, the skill cover, the ready marker and the
katana's cloth wrap (diffuse and normal map). Everything is computed here; run it again after
changing it:

    python3 tools/make_player_textures.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_resource_data import TEXTURES, png_bytes, tga_bytes, write  # noqa: E402


def rgba_to_bgra(rows):
    return [[(p[2], p[1], p[0], p[3]) for p in row] for row in rows]


def image(width, height, texel):
    return [[texel(x, y) for x in range(width)] for y in range(height)]


def edge_glow(width, height, fade):
    """A red glow that is strongest where fade(x, y) is 0 and gone where it is 1."""
    def texel(x, y):
        t = min(1.0, max(0.0, fade(x, y)))
        alpha = int(round(220 * (1.0 - t) ** 2))
        return (200, 16, 16, alpha)
    return image(width, height, texel)


def main():
    # Hit indicators: glows at the screen's left and right edges and along its bottom.
    w, h = 32, 128
    write(os.path.join(TEXTURES, "HitIndicator_Left.tga"),
          tga_bytes(w, h, rgba_to_bgra(edge_glow(w, h, lambda x, y: x / (w - 1))), 32))
    write(os.path.join(TEXTURES, "HitIndicator_Right.tga"),
          tga_bytes(w, h, rgba_to_bgra(edge_glow(w, h, lambda x, y: 1.0 - x / (w - 1))), 32))
    write(os.path.join(TEXTURES, "HitIndicator_Back.tga"),
          tga_bytes(h, w, rgba_to_bgra(edge_glow(h, w, lambda x, y: 1.0 - y / (w - 1))), 32))

    # The meter bar: background, fill and a border frame with a transparent middle.
    write(os.path.join(TEXTURES, "BlackRectangle.png"), png_bytes(4, 4, image(4, 4, lambda x, y: (0, 0, 0, 255))))
    write(os.path.join(TEXTURES, "RedRectangle.png"), png_bytes(4, 4, image(4, 4, lambda x, y: (200, 20, 20, 255))))
    frame = 2
    size = 32

    def border(x, y):
        inside = frame <= x < size - frame and frame <= y < size - frame
        return (0, 0, 0, 0) if inside else (230, 230, 230, 255)
    write(os.path.join(TEXTURES, "BarBorder.png"), png_bytes(size, size, image(size, size, border)))

    # The cover of a skill icon that is cooling down: half-transparent black.
    write(os.path.join(TEXTURES, "AlphaRectangle.png"), png_bytes(4, 4, image(4, 4, lambda x, y: (0, 0, 0, 160))))

    # The ready marker: a white disc with a soft rim.
    disc = 32

    def circle(x, y):
        r = math.hypot(x + 0.5 - disc / 2, y + 0.5 - disc / 2) / (disc / 2)
        alpha = int(round(255 * min(1.0, max(0.0, (1.0 - r) * 8.0))))
        return (255, 255, 255, alpha)
    write(os.path.join(TEXTURES, "WhiteCircle.png"), png_bytes(disc, disc, image(disc, disc, circle)))

    # The katana's cloth wrap: diagonal bands of dark cloth, and the matching normal map.
    cloth = 64

    def band(x, y):
        return 0.5 + 0.5 * math.sin((x + y) * 2.0 * math.pi / 8.0)

    def diffuse(x, y):
        b = band(x, y)
        return (int(40 + 50 * b), int(30 + 35 * b), int(28 + 30 * b), 255)

    def normal(x, y):
        # The slope of the bands across the diagonal, as a tangent-space normal.
        slope = 0.35 * math.cos((x + y) * 2.0 * math.pi / 8.0)
        n = (-slope, -slope, 1.0)
        length = math.sqrt(sum(c * c for c in n))
        return tuple(int(round((c / length * 0.5 + 0.5) * 255)) for c in n) + (255,)
    write(os.path.join(TEXTURES, "t_marrowen_clothing_d.tga"),
          tga_bytes(cloth, cloth, rgba_to_bgra(image(cloth, cloth, diffuse)), 32))
    write(os.path.join(TEXTURES, "t_marrowen_clothing_n.tga"),
          tga_bytes(cloth, cloth, rgba_to_bgra(image(cloth, cloth, normal)), 32))


if __name__ == "__main__":
    main()
