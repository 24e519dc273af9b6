#!/usr/bin/env python3
"""Runs the benchmark programs and prints one table: each benchmark, ours, its peer or floor,
the ratio of the two, and the goal the ratio is held to (bench/goals.tsv).

    bench/report.py --build build-bench [PROGRAM ...] [-- BENCHMARK FLAGS ...]
    bench/report.py --from DIR            # the table from PROGRAM.json files already written

Benchmarks pair up by name (bench/README.md): "S/ours" with every "S/<peer>" of the same
program, and the pairs the goals table names. Runs with the same arguments pair up.
The exit status is 1 when a program failed or a goal's benchmarks did not run, else 0; a missed
goal is a result, not a failure (with --fail-on-missed it is one).
"""

import argparse
import json
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# Keys of a result that are not counters.
STANDARD_KEYS = {
    "name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
    "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit",
    "aggregate_name", "aggregate_unit", "error_occurred", "error_message", "label",
}
TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def split_name(name):
    """'Read/ours/1024/real_time' -> ('Read/ours', '1024'): the benchmark and its arguments."""
    parts = name.split("/")
    base, args = [parts[0]], []
    for p in parts[1:]:
        if p in ("real_time", "manual_time", "process_time"):
            continue
        if args or re.fullmatch(r"-?\d+", p) or ":" in p:
            args.append(p)
        else:
            base.append(p)
    return "/".join(base), "/".join(args)


class Result:
    def __init__(self, program, name, measures):
        self.program = program
        self.base, self.args = split_name(name)
        self.measures = measures  # "time" (ns per iteration) and the counters

    def label(self):
        return self.base + ("/" + self.args if self.args else "")


def load_results(program, path):
    """The results of one program's JSON output, in run order; the mean stands for repeated
    runs. Returns (results, errors)."""
    with open(path) as f:
        data = json.load(f)
    entries = data.get("benchmarks", [])
    has_mean = {e.get("run_name") for e in entries
                if e.get("run_type") == "aggregate" and e.get("aggregate_name") == "mean"}
    results, errors, seen = [], [], set()
    for e in entries:
        run_name = e.get("run_name", e.get("name", ""))
        if e.get("error_occurred"):
            errors.append("%s %s: %s" % (program, run_name, e.get("error_message", "error")))
            continue
        if e.get("run_type") == "aggregate":
            if e.get("aggregate_name") != "mean":
                continue
        elif run_name in has_mean:
            continue
        if run_name in seen:  # repetitions without aggregates: the first one
            continue
        seen.add(run_name)
        unit = TO_NS.get(e.get("time_unit", "ns"), 1.0)
        measures = {"time": float(e.get("real_time", 0.0)) * unit}
        for k, v in e.items():
            if k not in STANDARD_KEYS and isinstance(v, (int, float)):
                measures[k] = float(v)
        results.append(Result(program, run_name, measures))
    return results, errors


class Goal:
    def __init__(self, program, ours, peer, goal, what):
        self.program, self.ours, self.peer, self.what = program, ours, peer, what
        self.text = goal.strip()
        self.measure, self.op, self.limit = "time", None, None
        if self.text not in ("", "-"):
            m = re.fullmatch(r"(?:(\S+)\s+)?(<=|>=)\s*([0-9]*\.?[0-9]+(?:[eE][-+]?\d+)?)", self.text)
            if not m:
                raise ValueError("not a goal: %r" % goal)
            self.measure = m.group(1) or "time"
            self.op, self.limit = m.group(2), float(m.group(3))

    def holds(self, ratio):
        if self.op is None or ratio is None:
            return None
        return ratio <= self.limit if self.op == "<=" else ratio >= self.limit


def parse_goals(path):
    goals = []
    with open(path) as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            cols = line.split("\t")
            if len(cols) < 4:
                raise ValueError("%s:%d: expected program, ours, peer, goal and what" % (path, n))
            try:
                goals.append(Goal(cols[0].strip(), cols[1].strip(), cols[2].strip(), cols[3],
                                  cols[4].strip() if len(cols) > 4 else ""))
            except ValueError as e:
                raise ValueError("%s:%d: %s" % (path, n, e))
    return goals


