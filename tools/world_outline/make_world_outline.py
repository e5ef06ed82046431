#!/usr/bin/env python3
"""Writes the coarse world outline that the map draws without tiles.

Run by hand when the outline is to change, not by the build; the program
embeds the file this writes (src/app/map/world_outline.bin). The source is
World Data Bank II as Debian's marble-qt-data carries it (README.md beside
this script).

    make_world_outline.py [--data DIR] [--tolerance DEG] [--min-extent DEG]
                          [--output FILE]

The PNT files are records of three little-endian 16-bit integers: a tag,
then latitude and longitude in arc-minutes (north and east positive), as
the note on the format that comes with World Data Bank II ("PNT file
format", Pntinfo.txt) describes them and the data bears out. A tag above 5
starts a new line and names it (1000s coasts, 5000s islands, 9000s the
borders here); a tag of 1 to 5 continues the line and gives the point's
level of detail, which is not used here: the lines are simplified anew.

The file written ("WOUT", version 1), all little-endian:
    offset 0   4 bytes  magic "WOUT"
           4   u16      version, 1
           6   u16      units per degree of the coordinates, 60
           8   u32      number of coast lines
          12   u32      number of border lines
          16   u32      number of points of all lines
          20   the coast lines, then the border lines, each as
               varint   its number of points, at least 2
               then for each point two zigzag varints, longitude then
               latitude in units, the first point's from 0 and every
               further point's from the point before it.
A varint is unsigned LEB128 (7 bits a byte, low first, high bit set on all
but the last byte); zigzag maps 0, -1, 1, -2, ... to 0, 1, 2, 3, ... No line
crosses 180 degrees of longitude: such lines are cut there, so that a
reader can draw each line as it is.
"""

import argparse
import math
import os
import struct
import sys

DEFAULT_DATA = "/usr/share/marble/data/mwdbii"
COAST_FILES = ("PCOAST.PNT", "PISLAND.PNT")
BORDER_FILES = ("PDIFFBORDER.PNT",)
UNITS = 60  # arc-minutes, the resolution of the source
HALF_TURN = 180 * UNITS
MAX_LATITUDE = 85.0511287798066  # where Web Mercator becomes a square


