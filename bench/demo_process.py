#!/usr/bin/env python3
"""The demo as a whole process: frame pacing, processor time, start-up and peak memory.

Usage: bench/demo_process.py BUILD_DIR RESULTS_DIR [--frames N]

Runs BUILD_DIR/app/wiredemo as a user runs it, with the shipped models in a folder of its own,
headless and in a window on an Xvfb server of its own (skipped where Xvfb or xdotool is
missing; on screens where it opens at 1, 2 and 4 times the size, with the X server's processor
time beside its own), beside the programs it is measured against, which show the demo's own frames at the
same rate: BUILD_DIR/bench/xlib_peer (bare Xlib with MIT-SHM) and BUILD_DIR/bench/sdl_peer (SDL's
software renderer) in a window, and BUILD_DIR/bench/pause_loop (the frame loop with nothing
drawn) and BUILD_DIR/bench/sleep_loop (nothing but the 8 ms sleeps: what the machine itself
charges for them) headless. Each notes the moment of every pause in the file named by
WIREDEMO_FRAME_LOG (CLOCK_MONOTONIC, the clock this script reads too), complete once it has
ended. Results go to
RESULTS_DIR/demo_process.json in the shape Google Benchmark writes, so that bench/table.py reads
them with the rest; a value's unit is in its "time_unit" field.
"""
import argparse
import concurrent.futures
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(os.path.dirname(HERE), "data")

PAUSE_MS = 8
STARTUP_RUNS = 21
# Start-ups of each window program, taken in turns on one X server. A window's start-up
# varies from run to run here (31 to 50 ms, the demo and the SDL peer alike), and medians of
# 7 runs came out up to a quarter apart for the same two programs; 15 give steadier medians.
WINDOW_STARTUP_RUNS = 15
# The screen of the X server: a common desktop, where the window opens at twice the size.
X_SCREEN = "1920x1080x24"
# Screens where the windows open at once and four times the size, for the window and the Xlib
# peer: what they and their X server cost at each scale.
SCALED_SCREENS = {"1x": "1024x768x24", "4x": "3840x2160x24"}
# Processor time is read over the steady animation, from this long after the window shows to
# the key press, for the program and its X server alike.
STEADY_AFTER = 0.5


def empty_input(work):
    """A descriptor of an empty file, standard input at its end from the start."""
    path = os.path.join(work, "empty-input")
    with open(path, "wb"):
        pass
    return os.open(path, os.O_RDONLY)


def now_ns():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


def read_log(path):
    try:
        with open(path) as f:
            return [int(line) for line in f if line.strip()]
    except OSError:
        return []


def environment(**extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith("WIREDEMO_")}
    env.update(extra)
    return env


