#!/usr/bin/env python3
"""Times two builds of poiconv on the same inputs, taking turns.

    compare.py --make-properties --csv IN.csv --geojson OUT.geojson
    compare.py --timer T --work DIR --before BIN --after BIN --runs R
               --records N --out RESULTS.md [--before-name S --after-name S]

The first form writes the CSV's POIs as GeoJSON features with ten
properties each, from which compare.sh makes the GPX and KML inputs. The
second runs each row R times with each program, alternately, and reports
the median CPU time (user and system, from run_timer) and wall time of
both, their ratio, and for the map formats the throughput in MB of input
per second.
"""

import argparse
import datetime
import json
import os
import statistics
import subprocess
import sys

# The classic conversions, by CPU time: (label, arguments, input file)
CLASSIC = [
    ("CSV→DAT", ["pois.csv", "out.dat"], "pois.csv"),
    ("DAT→CSV", ["pois.dat", "out.csv"], "pois.dat"),
    ("ASC→DAT", ["pois.asc", "out.dat"], "pois.asc"),
    ("CSV→DAT, Long/Lat→Mercator", ["--output-coords", "mercator", "pois.csv", "out.dat"], "pois.csv"),
    ("DAT→CSV, Long/Lat→Mercator", ["--output-coords", "mercator", "pois.dat", "out.csv"], "pois.dat"),
    ("ASC→DAT, Long/Lat→Mercator", ["--output-coords", "mercator", "pois.asc", "out.dat"], "pois.asc"),
]

# Reading the map formats with ten properties per record, by throughput:
# written to GeoJSON sequences, which both builds write.
MAP = [
    ("GPX→GeoJSON-Folge, 10 Eigenschaften", ["props.gpx", "out.geojsons"], "props.gpx"),
    ("KML→GeoJSON-Folge, 10 Eigenschaften", ["props.kml", "out.geojsons"], "props.kml"),
    ("GeoJSON→GeoJSON-Folge, 10 Eigenschaften", ["props.geojson", "out.geojsons"], "props.geojson"),
]

PROPERTY_KEYS = ["amenity", "opening_hours", "phone", "website", "wheelchair", "brand", "operator",
                 "name:de", "ele", "note"]


def make_properties(csv_path, geojson_path):
    # The CSV's own eight fields, Windows-1252, split as the generator writes
    # them (a quoted name may hold a comma).
    with open(csv_path, "rb") as f, open(geojson_path, "w", encoding="utf-8") as out:
        out.write('{"type": "FeatureCollection", "features": [\n')
        first = True
        for n, raw in enumerate(f):
            line = raw.decode("cp1252").rstrip("\r\n")
            if line.startswith('"'):
                end = line.index('"', 1)
                name, rest = line[1:end], line[end + 2:]
            else:
                name, _, rest = line.partition(",")
            remark, x, y, postcode, city, street, number = rest.split(",", 6)
            props = {"name": name, "description": remark, "addr:postcode": postcode, "addr:city": city,
                     "addr:street": street, "addr:housenumber": number}
            for i, key in enumerate(PROPERTY_KEYS):
                props[key] = "%s-%d" % (key, (n * 7 + i) % 997)
            feature = {"type": "Feature", "geometry": {"type": "Point", "coordinates": [float(x), float(y)]},
                       "properties": props}
            out.write(("" if first else ",\n") + json.dumps(feature, ensure_ascii=False))
            first = False
        out.write("\n]}\n")


def run_once(timer, work, argv):
    report = os.path.join(work, "timer.txt")
    subprocess.call([timer, report] + argv, cwd=work, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)
    with open(report) as f:
        wall, peak, status, cpu = f.read().split()
    return float(wall), float(cpu), int(status)


def measure(args, rows):
    results = []
    for label, argv, infile in rows:
        times = {"before": [], "after": []}
        failed = None
        for _ in range(args.runs):
            for which in ("before", "after"):
                program = args.before if which == "before" else args.after
                wall, cpu, status = run_once(args.timer, args.work, [program] + argv)
                if status != 0:
                    failed = "%s: exit %d" % (which, status)
                times[which].append((wall, cpu))
        size = os.path.getsize(os.path.join(args.work, infile))
        results.append((label, times, size, failed))
        print("== %s done" % label, file=sys.stderr)
    return results


def median(values):
    return statistics.median(values)


def report(args, classic, maps):
    lines = ["# poiconv before and after", "",
             "%s UTC, %d cores, %d POIs per input, %d runs of each program per row, taking turns." %
             (datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M"), os.cpu_count(), args.records, args.runs),
             "Before: `%s`; after: `%s`. Figures are medians; read them as ratios." % (args.before_name,
                                                                                   args.after_name), "",
             "## The classic conversions: CPU time", "",
             "| conversion | before CPU s | after CPU s | after ÷ before | before wall s | after wall s |",
             "| --- | ---: | ---: | ---: | ---: | ---: |"]
    for label, times, size, failed in classic:
        if failed:
            lines.append("| %s | failed: %s | | | | |" % (label, failed))
            continue
        b = median([c for _, c in times["before"]])
        a = median([c for _, c in times["after"]])
        lines.append("| %s | %.3f | %.3f | %.3f | %.3f | %.3f |" % (
            label, b, a, a / b, median([w for w, _ in times["before"]]), median([w for w, _ in times["after"]])))
    lines += ["", "## Map formats with ten properties per record: throughput", "",
              "Before, the properties beyond the fields were not read; after, every one is kept and written.", "",
              "| conversion | input MB | before MB/s | after MB/s | after ÷ before |",
              "| --- | ---: | ---: | ---: | ---: |"]
    for label, times, size, failed in maps:
        if failed:
            lines.append("| %s | failed: %s | | | |" % (label, failed))
            continue
        mb = size / 1e6
        b = mb / median([w for w, _ in times["before"]])
        a = mb / median([w for w, _ in times["after"]])
        lines.append("| %s | %.1f | %.1f | %.1f | %.3f |" % (label, mb, b, a, a / b))
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--make-properties", action="store_true")
    ap.add_argument("--csv")
    ap.add_argument("--geojson")
    ap.add_argument("--timer")
    ap.add_argument("--work")
    ap.add_argument("--before")
    ap.add_argument("--after")
    ap.add_argument("--before-name", default="before")
    ap.add_argument("--after-name", default="after")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--records", type=int, default=0)
    ap.add_argument("--out")
    args = ap.parse_args()
    if args.make_properties:
        make_properties(args.csv, args.geojson)
        return
    classic = measure(args, CLASSIC)
    maps = measure(args, MAP)
    text = report(args, classic, maps)
    with open(args.out, "w") as f:
        f.write(text)
    if any(failed for _, _, _, failed in classic + maps):
        sys.exit(1)


if __name__ == "__main__":
    main()
