#!/usr/bin/env python3
"""The benchmark table: pairing by name and arguments, repeated runs, time units, counters and
goals, on the JSON that Google Benchmark writes."""

import importlib.util
import io
import json
import os
import sys
import tempfile
import unittest
from contextlib import redirect_stdout

SOURCE = os.environ.get("IONWRIGHT_SOURCE_DIR",
                        os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
loader = importlib.util.spec_from_file_location("report", os.path.join(SOURCE, "bench", "report.py"))
report = importlib.util.module_from_spec(loader)
loader.loader.exec_module(report)


def run(name, real_time, unit="ns", **extra):
    e = {"name": name, "run_name": name, "run_type": "iteration", "iterations": 10,
         "real_time": real_time, "cpu_time": real_time, "time_unit": unit}
    e.update(extra)
    return e


def aggregate(name, which, real_time, unit="ns"):
    return {"name": name + "_" + which, "run_name": name, "run_type": "aggregate",
            "aggregate_name": which, "iterations": 3, "real_time": real_time,
            "cpu_time": real_time, "time_unit": unit}


ALPHA = [
    run("Read/ours/100", 2.0, "ms"),
    run("Read/ours/1000", 30.0, "ms"),
    run("Read/floor/100", 1000.0, "us"),   # 1 ms: ratio 2
    run("Read/floor/1000", 20000.0, "us"),  # 20 ms: ratio 1.5
    run("Read/getline/1000", 10.0, "ms"),   # paired by the convention alone
    # Repeated: the mean stands for the runs.
    run("Write/ours/real_time", 900.0), run("Write/ours/real_time", 1100.0),
    aggregate("Write/ours/real_time", "mean", 1000.0),
    aggregate("Write/ours/real_time", "median", 5.0),
    aggregate("Write/ours/real_time", "stddev", 100.0),
    run("Write/peer/real_time", 500.0),
    run("Notify/ours/4", 50.0, items_per_second=2e7),
    run("Notify/loop/4", 40.0, items_per_second=2.5e7),
    run("Lonely", 7.0),
    {"name": "Broken/ours", "run_name": "Broken/ours", "run_type": "iteration",
     "error_occurred": True, "error_message": "cannot open the share"},
]

GOALS = """# program\tours\tpeer\tgoal\twhat
alpha\tRead/ours\tRead/floor\t<= 1.8\treading
alpha\tWrite/ours\tWrite/peer\t>= 2.5\twriting
alpha\tNotify/ours\tNotify/loop\titems_per_second >= 0.75\tnotifying
alpha\tMissing/ours\tRead/floor\t<= 1\tnever written
gamma\tX/ours\tX/peer\t<= 1\ta program that did not run
"""


class ReportTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        with open(os.path.join(self.dir, "alpha.json"), "w") as f:
            json.dump({"context": {}, "benchmarks": ALPHA}, f)
        self.goals = os.path.join(self.dir, "goals.tsv")
        with open(self.goals, "w") as f:
            f.write(GOALS)

    def table(self, *extra):
        out = io.StringIO()
        with redirect_stdout(out):
            status = report.main(["--from", self.dir, "--goals", self.goals] + list(extra))
        return status, out.getvalue()

    def line(self, text, *words):
        for line in text.splitlines():
            if all(w in line.split() for w in words):
                return line.split()
        self.fail("no line with %s in:\n%s" % (" ".join(words), text))

    def test_pairs_ratios_and_goals(self):
        status, text = self.table()
        cases = [
            # ours, peer, ratio, result
            ("Read/ours/100", "Read/floor/100", "2.00", "missed"),
            ("Read/ours/1000", "Read/floor/1000", "1.50", "met"),
            ("Write/ours", "Write/peer", "2.00", "missed"),
            ("Notify/ours/4", "Notify/loop/4", "0.80", "met"),
            ("Read/ours/1000", "Read/getline/1000", "3.00", None),
        ]
        for ours, peer, ratio, result in cases:
            with self.subTest(ours=ours, peer=peer):
                cols = self.line(text, ours, peer)
                self.assertIn(ratio, cols)
                if result:
                    self.assertEqual(cols[-1], result)
                else:
                    self.assertNotIn("met", cols)
                    self.assertNotIn("missed", cols)
        # Units: 2 ms ours and 1000 us peer; the mean of the repeated write, not its median.
        self.assertIn("ms", self.line(text, "Read/ours/100", "Read/floor/100"))
        self.assertIn("1", self.line(text, "Write/ours", "Write/peer"))
        self.assertIn("us", self.line(text, "Write/ours", "Write/peer"))
        # Only runs of the same arguments pair: Read/getline ran at 1000 only.
        self.assertNotIn("no peer", text)
        self.assertEqual(len([l for l in text.splitlines() if "Read/ours/100 " in l]), 1)
        # A benchmark without a peer is listed alone; a peer is not listed alone.
        self.line(text, "Lonely")
        self.assertEqual(sum(1 for l in text.splitlines() if l.split()[1:2] == ["Read/floor/100"]), 0)
        # Problems: the goal whose benchmark never ran, the program that did not run, the error.
        self.assertIn("(not run: Missing/ours)", " ".join(self.line(text, "Missing/ours")))
        self.assertIn("problem: alpha: Missing/ours did not run", text)
        self.assertIn("problem: gamma: X/ours, X/peer did not run", text)
        self.assertIn("cannot open the share", text)
        self.assertIn("goals: 2 met, 2 missed", text)
        self.assertEqual(status, 1)

    def test_exit_status(self):
        with open(self.goals, "w") as f:
            f.write("alpha\tRead/ours\tRead/floor\t<= 2.5\treading\n")
        data = [e for e in ALPHA if not e.get("error_occurred")]
        with open(os.path.join(self.dir, "alpha.json"), "w") as f:
            json.dump({"benchmarks": data}, f)
        self.assertEqual(self.table()[0], 0)
        with open(self.goals, "w") as f:
            f.write("alpha\tRead/ours\tRead/floor\t<= 1.8\treading\n")
        self.assertEqual(self.table()[0], 0)  # a missed goal is a result
        self.assertEqual(self.table("--fail-on-missed")[0], 1)

    def test_bad_goal_rows(self):
        for row in ("alpha\tRead/ours\tRead/floor\tfast\tx\n", "alpha\tRead/ours\n"):
            with self.subTest(row=row):
                with open(self.goals, "w") as f:
                    f.write(row)
                err = io.StringIO()
                old, sys.stderr = sys.stderr, err
                try:
                    status, _ = self.table()
                finally:
                    sys.stderr = old
                self.assertEqual(status, 2)
                self.assertIn("goals.tsv:1", err.getvalue())

    def test_names(self):
        for name, base, args in [
            ("Read/ours/1024", "Read/ours", "1024"),
            ("BM_SetProfileString/real_time", "BM_SetProfileString", ""),
            ("Store/ours/100/8/real_time", "Store/ours", "100/8"),
            ("Notify/ours/points:16/iterations:10", "Notify/ours", "points:16/iterations:10"),
            ("Plain", "Plain", ""),
        ]:
            with self.subTest(name=name):
                self.assertEqual(report.split_name(name), (base, args))

    def test_project_goals_table_reads(self):
        goals = report.parse_goals(os.path.join(SOURCE, "bench", "goals.tsv"))
        self.assertTrue(goals)
        for g in goals:
            self.assertTrue(os.path.isdir(os.path.join(SOURCE, "bench", g.program)), g.program)


if __name__ == "__main__":
    unittest.main()
