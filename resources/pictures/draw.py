#!/usr/bin/env python3
"""Draws every picture of the program as PNG files in this folder.

Run it from anywhere: `python3 draw.py`. It uses only the standard library so
that the pictures can be redrawn on any machine. Most small pictures are pixel
maps written out below; the arrows, the prohibition sign, the globe and the
clip are computed, because hand-placed pixels would not stay symmetric.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The standard 16-colour palette, one letter each. Button glyphs and the
# application icon use nothing else.
PALETTE = {
    "k": "#000000", "R": "#800000", "G": "#008000", "O": "#808000",
    "n": "#000080", "P": "#800080", "T": "#008080", "s": "#C0C0C0",
    "g": "#808080", "r": "#FF0000", "l": "#00FF00", "y": "#FFFF00",
    "b": "#0000FF", "m": "#FF00FF", "c": "#00FFFF", "w": "#FFFFFF",
}
STANDARD = set(PALETTE.values())

# In a pixel map "." is the background and "q" is the yellow and white
# chequer of gloves and folders; every other letter is a PALETTE entry.
def parse_map(rows, extra=None):
    extra = extra or {}
    grid = []
    for y, row in enumerate(rows):
        line = []
        for x, ch in enumerate(row):
            if ch == ".":
                line.append(None)
            elif ch == "q":
                line.append(PALETTE["y"] if (x + y) % 2 == 0 else PALETTE["w"])
            elif ch in extra:
                line.append(extra[ch])
            else:
                line.append(PALETTE[ch])
        grid.append(line)
    return grid


def blank(w, h):
    return [[None] * w for _ in range(h)]


# ---------------------------------------------------------------- writing

def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(filename, grid):
    """Writes a grid of '#RRGGBB' strings (None = transparent) as PNG.

    A picture without transparent pixels is written as plain RGB: the glyphs
    keep their background colour, which the program makes transparent by the
    bottom-left pixel rule. One with transparent pixels gets an alpha channel,
    its transparent pixels (0, 0, 0, 0).
    """
    h = len(grid)
    w = len(grid[0])
    for row in grid:
        assert len(row) == w, filename
    alpha = any(c is None for row in grid for c in row)
    raw = bytearray()
    for row in grid:
        raw.append(0)  # no filter
        for c in row:
            if c is None:
                raw.extend(b"\0\0\0\0")
                continue
            raw.extend(int(c[i:i + 2], 16) for i in (1, 3, 5))
            if alpha:
                raw.append(0xFF)
    # Bit depth 8, colour type 6 (RGBA) or 2 (RGB), no interlace.
    header = struct.pack(">IIBBBBB", w, h, 8, 6 if alpha else 2, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + png_chunk(b"IEND", b""))
    with open(os.path.join(HERE, filename), "wb") as f:
        f.write(data)


# ---------------------------------------------------------------- glyphs

# Colours that stay out of the disabled relief: a disabled glyph shows the
# outline and the dark parts, as the desktop's own grey buttons do.
LIGHT = {PALETTE[c] for c in "wycs"}


def disabled(grid):
    h, w = len(grid), len(grid[0])
    shape = [(x, y) for y in range(h) for x in range(w)
             if grid[y][x] is not None and grid[y][x] not in LIGHT]
    out = blank(w, h)
    for x, y in shape:
        if x + 1 < w and y + 1 < h:
            out[y + 1][x + 1] = PALETTE["w"]
    for x, y in shape:
        out[y][x] = PALETTE["g"]
    return out


def write_glyph(filename, image, background):
    """Normal image on the left, its disabled relief on the right."""
    assert image[15][0] is None, filename + ": bottom-left pixel is not background"
    for row in image:
        assert background not in row, filename + ": background colour used in the picture"
    relief = disabled(image)
    assert all(c in STANDARD for row in image for c in row if c is not None), filename
    grid = []
    for y in range(16):
        grid.append([background if c is None else c for c in image[y] + relief[y]])
    write_png(filename, grid)


def write_menu(filename, image):
    write_png(filename, image)


# ---------------------------------------------------------------- shapes

def outline(mask, fill, edge=PALETTE["k"]):
    """Fills a boolean mask, edging it where it meets the outside."""
    h, w = len(mask), len(mask[0])
    grid = blank(w, h)
    for y in range(h):
        for x in range(w):
            if not mask[y][x]:
                continue
            border = False
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if not (0 <= nx < w and 0 <= ny < h) or not mask[ny][nx]:
                    border = True
            grid[y][x] = edge if border else fill
    return grid


def arrow_left():
    """A fat arrow: a triangular head on the left and a square shaft."""
    mask = [[False] * 16 for _ in range(16)]
    for y in range(16):
        d = abs(y - 7.5) - 0.5          # 0 on the two middle rows
        for x in range(16):
            head = 1 + d <= x <= 8 and d <= 6
            shaft = 8 <= x <= 14 and 4 <= y <= 11
            mask[y][x] = head or shaft
    grid = outline(mask, PALETTE["r"])
    # A maroon shade along the lower inside edge gives the classic relief.
    for y in range(1, 15):
        for x in range(1, 15):
            if grid[y][x] == PALETTE["r"] and grid[y + 1][x] == PALETTE["k"] and y > 8:
                grid[y][x] = PALETTE["R"]
    return grid


def mirror(grid):
    return [list(reversed(row)) for row in grid]


def exclamation(grid, top, bottom, colour=PALETTE["k"]):
    """A two-pixel-wide exclamation mark in columns 7 and 8."""
    for y in range(top, bottom - 2):
        for x in (7, 8):
            grid[y][x] = colour
    for y in (bottom - 1, bottom):
        for x in (7, 8):
            grid[y][x] = colour


def stop_sign():
    grid = blank(16, 16)
    exclamation(grid, 3, 12)
    c = 7.5
    for y in range(16):
        for x in range(16):
            d = math.hypot(x - c, y - c)
            ring = 5.2 <= d <= 7.7
            bar = abs((x - c) - (y - c)) <= 1.3 and d < 5.6
            if ring or bar:
                grid[y][x] = PALETTE["r"]
    return grid


# The circular arrow runs anticlockwise; it ends at the upper right in a head
# pointing up, across the gap from where it starts at the top.
RELOAD = [
    "................",
    "................",
    "......rr....rr..",
    "....rrrr...rrrr.",
    "...rrr.kk.rrrrrr",
    "..rrr..kk..rrr..",
    "..rr...kk...rr..",
    "..rr...kk...rr..",
    "..rr........rr..",
    "..rr...kk...rr..",
    "..rrr..kk..rrr..",
    "...rrr....rrr...",
    "....rrrrrrrr....",
    "......rrrr......",
    "................",
    "................",
]


GO = [
    "................",
    "................",
    "................",
    "................",
    "....kkkkkkkkkkk.",
    "kkkkqqqqqqqqqqqk",
    "kkckqqqqqqqqqqqk",
    "kkckqqqqqkkkkkk.",
    "kkckqqqqqqqqk...",
    "kkckqqqqqkkkk...",
    "kkckqqqqqqqqk...",
    "kkckqqqqqkkkk...",
    "kkkkqqqqqqqk....",
    "....kkkkkkk.....",
    "................",
    "................",
]

# The running figure of the Home glyph, laid on its panel by home_panel().
RUNNER = [
    "......kk.",
    "......kk.",
    "...kkkk..",
    "..k.kkkkk",
    ".k..kkk..",
    "....kkk..",
    "....kk...",
    "...kkkk..",
    "..kk..kk.",
    ".kk....k.",
    "kk.....kk",
]


def home_panel():
    """An upright panel, cyan above and yellow below, with the runner on it."""
    grid = blank(16, 16)
    left, right, top, bottom = 2, 13, 0, 14
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            edge = x in (left, right) or y in (top, bottom)
            colour = "k" if edge else ("c" if y <= 7 else "y")
            grid[y][x] = PALETTE[colour]
    runner = parse_map(RUNNER)
    for y, row in enumerate(runner):
        for x, c in enumerate(row):
            if c is not None:
                grid[y + 2][x + 4] = c
    return grid

OPEN = [
    "................",
    "................",
    "..kkkk..........",
    ".kqqqqk.........",
    "kqqqqqqkkkkkkk..",
    "kqqqqqqqqqqqqk..",
    "kqqqqqqqqqqqqk..",
    "kqqqkkkkkkkkkkkk",
    "kqqkqqqqqqqqqqqk",
    "kqqkqqqqqqqqqqk.",
    "kqkqqqqqqqqqqqk.",
    "kqkqqqqqqqqqqk..",
    "kkqqqqqqqqqqqk..",
    "kkkkkkkkkkkkk...",
    "................",
    "................",
]

BOOK = [
    "................",
    "................",
    "................",
    ".kkkk......kkkk.",
    "kwwwwkk..kkwwwwk",
    "kwwwwwwkkwwwwwwk",
    "kwggwwwkkwggwwwk",
    "kwwwggwkkwwwggwk",
    "kwggwwwkkwggwwwk",
    "kwwwggwkkwwwggwk",
    "kwwwwwwkkwwwwwwk",
    "kwwwwkkkkkkwwwwk",
    "kbkkkbbkkbbkkkbk",
    "kbbbbbbbbbbbbbbk",
    ".kkkkkkkkkkkkkk.",
    "................",
]

# The Contents book is shorter, to leave room for the question mark above it.
LOW_BOOK = [
    ".kkkk......kkkk.",
    "kwwwwkk..kkwwwwk",
    "kwwwwwwkkwwwwwwk",
    "kwggwwwkkwggwwwk",
    "kwwwwkkkkkkwwwwk",
    "kbkkkbbkkbbkkkbk",
    "kbbbbbbbbbbbbbbk",
    ".kkkkkkkkkkkkkk.",
]

OK = [
    "................",
    "................",
    "................",
    "............kk..",
    "...........kllk.",
    "..........klGk..",
    ".kk......klGk...",
    "kllk....klGk....",
    "kGllk..klGk.....",
    ".kGllkklGk......",
    "..kGlllGk.......",
    "...kGlGk........",
    "....kGk.........",
    ".....k..........",
    "................",
    "................",
]


# ---------------------------------------------------------------- menu images

HANDSHAKE = [
    "................",
    "................",
    "................",
    "......kkkk......",
    "kk...kqqqqk..kkk",
    "nnk.kqqqqqqkknnn",
    "nnnkqqkkkqqqknnn",
    "nnnkqkqqqkqqqnnn",
    "nnnkqkqqqqkkkknn",
    "nnnkqqkqkqqqqknn",
    "nnnkkqkqkqkqkknn",
    "nnk.kqkqkqkk.knn",
    "kk...kkkkkk...kk",
    "................",
    "................",
    "................",
]

QUESTION = [
    ".rrrr.",
    "rr..rr",
    "....rr",
    "...rr.",
    "..rr..",
    "..rr..",
    "......",
    "..rr..",
    "..rr..",
]

SHORT_QUESTION = [
    ".rrrr.",
    "rr..rr",
    "...rr.",
    "..rr..",
    "..rr..",
    "......",
    "..rr..",
]

EXIT_CROSS = [
    "................",
    "................",
    "..xxx......xxx..",
    "..xxxx....xxxx..",
    "...xxxx..xxxx...",
    "....xxxxxxxx....",
    ".....xxxxxx.....",
    "......xxxx......",
    "......xxxx......",
    ".....xxxxxx.....",
    "....xxxxxxxx....",
    "...xxxx..xxxx...",
    "..xxxx....xxxx..",
    "..xxx......xxx..",
    "................",
    "................",
]


def question_on_disc():
    grid = blank(16, 16)
    c = 7.5
    for y in range(16):
        for x in range(16):
            d = math.hypot(x - c, y - c)
            if d <= 7.6:
                grid[y][x] = "#808000" if d > 6.6 else PALETTE["y"]
    stamp(grid, parse_map(QUESTION), 5, 3)
    return grid


def question_on_book():
    grid = blank(16, 16)
    stamp(grid, parse_map(LOW_BOOK), 0, 8)
    stamp(grid, parse_map(SHORT_QUESTION), 5, 1)
    return grid


def stamp(grid, image, left, top):
    for y, row in enumerate(image):
        for x, c in enumerate(row):
            if c is not None:
                grid[top + y][left + x] = c




# The rays are a deep yellow, so that they still show on a white menu.
RAYS = {"y": "#FFD800"}

NEW_SHEET = [
    ".y.....y......y.",
    "..y....y.....y..",
    "................",
    "....kkkk........",
    "....kwwkk.......",
    "....kwwksk......",
    "....kwwkssk.....",
    "....kwwkkkkk....",
    "yyy.kwwwwwwk.yyy",
    "....kwwwwwwk....",
    "....kwwwwwwk....",
    "....kwwwwwwk....",
    "....kwwwwwwk....",
    "....kkkkkkkk....",
    "..y..........y..",
    ".y............y.",
]


def draw_menus(back, stop):
    write_menu("menu-go.png", parse_map(GO))
    write_menu("menu-stop.png", stop)
    write_menu("menu-reload.png", parse_map(RELOAD))
    write_menu("menu-home.png", home_panel())
    write_menu("menu-book.png", parse_map(BOOK))
    write_menu("menu-back.png", back)
    write_menu("menu-forward.png", mirror(back))
    write_menu("menu-handshake.png", parse_map(HANDSHAKE))
    write_menu("menu-about.png", question_on_disc())
    write_menu("menu-contents.png", question_on_book())
    write_menu("menu-exit.png", parse_map(EXIT_CROSS, {"x": "#800000"}))
    write_menu("menu-new.png", parse_map(NEW_SHEET, RAYS))
    write_menu("menu-open.png", parse_map(OPEN))


# ---------------------------------------------------------------- icon

# The Americas and Greenland as rough (longitude, latitude) outlines; at the
# icon's size only their silhouettes matter.
AMERICAS = [
    (-168, 66), (-162, 70), (-140, 70), (-128, 70), (-95, 72), (-85, 69),
    (-82, 63), (-92, 60), (-94, 57), (-82, 55), (-78, 58), (-72, 62),
    (-64, 60), (-56, 52), (-66, 45), (-70, 42), (-76, 35), (-81, 31),
    (-80, 25), (-83, 29), (-90, 29), (-97, 27), (-97, 22), (-94, 18),
    (-90, 21), (-87, 21), (-88, 16), (-84, 15), (-83, 10), (-79, 9),
    (-77, 8), (-72, 12), (-62, 10), (-52, 5), (-35, -5), (-39, -13),
    (-41, -22), (-48, -26), (-53, -34), (-58, -38), (-65, -41), (-68, -50),
    (-70, -55), (-74, -50), (-73, -40), (-71, -30), (-70, -18), (-76, -14),
    (-81, -5), (-80, 0), (-78, 2), (-79, 7), (-83, 8), (-86, 11),
    (-88, 13), (-92, 15), (-96, 16), (-105, 20), (-106, 23), (-110, 23),
    (-115, 30), (-117, 33), (-120, 34), (-124, 40), (-124, 48), (-130, 55),
    (-137, 59), (-150, 60), (-158, 57), (-165, 60),
]
GREENLAND = [(-45, 60), (-20, 70), (-22, 82), (-60, 82), (-72, 77), (-55, 68)]


def inside_polygon(lon, lat, poly):
    inside = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > lat) != (yj > lat) and lon < (xj - xi) * (lat - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def globe_point(u, v, lon0, lat0):
    """Longitude and latitude seen at (u, v) on a unit orthographic disc."""
    rho = math.hypot(u, v)
    if rho == 0:
        return lon0, lat0
    c = math.asin(min(1.0, rho))
    p0 = math.radians(lat0)
    lat = math.asin(math.cos(c) * math.sin(p0) + v * math.sin(c) * math.cos(p0) / rho)
    lon = math.radians(lon0) + math.atan2(
        u * math.sin(c), rho * math.cos(c) * math.cos(p0) - v * math.sin(c) * math.sin(p0))
    return (math.degrees(lon) + 540) % 360 - 180, math.degrees(lat)


def icon(size=32):
    """The globe in its raised, red-framed square, drawn for a size of its
    own: the program's 32 x 32 and the desktop's sizes that are no multiple
    of it."""
    P = PALETTE
    last = size - 1
    grid = [[P["s"]] * size for _ in range(size)]
    for i in range(size):
        for j in (0, last):
            grid[i][j] = grid[j][i] = P["r"]
    # A raised square inside the red frame: white at the top left, grey below.
    for i in range(1, last):
        grid[1][i] = grid[i][1] = P["w"]
        grid[last - 1][i] = grid[i][last - 1] = P["g"]
    grid[last - 1][1] = P["g"]
    grid[1][last - 1] = P["g"]
    scale = size / 32
    cx = cy = last / 2
    radius = 12.3 * scale
    shadow = 1.5 * scale
    light = (-0.55, 0.55, 0.63)      # from the upper left, towards the viewer
    for y in range(size):
        for x in range(size):
            u = (x - cx) / radius
            v = (cy - y) / radius
            rho = math.hypot(u, v)
            if rho > 1.0:
                # The globe's shadow falls on the square below and to the right.
                su = (x - cx - shadow) / radius
                sv = (cy - y + shadow) / radius
                if math.hypot(su, sv) <= 1.0 and 2 <= x <= last - 2 and 2 <= y <= last - 2:
                    grid[y][x] = P["g"]
                continue
            if rho > 1 - 0.95 / radius:
                grid[y][x] = P["n"]
                continue
            z = math.sqrt(max(0.0, 1 - rho * rho))
            lit = u * light[0] + v * light[1] + z * light[2]
            lon, lat = globe_point(u, v, -78, 18)
            land = inside_polygon(lon, lat, AMERICAS) or inside_polygon(lon, lat, GREENLAND)
            base = P["O"] if land else P["b"]
            dark = P["G"] if land else P["n"]
            # Darker dots thicken towards the unlit side of the globe.
            if lit < 0.15:
                colour = dark if (x + y) % 2 == 0 or lit < -0.25 and x % 2 == 0 else base
            elif lit < 0.45:
                colour = dark if x % 2 == 0 and y % 2 == 0 else base
            else:
                colour = base
            grid[y][x] = colour
    return grid


def pixel_multiple(grid, factor):
    """Each pixel as a factor x factor block: a larger picture as sharp as
    the drawn one."""
    return [[c for c in row for _ in range(factor)] for row in grid for _ in range(factor)]


# The desktop's icon theme wants the icon at these sizes besides the 32 x 32
# of icon.png. Multiples of 32 are the program's own icon pixel for pixel; the
# others are drawn at their size.
ICON_SIZES = (16, 24, 48, 64, 128, 256)


def desktop_icons(globe):
    os.makedirs(os.path.join(HERE, "..", "icons"), exist_ok=True)
    for size in ICON_SIZES:
        picture = pixel_multiple(globe, size // 32) if size % 32 == 0 else icon(size)
        assert len(picture) == size and len({c for row in picture for c in row} - STANDARD) == 0
        write_png(os.path.join("..", "icons", "trundel-%d.png" % size), picture)


# ---------------------------------------------------------------- clip

FRAMES = 12
FRAME = 40


def rectangle(grid, left, top, right, bottom, colour):
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            grid[y][x] = colour


def raised(grid, left, top, right, bottom, face):
    """A black-edged box with a white upper-left and grey lower-right rim."""
    P = PALETTE
    rectangle(grid, left, top, right, bottom, P["k"])
    rectangle(grid, left + 1, top + 1, right - 1, bottom - 1, P["g"])
    rectangle(grid, left + 1, top + 1, right - 2, bottom - 2, P["w"])
    rectangle(grid, left + 2, top + 2, right - 2, bottom - 2, face)


def computer():
    """The still part of the clip: a monitor standing on a desktop box."""
    P = PALETTE
    grid = blank(FRAME, FRAME)
    # The box, with a floppy slot and a lit power lamp.
    raised(grid, 5, 27, 34, 35, P["s"])
    rectangle(grid, 20, 30, 31, 30, P["k"])
    rectangle(grid, 20, 31, 31, 31, P["w"])
    rectangle(grid, 8, 31, 9, 31, P["l"])
    rectangle(grid, 8, 32, 15, 32, P["g"])
    # The neck between monitor and box.
    rectangle(grid, 16, 24, 23, 27, P["k"])
    rectangle(grid, 17, 24, 22, 26, P["g"])
    # The monitor: bezel, sunken screen with a few lines of text on it.
    raised(grid, 8, 4, 31, 24, P["s"])
    rectangle(grid, 11, 7, 28, 7, P["g"])
    rectangle(grid, 11, 7, 11, 20, P["g"])
    rectangle(grid, 12, 8, 28, 20, P["k"])
    rectangle(grid, 12, 21, 28, 21, P["w"])
    rectangle(grid, 29, 7, 29, 21, P["w"])
    rectangle(grid, 13, 9, 27, 19, P["T"])
    for y, (a, b) in zip((11, 13, 15, 17), ((15, 25), (15, 21), (15, 24), (15, 19))):
        rectangle(grid, a, y, b, y, P["c"])
    rectangle(grid, 14, 11, 14, 11, P["w"])
    rectangle(grid, 27, 22, 27, 22, P["l"])
    return grid


def lighten(colour):
    """The colour seen through the lens: washed towards a pale blue-white."""
    r, g, b = (int(colour[i:i + 2], 16) for i in (1, 3, 5))
    mix = lambda c, w: round(c + (w - c) * 0.35)
    return "#%02X%02X%02X" % (mix(r, 0xF0), mix(g, 0xFF), mix(b, 0xFF))


def glass_over(scene, gx, gy):
    """Lays the magnifying glass, centred at (gx, gy), over a copy of scene."""
    P = PALETTE
    grid = [row[:] for row in scene]
    lens, rim, edge = 4.6, 5.6, 6.6
    # The handle first, so the rim covers its upper end.
    for y in range(FRAME):
        for x in range(FRAME):
            along = ((x - gx) + (y - gy)) / math.sqrt(2)
            across = ((x - gx) - (y - gy)) / math.sqrt(2)
            if 5.0 <= along <= 14.5 and abs(across) <= 2.1:
                inner = abs(across) <= 1.2 and along <= 13.6
                grid[y][x] = "#800000" if inner else P["k"]
                if inner and across < -0.3:
                    grid[y][x] = "#C04040"
    for y in range(FRAME):
        for x in range(FRAME):
            d = math.hypot(x - gx, y - gy)
            if d > edge:
                continue
            if d > rim:
                grid[y][x] = P["k"]
            elif d > lens:
                grid[y][x] = P["g"] if (x - gx) + (y - gy) > 0 else P["s"]
            else:
                sx = round(gx + (x - gx) / 1.7)
                sy = round(gy + (y - gy) / 1.7)
                seen = scene[sy][sx]
                grid[y][x] = None if seen is None else lighten(seen)
    # A glint on the glass, towards the light.
    for dx, dy in ((-3, -2), (-2, -3), (-3, -1)):
        grid[gy + dy][gx + dx] = P["w"]
    return grid


def clip():
    """Twelve frames; the glass sweeps right and back, rising in mid-sweep."""
    scene = computer()
    strip = [[] for _ in range(FRAME)]
    for t in range(FRAMES):
        phase = 2 * math.pi * t / FRAMES
        gx = round(19.5 - 7.5 * math.cos(phase))
        gy = round(15 + 2 * math.cos(2 * phase))
        frame = glass_over(scene, gx, gy)
        for y in range(FRAME):
            strip[y].extend(frame[y])
    return strip


def main():
    write_glyph("go.png", parse_map(GO), PALETTE["O"])
    back = arrow_left()
    write_glyph("back.png", back, PALETTE["O"])
    write_glyph("forward.png", mirror(back), PALETTE["O"])
    write_glyph("stop.png", stop_sign(), PALETTE["O"])
    write_glyph("reload.png", parse_map(RELOAD), PALETTE["O"])
    write_glyph("home.png", home_panel(), PALETTE["O"])
    write_glyph("open.png", parse_map(OPEN), PALETTE["P"])
    write_glyph("book.png", parse_map(BOOK), PALETTE["O"])
    write_glyph("ok.png", parse_map(OK), PALETTE["O"])
    draw_menus(back, stop_sign())
    globe = icon()
    assert len({c for row in globe for c in row} - STANDARD) == 0
    write_png("icon.png", globe)
    desktop_icons(globe)
    write_png("findcomp.png", clip())


if __name__ == "__main__":
    main()
