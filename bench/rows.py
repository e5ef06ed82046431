"""The rows of the benchmark: what each runs and what its output must be.

define_rows() gives, for each row, the command, the output file and a check
that raises CheckFailed when the output is not what the input calls for.
"""

import csv
import filecmp
import itertools
import os
import subprocess

GERMANY_BOX = ["6.0677", "47.5226", "14.9646", "54.9001"]
OGR_OPEN = ["-oo", "HEADERS=NO", "-oo", "X_POSSIBLE_NAMES=field_3", "-oo", "Y_POSSIBLE_NAMES=field_4"]
OGR_CSV_OUT = ["-f", "CSV", "-lco", "GEOMETRY=AS_XY", "-lco", "LINEFORMAT=CRLF"]


# The formats of the map world: file ending and name in the report.
MAP_FORMATS = [("gpx", "GPX"), ("kml", "KML"), ("geojson", "GeoJSON"), ("geojsons", "GeoJSON sequence")]


class CheckFailed(Exception):
    pass


# ---------------------------------------------------------------- checks


def count_bytes(path, needle):
    """How often needle occurs in the file, read in chunks."""
    count, carry = 0, b""
    with open(path, "rb") as f:
        while True:
            block = f.read(1 << 22)
            if not block:
                return count
            data = carry + block
            count += data.count(needle)
            # Keep a tail shorter than needle: it cannot hold a whole match.
            carry = data[-(len(needle) - 1):] if len(needle) > 1 else b""


def expect_equal(what, got, want):
    if got != want:
        raise CheckFailed(f"{what}: {got}, expected {want}")


def expect_same_file(path, reference):
    if not filecmp.cmp(path, reference, shallow=False):
        raise CheckFailed(f"{os.path.basename(path)} differs from {os.path.basename(reference)}")


def expect_lines(path, want):
    expect_equal("lines", count_bytes(path, b"\n"), want)


