#!/usr/bin/env python3
"""The table of benchmark figures against their goals, from the JSON files of bench/run.

Usage: bench/table.py RESULTS_DIR

To add a figure, add a row to FIGURES. Benchmarks are named by their run name in the JSON
("Add/Float48"), whatever program they come from.
"""
import glob
import json
import os
import platform
import sys

# (figure, kind, benchmarks, goal)
#   kind "time":    nanoseconds per item of the one benchmark named.
#   kind "speedup": how many times less time an item of the first benchmark takes than one of
#                   the second.
#   goal:           ("<=", number) or (">=", number) in the figure's unit, or None.
FIGURES = [
    ("Float48 add", "time", ["Add/Float48"], ("<=", 5)),
    ("double add", "time", ["Add/double"], None),
    ("MPFR add, 40 bits", "time", ["Add/MPFR"], None),
    ("Float48 add against MPFR", "speedup", ["Add/Float48", "Add/MPFR"], (">=", 2)),
    ("Float48 multiply", "time", ["Multiply/Float48"], ("<=", 5)),
    ("double multiply", "time", ["Multiply/double"], None),
    ("MPFR multiply, 40 bits", "time", ["Multiply/MPFR"], None),
    ("Float48 multiply against MPFR", "speedup", ["Multiply/Float48", "Multiply/MPFR"],
     (">=", 4)),
    ("Float48 divide", "time", ["Divide/Float48"], None),
    ("double divide", "time", ["Divide/double"], None),
    ("MPFR divide, 40 bits", "time", ["Divide/MPFR"], None),
    ("Float48 divide against MPFR", "speedup", ["Divide/Float48", "Divide/MPFR"], (">=", 4)),
    ("Float48 sine", "time", ["Sine/Float48"], None),
    ("double sine", "time", ["Sine/double"], None),
    ("MPFR sine, 40 bits", "time", ["Sine/MPFR"], None),
    ("Float48 sine against MPFR", "speedup", ["Sine/Float48", "Sine/MPFR"], (">=", 2)),
    ("Float48 record decode + encode", "time", ["Record/Float48"], None),
    ("double record decode + encode", "time", ["Record/double"], None),
    ("MPFR record decode + encode", "time", ["Record/MPFR"], None),
    ("Float48 record against MPFR", "speedup", ["Record/Float48", "Record/MPFR"], (">=", 2)),
    ("TransformPoint + ProjectPoint, one vertex", "time", ["Vertex/Float48"], None),
]

UNITS = {"time": " ns", "speedup": "×"}
SIGNS = {"<=": "≤", ">=": "≥"}
NANOSECONDS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(results_dir):
    """The fastest nanoseconds per item of every benchmark over its runs, by run name, and
    the JSON contexts."""
    times, contexts = {}, []
    for path in sorted(glob.glob(os.path.join(results_dir, "*.json"))):
        with open(path) as f:
            data = json.load(f)
        contexts.append(data.get("context", {}))
        for entry in data.get("benchmarks", []):
            if entry.get("run_type", "iteration") != "iteration":
                continue  # the aggregates; the single runs are all here
            name = entry.get("run_name", entry["name"])
            if "items_per_second" in entry:
                time = 1e9 / entry["items_per_second"]
            else:
                time = entry["real_time"] * NANOSECONDS[entry.get("time_unit", "ns")]
            times[name] = min(time, times.get(name, time))
    return times, contexts


def measure(kind, benchmarks, times):
    if any(b not in times for b in benchmarks):
        return None
    if kind == "time":
        return times[benchmarks[0]]
    return times[benchmarks[1]] / times[benchmarks[0]]


def number(value):
    return f"{value:.3g}" if value < 100 else f"{value:.0f}"


def machine(contexts):
    model = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    cores = os.cpu_count()
    for context in contexts:
        cores = context.get("num_cpus", cores)
    load = ", load average %.1f" % os.getloadavg()[0] if hasattr(os, "getloadavg") else ""
    return f"Machine: {model}, {cores} cores{load}."


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    times, contexts = load(sys.argv[1])
    lines = [machine(contexts), "",
             "| figure | goal | measured | ratio |", "| --- | --- | --- | --- |"]
    missed = 0
    for figure, kind, benchmarks, goal in FIGURES:
        unit = UNITS[kind]
        value = measure(kind, benchmarks, times)
        goal_text = f"{SIGNS[goal[0]]} {goal[1]}{unit}" if goal else "—"
        if value is None:
            lines.append(f"| {figure} | {goal_text} | not run | — |")
            continue
        ratio = "—"
        if goal:
            met = value <= goal[1] if goal[0] == "<=" else value >= goal[1]
            missed += not met
            ratio = f"{number(value / goal[1])} ({'met' if met else 'missed'})"
        lines.append(f"| {figure} | {goal_text} | {number(value)}{unit} | {ratio} |")
    lines += ["", "Times are per item, the fastest of the runs. Ratio is measured / goal."]
    if missed:
        lines.append(f"{missed} goal(s) missed.")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
