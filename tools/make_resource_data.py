#!/usr/bin/env python3
"""Generates the engine's default textures and meshes under Data/ and the resource test fixtures
under tests/data/resources/. Everything is computed here; run it again after changing it:

    python3 tools/make_resource_data.py
"""
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TEXTURES = os.path.join(ROOT, "Data", "Textures")
MESHES = os.path.join(ROOT, "Data", "Meshes")
FIXTURES = os.path.join(ROOT, "tests", "data", "resources")

DXGI_R8G8B8A8_UNORM = 28
DXGI_R16G16B16A16_FLOAT = 10


# ---------------------------------------------------------------- DDS, TGA, PNG and vol writers

def dds_bytes(width, height, mips, dx10_format=None):
    """A DDS file of R8G8B8A8 levels; mips is a list of bytes objects, level 0 first."""
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x8
    caps = 0x1000
    if len(mips) > 1:
        flags |= 0x20000
        caps |= 0x400000 | 0x8
    if dx10_format is None:
        pixel_format = struct.pack("<8I", 32, 0x40 | 0x1, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)
    else:
        pixel_format = struct.pack("<8I", 32, 0x4, 0x30315844, 0, 0, 0, 0, 0)  # "DX10"
    header = struct.pack("<7I", 124, flags, height, width, width * 4, 0, len(mips))
    header += b"\0" * 44 + pixel_format + struct.pack("<5I", caps, 0, 0, 0, 0)
    assert len(header) == 124
    out = b"DDS " + header
    if dx10_format is not None:
        out += struct.pack("<5I", dx10_format, 3, 0, 1, 0)
    return out + b"".join(mips)


