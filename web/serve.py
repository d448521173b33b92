#!/usr/bin/env python3
"""Serves the built page on this machine only (make serve).

Usage: web/serve.py FOLDER [PORT]   (PORT 0 takes any free one)
"""
import functools
import http
import http.server
import os
import re
import sys

POLICY_TAG = re.compile(r'<meta\s+http-equiv="Content-Security-Policy"\s+content="([^"]*)"', re.I)


def page_policy(folder):
    """The page's own policy, from its <meta> tag, and what only a header can say: that no
    other page may show it in a frame."""
    try:
        with open(os.path.join(folder, "index.html"), encoding="utf-8") as page:
            found = POLICY_TAG.search(page.read())
    except (OSError, UnicodeDecodeError):
        found = None
    policy = found.group(1).strip().rstrip(";") if found else "default-src 'self'"
    return policy + "; frame-ancestors 'none'"


class PageHandler(http.server.SimpleHTTPRequestHandler):
    # Browsers compile a module while it downloads only when it is served as application/wasm.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def __init__(self, *args, policy=None, **kwargs):
        # Read from the page itself when not given, so a handler made for another folder
        # sends that page's own.
        self.policy = policy or page_policy(kwargs.get("directory") or os.getcwd())
        super().__init__(*args, **kwargs)

    def end_headers(self):
        self.send_header("Content-Security-Policy", self.policy)
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    # The page's files are served by their names; what else a folder holds is not shown.
    def list_directory(self, path):
        self.send_error(http.HTTPStatus.NOT_FOUND, "No such page")
        return None


def main(arguments):
    if len(arguments) not in (1, 2) or (len(arguments) == 2 and not arguments[1].isdigit()):
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    folder = arguments[0]
    port = int(arguments[1]) if len(arguments) == 2 else 8000
    if port > 65535:
        print(f"serve: the port is a number from 0 to 65535, not {port}", file=sys.stderr)
        return 2
    if not os.path.isdir(folder):
        print(f"serve: there is no folder {folder} to serve (make web builds the page)",
              file=sys.stderr)
        return 1
    handler = functools.partial(PageHandler, directory=folder, policy=page_policy(folder))
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as error:
        print(f"serve: cannot listen on 127.0.0.1:{port}: {error.strerror}"
              " (choose another with WEB_PORT=...)", file=sys.stderr)
        return 1
    print(f"The demo is at http://127.0.0.1:{server.server_port}/ (Ctrl+C stops the server)",
          flush=True)
    with server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
