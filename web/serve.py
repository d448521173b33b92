#!/usr/bin/env python3
"""Serves the built page on this machine only (make serve).

Usage: web/serve.py FOLDER [PORT]   (PORT 0 takes any free one)
"""
import functools
import http.server
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    # Browsers compile a module while it downloads only when it is served as application/wasm.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}


def main(arguments):
    if len(arguments) not in (1, 2) or (len(arguments) == 2 and not arguments[1].isdigit()):
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    folder = arguments[0]
    port = int(arguments[1]) if len(arguments) == 2 else 8000
    handler = functools.partial(PageHandler, directory=folder)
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