class Row:
    def __init__(self, program, ours=None, peer=None, goal=None, note="", label=None):
        self.program, self.ours, self.peer, self.goal, self.note = program, ours, peer, goal, note
        self.label = label if label is not None else ours.label() if ours else ""
        self.measure = goal.measure if goal else "time"
        self.ratio = None
        a = ours.measures.get(self.measure) if ours else None
        b = peer.measures.get(self.measure) if peer else None
        if a is not None and b:
            self.ratio = a / b
        elif ours and peer:
            self.note = self.note or "no %s in both" % self.measure
        self.holds = goal.holds(self.ratio) if goal else None


def make_rows(programs, goals):
    """programs: {name: [Result]} in run order. Returns (rows, problems)."""
    rows, problems = [], []
    for program, results in programs.items():
        first = len(rows)
        order = {id(r): i for i, r in enumerate(results)}
        by_base = {}
        for r in results:
            by_base.setdefault(r.base, []).append(r)
        used = set()

        def pair(ours_base, peer_base, goal):
            ours_runs = by_base.get(ours_base, [])
            peers = by_base.get(peer_base, [])
            if not ours_runs or not peers:
                missing = [b for b, runs in ((ours_base, ours_runs), (peer_base, peers)) if not runs]
                problems.append("%s: %s did not run" % (program, ", ".join(missing)))
                rows.append(Row(program, goal=goal, note="not run: " + ", ".join(missing),
                                label=ours_base))
                return
            for o in ours_runs:
                match = [p for p in peers if p.args == o.args] or [p for p in peers if not p.args]
                peer = match[0] if match else None
                if not peer and goal is None:
                    continue  # the convention pairs only what was measured alike
                rows.append(Row(program, o, peer, goal, "" if peer else "no peer run " + o.args))
                used.add(id(o))
                if peer:
                    used.add(id(peer))

        named = set()
        for g in goals:
            if g.program == program:
                pair(g.ours, g.peer, g)
                named.add((g.ours, g.peer))
        # The naming convention: "S/ours" with every other "S/..." of the program.
        for base in by_base:
            if base == "ours" or not base.endswith("/ours"):
                continue
            subject = base[: -len("ours")]
            for other in by_base:
                if other != base and other.startswith(subject) and (base, other) not in named:
                    pair(base, other, None)
        for r in results:
            if id(r) not in used:
                rows.append(Row(program, r))
        # In run order of ours, its goals first.
        rows[first:] = sorted(rows[first:], key=lambda row: (
            order.get(id(row.ours), len(results)), row.goal is None or row.goal.op is None))
    return rows, problems


