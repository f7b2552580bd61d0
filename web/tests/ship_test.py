#!/usr/bin/env python3
"""web/ship.py on a small stand-in program: the served folder holds one
release, its service worker names exactly the release's files, every twin
unpacks to its file, the release's name follows every byte shipped and only
them, and the one-file page carries everything inside and names nothing
beside it. Needs no Emscripten."""
import base64
import gzip
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

WEB = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SHIP = os.path.join(WEB, "ship.py")
# A program whose text the HTML parser would end early if it were inlined as it is.
PROGRAM = b'var Module = {};\nconsole.log("</script><script>alert(1)</script>");\n' + b"// padding\n" * 200
WASM = b"\0asm\1\0\0\0" + bytes(range(256)) * 8


def page_source():
    with open(os.path.join(WEB, "index.html"), encoding="utf-8") as f:
        return f.read()


class ShipTest(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp()
        self.program = os.path.join(self.top, "program")
        os.makedirs(self.program)
        self.write("program/orventila.js", PROGRAM)
        self.write("program/orventila.wasm", WASM)

    def tearDown(self):
        shutil.rmtree(self.top)

    def write(self, name, data):
        with open(os.path.join(self.top, name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(os.path.join(self.top, name), "rb") as f:
            return f.read()

    def ship(self, index=None, check=True):
        args = [sys.executable, SHIP, self.program, os.path.join(self.top, "page"), os.path.join(self.top, "one.html")]
        if index is not None:
            self.write("index.in", index.encode())
            args += ["--index", os.path.join(self.top, "index.in")]
        run = subprocess.run(args, capture_output=True, text=True)
        if check:
            self.assertEqual(run.returncode, 0, run.stderr)
        return run

    def release(self):
        names = [n for n in os.listdir(os.path.join(self.top, "page")) if re.fullmatch(r"[0-9a-f]{16}", n)]
        self.assertEqual(len(names), 1, names)
        return names[0]

    def test_served_folder(self):
        self.ship()
        release = self.release()
        page = os.path.join(self.top, "page")
        shipped = sorted(os.path.relpath(os.path.join(d, n), page) for d, _, ns in os.walk(page) for n in ns
                         if not n.endswith((".gz", ".br")))
        worker = self.read("page/sw.js").decode()
        self.assertIn(f'const RELEASE = "{release}";', worker)
        listed = json.loads(re.search(r"const FILES = (\[.*\]);", worker).group(1))
        self.assertEqual(sorted(listed + ["sw.js"]), shipped)
        self.assertEqual(self.read(f"page/{release}/orventila.wasm"), WASM)
        # The page and the manifest name the release's files.
        index = self.read("page/index.html").decode()
        self.assertIn(f'<script src="{release}/orventila.js"></script>', index)
        for icon in json.loads(self.read("page/orventila.webmanifest"))["icons"]:
            self.assertTrue(os.path.isfile(os.path.join(page, icon["src"])), icon)
        for value in re.findall(r'(?:src|href)="([^"]*)"', index):
            self.assertTrue(os.path.isfile(os.path.join(page, value)), value)
        # Every twin unpacks to its file; the program has both.
        brotli = shutil.which("brotli")
        twins = [os.path.join(d, n) for d, _, ns in os.walk(page) for n in ns if n.endswith((".gz", ".br"))]
        self.assertIn(os.path.join(page, release, "orventila.js.gz"), twins)
        if brotli:
            self.assertIn(os.path.join(page, release, "orventila.js.br"), twins)
        for twin in twins:
            with self.subTest(twin=twin):
                with open(twin, "rb") as f:
                    packed = f.read()
                unpacked = gzip.decompress(packed) if twin.endswith(".gz") else \
                    subprocess.run([brotli, "-d", "-c", twin], check=True, capture_output=True).stdout
                with open(twin[:-3], "rb") as f:
                    self.assertEqual(unpacked, f.read())
                self.assertLess(len(packed), len(unpacked))

    def test_release_name_follows_the_bytes_shipped(self):
        self.ship()
        first = self.release()
        before = {n: self.read(f"page/{n}") for n in ("index.html", "sw.js", f"{first}/orventila.js.gz")}
        self.ship()
        self.assertEqual(self.release(), first)
        self.assertEqual({n: self.read(f"page/{n}") for n in before}, before)
        seen = {first}
        for change in ["wasm", "index"]:
            with self.subTest(change=change):
                if change == "wasm":
                    self.write("program/orventila.wasm", WASM + b"\0")
                    self.ship()
                else:
                    self.ship(index=page_source().replace("</body>", "<!-- next -->\n</body>"))
                self.assertNotIn(self.release(), seen)
                seen.add(self.release())
                # The old release is gone from the folder.
                self.assertEqual(len([n for n in os.listdir(os.path.join(self.top, "page")) if len(n) == 16]), 1)

    def test_one_file_page(self):
        self.ship()
        html = self.read("one.html").decode()
        self.assertEqual([v for v in re.findall(r'(?:src|href)="([^"]*)"', html) if not v.startswith("data:")], [])
        self.assertNotIn("serviceWorker", html)
        self.assertNotIn("webmanifest", html)
        # The program ends where it ends: its "</script>" texts are escaped.
        scripts = re.findall(r"<script>(.*?)</script>", html, flags=re.DOTALL)
        self.assertEqual(len(scripts), 2)
        self.assertEqual(scripts[1].replace("<\\/script", "</script"), PROGRAM.decode())
        wasm = re.search(r'window\.ORVENTILA_WASM_BASE64="([^"]*)"', scripts[0]).group(1)
        self.assertEqual(base64.b64decode(wasm), WASM)
        files = json.loads(re.search(r"window\.ORVENTILA_FILES_BASE64=(\{.*\});", scripts[0]).group(1))
        for name in ("poursol.wav", "pourliq.wav"):
            with open(os.path.join(WEB, "..", "resources", name), "rb") as f:
                self.assertEqual(base64.b64decode(files[name]), f.read())

    def test_refusals(self):
        for name, index in [
            ("a file that is not shipped", page_source().replace('href="orventila_32.png"', 'href="missing.png"')),
            ("two program scripts", page_source().replace("</body>", '<script src="orventila.js"></script>\n</body>')),
        ]:
            with self.subTest(name=name):
                run = self.ship(index=index, check=False)
                self.assertNotEqual(run.returncode, 0)
                self.assertTrue(run.stderr.startswith("ship.py: "), run.stderr)
                self.assertNotIn("Traceback", run.stderr)
        self.write("program/orventila.js", b"var a = 1 <!-- 2;\n")
        run = self.ship(check=False)
        self.assertIn("cannot be inlined", run.stderr)


if __name__ == "__main__":
    unittest.main()
