#!/usr/bin/env python3
"""Writes the shipped brush files to resources/data/Brushes/.

brshs.dat: the brush templates, each a 64-byte name, the 140-byte parameter block (35 signed 32-bit
little-endian integers) and the tipSize x tipSize source tip. The order matters: the brush tools
start with template 0 (a soft round), the task assistant hands out 3 to 6, the pen starts with 23
(a small hard tip).
brshp.dat: tips for the tip chooser, each "TBS\\n", the side N (32-bit little-endian) and N x N bytes.

Run from the repository root; the output is the same every time."""
import math
import os
import random
import struct

OUT = os.path.join("resources", "data", "Brushes")

FIELDS = [
    "workSize", "pressure", "reserved8", "spray", "step", "soft", "flat", "rotate", "reserved32", "hold",
    "change", "userMade", "size", "dots", "reserved56", "dotRadius", "dotHue", "dotSat", "dotBright",
    "dotLinear", "reserved80", "fader", "smear", "dotHueMax", "dotSatMax", "dotBrightMax", "reserved104",
    "orbits", "orbitNum", "orbitRadius", "orbitRotSpeed", "orbitsMiddle", "orbitSpeedGrow", "orbitGrowAm",
    "tipSize",
]
assert len(FIELDS) == 35


def clamp(v):
    return max(0, min(255, int(v)))


def disc(n, hardness):
    """A round tip: full inside hardness x radius, falling smoothly to 0 at the edge."""
    c = (n - 1) / 2.0
    r = n / 2.0
    out = bytearray()
    for y in range(n):
        for x in range(n):
            d = math.hypot(x - c, y - c) / r
            if d >= 1.0:
                v = 0
            elif d <= hardness:
                v = 255
            else:
                t = (d - hardness) / (1.0 - hardness)
                v = 255 * (0.5 + 0.5 * math.cos(math.pi * t))
            out.append(clamp(v))
    return bytes(out)


def square(n, margin):
    return bytes(255 if margin <= x < n - margin and margin <= y < n - margin else 0
                 for y in range(n) for x in range(n))


def speckle(n, seed, density):
    rnd = random.Random(seed)
    base = disc(n, 0.3)
    return bytes(clamp(v * (1 if rnd.random() < density else 0.15)) for v in base)


def star(n, points):
    c = (n - 1) / 2.0
    out = bytearray()
    for y in range(n):
        for x in range(n):
            a = math.atan2(y - c, x - c)
            reach = (0.55 + 0.45 * abs(math.cos(points * a / 2.0))) * n / 2.0
            out.append(255 if math.hypot(x - c, y - c) < reach else 0)
    return bytes(out)


def ring(n, width):
    c = (n - 1) / 2.0
    r = n / 2.0 - 1
    return bytes(255 if abs(math.hypot(x - c, y - c) - (r - width / 2.0)) < width / 2.0 else 0
                 for y in range(n) for x in range(n))


def bar(n, thickness):
    top = (n - thickness) // 2
    return bytes(255 if top <= y < top + thickness else 0 for y in range(n) for x in range(n))


def record(name, tip, n, **params):
    p = {f: 0 for f in FIELDS}
    p.update(pressure=100, step=25, size=n, workSize=n, dots=1, orbitNum=1, tipSize=n)
    p.update(params)
    p["workSize"] = p["size"]
    assert len(tip) == n * n and 1 <= p["orbitNum"] <= 100 and 1 <= n <= 200
    raw = name.encode("utf-8")[:63]
    return raw + bytes(64 - len(raw)) + struct.pack("<35i", *(p[f] for f in FIELDS)) + tip


def templates():
    soft31, hard31 = disc(31, 0.0), disc(31, 0.8)
    t = [
        record("Soft round", soft31, 31),
        record("Hard round", hard31, 31),
        record("Airbrush", disc(41, 0.0), 41, pressure=30, step=5),
        # 3 to 6: the task assistant's brushes.
        record("Soft large", soft31, 31, size=80, step=15),
        record("Retouch fine", disc(21, 0.5), 21, size=15, step=10),
        record("Chalk", speckle(31, 4, 0.6), 31, step=20),
        record("Calligraphy", hard31, 31, flat=70, rotate=45, step=5),
        record("Square", square(21, 2), 21),
        record("Spray", disc(9, 0.5), 9, dots=6, dotRadius=12, step=60),
        record("Fading", soft31, 31, fader=200, step=10),
        record("Smear", disc(31, 0.4), 31, smear=70, step=5),
        record("Mixing", soft31, 31, change=60, hold=20, step=10),
        record("Rainbow", hard31, 31, dotHueMax=255, dotHue=40, dotLinear=1, step=20),
        record("Confetti", disc(11, 0.6), 11, dotHueMax=120, dotSatMax=60, dots=3, dotRadius=15, step=80),
        record("Orbits", disc(9, 0.5), 9, orbits=1, orbitNum=3, orbitRadius=14, orbitRotSpeed=15,
               orbitsMiddle=1, step=30),
        record("Spiral", disc(7, 0.5), 7, orbits=1, orbitNum=2, orbitRadius=20, orbitRotSpeed=25,
               orbitSpeedGrow=8, orbitGrowAm=80, step=20),
        record("Star", star(31, 5), 31, step=120),
        record("Ring", ring(31, 4), 31, step=40),
        record("Grass", bar(31, 3), 31, rotate=80, dots=2, dotRadius=6, step=50),
        record("Feather", disc(50, 0.0), 50, soft=30, pressure=60, step=10),
        record("Stipple", speckle(21, 9, 0.35), 21, dots=2, dotRadius=4, step=70),
        record("Marker", square(15, 0), 15, flat=50, pressure=70, step=5),
        record("Dry brush", speckle(41, 17, 0.5), 41, flat=40, step=8, fader=60),
        record("Pen", disc(5, 0.9), 5, step=10),
    ]
    assert len(t) >= 24
    return t


def tips():
    shapes = [disc(n, h) for n in (16, 32, 64) for h in (0.0, 0.5, 0.9)]
    shapes += [square(32, 2), star(48, 5), star(48, 7), ring(48, 6), bar(48, 5), speckle(48, 23, 0.5)]
    out = bytearray()
    for tip in shapes:
        n = int(round(math.sqrt(len(tip))))
        out += b"TBS\n" + struct.pack("<i", n) + tip
    return bytes(out)


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "brshs.dat"), "wb") as f:
        f.write(b"".join(templates()))
    with open(os.path.join(OUT, "brshp.dat"), "wb") as f:
        f.write(tips())


if __name__ == "__main__":
    main()
