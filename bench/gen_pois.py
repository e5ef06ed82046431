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

# The box round Germany that the region filter keeps (strict bounds).
WEST, EAST, SOUTH, NORTH = 6.0677, 14.9646, 47.5226, 54.9001

# name, postcode base, postcode digits, lon, lat, spread in degrees, weight
CITIES = [
    ("Berlin", 10115, 5, 13.40495, 52.52001, 0.12, 36),
    ("Hamburg", 20095, 5, 9.99368, 53.55108, 0.10, 18),
    ("München", 80331, 5, 11.58198, 48.13513, 0.09, 15),
    ("Köln", 50667, 5, 6.95997, 50.93751, 0.08, 11),
    ("Frankfurt am Main", 60311, 5, 8.68209, 50.11092, 0.07, 8),
    ("Stuttgart", 70173, 5, 9.18291, 48.77585, 0.06, 6),
    ("Düsseldorf", 40213, 5, 6.77346, 51.22773, 0.06, 6),
    ("Leipzig", 4109, 5, 12.37307, 51.33970, 0.06, 6),
    ("Dortmund", 44135, 5, 7.46530, 51.51357, 0.06, 6),
    ("Essen", 45127, 5, 7.01162, 51.45565, 0.05, 6),
    ("Bremen", 28195, 5, 8.80169, 53.07930, 0.06, 6),
    ("Dresden", 1067, 5, 13.73726, 51.05041, 0.06, 6),
    ("Hannover", 30159, 5, 9.73201, 52.37589, 0.06, 5),
    ("Nürnberg", 90402, 5, 11.07675, 49.45203, 0.05, 5),
    ("Lübeck", 23552, 5, 10.68655, 53.86550, 0.04, 2),
    ("Würzburg", 97070, 5, 9.95121, 49.79130, 0.04, 2),
    ("Göttingen", 37073, 5, 9.93551, 51.54128, 0.03, 1),
    ("Osnabrück", 49074, 5, 8.04718, 52.27926, 0.04, 2),
    ("Saarbrücken", 66111, 5, 6.99629, 49.23401, 0.04, 2),
    ("Fürth", 90762, 5, 10.98856, 49.47727, 0.03, 1),
    ("Tübingen", 72070, 5, 9.05625, 48.52070, 0.03, 1),
    ("Gießen", 35390, 5, 8.67840, 50.58407, 0.03, 1),
    ("Lüneburg", 21335, 5, 10.41441, 53.24643, 0.03, 1),
    ("Mönchengladbach", 41061, 5, 6.44204, 51.18539, 0.04, 2),
    ("Münster", 48143, 5, 7.62607, 51.96064, 0.04, 2),
    ("Jülich", 52428, 5, 6.36264, 50.92122, 0.02, 1),
    ("Flensburg", 24937, 5, 9.43470, 54.79375, 0.03, 1),
    ("Görlitz", 2826, 5, 14.98853, 51.15292, 0.03, 1),
    ("Passau", 94032, 5, 13.43159, 48.56650, 0.03, 1),
    ("Konstanz", 78462, 5, 9.17582, 47.66034, 0.03, 1),
    ("Lörrach", 79539, 5, 7.66167, 47.61497, 0.02, 1),
    ("Aachen", 52062, 5, 6.08387, 50.77535, 0.04, 2),
    ("Rostock", 18055, 5, 12.09988, 54.09244, 0.04, 2),
    ("Erfurt", 99084, 5, 11.02989, 50.97866, 0.04, 2),
    ("Regensburg", 93047, 5, 12.10162, 49.01343, 0.03, 1),
    ("Freiburg im Breisgau", 79098, 5, 7.84209, 47.99901, 0.04, 2),
    # Outside Germany, with their German names; some still inside the box.
    ("Wien", 1010, 4, 16.37382, 48.20817, 0.08, 6),
    ("Graz", 8010, 4, 15.43950, 47.07071, 0.05, 1),
    ("Linz", 4020, 4, 14.28583, 48.30639, 0.04, 1),
    ("Salzburg", 5020, 4, 13.05501, 47.80949, 0.04, 1),
    ("Innsbruck", 6020, 4, 11.40409, 47.26921, 0.04, 1),
    ("Zürich", 8001, 4, 8.54169, 47.37689, 0.05, 3),
    ("Basel", 4051, 4, 7.58858, 47.55960, 0.03, 1),
    ("Bern", 3011, 4, 7.44744, 46.94797, 0.03, 1),
    ("Straßburg", 67000, 5, 7.75211, 48.57340, 0.04, 2),
    ("Luxemburg", 1009, 4, 6.13000, 49.61162, 0.03, 1),
    ("Prag", 11000, 5, 14.43780, 50.07554, 0.08, 4),
    ("Brünn", 60200, 5, 16.60684, 49.19506, 0.05, 1),
    ("Breslau", 50001, 5, 17.03854, 51.10788, 0.05, 2),
    ("Posen", 60001, 5, 16.92517, 52.40637, 0.05, 1),
    ("Stettin", 70001, 5, 14.55281, 53.42854, 0.05, 1),
    ("Amsterdam", 1011, 4, 4.89517, 52.37022, 0.06, 3),
    ("Brüssel", 1000, 4, 4.35171, 50.85034, 0.05, 2),
    ("Lüttich", 4000, 4, 5.57966, 50.63258, 0.04, 1),
    ("Kopenhagen", 1050, 4, 12.56834, 55.67610, 0.06, 2),
]