class Run:
    """One run of the demo: when it was started, how it ended and what it used."""

    def __init__(self, demo, env, stdin, work):
        """Standard output and error go to a file in the work folder, which all runs share.
        The program is a path, or a list of a path and its arguments."""
        output = os.path.join(work, "output.txt")
        flags = os.O_WRONLY | os.O_CREAT | os.O_APPEND
        argv = [demo] if isinstance(demo, str) else list(demo)
        self.started = now_ns()
        self.pid = os.posix_spawn(argv[0], argv, env, file_actions=[
            (os.POSIX_SPAWN_DUP2, stdin, 0),
            (os.POSIX_SPAWN_OPEN, 1, output, flags, 0o600),
            (os.POSIX_SPAWN_OPEN, 2, output, flags, 0o600),
        ])
        self.status = None
        self.usage = None
        self.ended = None
        self.peak_kb = 0
        self.threads = 0

    def wait(self, timeout):
        deadline = time.monotonic() + timeout
        while True:
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.ended = now_ns()
                self.status, self.usage = status, usage
                return os.waitstatus_to_exitcode(status)
            if time.monotonic() > deadline:
                os.kill(self.pid, 9)
                os.wait4(self.pid, 0)
                raise RuntimeError("the demo did not end when asked")
            time.sleep(0.005)

    def cpu_share(self):
        """Processor time (user + system) per second of the run, in percent of one core."""
        used = self.usage.ru_utime + self.usage.ru_stime
        return 100.0 * used / ((self.ended - self.started) / 1e9)

    def note_peak(self):
        """Reads the peak resident set and the threads of the running program. Not ru_maxrss:
        for a child started from here that also counts this script's own pages from before the
        exec."""
        try:
            with open(f"/proc/{self.pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        self.peak_kb = int(line.split()[1])
                    elif line.startswith("Threads:"):
                        self.threads = int(line.split()[1])
        except OSError:
            pass

    def cpu_seconds(self):
        return self.usage.ru_utime + self.usage.ru_stime

    def peak_mb(self):
        return self.peak_kb / 1024.0


def periods_ms(readings):
    return [(b - a) / 1e6 for a, b in zip(readings, readings[1:])]


def percentile(values, fraction):
    """Nearest-rank percentile."""
    ordered = sorted(values)
    rank = max(1, -(-len(ordered) * fraction // 1))
    return ordered[int(rank) - 1]


def figure(name, value, unit):
    return {"name": name, "run_name": name, "run_type": "iteration", "iterations": 1,
            "real_time": value, "cpu_time": value, "time_unit": unit}


def animation_figures(name, run, readings):
    """The figures of one long run of the program named ("Demo/window", "Peer/xlib")."""
    periods = periods_ms(readings)
    if len(periods) < 2:
        raise RuntimeError(f"{name}: {len(readings)} frames noted")
    return [
        figure(f"{name}/frames", len(readings), "count"),
        figure(f"{name}/period median", statistics.median(periods), "ms"),
        figure(f"{name}/period p99", percentile(periods, 0.99), "ms"),
        figure(f"{name}/cpu", run.cpu_share(), "%"),
        figure(f"{name}/cpu per frame", run.cpu_seconds() / len(readings) * 1e6, "us"),
        figure(f"{name}/start-up", (readings[0] - run.started) / 1e6, "ms"),
        figure(f"{name}/peak memory", run.peak_mb(), "MB"),
        figure(f"{name}/threads", run.threads, "count"),
    ]


def long_enough(frames):
    """Seconds to let the demo run for at least this many frames, whatever its overshoot."""
    return frames * PAUSE_MS * 1.06 / 1000 + 0.3


def enough_frames(measure, frames):
    """Runs measure(seconds) -> (figures, frames noted), again for longer if the frames came
    slower than the pause alone would have them."""
    seconds = long_enough(frames)
    figures, noted = measure(seconds)
    if noted < frames:
        figures, noted = measure(seconds * frames / max(noted, 1) * 1.1)
    return figures


def headless(program, name, work, seconds, by_signal=False):
    """A program ended by a key, or by SIGTERM where by_signal says it tests no keys."""
    log = os.path.join(work, name.replace("/", "-") + ".log")
    env = environment(WIREDEMO_DISPLAY="headless", WIREDEMO_FRAME_LOG=log)
    # A pipe that stays open and empty keeps the demo running; a byte ends it.
    read_end, write_end = os.pipe()
    try:
        run = Run(program, env, read_end, work)
        os.close(read_end)
        time.sleep(seconds)
        run.note_peak()
        if by_signal:
            os.kill(run.pid, signal.SIGTERM)
        else:
            os.write(write_end, b"x")
        code = run.wait(5)
    finally:
        os.close(write_end)
    if code != 0:
        raise RuntimeError(f"{name}: ended with {code}")
    readings = read_log(log)
    return animation_figures(name, run, readings), len(readings)


def start_up(demo, work):
    """Start to the first frame shown, headless: standard input at its end from the start
    counts as a key, so each run shows one frame and ends."""
    log = os.path.join(work, "start.log")
    env = environment(WIREDEMO_DISPLAY="headless", WIREDEMO_FRAME_LOG=log)
    times = []
    for _ in range(STARTUP_RUNS):
        empty = empty_input(work)
        try:
            run = Run(demo, env, empty, work)
        finally:
            os.close(empty)
        if run.wait(5) != 0:
            raise RuntimeError("start-up: the demo failed")
        readings = read_log(log)
        if len(readings) != 1:
            raise RuntimeError(f"start-up: the demo noted {len(readings)} frames")
        times.append((readings[0] - run.started) / 1e6)
    return [figure("Demo/headless/start-up, median of runs", statistics.median(times), "ms")]


class XServer:
    """An Xvfb server on a display number it picks itself (-displayfd), so that it never takes
    a display in use. Its messages go to a file in the work folder; its standard input is an
    empty file."""

    def __init__(self, work, screen=X_SCREEN):
        ready_read, ready_write = os.pipe()
        self.log = open(os.path.join(work, "xvfb.log"), "ab")
        self.input = os.fdopen(empty_input(work), "rb")
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(ready_write), "-screen", "0", screen,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[ready_write], stdin=self.input, stdout=self.log, stderr=self.log)
        os.close(ready_write)
        number = b""
        with os.fdopen(ready_read, "rb") as ready:
            while not number.endswith(b"\n"):
                c = ready.read(1)
                if not c:
                    break
                number += c
        if not number.strip():
            self.close()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number.decode().strip()

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        self.input.close()


def cpu_seconds_of(pid):
    """Processor time so far of every thread of a running process, in seconds, to the
    nanosecond (schedstat), or None where it cannot be read."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return None
    return total / 1e9


def xdotool(server, *arguments, timeout=10):
    return subprocess.run(["xdotool", *arguments], env=environment(DISPLAY=server.name),
                          capture_output=True, text=True, timeout=timeout, check=True).stdout


def window(program, name, work, seconds, screen=X_SCREEN):
    """The figures of a window program's long run; with the processor time per second of the
    program and of its X server over the steady animation, and the two together."""
    log = os.path.join(work, name.replace("/", "-") + ".log")
    server = XServer(work, screen)
    steady = []
    try:
        env = environment(WIREDEMO_DISPLAY="window", WIREDEMO_FRAME_LOG=log, DISPLAY=server.name)
        empty = empty_input(work)
        try:
            run = Run(program, env, empty, work)
        finally:
            os.close(empty)
        try:
            ids = xdotool(server, "search", "--sync", "--name", "^wiredemo$").split()
            time.sleep(STEADY_AFTER)
            start = (time.monotonic(), cpu_seconds_of(run.pid),
                     cpu_seconds_of(server.process.pid))
            time.sleep(max(seconds - STEADY_AFTER, 1.0))
            end = (time.monotonic(), cpu_seconds_of(run.pid), cpu_seconds_of(server.process.pid))
            if None not in start and None not in end:
                elapsed = end[0] - start[0]
                own = 100.0 * (end[1] - start[1]) / elapsed
                xserver = 100.0 * (end[2] - start[2]) / elapsed
                steady = [figure(f"{name}/steady cpu", own, "%"),
                          figure(f"{name}/X server cpu", xserver, "%"),
                          figure(f"{name}/with X server cpu", own + xserver, "%")]
            run.note_peak()
            # Typed at the keyboard of the focused window, as a user would.
            xdotool(server, "windowfocus", "--sync", ids[0], "key", "a")
        except Exception:
            os.kill(run.pid, 15)
            run.wait(5)
            raise
        code = run.wait(5)
    finally:
        server.close()
    if code != 0:
        raise RuntimeError(f"{name}: ended with {code}")
    readings = read_log(log)
    return animation_figures(name, run, readings) + steady, len(readings)


def window_start_ups(programs, work):
    """Start to the first frame noted, for each (name, program) in a window, the median of a
    few runs taken in turns on one X server. Each run is ended by SIGTERM once it has had time
    to show its first frame; the frame log is complete after that too."""
    times = {name: [] for name, _ in programs}
    server = XServer(work)
    try:
        for _ in range(WINDOW_STARTUP_RUNS):
            for name, program in programs:
                log = os.path.join(work, name.replace("/", "-") + "-start.log")
                env = environment(WIREDEMO_DISPLAY="window", WIREDEMO_FRAME_LOG=log,
                                  DISPLAY=server.name)
                for wait in (1.0, 5.0):
                    empty = empty_input(work)
                    try:
                        run = Run(program, env, empty, work)
                    finally:
                        os.close(empty)
                    time.sleep(wait)
                    os.kill(run.pid, 15)
                    run.wait(5)
                    readings = read_log(log)
                    if readings:
                        times[name].append((readings[0] - run.started) / 1e6)
                        break
                else:
                    raise RuntimeError(f"{name}: no frame within 5 s")
    finally:
        server.close()
    return [figure(f"{name}/start-up, median of runs", statistics.median(values), "ms")
            for name, values in times.items()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("results")
    parser.add_argument("--frames", type=int, default=2000)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    demo = os.path.join(build, "app", "wiredemo")
    results = os.path.abspath(args.results)  # the runs change the current directory
    if not os.access(demo, os.X_OK):
        sys.exit(f"demo_process: no demo at {demo}")
    # The programs beside the demo, where they were built.
    peers = [(name, os.path.join(build, "bench", program))
             for name, program in (("Peer/xlib", "xlib_peer"), ("Peer/sdl", "sdl_peer"))
             if os.access(os.path.join(build, "bench", program), os.X_OK)]
    pause_loop = os.path.join(build, "bench", "pause_loop")
    sleep_loop = os.path.join(build, "bench", "sleep_loop")
    windows = shutil.which("Xvfb") and shutil.which("xdotool")

    figures = []
    failed = False
    with tempfile.TemporaryDirectory(prefix="wiredemo-demo-") as work:
        for name in ("OBJ1.3DD", "OBJ2.3DD"):
            shutil.copy(os.path.join(DATA, name), work)
        os.chdir(work)  # the programs read the models from the current directory
        print("demo_process: start-up", file=sys.stderr)
        figures += start_up(demo, work)
        if windows:
            print("demo_process: start-up in a window", file=sys.stderr)
            try:
                figures += window_start_ups([("Demo/window", demo)] + peers, work)
            except (OSError, RuntimeError, subprocess.SubprocessError) as error:
                print(f"demo_process: {error}", file=sys.stderr)
                failed = True
        # The long runs all at once, each window on an X server of its own: each program
        # mostly sleeps, so none slows the others much, and all see the machine alike.
        runs = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=9) as pool:
            def start(kind, program, name):
                measure = (lambda s: kind(program, name, work, s))
                runs.append(pool.submit(enough_frames, measure, args.frames))

            print("demo_process: headless", file=sys.stderr)
            start(headless, demo, "Demo/headless")
            if os.access(pause_loop, os.X_OK):
                start(headless, pause_loop, "Demo/pause only")
            if os.access(sleep_loop, os.X_OK):
                start(lambda p, n, w, s: headless(p, n, w, s, by_signal=True), sleep_loop,
                      "Demo/bare sleep")
            if windows:
                print("demo_process: in windows under Xvfb", file=sys.stderr)
                start(window, demo, "Demo/window")
                for name, program in peers:
                    start(window, program, name)
                # At once and four times the size, the window beside the Xlib peer, and the
                # Xlib peer sending nothing but each picture's round trip: its X server's
                # share then is the part of a picture's cost that no covering takes away.
                sync_only = [(f"{name} sync only", [program, "--sync-only"])
                             for name, program in peers if name == "Peer/xlib"]
                for scale, screen in SCALED_SCREENS.items():
                    for name, program in [("Demo/window", demo)] + peers + sync_only:
                        if name == "Peer/sdl":
                            continue
                        start(lambda p, n, w, s, screen=screen: window(p, n, w, s, screen),
                              program, f"{name} {scale}")
            else:
                print("demo_process: no Xvfb or xdotool, the window is not measured",
                      file=sys.stderr)
            # A program that fails leaves its figures out; the others are still written.
            for run in runs:
                try:
                    figures += run.result()
                except (OSError, RuntimeError, subprocess.SubprocessError) as error:
                    print(f"demo_process: {error}", file=sys.stderr)
                    failed = True

    # The frame's own processor time in the real process: the demo's per frame less that of
    # the same loop with nothing drawn.
    per_frame = {f["name"]: f["real_time"] for f in figures if f["name"].endswith("cpu per frame")}
    if "Demo/headless/cpu per frame" in per_frame and "Demo/pause only/cpu per frame" in per_frame:
        figures.append(figure("Demo/headless/frame cost in the process",
                              per_frame["Demo/headless/cpu per frame"] -
                              per_frame["Demo/pause only/cpu per frame"], "us"))

    # The X server's share at four times the size against at once.
    share = {f["name"]: f["real_time"] for f in figures if f["name"].endswith("/X server cpu")}
    if "Demo/window 1x/X server cpu" in share and "Demo/window 4x/X server cpu" in share:
        figures.append(figure("Demo/window/X server at 4x against 1x",
                              share["Demo/window 4x/X server cpu"] /
                              share["Demo/window 1x/X server cpu"], "times"))

    with open(os.path.join(results, "demo_process.json"), "w") as f:
        json.dump({"context": {"num_cpus": os.cpu_count(), "x_screen": X_SCREEN},
                   "benchmarks": figures}, f, indent=1)
    if failed:
        sys.exit(1)


if __name__ == "__main__":
    main()
