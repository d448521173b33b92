#!/usr/bin/env python3
"""The page as one file that opens from disk (make web-single): index.html with the script
inside it and the program's module inside the script, as base64; the importer's worker script
and its module likewise, started from a blob when a model is given.

Usage: web/single.py PAGE_FOLDER OUTPUT_HTML
"""
import base64
import hashlib
import json
import os
import re
import sys


def script_hash(body):
    return "'sha256-" + base64.b64encode(hashlib.sha256(body.encode()).digest()).decode() + "'"


def main(arguments):
    if len(arguments) != 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    folder, output = arguments
    with open(os.path.join(folder, "index.html"), encoding="utf-8") as f:
        page = f.read()
    with open(os.path.join(folder, "wiredemo.js"), encoding="utf-8") as f:
        script = f.read()
    with open(os.path.join(folder, "wiredemo.wasm"), "rb") as f:
        program = base64.b64encode(f.read()).decode()
    with open(os.path.join(folder, "wiredemo-import.js"), encoding="utf-8") as f:
        importer = f.read()
    with open(os.path.join(folder, "wiredemo-import.wasm"), "rb") as f:
        importer_program = base64.b64encode(f.read()).decode()

    # JSON's escapes keep "</script" out of the string, which would end the script early.
    importer_text = json.dumps(importer).replace("</", "<\\/")
    carried = (f'window.wiredemoProgram = "{program}";\n'
               f'window.wiredemoImporter = {{script: {importer_text}, '
               f'program: "{importer_program}"}};')
    # Nothing ends the inline script early: the module is base64, and the script's own text
    # has no closing tag in it.
    assert "</script" not in script.lower()
    tag = '<script src="wiredemo.js"></script>'
    preload = re.compile(r'<link rel="preload" href="wiredemo\.wasm"[^>]*>\n?')
    if tag not in page or not preload.search(page):
        print(f"single: {folder}/index.html is not the page this script knows", file=sys.stderr)
        return 1
    page = preload.sub("", page)
    page = page.replace(tag, f"<script>{carried}</script>\n<script>{script}</script>")
    # The inline scripts are allowed by their hashes, and nothing else is.
    page = page.replace("script-src 'self'",
                        f"script-src {script_hash(carried)} {script_hash(script)}")
    page = page.replace("worker-src 'self'", "worker-src blob:")
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    temporary = output + ".part"
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(temporary, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