def dat_record_count(ctx, path):
    """Records in a DAT file: converted to CSV on a pipe, lines counted."""
    conv = subprocess.Popen([ctx.poiconv, "--from", "dat", "--to", "csv", path, "-"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    lines = sum(block.count(b"\n") for block in iter(lambda: conv.stdout.read(1 << 20), b""))
    if conv.wait() != 0:
        raise CheckFailed("the DAT output does not read back")
    return lines


def expect_projected(path, x_field, y_field, skip_header):
    """The first thousand data lines hold metres in the right range."""
    with open(path, encoding="cp1252", newline="") as f:
        lines = csv.reader(f)
        if skip_header:
            next(lines)
        for fields in itertools.islice(lines, 1000):
            x, y = float(fields[x_field]), float(fields[y_field])
            # Central Europe in spherical Mercator metres.
            if not (2.0e5 < x < 2.5e6 and 5.0e6 < y < 8.0e6):
                raise CheckFailed(f"not projected: {fields}")


# ---------------------------------------------------------------- rows


def copy_calls(argv, stdout_path, work):
    """How a copy command moves the bytes: "kernel copy_file_range" (or
    sendfile, splice) when it hands the copy to the kernel, "read + write"
    when it does not, as strace counts its calls."""
    trace = os.path.join(work, "copy.trace")
    out = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    try:
        done = subprocess.run(["strace", "-f", "-c", "-o", trace, "-e", "trace=copy_file_range,sendfile,splice"]
                              + argv, stdout=out, stderr=subprocess.DEVNULL)
    except OSError:
        return "copy calls unknown"
    finally:
        if out is not subprocess.DEVNULL:
            out.close()
    if done.returncode != 0:
        return "copy calls unknown"
    with open(trace) as f:
        text = f.read()
    for call in ("copy_file_range", "sendfile", "splice"):
        if call in text:
            return f"kernel {call}"
    return "read + write"


class Context:
    def __init__(self, args, summary):
        self.bin = args.bin
        self.timer = args.timer
        self.poiconv = os.path.join(args.bin, "poiconv")
        self.work = args.work
        self.csv, self.asc = args.csv, args.asc
        self.records = summary["records"]
        self.inside = summary["inside_germany_box"]
        self.ref_dat = os.path.join(args.work, "pois.dat")
        self.table = os.path.join(args.work, "pois-table.csv")
        self.asc_plain = os.path.join(args.work, "pois-nocomment.asc")

    def out(self, name):
        return os.path.join(self.work, "out", name)

    def map_input(self, ending):
        """The input in a map format, made from the DAT before the measurements."""
        return os.path.join(self.work, "pois." + ending)


def headless_env():
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def define_rows(ctx, args):
    """The rows in report order. Each has a key, a label, the command, the
    output file (filled from stdout when stdout is set), the environment, the
    check of the output, slow for the general converters, and missing: why
    the row cannot run, or None."""
    p, o = ctx.poiconv, ctx.out
    rows = []

    def row(key, label, argv, output, check, *, stdout=False, env=None, slow=False, missing=None):
        rows.append(dict(key=key, label=label, argv=argv, output=output, check=check,
                         stdout=stdout, env=env, slow=slow, missing=missing))

    # The copies of the CSV input: the floor. How each copies (in the kernel
    # or through read and write) depends on the coreutils version, so it is
    # looked up and put into the label.
    copies = [("cp_plain", "cp IN OUT", ["cp", ctx.csv, o("copy.csv")], False),
              ("cp", "cp --reflink=never IN OUT", ["cp", "--reflink=never", ctx.csv, o("copy.csv")], False),
              ("cat", "cat IN > OUT", ["cat", ctx.csv], True)]
    for key, label, argv, stdout in copies:
        how = copy_calls(argv, o("copy.csv") if stdout else None, ctx.work)
        row(key, f"{label} ({how})", argv, o("copy.csv"), lambda f: expect_same_file(f, ctx.csv), stdout=stdout)

    row("csv_dat", "poiconv CSV→DAT", [p, ctx.csv, o("out.dat")], o("out.dat"),
        lambda f: expect_same_file(f, ctx.ref_dat))
    row("dat_csv", "poiconv DAT→CSV", [p, ctx.ref_dat, o("out.csv")], o("out.csv"),
        lambda f: expect_same_file(f, ctx.csv))

    def asc_back(f):
        back = o("back.asc")
        if subprocess.run([p, f, back], stderr=subprocess.DEVNULL).returncode != 0:
            raise CheckFailed("the DAT output does not convert back to ASC")
        expect_same_file(back, ctx.asc_plain)
        os.remove(back)

    row("asc_dat", "poiconv ASC→DAT", [p, ctx.asc, o("out.dat")], o("out.dat"), asc_back)

    def merc(f):
        expect_lines(f, ctx.records)
        expect_projected(f, 2, 3, skip_header=False)

    row("csv_merc", "poiconv CSV→CSV, Long/Lat→Mercator",
        [p, "--output-coords", "mercator", ctx.csv, o("out.csv")], o("out.csv"), merc)
    row("csv_dat_de", "poiconv CSV→DAT, Germany filter",
        [p, "--region", "germany", ctx.csv, o("out.dat")], o("out.dat"),
        lambda f: expect_equal("records", dat_record_count(ctx, f), ctx.inside))
    row("csv_csv_de", "poiconv CSV→CSV, Germany filter",
        [p, "--region", "germany", ctx.csv, o("out.csv")], o("out.csv"),
        lambda f: expect_lines(f, ctx.inside))

    # Each map format written from DAT and read back into DAT: the round
    # trip must give the same bytes.
    def back_to_dat(f):
        back = o("back.dat")
        if subprocess.run([p, f, back], stderr=subprocess.DEVNULL).returncode != 0:
            raise CheckFailed("the output does not convert back to DAT")
        expect_same_file(back, ctx.ref_dat)
        os.remove(back)

    for ending, name in MAP_FORMATS:
        row(f"dat_{ending}", f"poiconv DAT→{name}", [p, ctx.ref_dat, o("out." + ending)], o("out." + ending),
            back_to_dat)
        row(f"{ending}_dat", f"poiconv {name}→DAT", [p, ctx.map_input(ending), o("out.dat")], o("out.dat"),
            lambda f: expect_same_file(f, ctx.ref_dat))

    def placemarks(f):
        expect_equal("placemarks", count_bytes(f, b"<Placemark"), ctx.records)

    def features(f):
        expect_equal("features", count_bytes(f, b'"Feature"'), ctx.records)

    gpx_in = ctx.map_input("gpx")
    row("gpx_kml", "poiconv GPX→KML", [p, gpx_in, o("out.kml")], o("out.kml"), placemarks)
    row("gpx_geojson", "poiconv GPX→GeoJSON", [p, gpx_in, o("out.geojson")], o("out.geojson"), features)

    # The spreadsheet table: written from the CSV, read back to CSV and to
    # DAT. The table input is what poiconv wrote from the CSV.
    row("csv_table", "poiconv CSV→table", [p, "--to", "table", ctx.csv, o("out.table")], o("out.table"),
        lambda f: expect_same_file(f, ctx.table))
    row("table_csv", "poiconv table→CSV", [p, "--from", "table", ctx.table, o("out.csv")], o("out.csv"),
        lambda f: expect_same_file(f, ctx.csv))
    row("table_dat", "poiconv table→DAT", [p, "--from", "table", ctx.table, o("out.dat")], o("out.dat"),
        lambda f: expect_same_file(f, ctx.ref_dat))

    batch = os.path.join(ctx.bin, "poi-converter")
    row("batch", "poi-converter IN OUT, headless batch (CSV→DAT)", [batch, ctx.csv, o("out.dat")],
        o("out.dat"), lambda f: expect_same_file(f, ctx.ref_dat), env=headless_env(),
        missing=None if os.access(batch, os.X_OK) else "build/bin/poi-converter not built")

    # Hook for the window: a small driver that shows the window, converts
    # IN to OUT with a visible run and exits 0 when the run has ended.
    driver = os.path.join(ctx.bin, "poi-window-bench")
    window_env = dict(os.environ, DISPLAY=args.x_display or "")
    window_env.pop("WAYLAND_DISPLAY", None)
    missing = None
    if not os.access(driver, os.X_OK):
        missing = "build/bin/poi-window-bench not built"
    elif not args.x_display:
        missing = "no Xvfb display"
    row("window", "window, visible convert run under Xvfb (CSV→DAT)", [driver, ctx.csv, o("out.dat")],
        o("out.dat"), lambda f: expect_same_file(f, ctx.ref_dat), env=window_env, missing=missing)

    def gpx(f):
        expect_equal("waypoints", count_bytes(f, b"<wpt "), ctx.records)

    style = os.path.join(os.path.dirname(os.path.abspath(__file__)), "poi.style")
    row("gpsbabel", "GPSBabel xcsv CSV→GPX",
        ["gpsbabel", "-i", f"xcsv,style={style}", "-f", ctx.csv, "-o", "gpx", "-F", o("out.gpx")],
        o("out.gpx"), gpx, slow=True)

    row("babel_gpx_kml", "GPSBabel GPX→KML", ["gpsbabel", "-i", "gpx", "-f", gpx_in, "-o", "kml", "-F", o("b.kml")],
        o("b.kml"), placemarks, slow=True)
    row("babel_gpx_geojson", "GPSBabel GPX→GeoJSON",
        ["gpsbabel", "-i", "gpx", "-f", gpx_in, "-o", "geojson", "-F", o("b.geojson")], o("b.geojson"), features,
        slow=True)
    row("ogr_gpx_kml", "ogr2ogr GPX→KML", ["ogr2ogr", "-f", "KML", o("g.kml"), gpx_in, "waypoints"], o("g.kml"),
        placemarks, slow=True)
    row("ogr_gpx_geojson", "ogr2ogr GPX→GeoJSON", ["ogr2ogr", "-f", "GeoJSON", o("g.geojson"), gpx_in, "waypoints"],
        o("g.geojson"), features, slow=True)

    def ogr_merc(f):
        expect_lines(f, ctx.records + 1)
        expect_projected(f, 0, 1, skip_header=True)

    row("ogr_merc", "ogr2ogr CSV→CSV, EPSG:4326→EPSG:3857",
        ["ogr2ogr"] + OGR_CSV_OUT + ["-s_srs", "EPSG:4326", "-t_srs", "EPSG:3857", o("ogr.csv"), ctx.csv] + OGR_OPEN,
        o("ogr.csv"), ogr_merc, slow=True)
    row("ogr_spat", "ogr2ogr CSV→CSV, -spat Germany box",
        ["ogr2ogr"] + OGR_CSV_OUT + ["-spat"] + GERMANY_BOX + [o("ogr.csv"), ctx.csv] + OGR_OPEN,
        o("ogr.csv"), lambda f: expect_lines(f, ctx.inside + 1), slow=True)
    return rows
