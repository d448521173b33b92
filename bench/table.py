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

# The models --fit is measured on (bench/FitBench.cpp): a label and the benchmark's name.
FIT_MODELS = [
    ("UV sphere", "MadeUp/uv_sphere"), ("torus", "MadeUp/torus"),
    ("bumpy icosphere", "MadeUp/bumpy_icosphere"), ("thin parts", "MadeUp/thin_parts"),
    ("sphere of 100,000 triangles", "MadeUp/sphere_100k_triangles"),
    ("Wuson.stl", "Real/wuson_stl"), ("spider.obj", "Real/spider_obj"),
    ("duck.dae", "Real/duck_dae"), ("teapots.DAE", "Real/teapots_dae"),
    ("HUMAN.blend", "Real/human_blend"), ("2CylinderEngine.glb", "Real/engine_glb"),
    ("fromtruespace_bin32.x", "Real/truespace_x"), ("fels.3ds", "Real/fels_3ds"),
    ("jeep1.ms3d", "Real/jeep_ms3d"), ("dwarf.cob", "Real/dwarf_cob"),
    ("E-AT-AT.q3o", "Real/walker_q3o"), ("sydney.md2", "Real/sydney_md2"),
    ("horse.3ds (glmark2)", "Real/horse_3ds"), ("cat.3ds (glmark2)", "Real/cat_3ds"),
    ("bunny.obj (glmark2)", "Real/bunny_obj"), ("asteroid-high.3ds (glmark2)", "Real/asteroid_3ds"),
    ("PilatusB4.ac (crrcsim)", "Real/glider_ac"), ("Crossfire.ac (crrcsim)", "Real/crossfire_ac"),
    ("biplane2.ac (crrcsim)", "Real/biplane_ac"), ("heli.ac (crrcsim)", "Real/heli_ac"),
    ("hut.ac (crrcsim)", "Real/hut_ac"), ("table.ac (crrcsim)", "Real/table_ac"),
    ("bad-stl-tardis.stl (openscad)", "Real/tardis_stl"),
    ("bad-stl-wing.stl (openscad)", "Real/wing_stl"),
    ("adns2610_dev_circuit_inv.stl (openscad)", "Real/circuit_stl"),
]


def fit_counters(counter):
    """The counter of every fitted model, by its benchmark's full name."""
    return [f"{run}/iterations:1:{counter}" for _, run in FIT_MODELS]


# The GIF benchmarks' names (bench/GifBench.cpp): GIF_TURN + which + GIF_BYTES.
GIF_TURN, GIF_BYTES = "GifOfATurn/", "/iterations:1:bytes"

