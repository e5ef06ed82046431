#!/usr/bin/env python3
"""Times each row of the benchmark and checks what each command produced.

    measure.py --bin DIR --work DIR --csv IN.csv --asc IN.asc --summary JSON
               [--runs N] [--slow-runs N] [--x-display :N]
               [--big-csv BIG.csv --big-records M] --out RESULTS.json

Every command runs without a shell, started by run_timer (run_timer.cpp),
its output file removed and the disks synced before each run. run_timer
gives the wall time and the peak resident memory (ru_maxrss, GNU time's %M).
The memory check of poiconv at two input sizes runs under GNU time itself.
A row whose command fails or whose output does not check out is marked
failed and gets no figures.
"""

import argparse
import datetime
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

from rows import MAP_FORMATS, CheckFailed, Context, dat_record_count, define_rows, expect_equal, expect_same_file

# ---------------------------------------------------------------- running


def run_once(argv, ctx, stdout_path=None, env=None, stderr_path=os.devnull):
    """Runs argv once through run_timer; returns (seconds, peak RSS in KiB, exit status)."""
    report = os.path.join(ctx.work, "timer.txt")
    out = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    err = open(stderr_path, "wb")
    try:
        subprocess.call([ctx.timer, report] + argv, stdin=subprocess.DEVNULL, stdout=out, stderr=err, env=env)
    finally:
        if out is not subprocess.DEVNULL:
            out.close()
        err.close()
    with open(report) as f:
        seconds, peak, status = f.read().split()[:3]
    return float(seconds), int(peak), int(status)


def gnu_time_once(argv, ctx):
    """Runs argv once under GNU time; returns (peak RSS in KiB as %M, exit status)."""
    report = os.path.join(ctx.work, "gnu-time.txt")
    status = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", report] + argv,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(report) as f:
        words = f.read().split()
    return (int(words[-1]) if words and words[-1].isdigit() else 0), status


def tail_of(path, limit=300):
    try:
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", "replace").strip()
    except OSError:
        return ""
    return text[-limit:]


def measure_row(row, runs, warmup, ctx):
    result = dict(key=row["key"], label=row["label"], command=row["argv"], output=row["output"],
                  stdout=row["stdout"], status="ok", times=[], peak_kib=0)
    if row["missing"]:
        result.update(status="n/a", note=row["missing"])
        return result
    errors = os.path.join(ctx.work, "stderr.txt")
    checked = False
    for i in range(warmup + runs):
        if os.path.exists(row["output"]):
            os.remove(row["output"])
        os.sync()
        stdout = row["output"] if row["stdout"] else None
        seconds, peak, status = run_once(row["argv"], ctx, stdout, row["env"], errors)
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
    """The DAT and table inputs, made from the CSV, and the checks that they are whole."""
    os.makedirs(os.path.join(ctx.work, "out"), exist_ok=True)
    subprocess.run([ctx.poiconv, ctx.csv, ctx.ref_dat], check=True)
    subprocess.run([ctx.poiconv, "--to", "table", ctx.csv, ctx.table], check=True)
    back = ctx.out("back.csv")
    subprocess.run([ctx.poiconv, ctx.ref_dat, back], check=True)
    expect_same_file(back, ctx.csv)
    os.remove(back)
    with open(ctx.asc, "rb") as src, open(ctx.asc_plain, "wb") as dst:
        dst.writelines(line for line in src if not line.startswith(b";"))
    for ending, _ in MAP_FORMATS:
        subprocess.run([ctx.poiconv, ctx.ref_dat, ctx.map_input(ending)], check=True)


def memory_rows(ctx, args):
    """poiconv CSV→DAT, GPX→DAT and table→DAT under GNU time: at the main
    size and at the big one. The big GPX and table are made from the big CSV
    first, untimed."""
    big = {}
    if args.big_csv:
        big["gpx"] = os.path.join(ctx.work, "big.gpx")
        subprocess.run([ctx.poiconv, args.big_csv, big["gpx"]], check=True)
        big["table"] = os.path.join(ctx.work, "big-table.csv")
        subprocess.run([ctx.poiconv, "--to", "table", args.big_csv, big["table"]], check=True)
    rows = []
    for what, options, inputs in [("CSV→DAT", [], [(ctx.records, ctx.csv), (args.big_records, args.big_csv)]),
                                  ("GPX→DAT", [], [(ctx.records, ctx.map_input("gpx")),
                                                   (args.big_records, big.get("gpx"))]),
                                  ("table→DAT", ["--from", "table"],
                                   [(ctx.records, ctx.table), (args.big_records, big.get("table"))])]:
        for records, source in inputs:
            if not source:
                continue
            out = ctx.out("mem.dat")
            try:
                peak, status = gnu_time_once([ctx.poiconv] + options + [source, out], ctx)
                if status != 0:
                    raise CheckFailed(f"exit status {status}")
                expect_equal("records", dat_record_count(ctx, out), records)
                rows.append(dict(what=what, records=records, peak_kib=peak, status="ok"))
            except (CheckFailed, OSError) as e:
                rows.append(dict(what=what, records=records, status="failed", note=str(e)))
            if os.path.exists(out):
                os.remove(out)
            shown = f"{rows[-1]['peak_kib']} KiB" if rows[-1]["status"] == "ok" else rows[-1]["note"]
            print(f"   poiconv {what} peak memory at {records} records: {shown}", file=sys.stderr, flush=True)
    for path in big.values():
        os.remove(path)
    return rows


def machine():
    cpu = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    return dict(date=datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d"),
                nproc=subprocess.run(["nproc"], capture_output=True, text=True).stdout.strip(),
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
    ap.add_argument("--timer", required=True, help="the compiled run_timer")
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
    sizes = {k: os.path.getsize(v)
             for k, v in [("csv", ctx.csv), ("asc", ctx.asc), ("dat", ctx.ref_dat), ("table", ctx.table)]}

    # Load the general converters' libraries once, outside the timed runs.
    for argv in (["gpsbabel", "-V"], ["ogr2ogr", "--version"]):
        subprocess.run(argv, capture_output=True)

    results = []
    for row in define_rows(ctx, args):
        runs = args.slow_runs if row["slow"] else args.runs
        results.append(measure_row(row, runs, 0 if row["slow"] else 1, ctx))

    report = dict(machine=machine(), versions=versions(), records=ctx.records, inside=ctx.inside,
                  runs=args.runs, slow_runs=args.slow_runs, sizes=sizes, rows=results,
                  memory=memory_rows(ctx, args), work=ctx.work)
    with open(args.out, "w") as f:
        json.dump(report, f, indent=1, ensure_ascii=False)
    shutil.rmtree(os.path.join(ctx.work, "out"), ignore_errors=True)


if __name__ == "__main__":
    main()
