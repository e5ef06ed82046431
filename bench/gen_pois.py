#!/usr/bin/env python3
"""Writes N made-up POIs as CSV and ASC, the same POIs in both files.

    gen_pois.py --records N --csv OUT.csv [--asc OUT.asc] [--seed S]

The output depends only on N and the seed: the only source of chance is
random.Random(seed).random(), whose sequence Python keeps the same across
versions. Texts are German names and addresses with umlauts, written in
Windows-1252; lines end with CR LF. Coordinates have five decimals and lie
across central Europe, so some POIs fall outside the box round Germany.

The CSV and ASC files are written exactly as the converter writes them, so a
round trip through DAT gives the same bytes back (ASC after its comment
lines). A JSON summary goes to stdout: the record count and how many POIs lie
inside the Germany box.
"""

import argparse
import json
import os
import random
import sys

from poi_words import CITIES, KINDS, PLACES, REMARKS, STREETS, SURNAMES

# The box round Germany that the region filter keeps (strict bounds).
WEST, EAST, SOUTH, NORTH = 6.0677, 14.9646, 47.5226, 54.9001

# Names with a comma are written in double quotes, as the converter writes them.
COMMA_NAMES = ["{s}, {k}", "{k} {s}, Filiale {n}"]


def bound_text(value):
    """Five decimals; never exactly a box bound, so all tools agree on it."""
    text = f"{value:.5f}"
    if float(text) in (WEST, EAST, SOUTH, NORTH):
        text = f"{value + 0.00001:.5f}"
    return text


def make_pick(rng):
    """pick(seq) chooses one element, using only rng.random()."""
    r = rng.random

    def pick(seq):
        return seq[int(r() * len(seq))]

    return pick


def city_table():
    """A list in which each city appears as often as its weight."""
    table = []
    for city in CITIES:
        table.extend([city] * city[6])
    return table


def make_record(rng, pick, cities):
    r = rng.random
    city, plz_base, plz_digits, lon, lat, spread, _ = pick(cities)
    # Triangular spread round the centre: more POIs near the middle.
    x = lon + (r() + r() - 1.0) * spread * 1.6
    y = lat + (r() + r() - 1.0) * spread
    xs, ys = bound_text(x), bound_text(y)

    kind, surname = pick(KINDS), pick(SURNAMES)
    u = r()
    if u < 0.02:
        name = pick(COMMA_NAMES).format(s=surname, k=kind, n=int(r() * 40) + 1)
    elif u < 0.15:
        name = f"{kind} {pick(PLACES)}"
    else:
        name = f"{kind} {surname}"

    postcode = f"{plz_base + int(r() * 60):0{plz_digits}d}"
    number = str(int(r() * 180) + 1)
    u = r()
    if u < 0.08:
        number += "ab"[int(r() * 2)]
    elif u < 0.11:
        number += f"-{int(number) + 2}"
    return name, pick(REMARKS), xs, ys, postcode, city, pick(STREETS), number


def csv_line(name, remark, xs, ys, postcode, city, street, number):
    if "," in name:
        name = f'"{name}"'
    return f"{name},{remark},{xs},{ys},{postcode},{city},{street},{number}\r\n"


def asc_line(name, remark, xs, ys):
    return f'{xs}  , {ys}  , "{name};{remark}"\r\n'


ASC_HEAD = "; POI-Liste, erzeugt für den Geschwindigkeitstest\r\n; X  , Y  , \"Name;Bemerkung\"\r\n"


def inside_box(xs, ys):
    x, y = float(xs), float(ys)
    return WEST < x < EAST and SOUTH < y < NORTH


def generate(records, seed, csv_path, asc_path):
    rng = random.Random(seed)
    pick = make_pick(rng)
    cities = city_table()
    inside = 0
    chunk = 20000
    with open(csv_path, "wb") as csv_out, open(asc_path or os.devnull, "wb") as asc_out:
        asc_out.write(ASC_HEAD.encode("cp1252"))
        done = 0
        while done < records:
            n = min(chunk, records - done)
            csv_lines, asc_lines = [], []
            for _ in range(n):
                rec = make_record(rng, pick, cities)
                name, remark, xs, ys = rec[0], rec[1], rec[2], rec[3]
                csv_lines.append(csv_line(*rec))
                if asc_path:
                    asc_lines.append(asc_line(name, remark, xs, ys))
                inside += inside_box(xs, ys)
            csv_out.write("".join(csv_lines).encode("cp1252"))
            asc_out.write("".join(asc_lines).encode("cp1252"))
            done += n
    return {"records": records, "inside_germany_box": inside, "seed": seed}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--records", type=int, required=True)
    ap.add_argument("--seed", type=int, default=4711)
    ap.add_argument("--csv", required=True)
    ap.add_argument("--asc", help="also write the ASC file")
    args = ap.parse_args()
    if args.records < 1:
        sys.exit("gen_pois.py: --records must be at least 1")
    summary = generate(args.records, args.seed, args.csv, args.asc)
    json.dump(summary, sys.stdout)
    print()


if __name__ == "__main__":
    main()
