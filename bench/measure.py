#!/usr/bin/env python3
"""Times each row of the benchmark and checks what each command produced.

    measure.py --bin DIR --work DIR --csv IN.csv --asc IN.asc --summary JSON
               [--runs N] [--slow-runs N] [--x-display :N]
               [--big-csv BIG.csv --big-records M] --out RESULTS.json

Every command runs directly (no shell), its output file removed and the disks
synced before each run. The wall time is taken around the child's start and
its end; the peak resident memory is what GNU time prints as %M. A row whose command fails or whose output does
not check out is marked failed and gets no figures.
"""

import argparse
import csv
import datetime
import filecmp
import itertools
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

GERMANY_BOX = ["6.0677", "47.5226", "14.9646", "54.9001"]
OGR_OPEN = ["-oo", "HEADERS=NO", "-oo", "X_POSSIBLE_NAMES=field_3", "-oo", "Y_POSSIBLE_NAMES=field_4"]
OGR_CSV_OUT = ["-f", "CSV", "-lco", "GEOMETRY=AS_XY", "-lco", "LINEFORMAT=CRLF"]


class CheckFailed(Exception):
    pass


# ---------------------------------------------------------------- running


def run_once(argv, work, stdout_path=None, env=None, stderr_path=os.devnull):
    """Runs argv once under GNU time; returns (seconds, peak RSS in KiB, exit status).

    The child is started by GNU time, a small C program, so its peak memory is
    its own: a child forked from this Python process would count Python's
    pages too. The wall time is taken here, around GNU time, which adds the
    cost of one more exec (well under a millisecond) to every row alike.
    """
    report = os.path.join(work, "gnu-time.txt")
    out = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    err = open(stderr_path, "wb")
    try:
        start = time.perf_counter()
        status = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", report] + argv,
                                 stdin=subprocess.DEVNULL, stdout=out, stderr=err, env=env)
        seconds = time.perf_counter() - start
    finally:
        if out is not subprocess.DEVNULL:
            out.close()
        err.close()
    with open(report) as f:
        words = f.read().split()
    peak = int(words[-1]) if words and words[-1].isdigit() else 0
    return seconds, peak, status


def tail_of(path, limit=300):
    try:
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", "replace").strip()
    except OSError:
        return ""
    return text[-limit:]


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


class Context:
    def __init__(self, args, summary):
        self.bin = args.bin
        self.poiconv = os.path.join(args.bin, "poiconv")
        self.work = args.work
        self.csv, self.asc = args.csv, args.asc
        self.records = summary["records"]
        self.inside = summary["inside_germany_box"]
        self.ref_dat = os.path.join(args.work, "pois.dat")
        self.asc_plain = os.path.join(args.work, "pois-nocomment.asc")

    def out(self, name):
        return os.path.join(self.work, "out", name)


def headless_env():
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    return env


def define_rows(ctx, args):
    """Each row: key, label, argv, output, stdout?, env, slow?, check, needs."""
    p, o = ctx.poiconv, ctx.out
    rows = []

    def row(key, label, argv, output, check, *, stdout=False, env=None, slow=False, missing=None):
        rows.append(dict(key=key, label=label, argv=argv, output=output, check=check,
                         stdout=stdout, env=env, slow=slow, missing=missing))

    row("cp_plain", "cp (kernel copy_file_range)", ["cp", ctx.csv, o("copy.csv")], o("copy.csv"),
        lambda f: expect_same_file(f, ctx.csv))
    row("cp", "cp --reflink=never (read + write)", ["cp", "--reflink=never", ctx.csv, o("copy.csv")],
        o("copy.csv"), lambda f: expect_same_file(f, ctx.csv))
    row("cat", "cat IN > OUT", ["cat", ctx.csv], o("copy.csv"),
        lambda f: expect_same_file(f, ctx.csv), stdout=True)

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


def measure_row(row, runs, warmup, work):
    result = dict(key=row["key"], label=row["label"], command=row["argv"],
                  stdout=row["stdout"], status="ok", times=[], peak_kib=0)
    if row["missing"]:
        result.update(status="n/a", note=row["missing"])
        return result
    errors = os.path.join(work, "stderr.txt")
    checked = False
    for i in range(warmup + runs):
        if os.path.exists(row["output"]):
            os.remove(row["output"])
        os.sync()
        stdout = row["output"] if row["stdout"] else None
        seconds, peak, status = run_once(row["argv"], work, stdout, row["env"], errors)
        if status != 0:
            result.update(status="failed", note=f"exit status {status}: {tail_of(errors)}")
            break
        if not checked:
            try:
                row["check"](row["output"])
            except (CheckFailed, OSError, ValueError, IndexError) as e:
                result.update(status="failed", note=f"wrong output: {e}")
                break
            checked = True
        if i >= warmup:
            result["times"].append(seconds)
            result["peak_kib"] = max(result["peak_kib"], peak)
    if os.path.exists(row["output"]):
        os.remove(row["output"])
    if result["status"] == "ok":
        result["median"] = statistics.median(result["times"])
    shown = f"{result['median']:.3f} s" if "median" in result else f"{result['status']} {result.get('note', '')}"
    print(f"   {row['label']}: {shown}", file=sys.stderr, flush=True)
    return result


