#!/usr/bin/env python3
"""The demo's page in headless Chromium: frames a second as the page counts them, and what the
page's program costs to download.

Usage: bench/web_page.py PAGE_DIR RESULTS_DIR [--seconds S] [--runs N]

PAGE_DIR is the page `make web` built (build/web). The page is served from 127.0.0.1 and opened
in Debian's Chromium, headless and without a display, through chromedriver, as the page's tests
open it (tests/web/webharness.py). The page counts the demo's frames (one key test a frame);
over S seconds of each run, N runs, the run of the median rate counts. Results go to
RESULTS_DIR/web_page.json in the shape Google Benchmark writes, like bench/demo_process.py's.
"""
import argparse
import gzip
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "web"))
import webharness  # noqa: E402

FRAMES_A_SECOND = 125  # the 8 ms pause

# The frames the page counted and the time it took, on the page's own clock, after the demo is
# under way.
MEASURE = """
const seconds = arguments[0], done = arguments[arguments.length - 1];
const shown = window.wiredemo;
const firstFrames = shown.frames, first = performance.now();
setTimeout(() => done([shown.frames - firstFrames, (performance.now() - first) / 1000,
                       shown.state]), seconds * 1000);
"""


def figure(name, value, unit):
    return {"name": name, "run_name": name, "run_type": "iteration", "iterations": 1,
            "real_time": value, "cpu_time": value, "time_unit": unit}


def browser_cpu_seconds(profile):
    """The processor time so far of every process of the browser, known by its profile folder
    on its command line."""
    ticks = os.sysconf("SC_CLK_TCK")
    total = 0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if profile.encode() not in f.read():
                    continue
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except OSError:
            continue
    return total / ticks


def rate(browser, site, seconds):
    """Frames a second, and the browser's processor time a second, over the seconds."""
    browser.open(site.url())
    browser.wait_for(lambda s: s["state"] == "running" and s["frames"] >= 25, "the demo to run")
    browser.driver.set_script_timeout(seconds + 30)
    cpu = browser_cpu_seconds(browser.profile)
    frames, took, state = browser.driver.execute_async_script(MEASURE, seconds)
    cpu = browser_cpu_seconds(browser.profile) - cpu
    if state != "running":
        raise RuntimeError(f"the demo ended while it was measured ({state})")
    return frames / took, 100 * cpu / took


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("page")
    parser.add_argument("results")
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    os.environ["WIREDEMO_WEB_PAGE"] = args.page
    page = webharness.page_folder()

    sizes = {}
    for name in ("wiredemo.js", "wiredemo.wasm"):
        with open(os.path.join(page, name), "rb") as f:
            data = f.read()
        sizes[name] = (len(data), len(gzip.compress(data, compresslevel=9)))

    site = webharness.Site(page)
    try:
        browser = webharness.Browser()
        try:
            version = browser.driver.capabilities.get("browserVersion", "?")
            runs = sorted(rate(browser, site, args.seconds) for _ in range(args.runs))
        finally:
            browser.close()
    finally:
        site.close()

    fps, cpu = runs[len(runs) // 2]  # the run of the median rate
    print(f"web_page: {', '.join(f'{r:.1f}' for r, _ in runs)} frames a second, "
          f"{', '.join(f'{c:.0f} %' for _, c in runs)} processor time", file=sys.stderr)
    figures = [
        figure("Web/frames a second", fps, "frames/s"),
        figure("Web/frame rate off 125 a second", abs(fps - FRAMES_A_SECOND) / 1.25, "%"),
        figure("Web/cpu", cpu, "%"),
        figure("Web/wiredemo.js gzip", sizes["wiredemo.js"][1] / 1000, "kB"),
        figure("Web/wiredemo.wasm gzip", sizes["wiredemo.wasm"][1] / 1000, "kB"),
        figure("Web/wasm + js gzip", (sizes["wiredemo.js"][1] + sizes["wiredemo.wasm"][1]) / 1000,
               "kB"),
        figure("Web/wasm + js", (sizes["wiredemo.js"][0] + sizes["wiredemo.wasm"][0]) / 1000,
               "kB"),
    ]
    with open(os.path.join(args.results, "web_page.json"), "w") as f:
        json.dump({"context": {"num_cpus": os.cpu_count(),
                               "browser": f"headless Chromium {version}, no display"},
                   "benchmarks": figures}, f, indent=1)


if __name__ == "__main__":
    main()
