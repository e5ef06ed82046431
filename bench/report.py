#!/usr/bin/env python3
"""Turns the measured results (JSON from measure.py) into a Markdown report.

    report.py RESULTS.json [--bin DIR] [--style PATH]

Prints the report; run.sh also writes it to bench/results.md.
"""

import argparse
import json
import os
import shlex
import sys

# poiconv row -> the general converter's row doing the comparable task
COMPARABLE = {
    "csv_dat": "gpsbabel",
    "csv_merc": "ogr_merc",
    "csv_dat_de": "ogr_spat",
    "csv_csv_de": "ogr_spat",
}
# poiconv rows between map formats -> the general converters' rows doing the same
MAP_PEERS = {
    "gpx_kml": ["babel_gpx_kml", "ogr_gpx_kml"],
    "gpx_geojson": ["babel_gpx_geojson", "ogr_gpx_geojson"],
}
MAP_SPEEDUP = 10.0
# The rows of the map formats' readers and writers, which must each handle
# a million records a second.
MAP_ROWS = [f"{a}_{b}" for e in ("gpx", "kml", "geojson", "geojsons") for a, b in (("dat", e), (e, "dat"))]
# window rows -> the poiconv row doing the same conversion
SAME_AS_POICONV = {"batch": "csv_dat", "window": "csv_dat"}
FLOOR_ROWS = ("cp_plain", "cp", "cat")
TARGET_SPEEDUP = 30.0
# rows that read or write a spreadsheet table -> what they do with it
TABLE_ROWS = {"csv_table": "writes", "table_csv": "reads", "table_dat": "reads"}
TARGET_TABLE_RATE = 1e6


def mb(kib):
    return kib * 1024 / 1e6


def fmt_s(seconds):
    return f"{seconds:.3f}" if seconds < 10 else f"{seconds:.1f}"


def fmt_rate(per_second):
    if per_second >= 1e6:
        return f"{per_second / 1e6:.2f} M"
    return f"{per_second / 1e3:.0f} k"


def fmt_n(n):
    return f"{n:,}"


def yes_no(ok):
    return "yes" if ok else "**no**"