# (figure, kind, benchmarks, goal)
#   kind "time":    nanoseconds per item of the one benchmark named.
#   kind "speedup": how many times less time an item of the first benchmark takes than one of
#                   the second.
#   kind "value":   the value of the one benchmark named, in the unit its "time_unit" gives
#                   (for results that are not times, such as a process's peak memory).
#   kind "us", "ms": microseconds or milliseconds per item of the one benchmark named.
#   kind "rate":    millions of items per second of the one benchmark named.
#   kind "bytes":   a counter in bytes, named "benchmark:counter" ("BM_Terminal:bytes_per_frame").
#   kind "kB/s":    a counter in bytes a second, shown in thousands, named as for "bytes".
#                   Counters can stand in a "speedup" too.
#   kind "share":   a counter that is a share of a whole, shown in percent, named as for "bytes".
#   kind "counter": a counter as it is, named as for "bytes".
#   kind "mean", "least": the mean or the least of the counters named, all of which must run.
#   kind "share of": the share of the counters named that are 1, in percent.
#   kind "triple":  three counters side by side (ours, then the two peers').
#   goal:           ("<=", number) or (">=", number) in the figure's unit, or None.
# Where a benchmark has several runs, the fastest (the smallest value) counts.
FIGURES = [
    ("Float48 add", "time", ["Add/Float48"], ("<=", 5)),
    ("double add", "time", ["Add/double"], None),
    ("MPFR add, 40 bits", "time", ["Add/MPFR"], None),
    ("Float48 add against MPFR", "speedup", ["Add/Float48", "Add/MPFR"], None),
    ("Float48 multiply", "time", ["Multiply/Float48"], ("<=", 5)),
    ("double multiply", "time", ["Multiply/double"], None),
    ("MPFR multiply, 40 bits", "time", ["Multiply/MPFR"], None),
    ("Float48 multiply against MPFR", "speedup", ["Multiply/Float48", "Multiply/MPFR"], None),
    ("Float48 divide", "time", ["Divide/Float48"], None),
    ("double divide", "time", ["Divide/double"], None),
    ("MPFR divide, 40 bits", "time", ["Divide/MPFR"], None),
    ("Float48 divide against MPFR", "speedup", ["Divide/Float48", "Divide/MPFR"], None),
    ("Float48 sine", "time", ["Sine/Float48"], None),
    ("double sine", "time", ["Sine/double"], None),
    ("MPFR sine, 40 bits", "time", ["Sine/MPFR"], None),
    ("Float48 sine against MPFR", "speedup", ["Sine/Float48", "Sine/MPFR"], None),
    ("Float48 record decode + encode", "time", ["Record/Float48"], None),
    ("double record decode + encode", "time", ["Record/double"], None),
    ("MPFR record decode + encode", "time", ["Record/MPFR"], None),
    ("Float48 record against MPFR", "speedup", ["Record/Float48", "Record/MPFR"], None),
    ("TransformPoint + ProjectPoint, one vertex", "time", ["Vertex/Float48"], None),
    ("TransformPoints + ProjectPoints, a vertex of 40 at once", "time", ["Vertices/Float48"],
     None),
    # The vertices of a frame of the demo (both shipped models, the matrices of a whole turn):
    # mapped and projected in doubles filtered by their error bound, as the frame does, against
    # the same pipeline in doubles from doubles, the floor, and against the Float48 operations
    # rounded one by one; and the share of vertices that took the exact path.
    ("Frame's vertices, filtered", "time", ["FrameVertices/filtered"], None),
    ("Frame's vertices, the same pipeline in doubles", "time", ["FrameVertices/double"], None),
    ("Frame's vertices, Float48 operations one by one", "time",
     ["FrameVertices/Float48 operations"], None),
    ("Frame's vertices, filtered against doubles", "speedup",
     ["FrameVertices/double", "FrameVertices/filtered"], ("<=", 2)),
    ("Frame's vertices that took the exact path, over a turn", "share",
     ["FrameVertices/filtered:exact_share"], None),
    # One frame's work without the pause and without presenting, and how it grows with the
    # models: both objects made of one model, time per vertex or edge of either.
    ("Frame work: turn, erase, draw both shipped models", "us", ["Frame/demo"], ("<=", 7)),
    ("Frame work per vertex or edge, 10 vertices and 20 edges", "time",
     ["Frame/model/vertices:10/edges:20"], None),
    ("Frame work per vertex or edge, 20 vertices and 40 edges", "time",
     ["Frame/model/vertices:20/edges:40"], None),
    ("Frame work per vertex or edge, 40 vertices and 70 edges", "time",
     ["Frame/model/vertices:40/edges:70"], None),
    ("Frame work per vertex or edge, 40/70 against 10/20 (1 is linear)", "speedup",
     ["Frame/model/vertices:10/edges:20", "Frame/model/vertices:40/edges:70"], ("<=", 1.1)),
    # Line over 4,096 random segments across the screen; pixels as Line sets them. Benchmarks
    # of line_bench run 0.2 s each, which their names say.
    ("Line, pixels per second", "rate", ["Line/random/Line/min_time:0.200"], None),
    ("SDL2 software renderer, 8-bit surface, same segments", "rate",
     ["Line/random/SDL2/min_time:0.200"], None),
    ("SDL2 software renderer, its driver line method", "rate",
     ["Line/random/SDL2 driver lines/min_time:0.200"], None),
    ("memset of as many bytes", "rate", ["Line/random/memset/min_time:0.200"], None),
    ("Line against SDL2", "speedup",
     ["Line/random/Line/min_time:0.200", "Line/random/SDL2/min_time:0.200"], (">=", 1.0)),
    ("Line against memset", "speedup",
     ["Line/random/Line/min_time:0.200", "Line/random/memset/min_time:0.200"], None),
    # Line on the demo's own segments (120 frames, each erased and drawn) against a replay of
    # the very pixel stores they make, the floor of drawing them.
    ("Line on the demo's frames, pixels per second", "rate",
     ["Line/demo/Line/min_time:0.200"], None),
    ("Replay of the same pixel stores, per second", "rate",
     ["Line/demo/replay/min_time:0.200"], None),
    ("Line against the replay of its stores (1 is the floor)", "speedup",
     ["Line/demo/replay/min_time:0.200", "Line/demo/Line/min_time:0.200"], ("<=", 1.25)),
    # Line against the pixel walk it drew with before its runs, a plain walk of one store and
    # one error step a pixel, in the same run.
    ("Line against its former pixel walk, same segments", "speedup",
     ["Line/random/Line/min_time:0.200", "Line/random/walk/min_time:0.200"], (">=", 1.5)),
    ("Line of 8 pixels against the former pixel walk", "speedup",
     ["Line/length/pixels:8/min_time:0.200", "Line/length/walk/pixels:8/min_time:0.200"],
     (">=", 2)),
    # The rasterisers alone, each straight onto a framebuffer of its own in the same harness:
    # the rows above time Line with the graphics library's Line around it, the walk without.
    ("Rasteriser against the former walk, same harness, same segments", "speedup",
     ["Line/random/DrawLine/min_time:0.200", "Line/random/walk/min_time:0.200"], None),
    ("Rasteriser against the former walk, same harness, 8 pixels", "speedup",
     ["Line/length/DrawLine/pixels:8/min_time:0.200",
      "Line/length/walk/pixels:8/min_time:0.200"], None),
    ("Line of 8 pixels, per pixel", "time", ["Line/length/pixels:8/min_time:0.200"], None),
    ("Line of 32 pixels, per pixel", "time", ["Line/length/pixels:32/min_time:0.200"], None),
    ("Line of 128 pixels, per pixel", "time", ["Line/length/pixels:128/min_time:0.200"], None),
    ("Line of 512 pixels, per pixel", "time", ["Line/length/pixels:512/min_time:0.200"], None),
    # The terminal display at 200 x 60 cells, the demo's own frames of the shipped models.
    ("Terminal, bytes per frame", "bytes", ["BM_TerminalChangedCells:bytes_per_frame"],
     ("<=", 4096)),
    ("Terminal, bytes per frame of a full redraw", "bytes",
     ["BM_TerminalFullRedraw:bytes_per_frame"], None),
    ("Terminal, changed cells against a full redraw", "speedup",
     ["BM_TerminalChangedCells:bytes_per_frame", "BM_TerminalFullRedraw:bytes_per_frame"], None),
    # The same at 125 frames a second: a picture of every frame, as the terminal display once
    # wrote them, against the pictures it paces, at most every other frame.
    ("Terminal at 200 × 60, a picture every frame", "kB/s",
     ["TerminalBytesASecond/every_frame:bytes_a_second"], None),
    ("Terminal at 200 × 60, paced pictures", "kB/s",
     ["TerminalBytesASecond/paced:bytes_a_second"], None),
    ("Terminal at 200 × 60, paced against every frame", "speedup",
     ["TerminalBytesASecond/paced:bytes_a_second",
      "TerminalBytesASecond/every_frame:bytes_a_second"], (">=", 1.5)),
    # A GIF of one turn (360 frames) as record writes it: at the demo's speed (144 pictures
    # at 50 a second) and a picture of every frame, each the frame's changed rectangle,
    # against every frame as a whole screen.
    ("GIF of a turn at the demo's speed", "bytes", [GIF_TURN + "demo_speed" + GIF_BYTES], None),
    ("GIF of a turn, a picture of every frame", "bytes",
     [GIF_TURN + "every_frame" + GIF_BYTES], None),
    ("GIF of a turn, every frame a whole screen", "bytes",
     [GIF_TURN + "full_frames" + GIF_BYTES], None),
    ("GIF of a turn at the demo's speed against whole screens", "speedup",
     [GIF_TURN + "demo_speed" + GIF_BYTES, GIF_TURN + "full_frames" + GIF_BYTES], (">=", 3)),
    ("GIF of a turn, every frame, against whole screens", "speedup",
     [GIF_TURN + "every_frame" + GIF_BYTES, GIF_TURN + "full_frames" + GIF_BYTES], None),
    # The demo itself (bench/demo_process.py): 2,000 frames or more, the window under Xvfb,
    # beside the Xlib peer (bare Xlib with MIT-SHM) and the SDL peer (SDL's software renderer),
    # which show the demo's own frames at the same rate, all in the same run.
    ("Frame period headless, median", "ms", ["Demo/headless/period median"], ("<=", 8.3)),
    ("Frame period headless, 99th percentile", "ms", ["Demo/headless/period p99"],
     ("<=", 9)),
    ("Frame period in a window, median", "ms", ["Demo/window/period median"], ("<=", 8.3)),
    ("Frame period in a window, 99th percentile", "ms", ["Demo/window/period p99"],
     ("<=", 9)),
    ("Processor time per second of animation, headless", "value", ["Demo/headless/cpu"],
     ("<=", 0.35)),
    # The same for the loop with nothing drawn, and for nothing but the 8 ms sleeps: what the
    # machine charges for waking a process 125 times a second, below which no loop can go.
    ("Processor time per second, the pause loop with nothing drawn", "value",
     ["Demo/pause only/cpu"], None),
    ("Processor time per second, the bare 8 ms sleep (the machine's floor)", "value",
     ["Demo/bare sleep/cpu"], None),
    # Processor time per frame of the headless demo less that of its loop with nothing drawn.
    ("Frame cost in the running process, headless", "us",
     ["Demo/headless/frame cost in the process"], ("<=", 12)),
    ("Processor time per second of animation, window", "value", ["Demo/window/cpu"],
     ("<=", 5)),
    ("Processor time per second, Xlib peer", "value", ["Peer/xlib/cpu"], None),
    ("Processor time per second, SDL peer", "value", ["Peer/sdl/cpu"], None),
    ("Processor time, window against the Xlib peer", "speedup",
     ["Peer/xlib/cpu", "Demo/window/cpu"], ("<=", 1.0)),
    # The window and the Xlib peer at 1, 2 and 4 times the size, each on a screen of its own,
    # with their X server: processor time a second over the steady animation.
] + [row for scale, suffix in (("1×", " 1x"), ("2×", ""), ("4×", " 4x")) for row in (
    (f"Window + its X server at {scale}", "value", [f"Demo/window{suffix}/with X server cpu"],
     None),
    (f"Xlib peer + its X server at {scale}", "value", [f"Peer/xlib{suffix}/with X server cpu"],
     None),
    (f"Window's X server at {scale}", "value", [f"Demo/window{suffix}/X server cpu"], None),
    (f"Window + X server against the Xlib peer's at {scale}", "speedup",
     [f"Peer/xlib{suffix}/with X server cpu", f"Demo/window{suffix}/with X server cpu"],
     ("<=", 1.0)),
)] + [
    ("Window's X server at 4× against at 1×", "value",
     ["Demo/window/X server at 4x against 1x"], ("<=", 2)),
    # The Xlib peer sending nothing but each picture's round trip: the part of the X server's
    # share that no covering of the changes takes away.
    ("X server for pictures of nothing, at 1×", "value",
     ["Peer/xlib sync only 1x/X server cpu"], None),
    ("X server for pictures of nothing, at 4×", "value",
     ["Peer/xlib sync only 4x/X server cpu"], None),
    # What the window sends for the demo's pictures (bench/WindowBench.cpp): rectangles close
    # around the changes against one rectangle a band of 16 rows, at 4×, and the X server's
    # time for them by the costs measured on Xvfb.
    ("Window at 4×, rectangles a picture", "counter",
     ["WindowRectangles/scale:4/iterations:360:rects"], None),
    ("Window at 4×, pixels sent per pixel changed", "counter",
     ["WindowRectangles/scale:4/iterations:360:sent_per_changed"], None),
    ("Bands at 4×, pixels sent per pixel changed", "counter",
     ["WindowBands/scale:4/iterations:90:sent_per_changed"], None),
    ("Window at 4×, X server µs a picture by its costs", "counter",
     ["WindowRectangles/scale:4/iterations:360:server_us"], None),
    ("Bands at 4×, X server µs a picture by its costs", "counter",
     ["WindowBands/scale:4/iterations:90:server_us"], None),
    ("Window at 1×, X server µs a picture by its costs", "counter",
     ["WindowRectangles/scale:1/iterations:360:server_us"], None),
    # The floors at 4×: a rectangle for each run of changed pixels, and the changed pixels'
    # copying alone, with no request or row paid for.
    ("Exact covering at 4×, rectangles a picture", "counter",
     ["WindowExact/scale:4/iterations:90:rects"], None),
    ("Exact covering at 4×, X server µs a picture by its costs", "counter",
     ["WindowExact/scale:4/iterations:90:server_us"], None),
    ("Changed pixels alone at 4×, X server µs a picture by its costs", "counter",
     ["WindowRectangles/scale:4/iterations:360:pixels_us"], None),
    ("Start-up to the first frame, headless", "ms",
     ["Demo/headless/start-up, median of runs"], ("<=", 20)),
    ("Start-up to the first frame, window", "ms", ["Demo/window/start-up, median of runs"],
     None),
    ("Start-up to the first frame, Xlib peer", "ms", ["Peer/xlib/start-up, median of runs"],
     None),
    ("Start-up to the first frame, SDL peer", "ms", ["Peer/sdl/start-up, median of runs"],
     None),
    ("Start-up, window against the SDL peer", "speedup",
     ["Peer/sdl/start-up, median of runs", "Demo/window/start-up, median of runs"],
     ("<=", 1.2)),
    ("Peak memory, headless", "value", ["Demo/headless/peak memory"], ("<=", 8)),
    ("Peak memory, window", "value", ["Demo/window/peak memory"], None),
    ("Peak memory, Xlib peer", "value", ["Peer/xlib/peak memory"], None),
    ("Peak memory, SDL peer", "value", ["Peer/sdl/peak memory"], None),
    ("Peak memory, window against the Xlib peer", "speedup",
     ["Peer/xlib/peak memory", "Demo/window/peak memory"], ("<=", 2)),
    ("Threads, window", "value", ["Demo/window/threads"], None),
    ("Threads, window against the SDL peer", "speedup",
     ["Peer/sdl/threads", "Demo/window/threads"], ("<=", 1.0)),
    # The page (bench/web_page.py) in headless Chromium: the frames the page counts over 5 s,
    # its processor time against a plain JavaScript page drawing the same frames at the same
    # rate, and its program's download, compressed as a web server sends it.
    ("Frames a second in the page", "value", ["Web/frames a second"], None),
    ("Frame rate in the page, off 125 a second", "value", ["Web/frame rate off 125 a second"],
     ("<=", 2)),
    ("Processor time per second of animation, page (all of Chromium)", "value", ["Web/cpu"],
     None),
    ("Processor time per second, plain JavaScript peer page", "value", ["Web/peer cpu"], None),
    ("Processor time, page against the JavaScript peer", "speedup",
     ["Web/peer cpu", "Web/cpu"], ("<=", 1.3)),
    ("Page's wiredemo.wasm + wiredemo.js, gzip", "value", ["Web/wasm + js gzip"], None),
    ("Page's first load (index.html, wiredemo.js, .wasm), gzip", "value",
     ["Web/first load gzip"], ("<=", 60)),
    ("Page's whole, with the importer, gzip", "value", ["Web/whole gzip"], ("<=", 250)),
    ("Page's wiredemo.wasm + wiredemo.js, as built", "value", ["Web/wasm + js"], None),
    # Hostile OBJ text, from its bytes to the fitted wireframe (bench/ObjImportBench.cpp): the
    # time per corner of one polygon and per face under a g line of 64 names stays flat as the
    # count grows tenfold.
    ("OBJ polygon of 100,000 corners, per corner against 10,000", "speedup",
     ["GiantPolygon/10000/iterations:1", "GiantPolygon/100000/iterations:1"], ("<=", 20)),
    ("OBJ polygon of 100,000 corners", "ms", ["GiantPolygon/100000/iterations:1:whole"],
     ("<=", 3000)),
    ("OBJ g line of 64 names over 100,000 faces", "ms", ["GroupNames/100000/iterations:1:whole"],
     ("<=", 1000)),
    # wire3dd import --fit (bench/FitBench.cpp), after the model is read: cleaning, outlines and
    # fitting of a model of 100,000 triangles. Then how much each model's wireframe looks like
    # it in the demo's views (Looks.h): the IoU of the filled drawing with the filled
    # silhouette, and F, the harmonic mean of the share of the drawing near the model's visible
    # lines and the share of the silhouette's outline near the drawing; over all the models, and
    # beside the better of the two plain peers in the same run (IoU within 0.02 and F at least
    # the peer's). As a second figure, the mean distance from the model's points to the nearest
    # kept edge (shares of the bounding-box diagonal), against the better peer's.
    ("Fit a model of 100,000 triangles", "ms",
     ["MadeUp/sphere_100k_triangles/iterations:1"], ("<=", 1000)),
    # The whole import of an OBJ model of 1,000,000 triangles from its text: parsing,
    # cleaning, outlines, fitting and sizing for a slot (wire3dd import --fit --for obj2).
    ("Import --fit of a model of 1,000,000 triangles", "ms", ["WholeImport/iterations:1"],
     ("<=", 1000)),
    ("Fit looks, IoU, mean over the models", "mean", fit_counters("iou_ours"), (">=", 0.82)),
    ("Fit looks, IoU, worst model", "least", fit_counters("iou_ours"), (">=", 0.5)),
    ("Fit looks, F, mean over the models", "mean", fit_counters("f_ours"), (">=", 0.75)),
    ("Fit looks, at least the better peer", "share of", fit_counters("at_least_better_peer"),
     (">=", 90)),
    ("Grid peer, IoU, mean over the models", "mean", fit_counters("iou_grid"), None),
    ("Grid peer, F, mean over the models", "mean", fit_counters("f_grid"), None),
    ("Simplifier peer, IoU, mean over the models", "mean", fit_counters("iou_simplifier"), None),
    ("Simplifier peer, F, mean over the models", "mean", fit_counters("f_simplifier"), None),
] + [row for label, run in FIT_MODELS for row in (
    (f"Fit, {label}: IoU, ours / grid / simplifier", "triple",
     [f"{run}/iterations:1:iou_{who}" for who in ("ours", "grid", "simplifier")], None),
    (f"Fit, {label}: F, ours / grid / simplifier", "triple",
     [f"{run}/iterations:1:f_{who}" for who in ("ours", "grid", "simplifier")], None),
    (f"Fit, {label}: mean distance against the better peer's", "counter",
     [f"{run}/iterations:1:against_better_peer"], None),
)]

