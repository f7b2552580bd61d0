#!/usr/bin/env python3
"""Makes the laboratory's two web editions from the program Emscripten built.

Usage: web/ship.py PROGRAM_DIR PAGE_DIR SINGLE_FILE [--index HTML]

PAGE_DIR, the folder for web servers: index.html, the service worker sw.js
and the web manifest at its top, which browsers must ask for afresh; every
other file in a folder named after the release (a hash of everything
shipped), which a server may let browsers keep for good. Beside each file
that compresses lie its .gz and, when Debian's brotli program is installed,
its .br twin, made here once rather than by the server at each request.

SINGLE_FILE, one self-contained page (the program, its sounds and its icon
inside) that works opened from a disk, a USB stick or an e-mail, where a
browser fetches nothing beside it.

PROGRAM_DIR holds orventila.js (page.js inside) and orventila.wasm; the
page, the manifest and the service worker come from web/, the sounds and
icons from resources/. --index names another page to ship (for tests).
"""
import argparse
import base64
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

WEB = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(WEB)
PROGRAM = ["orventila.js", "orventila.wasm"]
SOUNDS = ["poursol.wav", "pourliq.wav"]
ICONS = ["orventila_32.png", "orventila_128.png", "orventila_256.png", "orventila.svg"]
MANIFEST = "orventila.webmanifest"
WORKER = "sw.js"
MEDIA_TYPES = {".png": "image/png", ".svg": "image/svg+xml"}
# Pictures are compressed already; a twin of anything else is kept when it is smaller.
NOT_COMPRESSED = {".png"}
RELEASE_LENGTH = 16


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def release_of(parts):
    """The release's name: a hash of every name and byte shipped."""
    digest = hashlib.sha256()
    for name, data in sorted(parts.items()):
        digest.update(name.encode() + b"\0" + hashlib.sha256(data).digest())
    return digest.hexdigest()[:RELEASE_LENGTH]


def is_local(value):
    """Whether a src or href value names a file beside the page."""
    return not re.match(r"[a-z]+:|#|/", value)


def local_references(html):
    return [m.group(2) for m in re.finditer(r'\b(src|href)="([^"]*)"', html) if is_local(m.group(2))]


def served_page(html, release, files):
    for name in local_references(html):
        if name not in files and name != MANIFEST:
            sys.exit(f"ship.py: the page names {name}, which is not shipped")
    return re.sub(r'\b(src|href)="([^"]*)"',
                  lambda m: f'{m.group(1)}="{release}/{m.group(2)}"' if m.group(2) in files else m.group(0), html)


def inline_script(code):
    # The HTML parser ends a script at "</script" and treats "<!--" specially;
    # neither can occur outside a string or comment of the program.
    if "<!--" in code:
        sys.exit("ship.py: the program holds \"<!--\", which cannot be inlined")
    return "<script>" + re.sub(r"</(script)", r"<\\/\1", code, flags=re.IGNORECASE) + "</script>"


def single_page(html, files):
    """The page with everything inside: pictures as data: addresses, the
    program as an inline script, the wasm and sounds in base64 for page.js.
    What only a served page can use (the manifest, the service worker) is left out."""
    html = re.sub(r'<link [^>]*\bdata-served\b[^>]*>\n?', "", html)
    html = re.sub(r"<script data-served>.*?</script>\n?", "", html, flags=re.DOTALL)

    def picture(m):
        name = m.group(2)
        if not is_local(name) or name.endswith(".js"):
            return m.group(0)
        if name not in files:
            sys.exit(f"ship.py: the page names {name}, which is not shipped")
        kind = MEDIA_TYPES[os.path.splitext(name)[1]]
        return f'{m.group(1)}="data:{kind};base64,{base64.b64encode(files[name]).decode()}"'
    html = re.sub(r'\b(src|href)="([^"]*)"', picture, html)

    data = ("window.ORVENTILA_WASM_BASE64=" + json.dumps(base64.b64encode(files["orventila.wasm"]).decode())
            + ";\nwindow.ORVENTILA_FILES_BASE64="
            + json.dumps({name: base64.b64encode(files[name]).decode() for name in SOUNDS}) + ";")
    parts = re.split(r'<script src="([^"]+)"></script>', html)
    if len(parts) != 3 or parts[1] not in files:
        sys.exit("ship.py: the page must load one program script, and a shipped one")
    return parts[0] + inline_script(data) + "\n" + inline_script(files[parts[1]].decode()) + parts[2]


def manifest_of(text, release):
    manifest = json.loads(text)
    for icon in manifest["icons"]:
        icon["src"] = f"{release}/{icon['src']}"
    return json.dumps(manifest, ensure_ascii=False, indent=1).encode()


def worker_of(text, release, names):
    for token in ("@RELEASE@", "@FILES@"):
        if text.count(token) != 1:
            sys.exit(f"ship.py: {WORKER} must hold {token} once")
    files = ["index.html", MANIFEST] + [f"{release}/{name}" for name in names]
    return text.replace("@RELEASE@", json.dumps(release)).replace("@FILES@", json.dumps(files)).encode()


def compress(path, brotli):
    """Writes path's .gz and .br twins where they are smaller than it."""
    data = read(path)
    twins = {".gz": gzip.compress(data, 9, mtime=0)}
    if brotli:
        twins[".br"] = subprocess.run([brotli, "-q", "11", "-c", path], check=True, capture_output=True).stdout
    for suffix, packed in twins.items():
        if len(packed) < len(data):
            write(path + suffix, packed)


def main():
    parser = argparse.ArgumentParser(description="Makes the served folder and the one-file page.")
    parser.add_argument("program")
    parser.add_argument("page")
    parser.add_argument("single")
    parser.add_argument("--index", default=os.path.join(WEB, "index.html"))
    args = parser.parse_args()

    files = {name: read(os.path.join(args.program, name)) for name in PROGRAM}
    files.update({name: read(os.path.join(TOP, "resources", name)) for name in SOUNDS})
    files.update({name: read(os.path.join(TOP, "resources", "icon", name)) for name in ICONS})
    html = read(args.index).decode()
    manifest_text = read(os.path.join(WEB, MANIFEST)).decode()
    worker_text = read(os.path.join(WEB, WORKER)).decode()
    release = release_of({**files, "index.html": html.encode(), MANIFEST: manifest_text.encode(),
                          WORKER: worker_text.encode()})

    # The folder is made afresh beside the old one and then put in its place,
    # so that a server never serves half of a release.
    page = os.path.abspath(args.page)
    fresh = page + ".new"
    shutil.rmtree(fresh, ignore_errors=True)
    os.makedirs(os.path.join(fresh, release))
    for name, data in files.items():
        write(os.path.join(fresh, release, name), data)
    write(os.path.join(fresh, "index.html"), served_page(html, release, files).encode())
    write(os.path.join(fresh, MANIFEST), manifest_of(manifest_text, release))
    write(os.path.join(fresh, WORKER), worker_of(worker_text, release, list(files)))
    brotli = shutil.which("brotli")
    for folder, _, names in os.walk(fresh):
        for name in names:
            if os.path.splitext(name)[1] not in NOT_COMPRESSED:
                compress(os.path.join(folder, name), brotli)
    old = page + ".old"
    shutil.rmtree(old, ignore_errors=True)
    if os.path.exists(page):
        os.rename(page, old)
    os.rename(fresh, page)
    shutil.rmtree(old, ignore_errors=True)

    single = os.path.abspath(args.single)
    write(single + ".new", single_page(html, files).encode())
    os.replace(single + ".new", single)


if __name__ == "__main__":
    main()
