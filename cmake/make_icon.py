"""Draws the icon of a shipped program and writes it as a Windows .ico file.
Usage: make_icon.py saver|setup OUT.ico

Each size comes twice: 32-bit with alpha (Windows XP and later) and 16
colours with a transparency mask (Windows 95 and NT 4.0 pick that one)."""
import math
import struct
import sys

SIZES = (16, 32, 48)
OLD_SIZES = (16, 32)
SUB = 4  # samples per pixel side

VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def inside_round_rect(x, y, left, top, right, bottom, radius):
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_polygon(x, y, points):
    hit = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def monitor(x, y):
    """A screen on a stand; None outside it, else (colour, is_screen)."""
    if inside_round_rect(x, y, 0.03, 0.08, 0.97, 0.76, 0.06):
        if inside_round_rect(x, y, 0.10, 0.15, 0.90, 0.69, 0.02):
            return None, True
        return (70, 70, 78), False
    if inside_polygon(x, y, [(0.42, 0.76), (0.58, 0.76), (0.62, 0.88), (0.38, 0.88)]):
        return (90, 90, 98), False
    if inside_round_rect(x, y, 0.24, 0.87, 0.76, 0.95, 0.03):
        return (70, 70, 78), False
    return None, False


def saver(x, y):
    """The screen saver: ribbons across a night-blue screen."""
    frame, screen = monitor(x, y)
    if not screen:
        return frame
    for phase, colour in ((0.0, (255, 200, 40)), (2.1, (60, 220, 255)), (4.2, (255, 80, 180))):
        wave = 0.42 + 0.16 * math.sin(x * 9.0 + phase)
        if abs(y - wave) < 0.045:
            return colour
    return (10, 20, 70)


def setup(x, y):
    """The installer: a green arrow going down into an open box."""
    if inside_polygon(x, y, [(0.40, 0.02), (0.60, 0.02), (0.60, 0.30), (0.76, 0.30), (0.50, 0.58),
                             (0.24, 0.30), (0.40, 0.30)]):
        return (30, 160, 50)
    if inside_polygon(x, y, [(0.08, 0.50), (0.92, 0.50), (0.92, 0.96), (0.08, 0.96)]):
        return (200, 140, 60) if y > 0.56 else (150, 95, 35)
    if inside_polygon(x, y, [(0.08, 0.50), (0.0, 0.38), (0.22, 0.38), (0.30, 0.50)]) or \
       inside_polygon(x, y, [(0.92, 0.50), (1.0, 0.38), (0.78, 0.38), (0.70, 0.50)]):
        return (175, 115, 45)
    return None


def render(draw, size):
    """Rows top to bottom of (r, g, b, a), each pixel averaged over SUB x SUB samples."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = hits = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    colour = draw((px + (sx + 0.5) / SUB) / size, (py + (sy + 0.5) / SUB) / size)
                    if colour:
                        r, g, b, hits = r + colour[0], g + colour[1], b + colour[2], hits + 1
            if hits:
                row.append((r // hits, g // hits, b // hits, 255 * hits // (SUB * SUB)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def mask_rows(rows, size):
    """The AND mask, bottom-up, each row padded to 32 bits: set where transparent."""
    stride = (size + 31) // 32 * 4
    out = b""
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, pixel in enumerate(row):
            if pixel[3] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bytes(bits)
    return out


def header(size, bit_count, colours):
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bit_count, 0, 0, 0, 0, colours, 0)


def image32(rows, size):
    pixels = b""
    for row in reversed(rows):
        for r, g, b, a in row:
            # Straight alpha: Windows blends icon pixels itself.
            pixels += bytes((b, g, r, a)) if a else bytes(4)
    return header(size, 32, 0) + pixels + mask_rows(rows, size)


def nearest_vga(r, g, b):
    return min(range(16), key=lambda i: (VGA[i][0] - r) ** 2 + (VGA[i][1] - g) ** 2 + (VGA[i][2] - b) ** 2)


def image4(rows, size):
    palette = b"".join(bytes((b, g, r, 0)) for r, g, b in VGA)
    stride = (size * 4 + 31) // 32 * 4
    pixels = b""
    for row in reversed(rows):
        line = bytearray(stride)
        for x, (r, g, b, a) in enumerate(row):
            index = nearest_vga(r, g, b) if a >= 128 else 0
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
        pixels += bytes(line)
    return header(size, 4, 16) + palette + pixels + mask_rows(rows, size)


def icon(draw):
    images = []  # (size, colour count, bit count, bytes)
    for size in SIZES:
        rows = render(draw, size)
        images.append((size, 0, 32, image32(rows, size)))
        if size in OLD_SIZES:
            images.append((size, 16, 4, image4(rows, size)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, colours, bits, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, _, _, data in images)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("saver", "setup"):
        sys.exit(__doc__)
    draw = saver if sys.argv[1] == "saver" else setup
    with open(sys.argv[2], "wb") as f:
        f.write(icon(draw))


if __name__ == "__main__":
    main()
