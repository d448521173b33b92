"""The page served from 127.0.0.1 and opened in Debian's headless Chromium through its
chromedriver, for the page's tests and its benchmark. Nothing is downloaded: the browser and its
driver are found on the path (or named by WIREDEMO_CHROMIUM and WIREDEMO_CHROMEDRIVER).
"""
import base64
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "web"))
import serve  # noqa: E402  the handler of make serve

PAGE_FILES = ("index.html", "wiredemo.js", "wiredemo.wasm", "sw.js", "wiredemo-import.js",
              "wiredemo-import.wasm")
SKIP = 77  # ctest's SKIP_RETURN_CODE for the page's tests


class PageMissing(Exception):
    pass


def single_page():
    """The single-file page (make web-single), or PageMissing saying why it is not there."""
    path = os.environ.get("WIREDEMO_WEB_SINGLE", "")
    if path and os.path.isfile(path):
        return path
    raise PageMissing(f"the single-file page is not built at {path or '(WIREDEMO_WEB_SINGLE is not set)'}")


def page_folder():
    """The built page, or PageMissing saying why it is not there."""
    folder = os.environ.get("WIREDEMO_WEB_PAGE", "")
    if folder and all(os.path.isfile(os.path.join(folder, name)) for name in PAGE_FILES):
        return folder
    raise PageMissing(f"the page is not built in {folder or '(WIREDEMO_WEB_PAGE is not set)'}")


class Site:
    """A folder of its own served on 127.0.0.1: the page's files and whatever a test puts
    beside them. Keeps the paths it was asked for."""

    def __init__(self, page):
        self.folder = tempfile.mkdtemp(prefix="wiredemo-site-")
        for name in PAGE_FILES:
            shutil.copy(os.path.join(page, name), self.folder)
        self.requests = []
        site = self

        class Handler(serve.PageHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                site.requests.append(self.path)
                super().do_GET()

        handler = functools.partial(Handler, directory=self.folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path="index.html"):
        return f"http://127.0.0.1:{self.server.server_port}/{path}"

    def put(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as out:
            out.write(data)

    def close(self):
        self.server.shutdown()
        self.server.server_close()
        shutil.rmtree(self.folder, ignore_errors=True)


def find_program(setting, names):
    chosen = os.environ.get(setting)
    if chosen:
        return chosen
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    raise FileNotFoundError(f"none of {', '.join(names)} on the path (or set {setting})")


class Browser:
    """Headless Chromium in a profile of its own, driven through Selenium."""

    def __init__(self, width=1280, height=900):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service

        self.profile = tempfile.mkdtemp(prefix="wiredemo-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = find_program("WIREDEMO_CHROMIUM", ["chromium", "chromium-browser"])
        arguments = ["--headless=new", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--disable-quic", "--user-data-dir=" + self.profile,
                     # gc() for the tests that measure memory once the garbage is gone
                     "--js-flags=--expose-gc",
                     f"--window-size={width},{height}"]
        if os.geteuid() == 0:
            arguments.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        for argument in arguments:
            options.add_argument(argument)
        driver = find_program("WIREDEMO_CHROMEDRIVER", ["chromedriver"])
        # The driver's own output goes to a file in the profile, not to the null device that
        # Selenium would give it.
        self.driver_log = open(os.path.join(self.profile, "chromedriver.log"), "wb")
        try:
            self.driver = webdriver.Chrome(service=Service(driver, log_file=self.driver_log),
                                           options=options)
        except Exception:
            self.driver_log.close()
            shutil.rmtree(self.profile, ignore_errors=True)
            raise

    def open(self, url):
        self.driver.get(url)

    def run(self, script, *args):
        return self.driver.execute_script(script, *args)

    def shown(self):
        """What the page shows of its runs (window.wiredemo)."""
        return self.run("return Object.assign({}, window.wiredemo)")

    def wait_for(self, condition, what, seconds=20):
        deadline = time.monotonic() + seconds
        while True:
            shown = self.shown()
            if shown and condition(shown):
                return shown
            if time.monotonic() > deadline:
                raise AssertionError(f"waited {seconds} s for {what}; the page shows {shown}")
            time.sleep(0.02)

    def canvas_pixels(self):
        """The canvas's 640 x 480 pixels as RGBA bytes."""
        encoded = self.run("""
            const canvas = document.getElementById("canvas");
            const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
            let text = "";
            for (let i = 0; i < data.length; i += 0x8000) {
              text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
            }
            return btoa(text);""")
        return base64.b64decode(encoded)

    def renderer_kilobytes(self):
        """The resident memory of the browser's renderer processes, in kB."""
        total = 0
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    line = f.read()
                if self.profile.encode() not in line or b"--type=renderer" not in line:
                    continue
                with open(f"/proc/{pid}/status") as f:
                    total += next(int(l.split()[1]) for l in f if l.startswith("VmRSS:"))
            except (OSError, StopIteration):
                continue
        return total

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.driver_log.close()
            shutil.rmtree(self.profile, ignore_errors=True)


def virtual_time_screenshot(url, budget_ms=5000, limit_s=60, size=(1280, 900)):
    """Seconds a headless screenshot of the page takes after budget_ms of virtual time, or None
    when it does not complete within limit_s (a page that never goes idle keeps virtual time
    from advancing)."""
    chromium = find_program("WIREDEMO_CHROMIUM", ["chromium", "chromium-browser"])
    profile = tempfile.mkdtemp(prefix="wiredemo-virtual-")
    shot = os.path.join(profile, "shot.png")
    arguments = [chromium, "--headless=new", "--disable-gpu", "--no-first-run",
                 "--user-data-dir=" + profile, f"--window-size={size[0]},{size[1]}",
                 f"--virtual-time-budget={budget_ms}", "--screenshot=" + shot, url]
    if os.geteuid() == 0:
        arguments.insert(1, "--no-sandbox")
    start = time.monotonic()
    try:
        with subprocess.Popen(arguments, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True) as browser:
            try:
                browser.wait(limit_s)
            except subprocess.TimeoutExpired:
                os.killpg(browser.pid, 9)
                browser.wait()
                return None
        return time.monotonic() - start if os.path.getsize(shot) > 0 else None
    except OSError:
        return None
    finally:
        shutil.rmtree(profile, ignore_errors=True)
