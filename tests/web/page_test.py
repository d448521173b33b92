#!/usr/bin/env python3
"""The demo's page in a real headless Chromium, served from 127.0.0.1: the canvas against the
headless display's screen (wire3dd record), keys, clicks and taps, the console's reports, and
the user's own models.

Run by ctest (label web) with WIREDEMO_WEB_PAGE naming the built page and WIREDEMO_WIRE3DD the
tool; skipped (exit code 77) only where the page could not be built for want of Emscripten.
"""
import base64
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webharness  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")
NOT_FOUND = "\nI/O error #2>  Files Not Found (OBJ1.3DD and OBJ2.3DD)\n"


def records(values):
    """Object-file records of whole numbers: exponent byte 129 + k for 2^k <= |n| < 2^(k+1),
    then the 39 fraction bits below the leading 1, least significant byte first, the sign in
    the top bit of the last byte."""
    out = bytearray()
    for n in values:
        if n == 0:
            out += bytes(6)
            continue
        k = abs(n).bit_length() - 1
        fraction = (abs(n) - (1 << k)) << (39 - k)
        if n < 0:
            fraction |= 1 << 39
        out += bytes([129 + k]) + fraction.to_bytes(5, "little")
    return bytes(out)


# A tetrahedron of four vertices and six edges, large enough to cross the banner's row.
TETRAHEDRON = records([4, -150, -120, -90, 150, -120, -90, 0, 180, -90, 0, 0, 160,
                       6, 1, 2, 2, 3, 3, 1, 1, 4, 2, 4, 3, 4])


# A cube as a Wavefront OBJ model: its outline is its 12 edges.
CUBE = b"""v -1 -1 -1
v 1 -1 -1
v 1 1 -1
v -1 1 -1
v -1 -1 1
v 1 -1 1
v 1 1 1
v -1 1 1
f 1 2 3 4
f 5 8 7 6
f 1 5 6 2
f 2 6 7 3
f 3 7 8 4
f 4 8 5 1
"""


def tool_import(model, slot, name="model.obj", *options):
    """wire3dd import of the model for the slot: its exit code, standard error and the object
    file it wrote."""
    folder = tempfile.mkdtemp(prefix="wiredemo-import-")
    try:
        with open(os.path.join(folder, name), "wb") as out:
            out.write(model)
        done = subprocess.run([os.environ["WIREDEMO_WIRE3DD"], "import", name, "-o", "out.3dd",
                               "--for", slot, *options], cwd=folder, input="", capture_output=True,
                              text=True)
        written = os.path.join(folder, "out.3dd")
        data = open(written, "rb").read() if os.path.exists(written) else None
        return done.returncode, done.stderr, data
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def shipped(name):
    with open(os.path.join(DATA, name), "rb") as model:
        return model.read()


