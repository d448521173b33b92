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
#   kind "value":   the value of the one benchmark named, in the unit its "time_unit" gives
#                   (for results that are not times, such as a process's peak memory).
#   goal:           ("<=", number) or (">=", number) in the figure's unit, or None.
# Where a benchmark has several runs, the fastest (the smallest value) counts.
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
    """The smallest value of every benchmark over its runs, by run name, as (number, unit):
    times as nanoseconds per item, other values as they are; and the JSON contexts."""
    values, contexts = {}, []
    for path in sorted(glob.glob(os.path.join(results_dir, "*.json"))):
        with open(path) as f:
            data = json.load(f)
        contexts.append(data.get("context", {}))
        for entry in data.get("benchmarks", []):
            if entry.get("run_type", "iteration") != "iteration":
                continue  # the aggregates; the single runs are all here
            name = entry.get("run_name", entry["name"])
            unit = entry.get("time_unit", "ns")
            if "items_per_second" in entry:
                value = (1e9 / entry["items_per_second"], "ns")
            elif unit in NANOSECONDS:
                value = (entry["real_time"] * NANOSECONDS[unit], "ns")
            else:
                value = (entry["real_time"], unit)
            if name not in values or value[0] < values[name][0]:
                values[name] = value
    return values, contexts


def measure(kind, benchmarks, values):
    """The figure's number and unit, or None where a benchmark did not run."""
    if any(b not in values for b in benchmarks):
        return None
    number, unit = values[benchmarks[0]]
    if kind == "speedup":
        return values[benchmarks[1]][0] / number, UNITS[kind]
    if kind == "time" and unit != "ns":
        return None
    return number, (UNITS["time"] if unit == "ns" else " " + unit)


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
    values, contexts = load(sys.argv[1])
    lines = [machine(contexts), "",
             "| figure | goal | measured | ratio |", "| --- | --- | --- | --- |"]
    missed = 0
    for figure, kind, benchmarks, goal in FIGURES:
        measured = measure(kind, benchmarks, values)
        unit = measured[1] if measured else UNITS.get(kind, "")
        goal_text = f"{SIGNS[goal[0]]} {goal[1]}{unit}" if goal else "—"
        if measured is None:
            lines.append(f"| {figure} | {goal_text} | not run | — |")
            continue
        value = measured[0]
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