KINDS = [
    "Bäckerei", "Metzgerei", "Apotheke", "Gasthaus", "Gasthof", "Hotel", "Café",
    "Buchhandlung", "Friseursalon", "Tankstelle", "Autohaus", "Zahnarztpraxis Dr.",
    "Arztpraxis Dr.", "Blumenladen", "Getränkemarkt", "Eiscafé", "Kiosk",
    "Schreinerei", "Kfz-Werkstatt", "Bioladen", "Weinstube", "Brauerei",
    "Fahrradladen", "Optiker", "Schuhhaus", "Reisebüro", "Steuerbüro",
    "Physiotherapie", "Musikschule", "Pension", "Imbiss", "Konditorei",
]

SURNAMES = [
    "Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner",
    "Becker", "Schulz", "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter",
    "Klein", "Wolf", "Schröder", "Neumann", "Schwarz", "Zimmermann", "Braun",
    "Krüger", "Hofmann", "Hartmann", "Lange", "Schmitt", "Werner", "Schmitz",
    "Krause", "Meier", "Lehmann", "Köhler", "Herrmann", "König", "Walter",
    "Huber", "Kaiser", "Fuchs", "Peters", "Scholz", "Möller", "Weiß", "Jung",
    "Hahn", "Schubert", "Vogel", "Friedrich", "Keller", "Günther", "Berger",
    "Winkler", "Roth", "Beck", "Lorenz", "Baumann", "Böhm", "Krämer", "Jäger",
    "Groß", "Seidel", "Brandt", "Dietrich", "Kühn", "Engel", "Voigt", "Pfeiffer",
]

PLACES = [
    "Zum Goldenen Löwen", "Zur Post", "Am Markt", "Zur Mühle", "Am Schloß",
    "Zum Grünen Baum", "Zur Krone", "Am Dom", "Zum Hirschen", "Rößle",
    "Zur Brücke", "Am Südbahnhof", "Sonnenhof", "Zum Bären", "Lindenhof",
]

REMARKS = [
    "Mo–Fr 8–18 Uhr", "Sa 9–13 Uhr", "24 h geöffnet", "Parkplätze im Hof",
    "barrierefrei", "Öffnungszeiten siehe Aushang", "nur Barzahlung",
    "Kartenzahlung möglich", "Ruhetag Montag", "Frühstück ab 7 Uhr",
    "Lieferservice", "Geldautomat 5 € Gebühr", "Verkaufsfläche 120 m²",
    "Eingang über den Hinterhof", "Biergarten geöffnet Mai–September",
    "Tel. 0221 4711", "ab 18 Uhr geschlossen", "Fußgängerzone",
    "Ladestation für E-Autos", "Terrasse mit Blick aufs Tal", "Führungen täglich",
    "Übernachtung ab 59 €", "Mittagstisch 11:30–14 Uhr", "Selbstbedienung",
]

STREETS = [
    "Hauptstraße", "Bahnhofstraße", "Schloßallee", "Am Mühlbach", "Königsweg",
    "Lindenstraße", "Goethestraße", "Schillerplatz", "Kirchgasse", "Marktplatz",
    "Äußere Weberstraße", "Grüner Weg", "Rosenstraße", "Berliner Straße",
    "Mühlenweg", "Gartenstraße", "Brückenstraße", "Fürstenwall", "Große Gasse",
    "Kastanienallee", "Südring", "Nördliche Ringstraße", "Am Rathaus",
    "Talstraße", "Wiesenweg", "Friedrich-Ebert-Straße", "Domplatz",
    "Römerstraße", "Dürerstraße", "Heinrich-Heine-Allee", "Schulstraße",
]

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