# ---------------------------------------------------------------- preparation


def prepare(ctx):
    """The DAT input, made from the CSV, and the checks that it is whole."""
    os.makedirs(os.path.join(ctx.work, "out"), exist_ok=True)
    subprocess.run([ctx.poiconv, ctx.csv, ctx.ref_dat], check=True)
    back = ctx.out("back.csv")
    subprocess.run([ctx.poiconv, ctx.ref_dat, back], check=True)
    expect_same_file(back, ctx.csv)
    os.remove(back)
    with open(ctx.asc, "rb") as src, open(ctx.asc_plain, "wb") as dst:
        dst.writelines(line for line in src if not line.startswith(b";"))


def memory_rows(ctx, args):
    """poiconv CSV→DAT under GNU time: at the main size and at the big one."""
    rows = []
    for records, csv in [(ctx.records, ctx.csv), (args.big_records, args.big_csv)]:
        if not csv:
            continue
        out = ctx.out("mem.dat")
        try:
            seconds, peak, status = run_once([ctx.poiconv, csv, out], ctx.work)
            if status != 0:
                raise CheckFailed(f"exit status {status}")
            expect_equal("records", dat_record_count(ctx, out), records)
            rows.append(dict(records=records, peak_kib=peak, seconds=seconds, status="ok"))
        except (CheckFailed, OSError) as e:
            rows.append(dict(records=records, status="failed", note=str(e)))
        if os.path.exists(out):
            os.remove(out)
        shown = f"{rows[-1]['peak_kib']} KiB" if rows[-1]["status"] == "ok" else rows[-1]["note"]
        print(f"   poiconv CSV→DAT peak memory at {records} records: {shown}", file=sys.stderr, flush=True)
    return rows


def machine():
    cpu = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    return dict(date=datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d"),
                cores=os.cpu_count(), nproc=subprocess.run(["nproc"], capture_output=True, text=True).stdout.strip(),
                cpu=cpu, kernel=os.uname().release)


def versions():
    def first_line(argv):
        try:
            out = subprocess.run(argv, capture_output=True, text=True).stdout.strip().splitlines()
            return out[0] if out else "?"
        except OSError:
            return "missing"

    return dict(gpsbabel=first_line(["gpsbabel", "-V"]), ogr2ogr=first_line(["ogr2ogr", "--version"]),
                cp=first_line(["cp", "--version"]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--csv", required=True)
    ap.add_argument("--asc", required=True)
    ap.add_argument("--summary", required=True)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--slow-runs", type=int, default=3)
    ap.add_argument("--x-display")
    ap.add_argument("--big-csv")
    ap.add_argument("--big-records", type=int, default=0)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()

    with open(args.summary) as f:
        summary = json.load(f)
    ctx = Context(args, summary)
    prepare(ctx)
    sizes = {k: os.path.getsize(v) for k, v in [("csv", ctx.csv), ("asc", ctx.asc), ("dat", ctx.ref_dat)]}

    # Load the general converters' libraries once, outside the timed runs.
    for argv in (["gpsbabel", "-V"], ["ogr2ogr", "--version"]):
        subprocess.run(argv, capture_output=True)

    results = []
    for row in define_rows(ctx, args):
        runs = args.slow_runs if row["slow"] else args.runs
        results.append(measure_row(row, runs, 0 if row["slow"] else 1, ctx.work))

    report = dict(machine=machine(), versions=versions(), records=ctx.records, inside=ctx.inside,
                  runs=args.runs, slow_runs=args.slow_runs, sizes=sizes, rows=results,
                  memory=memory_rows(ctx, args), work=ctx.work)
    with open(args.out, "w") as f:
        json.dump(report, f, indent=1, ensure_ascii=False)
    shutil.rmtree(os.path.join(ctx.work, "out"), ignore_errors=True)


if __name__ == "__main__":
    main()