def format_time(ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= scale:
            return "%.3g %s" % (ns / scale, unit)
    return "%.3g ns" % ns


def format_value(measure, v):
    if v is None:
        return "-"
    if measure == "time":
        return format_time(v)
    for suffix, scale in (("G", 1e9), ("M", 1e6), ("k", 1e3)):
        if abs(v) >= scale:
            return "%.3g%s%s" % (v / scale, suffix, "/s" if measure.endswith("_per_second") else "")
    return "%.3g%s" % (v, "/s" if measure.endswith("_per_second") else "")


def format_table(rows):
    header = ("program", "benchmark", "ours", "peer or floor", "", "ratio", "goal", "result")
    lines = []
    for r in rows:
        label = r.label
        ours = format_value(r.measure, r.ours.measures.get(r.measure)) if r.ours else "-"
        peer_name = r.peer.label() if r.peer else ""
        peer = format_value(r.measure, r.peer.measures.get(r.measure)) if r.peer else ""
        ratio = "%.2f" % r.ratio if r.ratio is not None else ("-" if r.peer else "")
        goal = r.goal.text if r.goal and r.goal.op else ""
        result = {True: "met", False: "missed", None: ""}[r.holds]
        if r.note:
            result = (result + " " if result else "") + "(" + r.note + ")"
        lines.append((r.program, label, ours, peer_name, peer, ratio, goal, result))
    widths = [max(len(str(x[i])) for x in [header] + lines) for i in range(len(header))]
    right = {2, 4, 5}

    def fmt(cols):
        out = []
        for i, c in enumerate(cols):
            out.append(str(c).rjust(widths[i]) if i in right else str(c).ljust(widths[i]))
        return "  ".join(out).rstrip()

    text = [fmt(header), fmt(tuple("-" * w for w in widths))]
    text += [fmt(x) for x in lines]
    return "\n".join(text) + "\n"


def programs_under(build):
    folder = os.path.join(build, "bench")
    if not os.path.isdir(folder):
        return {}
    found = {}
    for f in sorted(os.listdir(folder)):
        path = os.path.join(folder, f)
        if f.startswith("bench_") and os.path.isfile(path) and os.access(path, os.X_OK):
            found[f[len("bench_"):]] = path
    return found


def source_programs():
    names = []
    for d in sorted(os.listdir(HERE)):
        full = os.path.join(HERE, d)
        if os.path.isdir(full) and any(f.endswith(".cpp") for f in os.listdir(full)):
            names.append(d)
    return names


def run_programs(build, out, wanted, extra):
    built = programs_under(build)
    problems = []
    names = wanted or source_programs()
    os.makedirs(out, exist_ok=True)
    ran = []
    for name in names:
        if name not in built:
            problems.append("%s: no program bench_%s in %s/bench" % (name, name, build))
            continue
        json_path = os.path.join(out, name + ".json")
        log_path = os.path.join(out, name + ".log")
        if os.path.exists(json_path):
            os.remove(json_path)
        sys.stderr.write("bench_%s ... " % name)
        sys.stderr.flush()
        start = time.monotonic()
        with open(log_path, "w") as log:
            rc = subprocess.call([built[name], "--benchmark_out=" + json_path,
                                  "--benchmark_out_format=json"] + extra,
                                 stdout=log, stderr=subprocess.STDOUT)
        sys.stderr.write("%.0f s%s\n" % (time.monotonic() - start,
                                         "" if rc == 0 else ", failed (%d), see %s" % (rc, log_path)))
        if rc != 0:
            problems.append("%s: exit status %d, see %s" % (name, rc, log_path))
        if os.path.exists(json_path):
            ran.append(name)
    return ran, problems


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", help="build folder holding bench/bench_* programs")
    ap.add_argument("--from", dest="source", help="read PROGRAM.json files from this folder")
    ap.add_argument("--out", help="folder for the JSON output and logs (default BUILD/bench-results)")
    ap.add_argument("--goals", default=os.path.join(HERE, "goals.tsv"))
    ap.add_argument("--fail-on-missed", action="store_true", help="exit 1 when a goal is missed")
    ap.add_argument("programs", nargs="*", help="programs to run (default: every one)")
    if "--" in argv:
        at = argv.index("--")
        argv, extra = argv[:at], argv[at + 1:]
    else:
        extra = []
    args = ap.parse_args(argv)
    try:
        goals = parse_goals(args.goals)
    except (OSError, ValueError) as e:
        sys.stderr.write("report.py: %s\n" % e)
        return 2
    problems = []
    if args.source:
        folder = args.source
        names = args.programs or sorted(f[:-5] for f in os.listdir(folder) if f.endswith(".json"))
    elif args.build:
        folder = args.out or os.path.join(args.build, "bench-results")
        names, problems = run_programs(args.build, folder, args.programs, extra)
    else:
        ap.error("give --build or --from")
    programs = {}
    for name in names:
        try:
            results, errors = load_results(name, os.path.join(folder, name + ".json"))
        except (OSError, ValueError) as e:
            problems.append("%s: cannot read its results: %s" % (name, e))
            continue
        programs[name] = results
        problems += errors
    # Goals of programs that did not run are listed too.
    for g in goals:
        if g.program not in programs and (not args.programs or g.program in args.programs):
            programs[g.program] = []
    rows, pairing = make_rows(programs, goals)
    problems += pairing
    sys.stdout.write("\n" + format_table(rows))
    missed = sum(1 for r in rows if r.holds is False)
    met = sum(1 for r in rows if r.holds is True)
    sys.stdout.write("\ngoals: %d met, %d missed (ratio = ours / peer; time per iteration unless "
                     "the goal names a counter)\n" % (met, missed))
    for p in dict.fromkeys(problems):
        sys.stdout.write("problem: %s\n" % p)
    if problems:
        return 1
    return 1 if args.fail_on_missed and missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