def png_rgba(path):
    """The pixels of an 8-bit indexed PNG (as wire3dd writes them) as RGBA bytes through its
    palette."""
    with open(path, "rb") as picture:
        data = picture.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, chunks, palette = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 3), "not an 8-bit indexed PNG"
        elif kind == b"PLTE":
            palette = [body[i:i + 3] + b"\xff" for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            chunks += body
        at += 12 + length
    raw = zlib.decompress(chunks)
    rows, previous = [], bytearray(width)
    for y in range(height):
        line = raw[y * (width + 1):(y + 1) * (width + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(width):
            left = row[x - 1] if x else 0
            up, corner = previous[x], previous[x - 1] if x else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(row))
        previous = row
    return b"".join(palette[index] for row in rows for index in row)


def headless_screen(frames, obj1, obj2):
    """The headless display's screen after that many frames of the demo with these models."""
    folder = tempfile.mkdtemp(prefix="wiredemo-headless-")
    try:
        for name, data in (("a.3dd", obj1), ("b.3dd", obj2)):
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)
        subprocess.run([os.environ["WIREDEMO_WIRE3DD"], "record", "--frames", str(frames),
                        "--obj1", "a.3dd", "--obj2", "b.3dd", "-o", "last.png"],
                       cwd=folder, check=True, input=b"")
        return png_rgba(os.path.join(folder, "last.png"))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def first_difference(shown, expected):
    for i in range(0, min(len(shown), len(expected)), 4):
        if shown[i:i + 4] != expected[i:i + 4]:
            pixel = i // 4
            return (f"first difference at ({pixel % 640}, {pixel // 640}): "
                    f"{shown[i:i + 4].hex()} shown, {expected[i:i + 4].hex()} expected")
    return f"{len(shown)} bytes shown, {len(expected)} expected"


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = webharness.Site(webharness.page_folder())
        try:
            cls.browser = webharness.Browser()
        except Exception:
            cls.site.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.site.close()

    def open(self, query=""):
        self.browser.open(self.site.url("index.html" + query))

    def ended(self, runs=1):
        return self.browser.wait_for(lambda s: s["runs"] == runs and s["state"] == "ended",
                                     f"run {runs} to end")

    def running(self, frames=5):
        return self.browser.wait_for(lambda s: s["state"] == "running" and s["frames"] >= frames,
                                     f"{frames} frames")

    def ended_line(self):
        return self.browser.run('return document.getElementById("ended").textContent')

    def assertCanvasIs(self, expected):
        shown = self.browser.canvas_pixels()
        if shown != expected:
            self.fail("the canvas is not the headless screen: " + first_difference(shown, expected))

    def test_canvas_is_the_headless_screen_after_as_many_frames(self):
        for frames in (1, 90):
            with self.subTest(frames=frames):
                self.open(f"?frames={frames}")
                shown = self.ended()
                self.assertEqual((shown["exitCode"], shown["frames"], shown["console"]),
                                 (0, frames, ""))
                self.assertCanvasIs(
                    headless_screen(frames, shipped("OBJ1.3DD"), shipped("OBJ2.3DD")))

    def test_the_page_needs_only_its_own_files(self):
        self.site.requests.clear()
        self.open("?frames=3")
        self.ended()
        # The service worker keeps the page's files, the site's address and the importer among
        # them; the page itself needs only its script and module.
        asked = set(self.site.requests)
        self.assertLessEqual({"/index.html?frames=3", "/wiredemo.js", "/wiredemo.wasm"}, asked)
        self.assertLessEqual(asked, {"/index.html?frames=3", "/wiredemo.js", "/wiredemo.wasm",
                                     "/sw.js", "/index.html", "/", "/wiredemo-import.js",
                                     "/wiredemo-import.wasm"})
        # The module is asked for beside the script, and the loading bar is gone.
        self.assertEqual(self.browser.run("""
            return [document.querySelector('link[rel="preload"]').getAttribute("href"),
                    document.getElementById("loading").hidden];"""), ["wiredemo.wasm", True])

    def test_the_page_reloads_without_the_network(self):
        site = webharness.Site(webharness.page_folder())
        try:
            self.browser.open(site.url("index.html?frames=5"))
            self.ended()
            self.browser.driver.set_script_timeout(30)
            kept = self.browser.driver.execute_async_script("""
                const done = arguments[arguments.length - 1];
                (async () => {
                  await navigator.serviceWorker.ready;
                  for (;;) {
                    const keys = await (await caches.open("wiredemo-page")).keys();
                    if (keys.length >= 6) return keys.map((r) => new URL(r.url).pathname).sort();
                    await new Promise((resolve) => setTimeout(resolve, 50));
                  }
                })().then(done);""")
            self.assertEqual(kept, ["/", "/index.html", "/wiredemo-import.js",
                                    "/wiredemo-import.wasm", "/wiredemo.js", "/wiredemo.wasm"])
            url = site.url("index.html?frames=5")
        finally:
            site.close()
        # The server is gone: the page comes from what the service worker kept.
        self.browser.open(url)
        shown = self.ended()
        self.assertEqual((shown["exitCode"], shown["frames"]), (0, 5))
        self.assertTrue(self.browser.run(
            'return performance.getEntriesByType("navigation")[0].workerStart > 0'),
            "the page did not come through its service worker")
        self.assertCanvasIs(headless_screen(5, shipped("OBJ1.3DD"), shipped("OBJ2.3DD")))

    def test_the_single_file_opens_from_disk(self):
        from urllib.parse import quote
        self.browser.open("file://" + quote(webharness.single_page()) + "?frames=20")
        shown = self.ended()
        self.assertEqual((shown["exitCode"], shown["frames"], shown["console"]), (0, 20, ""))
        self.assertCanvasIs(headless_screen(20, shipped("OBJ1.3DD"), shipped("OBJ2.3DD")))
        # Its importer is inside it too.
        self.drop([("cube.obj", CUBE)])
        shown = self.ended(runs=2)
        self.assertEqual((shown["exitCode"], shown["frames"]), (0, 20))
        self.assertCanvasIs(headless_screen(20, tool_import(CUBE, "obj1")[2], shipped("OBJ2.3DD")))

    def test_a_key_a_click_and_a_tap_end_the_demo_but_shift_alone_does_not(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys

        body = lambda: self.browser.driver.find_element("tag name", "body")  # noqa: E731
        canvas = lambda: self.browser.driver.find_element("id", "canvas")  # noqa: E731
        ways = {
            "key": lambda: body().send_keys("q"),
            "click": lambda: canvas().click(),
            # The focus on a button after a click on it keeps Enter and Space only.
            "key on a button": lambda: self.browser.driver.find_element("id", "fullscreen")
            .send_keys("q"),
            "tap": lambda: self.browser.run("""
                document.getElementById("canvas").dispatchEvent(new PointerEvent("pointerdown",
                  {bubbles: true, pointerType: "touch", isPrimary: true}));"""),
        }
        for way, end in ways.items():
            with self.subTest(way=way):
                self.open()
                before = self.running()["frames"]
                ActionChains(self.browser.driver).key_down(Keys.SHIFT).pause(0.2) \
                    .key_up(Keys.SHIFT).perform()
                self.running(before + 25)
                end()
                shown = self.ended()
                self.assertEqual((shown["exitCode"], shown["console"]), (0, ""))
                # Who has tapped is told to tap.
                self.assertEqual(self.ended_line(), "ended with exit code 0 — " +
                                 ("tap here" if way == "tap" else "press a key") + " to run again")

        # Running again starts a fresh program: frames counted from the start, the console
        # blank, and a key ends it as before.
        body().send_keys("r")
        self.running()
        body().send_keys("q")
        shown = self.ended(runs=2)
        self.assertEqual((shown["exitCode"], shown["console"]), (0, ""))

    def test_the_browser_keeps_its_keys(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys

        self.open()
        frames = self.running()["frames"]
        # Real key presses: moving the focus and zooming leave the demo running.
        body = self.browser.driver.find_element("tag name", "body")
        body.send_keys(Keys.TAB)
        body.send_keys(Keys.TAB)
        ActionChains(self.browser.driver).key_down(Keys.CONTROL).send_keys("=").send_keys("0") \
            .key_up(Keys.CONTROL).perform()
        # The browser's own keys reach it: the page does not take them for itself.
        kept = self.browser.run("""
            return ["Tab", "F5", "F11", "F12", "c"].map((key) => {
              const event = new KeyboardEvent("keydown", {key, bubbles: true, cancelable: true,
                ctrlKey: key === "c"});
              document.body.dispatchEvent(event);
              return event.defaultPrevented;
            });""")
        self.assertEqual(kept, [False] * 5)
        self.running(frames + 50)
        body.send_keys("q")
        self.assertEqual(self.ended()["exitCode"], 0)

    def test_input_before_the_first_frame_is_shown_is_not_a_key(self):
        # A key and a click as soon as the run has begun, before its first frame is painted
        # (a click to give the page the focus, say): the demo runs on.
        driver = self.browser.driver
        script = driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            (function early() {
              const shown = window.wiredemo;
              if (!shown || shown.state !== "running") return setTimeout(early, 0);
              window.earlyInput = [shown.frames, !document.getElementById("canvas").hidden];
              window.dispatchEvent(new KeyboardEvent("keydown", {key: "q", bubbles: true}));
              document.body.dispatchEvent(new PointerEvent("pointerdown", {bubbles: true}));
            })();"""})
        try:
            self.open()
            self.running(25)
        finally:
            driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                   {"identifier": script["identifier"]})
        self.assertEqual(self.browser.run("return window.earlyInput"), [0, False])
        self.assertEqual(self.browser.shown()["runs"], 1)

    def test_a_virtual_time_screenshot_completes(self):
        self.assertIsNotNone(webharness.virtual_time_screenshot(self.site.url(), budget_ms=2000),
                             "the screenshot did not complete: the page never went idle")

    def test_a_hidden_tab_holds_the_demo_and_it_resumes_without_a_burst(self):
        driver = self.browser.driver
        self.open()
        self.running(25)
        self.browser.run("""
            window.visibilityFrames = [];
            document.addEventListener("visibilitychange", () =>
              window.visibilityFrames.push([document.visibilityState, window.wiredemo.frames,
                                            performance.now()]));""")
        page = driver.current_window_handle
        driver.switch_to.new_window("tab")
        try:
            time.sleep(2)
        finally:
            driver.close()
            driver.switch_to.window(page)
        self.browser.wait_for(lambda s: len(self.browser.run("return window.visibilityFrames"))
                              >= 2, "the page to be shown again", seconds=5)
        (hidden, at_hiding, hid), (visible, at_showing, showed) = \
            self.browser.run("return window.visibilityFrames")[:2]
        self.assertEqual((hidden, visible), ("hidden", "visible"))
        self.assertGreater(showed - hid, 1500)
        self.assertLessEqual(at_showing - at_hiding, 1, "frames ran while the tab was hidden")
        # No burst to catch up: the frames after it come at the demo's pace.
        driver.set_script_timeout(10)
        after = driver.execute_async_script("""
            const done = arguments[arguments.length - 1], first = window.wiredemo.frames;
            setTimeout(() => done(window.wiredemo.frames - first), 400);""")
        self.assertLess(after, 0.4 * 125 * 1.5)
        self.assertEqual(self.browser.shown()["state"], "running")

    def test_reduced_motion_starts_with_a_still_and_a_play_button(self):
        driver = self.browser.driver
        driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-reduced-motion", "value": "reduce"}]})
        try:
            self.open()
            self.browser.wait_for(lambda s: s["paused"], "the demo to start paused")
            play = driver.find_element("id", "play")
            self.assertEqual(play.text, "Play")
            time.sleep(0.5)
            # The still is the first frame, and no other follows it.
            self.assertEqual(self.browser.shown()["frames"], 0)
            self.assertCanvasIs(headless_screen(1, shipped("OBJ1.3DD"), shipped("OBJ2.3DD")))
            play.click()
            shown = self.running(25)
            self.assertFalse(shown["paused"])
            self.assertEqual(play.text, "Pause")
            play.click()
            frames = self.browser.wait_for(lambda s: s["paused"], "the pause")["frames"]
            time.sleep(0.3)
            self.assertLessEqual(self.browser.shown()["frames"], frames + 1)
            # A key still ends the demo, paused or not.
            driver.find_element("tag name", "body").send_keys("q")
            self.assertEqual(self.ended()["exitCode"], 0)
        finally:
            driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})

    def test_the_report_can_be_selected_without_running_again(self):
        from selenium.webdriver.common.actions.action_builder import ActionBuilder

        self.open("?obj2=absent.3DD")
        self.ended()
        # A double click on the word "Found" of the report, where it is on the screen.
        x, y = self.browser.run("""
            const text = document.getElementById("console").firstChild;
            const range = document.createRange();
            const at = text.data.indexOf("Found");
            range.setStart(text, at);
            range.setEnd(text, at + 5);
            const box = range.getBoundingClientRect();
            return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];""")
        actions = ActionBuilder(self.browser.driver)
        actions.pointer_action.move_to_location(x, y).double_click()
        actions.perform()
        selected = self.browser.run("return String(window.getSelection())").strip()
        self.assertEqual(selected, "Found")
        self.assertEqual(self.browser.shown()["runs"], 1)
        # The line under it runs the demo again, which reports the same.
        self.browser.driver.find_element("id", "ended").click()
        self.assertEqual(self.ended(runs=2)["console"], NOT_FOUND)

    def test_a_1080p_window_shows_twice_the_size_or_a_sharp_fit(self):
        driver = self.browser.driver
        box = """const box = document.getElementById(arguments[0]).getBoundingClientRect();
                 return [box.width, box.height];"""
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 1920, "height": 970, "deviceScaleFactor": 1, "mobile": False})
        try:
            self.open()
            self.browser.run("localStorage.clear()")
            self.open()
            self.running()
            # The bars lie over the screen while the demo plays: room for 2x.
            self.assertEqual(self.browser.run(box, "canvas"), [1280, 960])
            driver.find_element("id", "scaling").click()
            self.assertEqual(self.browser.shown()["scaling"], "fit")
            # The fit fills the height; it is the picture enlarged by whole pixels, each pixel
            # of the canvas four of the same colour, and only then smoothed to the window.
            self.assertEqual(self.browser.run(box, "fitted"), [1293, 970])
            driver.find_element("id", "play").click()
            self.browser.wait_for(lambda s: s["paused"], "the pause")
            differences = self.browser.run("""
                const canvas = document.getElementById("canvas");
                const fitted = document.getElementById("fitted");
                if (fitted.width !== 1280 || fitted.height !== 960) return -1;
                const small = new Uint32Array(canvas.getContext("2d")
                  .getImageData(0, 0, 640, 480).data.buffer);
                const large = new Uint32Array(fitted.getContext("2d")
                  .getImageData(0, 0, 1280, 960).data.buffer);
                let differences = 0, lit = 0;
                for (let y = 0; y < 960; ++y) {
                  for (let x = 0; x < 1280; ++x) {
                    const pixel = small[(y >> 1) * 640 + (x >> 1)];
                    if (large[y * 1280 + x] !== pixel) ++differences;
                    if (pixel !== 0xff000000) ++lit;
                  }
                }
                return lit > 0 ? differences : -2;""")
            self.assertEqual(differences, 0)
            # The choice is remembered.
            self.open()
            self.running()
            self.assertEqual(self.browser.shown()["scaling"], "fit")
            self.assertEqual(self.browser.run(box, "fitted"), [1293, 970])
            driver.find_element("id", "scaling").click()
            self.assertEqual(self.browser.run(box, "canvas"), [1280, 960])
            self.assertFalse(self.browser.run('return document.getElementById("canvas").hidden'))
        finally:
            driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_on_a_phone_the_report_wraps_and_scrolls(self):
        driver = self.browser.driver
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 375, "height": 400, "deviceScaleFactor": 2, "mobile": True})
        try:
            self.site.put("bad.obj", b"v 0 0 0\n" * 40 + b"f 1 2 99\n")
            self.open("?obj1=bad.obj&obj2=bad.obj")
            self.ended()
            # Every line of the report within the screen's width; the rest is scrolled to.
            fits = self.browser.run("""
                const screen = document.getElementById("screen");
                const right = (id) => document.getElementById(id).getBoundingClientRect().right;
                return [screen.scrollWidth <= screen.clientWidth, right("console") <= 375,
                        right("ended") <= 375, screen.scrollHeight > screen.clientHeight,
                        getComputedStyle(screen).overflowY];""")
            self.assertEqual(fits, [True, True, True, True, "auto"])
        finally:
            driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_the_page_says_what_it_shows(self):
        self.open()
        self.running()
        said = self.browser.run("""
            const canvas = document.getElementById("canvas");
            return [document.title, canvas.getAttribute("role"), canvas.getAttribute("aria-label"),
                    canvas.textContent.trim(),
                    document.getElementById("text").getAttribute("aria-live")];""")
        self.assertEqual(said, [
            "wiredemo — two wireframe models turning, in your browser", "img",
            "The demo: two wireframe models turning in white lines on a black screen",
            "Two wireframe models turning in white lines on a black screen.", "polite"])
        # The help opens from its button and leaves the demo running.
        frames = self.browser.shown()["frames"]
        self.browser.driver.find_element("css selector", "#help summary").click()
        help_text = self.browser.driver.find_element("css selector", "#help .panel").text
        for words in ("Alt+Enter", "Drop one or two", "?obj1=models/cube.3dd"):
            self.assertIn(words, help_text)
        self.running(frames + 25)

    def test_full_screen_and_the_largest_whole_scale_leave_the_demo_running(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys

        driver = self.browser.driver
        def full_screen():
            return self.browser.run(
                "return document.fullscreenElement && document.fullscreenElement.id")

        def canvas_size():
            return self.browser.run("""
                const box = document.getElementById("canvas").getBoundingClientRect();
                return [box.width, box.height];""")

        def alt_enter():
            ActionChains(driver).key_down(Keys.ALT).send_keys(Keys.ENTER).key_up(Keys.ALT).perform()

        def until(what, condition):
            self.browser.wait_for(lambda s: condition(), what, seconds=5)

        size = driver.get_window_size()
        try:
            self.open()
            frames = self.running()["frames"]
            # Room for twice the size and more, then for once only.
            for window, scale in (((1600, 1400), 2), ((1000, 800), 1)):
                driver.set_window_size(*window)
                until(f"the canvas at {scale}x", lambda: canvas_size() == [640 * scale, 480 * scale])

            alt_enter()
            until("full screen", lambda: full_screen() == "screen")
            alt_enter()
            until("full screen to end", lambda: full_screen() is None)
            driver.find_element("id", "fullscreen").click()
            until("full screen from the button", lambda: full_screen() == "screen")
            self.browser.run("document.exitFullscreen()")
            until("full screen to end", lambda: full_screen() is None)

            frames = self.running(frames + 25)["frames"]
            self.assertEqual(self.browser.shown()["state"], "running")
            driver.find_element("tag name", "body").send_keys("q")
            self.assertEqual(self.ended()["exitCode"], 0)
        finally:
            driver.set_window_size(size["width"], size["height"])

    def test_models_that_cannot_be_loaded_end_with_the_demos_report(self):
        self.site.put("short.3DD", records([1, 0, 0, 0]))
        cases = [
            ("no OBJ2 on the site", "?obj2=absent.3DD", NOT_FOUND, "OBJ2.3DD: none (HTTP 404)"),
            ("a model from another site", "?obj1=http://example.invalid/OBJ1.3DD", NOT_FOUND,
             "OBJ1.3DD: none (not from this site)"),
            ("a model that ends early", "?obj1=short.3DD", "\nI/O error #100", "OBJ1.3DD: short.3DD"),
        ]
        for name, query, report, status in cases:
            with self.subTest(name):
                self.open(query)
                shown = self.ended()
                self.assertEqual((shown["console"], shown["exitCode"]), (report, 1))
                self.assertEqual(self.browser.run(
                    'return document.getElementById("console").textContent'), report)
                self.assertEqual(self.ended_line(),
                                 "ended with exit code 1 — press a key to run again")
                self.assertIn(status, self.browser.run(
                    'return document.getElementById("status").textContent'))

    def drop(self, files):
        """Drops the files, (name, bytes), on the page as a user drops them."""
        self.browser.run("""
            const transfer = new DataTransfer();
            for (const [name, data] of arguments[0]) {
              const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
              transfer.items.add(new File([bytes], name));
            }
            document.getElementById("screen").dispatchEvent(new DragEvent("drop",
              {bubbles: true, cancelable: true, dataTransfer: transfer}));""",
            [[name, base64.b64encode(data).decode()] for name, data in files])

    def test_a_dropped_model_is_the_one_drawn(self):
        frames = 150
        # Dropped while the demo runs, the model ends that run and starts the next; the second
        # time, after the end, with 1 MB after the model, which the demo never reads.
        self.open(f"?frames={frames}")
        self.running()
        for runs, model in ((2, TETRAHEDRON), (3, TETRAHEDRON + bytes(1 << 20))):
            with self.subTest(bytes=len(model)):
                self.drop([("tetrahedron.3dd", model)])
                shown = self.ended(runs=runs)
                self.assertEqual((shown["exitCode"], shown["frames"]), (0, frames))
                self.assertCanvasIs(headless_screen(frames, model, shipped("OBJ2.3DD")))

    def test_a_dropped_obj_model_is_imported_as_the_tool_imports_it(self):
        frames = 40
        self.open(f"?frames={frames}")
        self.ended()
        # Two files take the two slots in their order; one file the first, the second slot
        # keeping its model.
        self.drop([("tetra.3dd", TETRAHEDRON), ("cube.obj", CUBE)])
        shown = self.ended(runs=2)
        self.assertEqual((shown["exitCode"], shown["frames"]), (0, frames))
        self.assertCanvasIs(headless_screen(frames, TETRAHEDRON, tool_import(CUBE, "obj2")[2]))

        self.drop([("cube.obj", CUBE)])
        shown = self.ended(runs=3)
        self.assertEqual((shown["exitCode"], shown["frames"]), (0, frames))
        self.assertCanvasIs(headless_screen(frames, tool_import(CUBE, "obj1")[2],
                                            tool_import(CUBE, "obj2")[2]))

        # A model is kept whole, far beyond an object file's size: 180 kB of comments before
        # a cube with one corner moved, unlike the cube of OBJ2.
        large = b"# a comment line of a model written at length\n" * 4000 + \
            CUBE.replace(b"v 1 1 1", b"v 1 1 2")
        self.drop([("large-cube.obj", large)])
        shown = self.ended(runs=4)
        self.assertEqual((shown["exitCode"], shown["frames"]), (0, frames))
        self.assertCanvasIs(headless_screen(frames, tool_import(large, "obj1")[2],
                                            tool_import(CUBE, "obj2")[2]))

        # The demo does not run; the importer's report is the tool's.
        code, report, _ = tool_import(CUBE + b"f 1 2 9\n", "obj1", "bad-face.obj")
        self.assertEqual(code, 1)
        cases = [
            ("bad-face.obj", CUBE + b"f 1 2 9\n", report),
            ("ring.STL", b"solid ring\nendsolid ring\n",
             "wire3dd: ring.STL: the page reads Wavefront OBJ models only; wire3dd import reads"
             " this one\n"),
        ]
        for runs, (name, model, report) in enumerate(cases, start=5):
            with self.subTest(name):
                self.drop([(name, model)])
                shown = self.ended(runs=runs)
                # The cube of OBJ2 is imported all the same, and says so.
                self.assertEqual((shown["console"], shown["exitCode"]),
                                 (report + "cube.obj: 8 vertices, 12 edges, sized for obj2\n", None))
                self.assertEqual(self.ended_line(),
                                 "not run: a model could not be imported — press a key to run again")
                self.assertEqual(self.browser.run(
                    'return document.getElementById("status").textContent'),
                    f"OBJ1.3DD: {name}, not imported · OBJ2.3DD: cube.obj, imported")

    def test_a_model_too_large_for_an_object_file_is_fitted_as_the_tool_fits_it(self):
        # A terrain of 3 MB, far more edges than an object file holds: the page fits it in its
        # worker while the demo goes on, into the tool's object file byte for byte: the page's
        # C++ library is another than the tool's, and the fit's order may not depend on it.
        lines = []
        rows, columns = 180, 320
        for i in range(rows + 1):
            for j in range(columns):
                lines.append(f"v {i * 0.731:.6f} {j * 0.417:.6f} {((i * 7 + j * 3) % 11) * 0.1:.6f}")
        for i in range(rows):
            for j in range(columns - 1):
                a = i * columns + j + 1
                lines.append(f"f {a} {a + 1} {a + columns + 1} {a + columns}")
        model = ("\n".join(lines) + "\n").encode()
        self.assertGreater(len(model), 3 << 20)
        code, report, fitted = tool_import(model, "obj1", "terrain.obj", "--fit")
        self.assertEqual((code, report), (0, ""))

        self.open()
        before = self.running()["frames"]
        self.drop([("terrain.obj", model)])
        status = lambda: self.browser.run(  # noqa: E731
            'return document.getElementById("status").textContent')
        self.browser.wait_for(lambda s: "importing" in status(), "the import to begin")
        importing = self.browser.shown()["frames"]
        # The demo (and the page) go on while the worker imports.
        self.browser.wait_for(lambda s: s["frames"] >= importing + 25 or s["runs"] == 2,
                              "frames during the import")
        shown = self.browser.wait_for(lambda s: s["runs"] == 2 and s["state"] == "running",
                                      "the run with the fitted model", seconds=60)
        self.assertGreater(importing, before)
        made = shown["imported"][0].encode("latin-1")
        self.assertEqual(made, fitted)
        self.assertEqual(status(), "OBJ1.3DD: terrain.obj, imported · OBJ2.3DD: shipped")

        # A real model whose fit takes chords of the simplified surface, where the order of
        # the C++ library's hash tables once turned an edge round in the page.
        with open("/usr/share/assimp/models/OBJ/WusonOBJ.obj", "rb") as shipped:
            model = shipped.read()
        code, report, fitted = tool_import(model, "obj1", "WusonOBJ.obj", "--fit")
        self.assertEqual((code, report), (0, ""))
        self.drop([("WusonOBJ.obj", model)])
        shown = self.browser.wait_for(lambda s: s["runs"] == 3 and s["state"] == "running",
                                      "the run with the fitted model", seconds=60)
        self.assertEqual(shown["imported"][0].encode("latin-1"), fitted)

    def test_300_model_changes_leave_memory_flat(self):
        driver = self.browser.driver
        driver.set_script_timeout(300)
        # Each model is dropped while the demo runs, which ends that run and starts the next.
        self.open()
        self.running()
        changes = """
            const [count, data] = arguments, done = arguments[arguments.length - 1];
            const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
            const shown = window.wiredemo;
            (async () => {
              for (let i = 0; i < count; ++i) {
                const runs = shown.runs;
                const transfer = new DataTransfer();
                transfer.items.add(new File([bytes], "tetrahedron.3dd"));
                document.getElementById("screen").dispatchEvent(new DragEvent("drop",
                  {bubbles: true, cancelable: true, dataTransfer: transfer}));
                while (shown.runs !== runs + 1 || (shown.frames < 2 && shown.state !== "ended")) {
                  await new Promise((resolve) => setTimeout(resolve, 1));
                }
                if (shown.state !== "running") {
                  done(["run " + shown.runs, shown.state, document.getElementById("ended")
                    .textContent, shown.console]);
                  return;
                }
              }
              for (let i = 0; i < 3; ++i) {
                gc();
                await new Promise((resolve) => setTimeout(resolve, 100));
              }
              done([shown.runs, performance.memory.usedJSHeapSize]);
            })();"""
        encoded = base64.b64encode(TETRAHEDRON).decode()

        def measure(count):
            runs, heap = driver.execute_async_script(changes, count, encoded)[:2]
            return runs, heap, self.browser.renderer_kilobytes()

        runs, heap, renderer = measure(50)
        self.assertEqual(runs, 51)
        runs, heap_after, renderer_after = measure(250)
        self.assertEqual(runs, 301)
        # An instance left behind per run would cost about 2 MB each.
        self.assertLess(heap_after - heap, 4 << 20, "the JavaScript heap grew")
        self.assertLess(renderer_after - renderer, 64 << 10, "the renderer's memory grew (kB)")

    def test_files_that_are_not_what_their_names_say_are_named(self):
        # A folder is not listed (make serve answers 404), so a page stands for what is not a
        # model.
        self.open("?frames=5&obj1=index.html")
        self.ended()
        self.assertIn("OBJ1.3DD: none (a web page or a folder, not a model)", self.browser.run(
            'return document.getElementById("status").textContent'))

        # A text file named .3dd is not taken for an object file of nothing; a third file
        # has no place, and says so.
        self.drop([("cube.3dd", CUBE), ("tetra.3dd", TETRAHEDRON), ("third.3dd", TETRAHEDRON)])
        shown = self.ended(runs=2)
        self.assertEqual(shown["console"], "cube.3dd: not an object file: it is text; a Wavefront"
                         " OBJ model is imported when its name ends in .obj\n")
        self.assertEqual(self.ended_line(),
                         "not run: a file is not an object file — press a key to run again")
        self.assertEqual(self.browser.run('return document.getElementById("status").textContent'),
                         "OBJ1.3DD: cube.3dd, not an object file · OBJ2.3DD: tetra.3dd · "
                         "left out: third.3dd (two places only)")

        # The importer's report names the file as the user named it.
        self.drop([("modèle.obj", CUBE + b"f 1 2 9\n")])
        self.ended(runs=3)
        self.assertTrue(self.browser.run('return document.getElementById("console").textContent')
                        .startswith("wire3dd: modèle.obj:"))

    def test_a_linked_model_is_the_one_drawn(self):
        frames = 40
        self.site.put("large.3dd", TETRAHEDRON + bytes(1 << 20))
        self.open(f"?frames={frames}&obj2=large.3dd")
        shown = self.ended()
        self.assertEqual((shown["exitCode"], shown["frames"]), (0, frames))
        self.assertCanvasIs(headless_screen(frames, shipped("OBJ1.3DD"), TETRAHEDRON))

    def test_models_chosen_with_the_file_button_take_their_slots(self):
        folder = tempfile.mkdtemp(prefix="wiredemo-models-")
        try:
            # Named OBJ2.3DD, the model of too many vertices takes the second slot, and the
            # other file the first.
            paths = []
            for name, data in (("OBJ2.3DD", records([41])), ("tetra.3dd", TETRAHEDRON)):
                paths.append(os.path.join(folder, name))
                with open(paths[-1], "wb") as out:
                    out.write(data)
            self.open("?frames=5")
            self.ended()
            self.browser.driver.find_element("id", "files").send_keys("\n".join(paths))
            shown = self.ended(runs=2)
            self.assertEqual((shown["console"], shown["exitCode"]), ("\nI/O error #140", 1))
            self.assertEqual(self.browser.run(
                'return document.getElementById("status").textContent'),
                "OBJ1.3DD: tetra.3dd · OBJ2.3DD: OBJ2.3DD")

            # A model file is imported, whatever the case of its extension.
            paths = [os.path.join(folder, "Cube.OBJ"), os.path.join(folder, "tetra.3dd")]
            with open(paths[0], "wb") as out:
                out.write(CUBE)
            self.browser.driver.find_element("id", "files").send_keys("\n".join(paths))
            shown = self.ended(runs=3)
            self.assertEqual((shown["console"], shown["exitCode"]), ("", 0))
            self.assertEqual(self.browser.run(
                'return document.getElementById("status").textContent'),
                "OBJ1.3DD: Cube.OBJ, imported · OBJ2.3DD: tetra.3dd")
        finally:
            shutil.rmtree(folder, ignore_errors=True)


class ServeTest(unittest.TestCase):
    SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web", "serve.py")

    def test_serve_refuses_a_port_in_use_and_bad_usage(self):
        import socket

        with socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            port = str(taken.getsockname()[1])
            cases = [
                ([webharness.page_folder(), port], 1,
                 f"serve: cannot listen on 127.0.0.1:{port}: Address already in use"
                 " (choose another with WEB_PORT=...)\n"),
                ([webharness.page_folder(), "eighty"], 2, "Usage: web/serve.py FOLDER [PORT]"),
                ([], 2, "Usage: web/serve.py FOLDER [PORT]"),
                ([webharness.page_folder(), "99999"], 2,
                 "serve: the port is a number from 0 to 65535, not 99999\n"),
                (["no-such-folder", "0"], 1,
                 "serve: there is no folder no-such-folder to serve (make web builds the page)\n"),
            ]
            for arguments, code, message in cases:
                with self.subTest(arguments=arguments):
                    done = subprocess.run([sys.executable, self.SERVE, *arguments], input="",
                                          capture_output=True, text=True, timeout=30)
                    self.assertEqual((done.returncode, done.stdout), (code, ""))
                    self.assertIn(message, done.stderr)
                    self.assertEqual(done.stderr.count("\n"), 1, done.stderr)

    def test_serve_prints_its_address_and_serves_the_page_there(self):
        import urllib.request

        server = subprocess.Popen(
            [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                          "web", "serve.py"), webharness.page_folder(), "0"],
            stdout=subprocess.PIPE, text=True)
        try:
            line = server.stdout.readline()
            self.assertRegex(line, r"^The demo is at http://127\.0\.0\.1:[0-9]+/ \(Ctrl\+C stops")
            address = line.split()[4]
            with urllib.request.urlopen(address) as page:
                self.assertIn(b'<script src="wiredemo.js">', page.read())
            with urllib.request.urlopen(address + "wiredemo.wasm") as module:
                self.assertEqual(module.headers["Content-Type"], "application/wasm")
        finally:
            server.terminate()
            server.wait()

    def test_serve_sends_the_pages_policy_as_a_header_and_lists_no_folder(self):
        import tempfile
        import urllib.error
        import urllib.request

        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as page:
                page.write('<meta http-equiv="Content-Security-Policy" content="default-src'
                           " 'none'; img-src 'self'\">\n")
            os.mkdir(os.path.join(folder, "models"))
            with open(os.path.join(folder, "models", "secret.3dd"), "w", encoding="utf-8"):
                pass
            server = subprocess.Popen([sys.executable, self.SERVE, folder, "0"],
                                      stdout=subprocess.PIPE, text=True)
            try:
                address = server.stdout.readline().split()[4]
                with urllib.request.urlopen(address) as answer:
                    self.assertEqual(answer.headers["Content-Security-Policy"],
                                     "default-src 'none'; img-src 'self'; frame-ancestors 'none'")
                for listing in ("models/", "models"):
                    with self.subTest(listing=listing):
                        with self.assertRaises(urllib.error.HTTPError) as refused:
                            urllib.request.urlopen(address + listing)
                        self.assertEqual(refused.exception.code, 404)
                        self.assertNotIn(b"secret", refused.exception.read())
                with urllib.request.urlopen(address + "models/secret.3dd") as named:
                    self.assertEqual(named.status, 200)
            finally:
                server.terminate()
                server.wait()


def main():
    try:
        webharness.page_folder()
    except webharness.PageMissing as missing:
        if shutil.which("emcc") is None:
            print(f"SKIPPED: {missing}: Emscripten is not installed here (scripts/deps web)")
            return webharness.SKIP
        print(f"FAILED: {missing}: run make web")
        return 1
    program = unittest.main(exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
