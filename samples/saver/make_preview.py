"""Draws the sample's preview bitmap: a still of the ribbons animation, written as a
24-bit Windows bitmap. Usage: make_preview.py OUT.bmp"""
import colorsys
import struct
import sys

WIDTH, HEIGHT = 320, 200
SHAPES, CORNERS, TRAIL = 3, 4, 28


class Random:
    def __init__(self, seed):
        self.seed = seed

    def next(self):
        self.seed = (self.seed * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.seed >> 8


def frames(count, seed=2024):
    """Yields the outlines of every shape per frame, as the program computes them."""
    rnd = Random(seed)
    base = max(WIDTH, HEIGHT) / 320.0

    def speed():
        s = base * (1.0 + (rnd.next() % 1000) / 400.0)
        return s if rnd.next() & 1 else -s

    corners = []
    for _ in range(SHAPES):
        shape = []
        for _ in range(CORNERS):
            x, y = rnd.next() % WIDTH, rnd.next() % HEIGHT
            shape.append([float(x), float(y), speed(), speed()])
        corners.append(shape)
    for _ in range(count):
        outlines = []
        for shape in corners:
            pts = []
            for c in shape:
                c[0] += c[2]
                c[1] += c[3]
                if not 0 <= c[0] < WIDTH:
                    c[2] = -c[2]
                    c[0] = min(max(c[0], 0), WIDTH - 1)
                if not 0 <= c[1] < HEIGHT:
                    c[3] = -c[3]
                    c[1] = min(max(c[1], 0), HEIGHT - 1)
                pts.append((int(c[0]), int(c[1])))
            outlines.append(pts)
        yield outlines


def line(pixels, a, b, rgb):
    (x0, y0), (x1, y1) = a, b
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
    err = dx + dy
    while True:
        if 0 <= x0 < WIDTH and 0 <= y0 < HEIGHT:
            pixels[y0][x0] = rgb
        if x0 == x1 and y0 == y1:
            return
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy


def render(frame_count=240):
    history = [[] for _ in range(SHAPES)]
    for outlines in frames(frame_count):
        for s, pts in enumerate(outlines):
            history[s].insert(0, pts)
            del history[s][TRAIL:]
    pixels = [[(0, 0, 0)] * WIDTH for _ in range(HEIGHT)]
    for s in range(SHAPES):
        for age in range(len(history[s]) - 1, -1, -1):
            hue = (frame_count * 0.7 + s * 360.0 / SHAPES) % 360.0
            fade = 1.0 - age / TRAIL
            r, g, b = colorsys.hsv_to_rgb(hue / 360.0, 1.0, 0.15 + 0.85 * fade * fade)
            rgb = (round(r * 255), round(g * 255), round(b * 255))
            pts = history[s][age]
            for k in range(CORNERS):
                line(pixels, pts[k], pts[(k + 1) % CORNERS], rgb)
    return pixels


def bitmap(pixels):
    row_size = (WIDTH * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):  # bottom-up
        data = bytearray()
        for r, g, b in row:
            data += bytes((b, g, r))
        body += data + bytes(row_size - len(data))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + bytes(body)


def main():
    with open(sys.argv[1], "wb") as f:
        f.write(bitmap(render()))


main()