def mip_chain(width, height, texel):
    """R8G8B8A8 levels down to 1 x 1; texel(x, y, level) gives (r, g, b, a)."""
    levels = []
    level = 0
    while True:
        levels.append(bytes(c for y in range(height) for x in range(width) for c in texel(x, y, level)))
        if width == 1 and height == 1:
            return levels
        width, height, level = max(1, width // 2), max(1, height // 2), level + 1


def checker_texel(x, y, level):
    # The same formula the texture tests use to check texels read back from the GPU.
    return ((x * 31 + level * 7) & 255, (y * 29 + level * 11) & 255, ((x ^ y) * 8 + level) & 255, 255 - level)


def tga_bytes(width, height, pixels_bgra, bits, rle=False, top_left=True):
    """pixels_bgra: rows top to bottom of (b, g, r, a)."""
    rows = pixels_bgra if top_left else list(reversed(pixels_bgra))
    descriptor = (0x20 if top_left else 0) | (8 if bits == 32 else 0)
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 10 if rle else 2, 0, 0, 0, 0, 0, width, height, bits, descriptor)
    body = b""
    for row in rows:
        texels = [bytes(p[:bits // 8]) for p in row]
        if not rle:
            body += b"".join(texels)
            continue
        i = 0
        while i < len(texels):
            run = 1
            while i + run < len(texels) and run < 128 and texels[i + run] == texels[i]:
                run += 1
            if run > 1:
                body += bytes([0x80 | (run - 1)]) + texels[i]
                i += run
            else:
                raw = 1
                while i + raw < len(texels) and raw < 128 and (i + raw + 1 >= len(texels) or texels[i + raw + 1] != texels[i + raw]):
                    raw += 1
                body += bytes([raw - 1]) + b"".join(texels[i:i + raw])
                i += raw
    return header + body


def png_bytes(width, height, pixels_rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels_rgba)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def vol_levels(width, height, depth):
    if width == height == depth:
        levels, edge = [], width
        while True:
            levels.append((edge, edge, edge))
            if edge <= 1:
                return levels
            edge //= 2
    return [(width, height, depth)]


def vol_bytes(width, height, depth, bytes_per_voxel=8, data_size=None, truncate=0):
    data = b""
    for k, (w, h, d) in enumerate(vol_levels(width, height, depth)):
        # Voxel (x, y, z) of level k holds the half floats (x, y, z, k).
        data += b"".join(struct.pack("<4e", x, y, z, k) for z in range(d) for y in range(h) for x in range(w))
    size = len(data) if data_size is None else data_size
    out = struct.pack("<5i", width, height, depth, bytes_per_voxel, size) + data
    return out[:len(out) - truncate] if truncate else out


# ---------------------------------------------------------------- particle sprites and noise volume

def particle_sprite(kind):
    """Texel function of a 32 x 32 particle sprite; white sprites take the system's colour."""
    def texel(x, y, level):
        size = 32 >> level
        u = (x + 0.5) / size * 2.0 - 1.0
        v = (y + 0.5) / size * 2.0 - 1.0
        r = math.sqrt(u * u + v * v)
        if kind == "default":
            # A soft disc: full alpha at the centre, none beyond the edge.
            a = max(0.0, 1.0 - r) ** 1.5
            return (255, 255, 255, int(round(255 * min(1.0, a * 1.6))))
        if kind == "whirl":
            # A small lit sphere, brighter towards its upper left.
            if r >= 1.0:
                return (0, 0, 0, 0)
            z = math.sqrt(1.0 - r * r)
            light = max(0.0, (-u * 0.4 - v * 0.4 + z * 0.8))
            c = int(round(255 * min(1.0, 0.35 + 0.65 * light)))
            return (c, c, 255, int(round(255 * min(1.0, z * 1.5))))
        if kind == "blood":
            # A ragged mist: the disc broken by a few ripples.
            ripple = 0.75 + 0.25 * math.sin(6.0 * math.atan2(v, u)) * math.cos(9.0 * r)
            a = max(0.0, 1.0 - r / max(ripple, 0.1)) ** 1.2
            return (255, 255, 255, int(round(255 * min(1.0, a))))
        # "flower": five coloured petals around a yellow centre.
        angle = math.atan2(v, u)
        petal = 0.55 + 0.45 * abs(math.cos(2.5 * angle))
        if r < 0.25:
            return (255, 220, 40, 255)
        if r < petal:
            hue = (angle / (2.0 * math.pi) + 0.5) * 6.0
            clamp = lambda t: max(0.0, min(1.0, t))
            rgb = (clamp(abs(hue - 3.0) - 1.0), clamp(2.0 - abs(hue - 2.0)), clamp(2.0 - abs(hue - 4.0)))
            return tuple(int(round(255 * c)) for c in rgb) + (255,)
        return (0, 0, 0, 0)
    return texel


def noise_volume(edge, seed=1):
    """A tileable smooth value-noise volume of R16G16B16A16 floats in [0, 1] (four independent
    channels), with its full mip chain; in the engine's vol format."""
    cells = 4
    state = [seed]

    def rand():
        x = state[0]
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        state[0] = x
        return x / 4294967296.0

    lattice = [[[[rand() for _ in range(4)] for _ in range(cells)] for _ in range(cells)] for _ in range(cells)]

    def smooth(t):
        return t * t * (3.0 - 2.0 * t)

    def sample(x, y, z):
        fx, fy, fz = x * cells / edge, y * cells / edge, z * cells / edge
        ix, iy, iz = int(fx), int(fy), int(fz)
        tx, ty, tz = smooth(fx - ix), smooth(fy - iy), smooth(fz - iz)
        out = []
        for c in range(4):
            def at(dx, dy, dz):
                return lattice[(iz + dz) % cells][(iy + dy) % cells][(ix + dx) % cells][c]
            x00 = at(0, 0, 0) + (at(1, 0, 0) - at(0, 0, 0)) * tx
            x10 = at(0, 1, 0) + (at(1, 1, 0) - at(0, 1, 0)) * tx
            x01 = at(0, 0, 1) + (at(1, 0, 1) - at(0, 0, 1)) * tx
            x11 = at(0, 1, 1) + (at(1, 1, 1) - at(0, 1, 1)) * tx
            y0 = x00 + (x10 - x00) * ty
            y1 = x01 + (x11 - x01) * ty
            out.append(y0 + (y1 - y0) * tz)
        return out

    level = [[[sample(x + 0.5, y + 0.5, z + 0.5) for x in range(edge)] for y in range(edge)] for z in range(edge)]
    data = b""
    size = edge
    while True:
        data += b"".join(struct.pack("<4e", *level[z][y][x]) for z in range(size) for y in range(size) for x in range(size))
        if size == 1:
            break
        half = size // 2
        level = [[[[sum(level[2 * z + dz][2 * y + dy][2 * x + dx][c] for dz in (0, 1) for dy in (0, 1) for dx in (0, 1)) / 8.0
                    for c in range(4)] for x in range(half)] for y in range(half)] for z in range(half)]
        size = half
    return struct.pack("<5i", edge, edge, edge, 8, len(data)) + data


# ---------------------------------------------------------------- meshes

class ObjWriter:
    def __init__(self):
        self.lines = []
        self.positions = 0
        self.normals = 0
        self.uvs = 0

    def shape(self, name):
        self.lines.append("o " + name)

    def box(self, centre, half):
        """A box of 24 corners, each face with its own normal and texture coordinates."""
        cx, cy, cz = centre
        hx, hy, hz = half
        faces = [((0, 0, -1), [(-1, -1, -1), (-1, 1, -1), (1, 1, -1), (1, -1, -1)]),
                 ((0, 0, 1), [(1, -1, 1), (1, 1, 1), (-1, 1, 1), (-1, -1, 1)]),
                 ((-1, 0, 0), [(-1, -1, 1), (-1, 1, 1), (-1, 1, -1), (-1, -1, -1)]),
                 ((1, 0, 0), [(1, -1, -1), (1, 1, -1), (1, 1, 1), (1, -1, 1)]),
                 ((0, 1, 0), [(-1, 1, -1), (-1, 1, 1), (1, 1, 1), (1, 1, -1)]),
                 ((0, -1, 0), [(-1, -1, 1), (-1, -1, -1), (1, -1, -1), (1, -1, 1)])]
        uvs = [(0, 1), (0, 0), (1, 0), (1, 1)]
        for normal, corners in faces:
            first = self.positions + 1
            for sx, sy, sz in corners:
                self.lines.append("v %.5f %.5f %.5f" % (cx + sx * hx, cy + sy * hy, cz + sz * hz))
                self.positions += 1
            self.lines.append("vn %d %d %d" % normal)
            self.normals += 1
            for u, v in uvs:
                self.lines.append("vt %g %g" % (u, v))
            uv0 = self.uvs + 1
            self.uvs += 4
            n = self.normals
            corner = lambda i: "%d/%d/%d" % (first + i, uv0 + i, n)
            self.lines.append("f %s %s %s" % (corner(0), corner(1), corner(2)))
            self.lines.append("f %s %s %s" % (corner(0), corner(2), corner(3)))

    def sphere(self, centre, radius, rings=6, segments=8):
        """A UV sphere with smooth normals; poles are single vertices."""
        cx, cy, cz = centre
        first = self.positions + 1
        points = [(0.0, 1.0, 0.0)]
        for ring in range(1, rings):
            phi = math.pi * ring / rings
            for seg in range(segments):
                theta = 2 * math.pi * seg / segments
                points.append((math.sin(phi) * math.cos(theta), math.cos(phi), math.sin(phi) * math.sin(theta)))
        points.append((0.0, -1.0, 0.0))
        for x, y, z in points:
            self.lines.append("v %.5f %.5f %.5f" % (cx + x * radius, cy + y * radius, cz + z * radius))
            self.lines.append("vn %.5f %.5f %.5f" % (x, y, z))
            self.lines.append("vt %.5f %.5f" % (math.atan2(z, x) / (2 * math.pi) + 0.5, 0.5 - y * 0.5))
        self.positions += len(points)
        self.normals += len(points)
        self.uvs += len(points)
        uv0 = self.uvs - len(points) + 1
        n0 = self.normals - len(points) + 1
        ref = lambda i: "%d/%d/%d" % (first + i, uv0 + i, n0 + i)
        south = len(points) - 1
        for seg in range(segments):
            nxt = (seg + 1) % segments
            self.lines.append("f %s %s %s" % (ref(0), ref(1 + nxt), ref(1 + seg)))
        for ring in range(rings - 2):
            for seg in range(segments):
                nxt = (seg + 1) % segments
                a, b = 1 + ring * segments + seg, 1 + ring * segments + nxt
                c, d = a + segments, b + segments
                self.lines.append("f %s %s %s" % (ref(a), ref(b), ref(d)))
                self.lines.append("f %s %s %s" % (ref(a), ref(d), ref(c)))
        last = 1 + (rings - 2) * segments
        for seg in range(segments):
            nxt = (seg + 1) % segments
            self.lines.append("f %s %s %s" % (ref(last + seg), ref(last + nxt), ref(south)))

    def text(self, comment):
        return "# " + comment + "\n" + "\n".join(self.lines) + "\n"


# Body parts of the stick figures, modelled in one space standing on y = 0 (y up, x right, z
# forward). Each part's centre is where the game places it; the joint offsets of the player and
# the enemies put the joints at the shoulders, elbows, waist, hips, knees and neck of this figure.
LIFT = 0.25
BODY_PARTS = [
    ("TorsoLower", "box", (0.0, 0.86 + LIFT, 0.0), (0.06, 0.13, 0.035)),
    ("TorsoUpper", "box", (0.0, 1.14 + LIFT, 0.0), (0.06, 0.13, 0.035)),
    ("Head", "sphere", (0.0, 1.35 + LIFT, 0.0), 0.12),
    ("ArmUpperLeft", "box", (-0.12, 1.05 + LIFT, 0.0), (0.05, 0.18, 0.05)),
    ("ArmUpperRight", "box", (0.12, 1.05 + LIFT, 0.0), (0.05, 0.18, 0.05)),
    ("ArmLowerLeft", "box", (-0.12, 0.68 + LIFT, 0.0), (0.045, 0.18, 0.045)),
    ("ArmLowerRight", "box", (0.12, 0.68 + LIFT, 0.0), (0.045, 0.18, 0.045)),
    ("LegUpperLeft", "box", (-0.07, 0.52 + LIFT, 0.0), (0.06, 0.2, 0.06)),
    ("LegUpperRight", "box", (0.07, 0.52 + LIFT, 0.0), (0.06, 0.2, 0.06)),
    ("LegLowerLeft", "box", (-0.07, 0.035 + LIFT, 0.0), (0.06, 0.275, 0.06)),
    ("LegLowerRight", "box", (0.07, 0.035 + LIFT, 0.0), (0.06, 0.275, 0.06)),
]


def stick_figure():
    obj = ObjWriter()
    for name, kind, centre, size in BODY_PARTS:
        obj.shape(name)
        if kind == "box":
            obj.box(centre, size)
        else:
            obj.sphere(centre, size)
    return obj.text("Stick figure body parts, one shape per part, modelled in one space.")


def katana():
    obj = ObjWriter()
    obj.shape("katana_unsheathed")
    obj.box((0.0, 0.12, 0.0), (0.015, 0.12, 0.015))      # grip
    obj.box((0.0, 0.245, 0.0), (0.035, 0.006, 0.03))     # guard
    obj.box((0.0, 0.66, 0.0), (0.005, 0.41, 0.018))      # blade
    return obj.text("Katana, grip at the origin, blade along +y.")


def shuriken():
    """A four-pointed star in the xz plane with a little thickness."""
    obj = ObjWriter()
    obj.shape("ShurikenMesh")
    outer, inner, half = 0.15, 0.04, 0.006
    rim = []
    for k in range(8):
        angle = math.pi * k / 4
        r = outer if k % 2 == 0 else inner
        rim.append((r * math.cos(angle), r * math.sin(angle)))
    # top centre, top rim, bottom centre, bottom rim
    verts = [(0.0, half, 0.0)] + [(x, half, z) for x, z in rim] + [(0.0, -half, 0.0)] + [(x, -half, z) for x, z in rim]
    for v in verts:
        obj.lines.append("v %.5f %.5f %.5f" % v)
    obj.lines.append("vn 0 1 0")
    obj.lines.append("vn 0 -1 0")
    for x, z in [(0.5 + x / (2 * outer), 0.5 + z / (2 * outer)) for x, z in [(0.0, 0.0)] + rim]:
        obj.lines.append("vt %.5f %.5f" % (x, z))
    top, bottom = 1, 10
    for k in range(8):
        a, b = 2 + k, 2 + (k + 1) % 8
        ta, tb = 2 + k, 2 + (k + 1) % 8
        # Left-handed, clockwise seen from above for the top face.
        obj.lines.append("f %d/1/1 %d/%d/1 %d/%d/1" % (top, b, tb, a, ta))
        obj.lines.append("f %d/1/2 %d/%d/2 %d/%d/2" % (bottom, a + 9, ta, b + 9, tb))
    # The rim: one quad per edge, without texture coordinates or normals of its own.
    for k in range(8):
        a, b = 2 + k, 2 + (k + 1) % 8
        obj.lines.append("f %d %d %d" % (a, b, b + 9))
        obj.lines.append("f %d %d %d" % (a, b + 9, a + 9))
    return obj.text("Shuriken, a four-pointed star in the xz plane.")


# ---------------------------------------------------------------- fixtures

TWO_SHAPES = """# Two shapes with known positions; Body is offset by (1, 2, 3).
o Body
v 1 2 3
v 3 2 3
v 3 4 3
v 1 4 3
vt 0 1
vt 1 1
vt 1 0
vt 0 0
vn 0 0 -1
f 1/1/1 4/4/1 3/3/1
f 1/1/1 3/3/1 2/2/1
o Head
v 0 5 0
v 1 5 0
v 0 6 0
vt 0 1
vt 1 1
vt 0 0
vn 0 0 -1
f 5/5/2 7/7/2 6/6/2
"""

NO_NORMALS = """# Positions and texture coordinates only: normals come from the tangent frame.
o Plate
v 0 0 0
v 1 0 0
v 1 0 1
v 0 0 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
f 1/1 4/4 3/3
f 1/1 3/3 2/2
"""

NO_UVS = """# Positions only: no texture coordinates and no normals.
o Bare
v 0 0 0
v 2 0 0
v 0 2 0
v 0 0 2
f 1 3 2
f 1 2 4
f 1 4 3
f 2 3 4
"""

QUADS = """# One quad face, split into two triangles by the loader.
o Square
v -1 -1 0
v 1 -1 0
v 1 1 0
v -1 1 0
vn 0 0 -1
f 1//1 4//1 3//1 2//1
"""


def sword(name_comment, offset, extra_triangle):
    lines = ["# " + name_comment, "o Sword", "v %g 0 0" % offset, "v %g 1 0" % offset, "v %g 0 1" % offset]
    if extra_triangle:
        lines += ["v %g 1 1" % offset]
    lines += ["f 1 2 3"] + (["f 2 4 3"] if extra_triangle else [])
    return "\n".join(lines) + "\n"


MALFORMED_OBJ = {
    "bad_position_index.obj": "o Broken\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n",
    "bad_normal_index.obj": "o Broken\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//7\n",
    "bad_uv_index.obj": "o Broken\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/2 3/1\n",
    "negative_index.obj": "o Broken\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf -1 -2 -9\n",
    "no_faces.obj": "o Empty\nv 0 0 0\nv 1 0 0\nv 0 1 0\n",
    "huge_position.obj": "o Huge\nv 1e39 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode, newline="" if mode == "w" else None) as out:
        out.write(data)


def main():
    solid = lambda rgba: mip_chain(4, 4, lambda x, y, level: rgba)
    write(os.path.join(TEXTURES, "defaultBlack.dds"), dds_bytes(4, 4, solid((0, 0, 0, 255))))
    write(os.path.join(TEXTURES, "defaultWhite.dds"), dds_bytes(4, 4, solid((255, 255, 255, 255))))
    # A flat tangent-space normal (0, 0, 1).
    write(os.path.join(TEXTURES, "dummyNormalMap.dds"), dds_bytes(4, 4, solid((128, 128, 255, 255))))
    # The base material's texture: a grey checker board.
    checker = lambda x, y, level: (200, 200, 200, 255) if ((x // 8) + (y // 8)) % 2 == 0 else (90, 90, 90, 255)
    write(os.path.join(TEXTURES, "tex1.dds"), dds_bytes(64, 64, mip_chain(64, 64, checker)))

    # Particle sprites (white ones take the system's colour) and the noise volume of the particle update.
    for name, kind in (("ParticleDefault.dds", "default"), ("ParticleWhirlSphere.dds", "whirl"),
                       ("ParticleBloodMist.dds", "blood"), ("ParticleRainbowFlower.dds", "flower")):
        write(os.path.join(TEXTURES, name), dds_bytes(32, 32, mip_chain(32, 32, particle_sprite(kind))))
    write(os.path.join(TEXTURES, "NoiseVol0.vol"), noise_volume(16))

    write(os.path.join(MESHES, "StickFigure.obj"), stick_figure())
    write(os.path.join(MESHES, "Katana.obj"), katana())
    write(os.path.join(MESHES, "Shuriken.obj"), shuriken())

    # Texture fixtures.
    write(os.path.join(FIXTURES, "checker_mips.dds"), dds_bytes(8, 8, mip_chain(8, 8, checker_texel)))
    write(os.path.join(FIXTURES, "checker_dx10.dds"),
          dds_bytes(4, 2, mip_chain(4, 2, checker_texel)[:1], dx10_format=DXGI_R8G8B8A8_UNORM))
    rows = [[(checker_texel(x, y, 0)[2], checker_texel(x, y, 0)[1], checker_texel(x, y, 0)[0], 255)
             for x in range(4)] for y in range(3)]
    write(os.path.join(FIXTURES, "checker.tga"), tga_bytes(4, 3, rows, 32))
    stripes = [[(0, 0, 255, 255)] * 6 if y % 2 == 0 else [(0, 255, 0, 255)] * 3 + [(255, 0, 0, 255)] * 3
               for y in range(4)]
    write(os.path.join(FIXTURES, "stripes_rle.tga"), tga_bytes(6, 4, stripes, 24, rle=True, top_left=False))
    png_rows = [[checker_texel(x, y, 0) for x in range(4)] for y in range(4)]
    write(os.path.join(FIXTURES, "checker.png"), png_bytes(4, 4, png_rows))
    write(os.path.join(FIXTURES, "png_named.DDS"), png_bytes(4, 4, png_rows))
    write(os.path.join(FIXTURES, "cube8.vol"), vol_bytes(8, 8, 8))
    write(os.path.join(FIXTURES, "box4x2x2.vol"), vol_bytes(4, 2, 2))

    # Malformed texture files.
    good_dds = dds_bytes(8, 8, mip_chain(8, 8, checker_texel))
    write(os.path.join(FIXTURES, "bad_truncated.dds"), good_dds[:len(good_dds) - 40])
    write(os.path.join(FIXTURES, "bad_magic.dds"), b"XDS " + good_dds[4:])
    write(os.path.join(FIXTURES, "bad_huge.dds"), good_dds[:12] + struct.pack("<II", 0x7FFFFFFF, 0x7FFFFFFF) + good_dds[20:])
    write(os.path.join(FIXTURES, "bad_header_only.dds"), good_dds[:60])
    good_tga = tga_bytes(4, 3, rows, 32)
    write(os.path.join(FIXTURES, "bad_truncated.tga"), good_tga[:30])
    write(os.path.join(FIXTURES, "bad_bits.tga"), good_tga[:16] + bytes([13]) + good_tga[17:])
    write(os.path.join(FIXTURES, "bad_huge.tga"), good_tga[:12] + struct.pack("<HH", 65535, 65535) + good_tga[16:])
    write(os.path.join(FIXTURES, "bad_voxel_size.vol"), vol_bytes(4, 2, 2, bytes_per_voxel=4))
    write(os.path.join(FIXTURES, "bad_data_size.vol"), vol_bytes(4, 2, 2, data_size=64))
    write(os.path.join(FIXTURES, "bad_truncated.vol"), vol_bytes(8, 8, 8, truncate=100))
    write(os.path.join(FIXTURES, "bad_negative.vol"), struct.pack("<5i", -4, 2, 2, 8, 0))
    write(os.path.join(FIXTURES, "bad_huge.vol"), struct.pack("<5i", 1 << 20, 1 << 20, 1, 8, 0x7FFFFFF0))
    write(os.path.join(FIXTURES, "bad_short.vol"), struct.pack("<3i", 4, 4, 4))

    # Mesh fixtures.
    write(os.path.join(FIXTURES, "two_shapes.obj"), TWO_SHAPES)
    write(os.path.join(FIXTURES, "no_normals.obj"), NO_NORMALS)
    write(os.path.join(FIXTURES, "no_uvs.obj"), NO_UVS)
    write(os.path.join(FIXTURES, "quads.obj"), QUADS)
    write(os.path.join(FIXTURES, "sword_first.obj"), sword("The first file's sword: one triangle.", 0, False))
    write(os.path.join(FIXTURES, "sword_second.obj"), sword("The second file's sword: two triangles.", 5, True))
    for name, text in MALFORMED_OBJ.items():
        write(os.path.join(FIXTURES, name), "# Malformed on purpose.\n" + text)

    # The sky's sun and moon textures.
    import make_sky_textures
    make_sky_textures.main()


if __name__ == "__main__":
    main()
    # The lens textures of the post-processing have a generator of their own.
    import make_lens_textures
    make_lens_textures.main()