class Report:
    def __init__(self, data, shorten):
        self.d = data
        self.rows = {r["key"]: r for r in data["rows"]}
        self.shorten = shorten

    def median(self, key):
        r = self.rows.get(key)
        return r["median"] if r and r["status"] == "ok" else None

    def ratio(self, key, base):
        a, b = self.median(key), self.median(base)
        return a / b if a is not None and b else None

    def compared(self, key):
        if key in COMPARABLE:
            other = COMPARABLE[key]
            f = self.ratio(other, key)
            name = self.rows[other]["label"]
            return f"{f:.1f}× faster than {name}" if f else f"{name}: n/a"
        if key in MAP_PEERS:
            parts = []
            for other in MAP_PEERS[key]:
                f = self.ratio(other, key)
                parts.append(f"{f:.1f}× faster than {self.rows[other]['label']}" if f else
                             f"{self.rows[other]['label']}: n/a")
            return "; ".join(parts)
        if key in SAME_AS_POICONV:
            f = self.ratio(key, SAME_AS_POICONV[key])
            return f"{f:.2f}× the time of {self.rows[SAME_AS_POICONV[key]]['label']}" if f else ""
        return ""

    def table(self):
        n = self.d["records"]
        out = ["| Row | Median (s) | Range (s) | Runs | Records/s | ÷ cp | ÷ cat | Peak RSS (MB) | Compared |",
               "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | --- |"]
        for r in self.d["rows"]:
            key = r["key"]
            if r["status"] != "ok":
                out.append(f"| {r['label']} | {r['status']} | | | | | | | {r.get('note', '')} |")
                continue
            cp, cat = self.ratio(key, "cp"), self.ratio(key, "cat")
            out.append("| {} | {} | {}–{} | {} | {} | {} | {} | {:.1f} | {} |".format(
                r["label"], fmt_s(r["median"]), fmt_s(min(r["times"])), fmt_s(max(r["times"])),
                len(r["times"]), fmt_rate(n / r["median"]),
                f"{cp:.2f}" if cp else "", f"{cat:.2f}" if cat else "",
                mb(r["peak_kib"]), self.compared(key)))
        return out

    def memory(self):
        mem = self.d["memory"]
        out = ["| Conversion | Records | Peak RSS (MB) |", "| --- | ---: | ---: |"]
        for m in mem:
            what = m.get("what", "CSV→DAT")
            if m["status"] == "ok":
                out.append(f"| {what} | {fmt_n(m['records'])} | {mb(m['peak_kib']):.2f} |")
            else:
                out.append(f"| {what} | {fmt_n(m['records'])} | failed: {m.get('note', '')} |")
        return out

    def targets(self):
        out = ["| Target | Measured | Met |", "| --- | --- | --- |"]
        f = self.ratio("csv_dat", "cp")
        if f:
            others = [f"{name} {self.ratio('csv_dat', k):.2f}×"
                      for k, name in (("cp_plain", "plain cp"), ("cat", "cat")) if self.ratio("csv_dat", k)]
            out.append(f"| poiconv CSV→DAT at most 4× cp --reflink=never | {f:.2f}× "
                       f"(against {', '.join(others)}) | {yes_no(f <= 4)} |")
        for key, other in COMPARABLE.items():
            s = self.ratio(other, key)
            if s:
                out.append(f"| {self.rows[key]['label']} at least {TARGET_SPEEDUP:.0f}× faster than "
                           f"{self.rows[other]['label']} | {s:.1f}× | {yes_no(s >= TARGET_SPEEDUP)} |")
        for key, others in MAP_PEERS.items():
            for other in others:
                s = self.ratio(other, key)
                if s:
                    out.append(f"| {self.rows[key]['label']} at least {MAP_SPEEDUP:.0f}× faster than "
                               f"{self.rows[other]['label']} | {s:.1f}× | {yes_no(s >= MAP_SPEEDUP)} |")
        n = self.d["records"]
        for key in MAP_ROWS:
            t = self.median(key)
            if t:
                out.append(f"| {self.rows[key]['label']} at least 1,000,000 records/s | {fmt_rate(n / t)} "
                           f"| {yes_no(n / t >= 1e6)} |")
        for key, does in TABLE_ROWS.items():
            t = self.median(key)
            if t:
                rate = n / t
                out.append(f"| {self.rows[key]['label']}: {does} at least {fmt_rate(TARGET_TABLE_RATE)} records/s "
                           f"| {fmt_rate(rate)} | {yes_no(rate >= TARGET_TABLE_RATE)} |")
        ok = [m for m in self.d["memory"] if m["status"] == "ok"]
        for what in dict.fromkeys(m.get("what", "CSV→DAT") for m in ok):
            sizes = [m for m in ok if m.get("what", "CSV→DAT") == what]
            if len(sizes) != 2:
                continue
            small, big = sizes
            growth = big["peak_kib"] / small["peak_kib"]
            out.append(f"| {what}: peak memory at {fmt_n(big['records'])} within 10% of {fmt_n(small['records'])} "
                       f"| {(growth - 1) * 100:+.1f}% | {yes_no(growth <= 1.10)} |")
        if ok:
            top = max(mb(m["peak_kib"]) for m in ok)
            out.append(f"| poiconv peak memory under 20 MB | {top:.2f} MB | {yes_no(top < 20)} |")
        w = self.ratio("window", "csv_dat")
        out.append(f"| window's visible convert run within 1.5× of poiconv | "
                   f"{f'{w:.2f}×' if w else 'n/a'} | {yes_no(w <= 1.5) if w else 'n/a'} |")
        b = self.d.get("browse")
        if b:
            out.append(f"| browse mode: next record within 50 ms ({fmt_n(b['records'])}-record file, "
                       f"{b['steps']} clicks on \"Weiter\") | median {b['median_ms']:.1f} ms, "
                       f"longest {b['max_ms']:.1f} ms | {yes_no(b['max_ms'] <= 50)} |")
        else:
            out.append("| browse mode: next record within 50 ms | n/a (no window driver or display) | n/a |")
        return out

    def commands(self):
        out = []
        for r in self.d["rows"]:
            cmd = " ".join(shlex.quote(self.shorten(a)) for a in r["command"])
            if r["stdout"]:
                cmd += " > " + shlex.quote(self.shorten(r["output"]))
            out.append(f"- {r['label']}: `{cmd}`")
        return out

    def render(self):
        d, m, v = self.d, self.d["machine"], self.d["versions"]
        s = d["sizes"]
        lines = [
            "# Benchmark results",
            "",
            f"Measured {m['date']} on {m['nproc']} cores (`nproc`), {m['cpu']}, Linux {m['kernel']}. "
            f"Input: {fmt_n(d['records'])} POIs ({fmt_n(d['inside'])} inside the Germany box); "
            f"CSV {s['csv'] / 1e6:.1f} MB, ASC {s['asc'] / 1e6:.1f} MB, DAT {s['dat'] / 1e6:.1f} MB"
            + (f", table {s['table'] / 1e6:.1f} MB. " if "table" in s else ". ") +
            f"Median of {d['runs']} runs after one warm-up run; general converters {d['slow_runs']} runs. "
            f"Input files in the page cache.",
            "",
            "These figures are from one machine and should be read as ratios, not as absolute speeds.",
            "",
        ] + self.table() + [
            "",
            "÷ cp is the time divided by that of `cp --reflink=never` copying the CSV input: it reads and "
            "writes through the program as a converter must, and it is the floor the targets are judged "
            "against. ÷ cat divides by `cat IN > OUT`. The brackets say how each copy moved the bytes "
            "(looked up with strace): a copy the kernel does by itself can be faster or slower than "
            "read and write, so plain `cp` is shown for comparison. Peak RSS is the highest peak "
            "resident memory of the runs (ru_maxrss, the figure GNU time reports as %M); MB are 10^6 bytes.",
            "",
            "## Peak memory of poiconv (GNU time %M)",
            "",
        ] + self.memory() + ["", "## Targets", ""] + self.targets() + [
            "",
            "## Commands",
            "",
            f"{v['gpsbabel']}; {v['ogr2ogr']}; {v['cp']}.",
            "",
        ] + self.commands()
        return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("results")
    ap.add_argument("--bin", default="")
    ap.add_argument("--style", default="")
    ap.add_argument("--browse", default="", help="output of poi-window-bench --browse: median, longest, steps")
    ap.add_argument("--browse-records", type=int, default=0)
    args = ap.parse_args()
    with open(args.results) as f:
        data = json.load(f)
    if args.browse and os.path.exists(args.browse):
        with open(args.browse) as f:
            fields = f.read().split()
        if len(fields) == 3:
            data["browse"] = {"median_ms": float(fields[0]), "max_ms": float(fields[1]),
                              "steps": int(fields[2]), "records": args.browse_records}
    work = data["work"].rstrip("/") + "/"

    def shorten(arg):
        if args.style and args.style in arg:
            arg = arg.replace(args.style, "bench/poi.style")
        if args.bin and arg.startswith(args.bin):
            return "build/bin/" + os.path.basename(arg)
        if arg.startswith(work):
            return os.path.basename(arg)
        return arg

    print(Report(data, shorten).render(), end="")
    failed = [r for r in data["rows"] + data["memory"] if r["status"] == "failed"]
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
