#!/usr/bin/env python3
"""The demo's page in headless Chromium beside its peer: frames a second and processor time, and
what the page's program costs to download.

Usage: bench/web_page.py PAGE_DIR RESULTS_DIR [--seconds S] [--runs N]

PAGE_DIR is the page `make web` built (build/web). The page is served from 127.0.0.1 and opened
in Debian's Chromium, headless and without a display, through chromedriver, as the page's tests
open it (tests/web/webharness.py). The page counts the demo's frames (one key test a frame);
over S seconds of each run, N runs, the run of the median rate counts. Its peer (bench/web_peer)
is a plain JavaScript page drawing the same frames into a pixel buffer at the same rate and
painting it once per refresh; page and peer take turns in the same browser, and the page's
processor time is given as a multiple of the peer's. A screenshot in virtual time
(--virtual-time-budget) must complete, which a page that never goes idle prevents. Results go to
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
PEER = os.path.join(HERE, "web_peer")
DATA = os.path.join(os.path.dirname(HERE), "data")
CPU_GOAL = 1.3  # the page's processor time, at most this many times the peer's
RATE_GOAL = 2  # % off 125 frames a second
FIRST_LOAD = ("index.html", "wiredemo.js", "wiredemo.wasm")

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


def rate(browser, site, seconds, path="index.html"):
    """Frames a second, and the browser's processor time a second, over the seconds."""
    browser.open(site.url(path))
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
    for name in ("index.html", "wiredemo.js", "wiredemo.wasm", "wiredemo-import.js",
                 "wiredemo-import.wasm", "sw.js"):
        with open(os.path.join(page, name), "rb") as f:
            data = f.read()
        sizes[name] = (len(data), len(gzip.compress(data, compresslevel=9)))

    site = webharness.Site(page)
    for name in ("index.html", "peer.js"):
        with open(os.path.join(PEER, name), "rb") as f:
            site.put("peer-" + name if name == "index.html" else name, f.read())
    for name in ("OBJ1.3DD", "OBJ2.3DD"):
        with open(os.path.join(DATA, name), "rb") as f:
            site.put(name, f.read())
    try:
        browser = webharness.Browser()
        try:
            version = browser.driver.capabilities.get("browserVersion", "?")
            runs, peer_runs = [], []
            for _ in range(args.runs):
                runs.append(rate(browser, site, args.seconds))
                peer_runs.append(rate(browser, site, args.seconds, "peer-index.html"))
            runs.sort()
            peer_runs.sort()
        finally:
            browser.close()
        screenshot = webharness.virtual_time_screenshot(site.url("index.html"))
    finally:
        site.close()

    fps, cpu = runs[len(runs) // 2]  # the run of the median rate
    peer_fps, peer_cpu = peer_runs[len(peer_runs) // 2]
    off = abs(fps - FRAMES_A_SECOND) / FRAMES_A_SECOND * 100
    print(f"web_page: {', '.join(f'{r:.1f}' for r, _ in runs)} frames a second, "
          f"{', '.join(f'{c:.1f} %' for _, c in runs)} processor time; peer "
          f"{', '.join(f'{r:.1f}' for r, _ in peer_runs)} frames a second, "
          f"{', '.join(f'{c:.1f} %' for _, c in peer_runs)}; page / peer {cpu / peer_cpu:.2f} "
          f"(goal <= {CPU_GOAL}: {'met' if cpu <= CPU_GOAL * peer_cpu else 'not met'}), "
          f"rate off by {off:.2f} % (goal <= {RATE_GOAL}: {'met' if off <= RATE_GOAL else 'not met'}), "
          f"virtual-time screenshot {'complete' if screenshot is not None else 'HUNG'}"
          f"{f' in {screenshot:.1f} s' if screenshot is not None else ''}", file=sys.stderr)
    first_load = sum(sizes[n][1] for n in FIRST_LOAD) / 1000
    print(f"web_page: first load {first_load:.1f} kB gzip (goal <= 60: "
          f"{'met' if first_load <= 60 else 'not met'}), whole "
          f"{sum(size[1] for size in sizes.values()) / 1000:.1f} kB gzip", file=sys.stderr)
    figures = [
        figure("Web/frames a second", fps, "frames/s"),
        figure("Web/frame rate off 125 a second", off, "%"),
        figure("Web/cpu", cpu, "%"),
        figure("Web/peer frames a second", peer_fps, "frames/s"),
        figure("Web/peer cpu", peer_cpu, "%"),
        figure("Web/cpu over the peer's", cpu / peer_cpu, "x"),
        figure("Web/virtual-time screenshot", screenshot if screenshot is not None else -1, "s"),
        figure("Web/wiredemo.js gzip", sizes["wiredemo.js"][1] / 1000, "kB"),
        figure("Web/wiredemo.wasm gzip", sizes["wiredemo.wasm"][1] / 1000, "kB"),
        figure("Web/wasm + js gzip", (sizes["wiredemo.js"][1] + sizes["wiredemo.wasm"][1]) / 1000,
               "kB"),
        # What the demo needs before its first frame, and everything with the importer.
        figure("Web/first load gzip", sum(sizes[n][1] for n in FIRST_LOAD) / 1000, "kB"),
        figure("Web/whole gzip", sum(size[1] for size in sizes.values()) / 1000, "kB"),
        figure("Web/wasm + js", (sizes["wiredemo.js"][0] + sizes["wiredemo.wasm"][0]) / 1000,
               "kB"),
    ]
    with open(os.path.join(args.results, "web_page.json"), "w") as f:
        json.dump({"context": {"num_cpus": os.cpu_count(),
                               "browser": f"headless Chromium {version}, no display"},
                   "benchmarks": figures}, f, indent=1)


if __name__ == "__main__":
    main()