def read_pnt(path):
    """The lines of a PNT file, each a list of (lon, lat) in arc-minutes."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) % 6:
        sys.exit(f"{path}: length {len(data)} is no multiple of 6")
    lines = []
    for tag, lat, lon in struct.iter_unpack("<3h", data):
        if abs(lat) > 90 * UNITS or abs(lon) > HALF_TURN:
            sys.exit(f"{path}: point {lat}, {lon} lies off the earth")
        if tag > 5:
            lines.append([])
        elif not lines:
            sys.exit(f"{path}: the first record starts no line")
        point = (lon, lat)
        if not lines[-1] or lines[-1][-1] != point:
            lines[-1].append(point)
    return [line for line in lines if len(line) >= 2]


def cut_at_antimeridian(line):
    """The line in pieces that never step across 180 degrees of longitude:
    a step of more than half a turn goes the short way round, through a
    point on the edge."""
    pieces = [[line[0]]]
    for (lon0, lat0), (lon1, lat1) in zip(line, line[1:]):
        if abs(lon1 - lon0) > HALF_TURN:
            edge = HALF_TURN if lon0 > 0 else -HALF_TURN
            unwrapped = lon1 + (2 * HALF_TURN if lon0 > 0 else -2 * HALF_TURN)
            t = (edge - lon0) / (unwrapped - lon0)
            lat = round(lat0 + t * (lat1 - lat0))
            if pieces[-1][-1] != (edge, lat):
                pieces[-1].append((edge, lat))
            pieces.append([(-edge, lat)])
        if pieces[-1][-1] != (lon1, lat1):
            pieces[-1].append((lon1, lat1))
    # A ring that was cut begins and ends in the same piece of coast: the
    # last piece runs on into the first.
    if len(pieces) > 1 and line[0] == line[-1]:
        pieces[0] = pieces.pop() + pieces[0][1:]
    return [p for p in pieces if len(p) >= 2]


def cut_beyond_square(line):
    """The line without its steps that run wholly beyond 85.05 degrees: the
    map clamps them onto its upper or lower edge, where they would draw a
    line that is no coast (Antarctica's ring closes along the pole)."""
    limit = MAX_LATITUDE * UNITS
    pieces = [[line[0]]]
    for a, b in zip(line, line[1:]):
        if abs(a[1]) > limit and abs(b[1]) > limit and (a[1] > 0) == (b[1] > 0):
            pieces.append([b])
        else:
            pieces[-1].append(b)
    return [p for p in pieces if len(p) >= 2]


def project(point):
    """Normalized Web Mercator, as the program computes it."""
    lon, lat = point[0] / UNITS, point[1] / UNITS
    phi = math.radians(max(-MAX_LATITUDE, min(MAX_LATITUDE, lat)))
    x = (lon + 180) / 360
    y = (1 - math.asinh(math.tan(phi)) / math.pi) / 2
    return (x, min(1.0, max(0.0, y)))


def distance_to_segment(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    length2 = dx * dx + dy * dy
    if length2 == 0:
        return math.hypot(p[0] - a[0], p[1] - a[1])
    t = max(0.0, min(1.0, ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / length2))
    return math.hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy)


def simplify(points, tolerance):
    """Douglas-Peucker on the projected points: the indices kept. A ring is
    first split at its point farthest from the start, as its chord from
    start to end has no length."""
    n = len(points)
    keep = [False] * n
    keep[0] = keep[-1] = True
    if points[0] == points[-1] and n > 2:
        far = max(range(1, n - 1), key=lambda i: math.dist(points[0], points[i]))
        keep[far] = True
        stack = [(0, far), (far, n - 1)]
    else:
        stack = [(0, n - 1)]
    while stack:
        first, last = stack.pop()
        worst, worst_distance = -1, tolerance
        for i in range(first + 1, last):
            d = distance_to_segment(points[i], points[first], points[last])
            if d > worst_distance:
                worst, worst_distance = i, d
        if worst >= 0:
            keep[worst] = True
            stack.append((first, worst))
            stack.append((worst, last))
    return [i for i in range(n) if keep[i]]


def coarse_lines(lines, tolerance, min_extent):
    """The lines cut, simplified and without those too small to show."""
    result = []
    for line in lines:
        for piece in (p for cut in cut_at_antimeridian(line) for p in cut_beyond_square(cut)):
            projected = [project(p) for p in piece]
            xs = [p[0] for p in projected]
            ys = [p[1] for p in projected]
            if max(max(xs) - min(xs), max(ys) - min(ys)) < min_extent:
                continue
            kept = [piece[i] for i in simplify(projected, tolerance)]
            if len(kept) >= 2:
                result.append(kept)
    return result


def varint(value):
    out = bytearray()
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out.append(byte | 0x80)
        else:
            out.append(byte)
            return bytes(out)


def zigzag(value):
    return (value << 1) if value >= 0 else ((-value << 1) - 1)


def encode(coasts, borders):
    points = sum(len(line) for line in coasts + borders)
    out = bytearray(b"WOUT")
    out += struct.pack("<HHIII", 1, UNITS, len(coasts), len(borders), points)
    for line in coasts + borders:
        out += varint(len(line))
        lon0 = lat0 = 0
        for lon, lat in line:
            out += varint(zigzag(lon - lon0)) + varint(zigzag(lat - lat0))
            lon0, lat0 = lon, lat
    return bytes(out), points


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_output = os.path.normpath(os.path.join(here, "../../src/app/map/world_outline.bin"))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--data", default=DEFAULT_DATA, help="folder of the PNT files")
    parser.add_argument("--tolerance", type=float, default=0.04,
                        help="largest deviation of the simplified lines, in degrees at the equator")
    parser.add_argument("--min-extent", type=float, default=0.15,
                        help="lines smaller than this in both directions, in degrees at the "
                             "equator, are left out")
    parser.add_argument("--output", default=default_output)
    args = parser.parse_args()

    def lines_of(names):
        lines = []
        for name in names:
            lines += read_pnt(os.path.join(args.data, name))
        return coarse_lines(lines, args.tolerance / 360, args.min_extent / 360)

    coasts = lines_of(COAST_FILES)
    borders = lines_of(BORDER_FILES)
    data, points = encode(coasts, borders)
    with open(args.output, "wb") as f:
        f.write(data)
    print(f"{args.output}: {len(coasts)} coast lines, {len(borders)} border lines, "
          f"{points} points, {len(data)} bytes")


if __name__ == "__main__":
    main()