UNITS = {"time": " ns", "speedup": "×", "us": " µs", "ms": " ms", "rate": " M/s", "bytes": " B",
         "kB/s": " kB/s", "share": " %", "counter": ""}
SIGNS = {"<=": "≤", ">=": "≥"}
NANOSECONDS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
OWN_FIELDS = {"family_index", "per_family_instance_index", "repetitions", "repetition_index",
              "threads", "iterations", "real_time", "cpu_time", "items_per_second",
              "bytes_per_second"}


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
            # And the whole time of one that counts items, for the figures of the whole.
            if "items_per_second" in entry and unit in NANOSECONDS:
                whole = (entry["real_time"] * NANOSECONDS[unit], "ns")
                values[f"{name}:whole"] = min(whole, values.get(f"{name}:whole", whole))
            # Counters of the benchmark's own stand beside Google Benchmark's fields.
            for key, counter in entry.items():
                if isinstance(counter, (int, float)) and key not in OWN_FIELDS:
                    counted = f"{name}:{key}"
                    values[counted] = min((counter, ""), values.get(counted, (counter, "")))
    return values, contexts


def measure(kind, benchmarks, values):
    """The figure's number and unit, or None where a benchmark did not run."""
    if any(b not in values for b in benchmarks):
        return None
    number, unit = values[benchmarks[0]]
    if kind == "speedup":
        return values[benchmarks[1]][0] / number, UNITS[kind]
    if kind in ("time", "us", "ms", "rate") and unit != "ns":
        return None
    if kind in ("us", "ms"):
        return number / NANOSECONDS[kind], UNITS[kind]
    if kind == "rate":
        return 1e3 / number, UNITS[kind]
    if kind == "bytes":
        return number, UNITS[kind]
    if kind == "kB/s":
        return number / 1e3, UNITS[kind]
    if kind == "share":
        return number * 100, UNITS[kind]
    if kind == "counter":
        return number, UNITS[kind]
    if kind in ("mean", "least", "share of", "triple"):
        numbers = [values[b][0] for b in benchmarks]
        if kind == "mean":
            return sum(numbers) / len(numbers), ""
        if kind == "least":
            return min(numbers), ""
        if kind == "share of":
            return 100 * sum(1 for n in numbers if n >= 1) / len(numbers), " %"
        # The others stand after the first, in the place of a unit.
        return numbers[0], "".join(f" / {n:.3g}" for n in numbers[1:])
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
