#!/usr/bin/env python3
"""web/serve.py under connections that misbehave, on loopback only: silent
and half-sent connections are closed after the timeout, only so many are
served at once, a normal request is still answered, and paths no file can
have are refused with 400. A folder laid out as web/ship.py makes it: the
compressed twins by Accept-Encoding, cache headers, HTTP/1.1 with
keep-alive, no listings, nothing outside the folder. Errors on one line, and
the addresses other computers type. Needs only a folder to serve, not the page."""
import http.client
import json
import os
import re
import shutil
import select
import socket
import subprocess
import sys
import tempfile
import time
import unittest

SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "serve.py")
TIMEOUT = 1.0          # seconds a connection may stay silent, given to serve.py
MAX_CONNECTIONS = 8    # connections served at once, given to serve.py
FLOOD = 40             # misbehaving connections opened at once
# What the misbehaving connections send before falling silent.
HALF_SENT = [b"", b"GE", b"GET / HTTP/1.1\r\n", b"GET /index.html HTTP/1.1\r\nHost: localhost\r\n"]
SLACK = 10.0           # for a machine busy with other tests
# The misbehaving connections are served in waves of MAX_CONNECTIONS, each
# ending when they time out; a request after them waits for all.
WAVES = -(-FLOOD // MAX_CONNECTIONS)


def threads_of(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("Threads:"):
                return int(line.split()[1])
    raise AssertionError("no thread count")


class ServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        with open(os.path.join(cls.folder.name, "index.html"), "w") as page:
            page.write("<!doctype html><title>lab</title>")
        with open(os.path.join(cls.folder.name, "lab.wasm"), "wb") as program:
            program.write(b"\0asm\1\0\0\0")
        cls.stderr = tempfile.TemporaryFile()
        cls.server = subprocess.Popen(
            [sys.executable, SERVE, cls.folder.name, "--port", "0", "--timeout", str(TIMEOUT),
             "--max-connections", str(MAX_CONNECTIONS)],
            stdout=subprocess.PIPE, stderr=cls.stderr, text=True)
        address = cls.server.stdout.readline().strip()
        if not address.startswith("http://localhost:"):
            cls.tearDownClass()
            raise AssertionError(f"serve.py printed {address!r}")
        cls.port = int(address.rstrip("/").rsplit(":", 1)[1])

    @classmethod
    def tearDownClass(cls):
        cls.server.kill()
        cls.server.wait()
        cls.server.stdout.close()
        cls.stderr.close()
        cls.folder.cleanup()

    def get(self, path, timeout=WAVES * TIMEOUT + SLACK):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            connection.request("GET", path)
            response = connection.getresponse()
            return response.status, response.getheader("Content-Type"), response.read()
        finally:
            connection.close()

    def server_errors(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")

    def test_silent_and_half_sent_connections_are_closed_while_a_request_is_answered(self):
        flood = []
        try:
            for i in range(FLOOD):
                connection = socket.create_connection(("127.0.0.1", self.port), timeout=SLACK)
                connection.sendall(HALF_SENT[i % len(HALF_SENT)])
                flood.append(connection)
            opened = time.monotonic()
            time.sleep(TIMEOUT / 4)
            # One thread per connection served, and no more of those than the bound.
            self.assertLessEqual(threads_of(self.server.pid), MAX_CONNECTIONS + 1)

            # Served once the connections before it have timed out.
            status, kind, body = self.get("/lab.wasm")
            self.assertEqual((status, kind, body), (200, "application/wasm", b"\0asm\1\0\0\0"))

            # Every connection ends by the time the last wave of them has timed out.
            deadline = opened + WAVES * TIMEOUT + SLACK
            open_ones = list(flood)
            while open_ones and time.monotonic() < deadline:
                ready, _, _ = select.select(open_ones, [], [], deadline - time.monotonic())
                for connection in ready:
                    try:
                        data = connection.recv(4096)
                    except ConnectionResetError:
                        data = b""
                    if not data:
                        open_ones.remove(connection)
            self.assertEqual(len(open_ones), 0, f"{len(open_ones)} of {FLOOD} connections still open")
        finally:
            for connection in flood:
                connection.close()
        self.assertEqual(self.get("/")[0], 200)
        self.assertIsNone(self.server.poll())

    def test_paths_no_file_can_have_are_refused(self):
        for path, expected in [("/%00", 400), ("/index.html%00", 400), ("/%00/index.html", 400),
                               ("/a%00b.html?x=1", 400), ("/%ff", 404), ("/%c0%80", 404),
                               ("/missing.html", 404), ("/index.html", 200)]:
            with self.subTest(path=path):
                self.assertEqual(self.get(path)[0], expected)
        self.assertNotIn("Traceback", self.server_errors())
        self.assertIsNone(self.server.poll())


RELEASE = "0123456789abcdef"
# name -> contents of the fixture's files; twins hold a marker, not real
# compressed bytes, as the server only picks among files.
FOLDER = {
    "index.html": b"<!doctype html><title>lab</title>",
    "index.html.gz": b"GZ index",
    "sw.js": b"// worker",
    "orventila.webmanifest": b"{}",
    f"{RELEASE}/orventila.js": b"// program" * 100,
    f"{RELEASE}/orventila.js.gz": b"GZ program",
    f"{RELEASE}/orventila.js.br": b"BR program",
    f"{RELEASE}/orventila.wasm": b"\0asm\1\0\0\0",
    f"{RELEASE}/orventila.wasm.gz": b"GZ wasm",
    f"{RELEASE}/icon.png": b"\x89PNG",
    "stale.js": b"// changed after its twin was made",
    "stale.js.gz": b"GZ stale",
    "bare/note.txt": b"a folder without a page",
    "lesson/index.html": b"<!doctype html><title>lesson</title>",
}
OUTSIDE = {"secret.txt": b"not for the web", "elsewhere/index.html": b"<!doctype html><title>other</title>"}
# name -> where a symbolic link in the folder leads, from the folder.
LINKS = {"link-out.txt": "../secret.txt", "folder-out": "../elsewhere", "link-in.html": "index.html"}


def make_folder(top):
    """The fixture's folder in top/page, with files and a folder beside it."""
    for name, data in {**{f"page/{n}": d for n, d in FOLDER.items()}, **OUTSIDE}.items():
        os.makedirs(os.path.dirname(os.path.join(top, name)), exist_ok=True)
        with open(os.path.join(top, name), "wb") as f:
            f.write(data)
    for name, target in LINKS.items():
        os.symlink(target, os.path.join(top, "page", name))
    # The stale twin is older than its file.
    os.utime(os.path.join(top, "page", "stale.js.gz"), (1e9, 1e9))
    return os.path.join(top, "page")


def start(folder, *args):
    """serve.py on folder; returns the process and the lines it printed first."""
    server = subprocess.Popen([sys.executable, SERVE, folder, "--port", "0", *args],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    first = server.stdout.readline().strip()
    return server, first


def stop(server):
    server.kill()
    server.wait()
    errors = server.stderr.read()
    server.stdout.close()
    server.stderr.close()
    return errors


class FolderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.top = tempfile.TemporaryDirectory()
        cls.server, first = start(make_folder(cls.top.name), "--timeout", "5", "--max-connections", "2")
        cls.port = int(first.rstrip("/").rsplit(":", 1)[1])

    @classmethod
    def tearDownClass(cls):
        errors = stop(cls.server)
        cls.top.cleanup()
        if "Traceback" in errors:
            raise AssertionError(errors)

    def request(self, path, headers=None, method="GET"):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=SLACK)
        try:
            connection.putrequest(method, path, skip_accept_encoding=True)
            for name, value in (headers or {}).items():
                connection.putheader(name, value)
            connection.endheaders()
            response = connection.getresponse()
            return response, response.read()
        finally:
            connection.close()

    def test_twins_and_cache_headers(self):
        R = RELEASE
        # path, Accept-Encoding -> encoding, body, Cache-Control, Vary, Content-Type
        cases = [
            ("/", None, None, "index.html", "no-cache", True, "text/html"),
            ("/", "gzip", "gzip", "index.html.gz", "no-cache", True, "text/html"),
            ("/index.html", "gzip, deflate", "gzip", "index.html.gz", "no-cache", True, "text/html"),
            ("/index.html", "br", None, "index.html", "no-cache", True, "text/html"),
            ("/sw.js", "gzip, br", None, "sw.js", "no-cache", False, "text/javascript"),
            ("/orventila.webmanifest", None, None, "orventila.webmanifest", "no-cache", False,
             "application/manifest+json"),
            (f"/{R}/orventila.js", "gzip, deflate, br", "br", f"{R}/orventila.js.br", "immutable", True,
             "text/javascript"),
            (f"/{R}/orventila.js", "br;q=0, gzip", "gzip", f"{R}/orventila.js.gz", "immutable", True,
             "text/javascript"),
            (f"/{R}/orventila.js", "GZIP;q=0.5", "gzip", f"{R}/orventila.js.gz", "immutable", True,
             "text/javascript"),
            (f"/{R}/orventila.js", "*", "br", f"{R}/orventila.js.br", "immutable", True, "text/javascript"),
            (f"/{R}/orventila.js", "br;q=0, gzip;q=0, *", None, f"{R}/orventila.js", "immutable", True,
             "text/javascript"),
            (f"/{R}/orventila.js", "identity", None, f"{R}/orventila.js", "immutable", True, "text/javascript"),
            (f"/{R}/orventila.wasm", "br, gzip", "gzip", f"{R}/orventila.wasm.gz", "immutable", True,
             "application/wasm"),
            (f"/{R}/orventila.wasm", "br", None, f"{R}/orventila.wasm", "immutable", True, "application/wasm"),
            (f"/{R}/orventila.wasm?v=2", "gzip", "gzip", f"{R}/orventila.wasm.gz", "immutable", True,
             "application/wasm"),
            (f"/{R}/icon.png", "gzip, br", None, f"{R}/icon.png", "immutable", False, "image/png"),
            # A twin older than its file is not sent.
            ("/stale.js", "gzip", None, "stale.js", "no-cache", False, "text/javascript"),
        ]
        for path, accept, encoding, body, cache, vary, kind in cases:
            with self.subTest(path=path, accept=accept):
                response, data = self.request(path, {"Accept-Encoding": accept} if accept else None)
                self.assertEqual(response.status, 200)
                self.assertEqual(response.getheader("Content-Encoding"), encoding)
                self.assertEqual(data, FOLDER[body])
                self.assertEqual(int(response.getheader("Content-Length")), len(FOLDER[body]))
                self.assertIn(cache, response.getheader("Cache-Control"))
                self.assertEqual(response.getheader("Vary") == "Accept-Encoding", vary)
                self.assertEqual(response.getheader("Content-Type").split(";")[0], kind)
        # A page asked for again, as browsers do with no-cache.
        response, _ = self.request("/index.html", {"If-Modified-Since": response_date(self, "/index.html")})
        self.assertEqual((response.status, response.getheader("Cache-Control")), (304, "no-cache"))
        response, data = self.request(f"/{R}/orventila.js", {"Accept-Encoding": "gzip"}, method="HEAD")
        self.assertEqual((response.status, data, response.getheader("Content-Encoding")), (200, b"", "gzip"))

    def test_nothing_outside_the_folder_and_no_listings(self):
        cases = [
            ("/bare/", 404), ("/bare", 404), (f"/{RELEASE}/", 404), (f"/{RELEASE}", 404),
            ("/lesson", 301), ("/lesson/", 200), ("/bare/note.txt", 200),
            ("/../secret.txt", 404), ("/%2e%2e/secret.txt", 404), ("/bare/../../secret.txt", 404),
            ("/..%2fsecret.txt", 404), ("//secret.txt", 404),
            ("/link-out.txt", 404), ("/folder-out/", 404), ("/folder-out/index.html", 404), ("/folder-out", 404),
            ("/link-in.html", 200),
            ("/%00", 400), ("/bare/%00", 400), ("/%ff", 404),
        ]
        for path, status in cases:
            with self.subTest(path=path):
                response, data = self.request(path)
                self.assertEqual(response.status, status)
                self.assertNotIn(b"not for the web", data)
                self.assertNotIn(b"note.txt", data)
                if status == 301:
                    self.assertEqual(response.getheader("Location"), path + "/")

    def test_kept_alive_connections_give_way_to_waiting_ones(self):
        # HTTP/1.1: two requests on one connection.
        first = http.client.HTTPConnection("127.0.0.1", self.port, timeout=SLACK)
        second = http.client.HTTPConnection("127.0.0.1", self.port, timeout=SLACK)
        try:
            for connection in (first, second):
                connection.request("GET", "/index.html")
                response = connection.getresponse()
                response.read()
                self.assertEqual((response.status, response.version, response.will_close), (200, 11, False))
            socket_before = first.sock
            first.request("GET", "/sw.js")
            response = first.getresponse()
            self.assertEqual((response.status, response.read()), (200, FOLDER["sw.js"]))
            self.assertIs(first.sock, socket_before)
            # Both places are taken by idle connections; a third is answered
            # well before they would time out.
            started = time.monotonic()
            response, _ = self.request("/index.html")
            self.assertEqual(response.status, 200)
            self.assertLess(time.monotonic() - started, 3)
        finally:
            first.close()
            second.close()


def response_date(test, path):
    response, _ = test.request(path)
    return response.getheader("Last-Modified")


class AddressTest(unittest.TestCase):
    """Bound to every interface, the server prints the addresses that other
    computers type, and each of them answers."""

    def machine_addresses(self):
        """This machine's IPv4 addresses other than loopback, as ip(8) tells them."""
        if shutil.which("ip") is None:
            self.skipTest("no ip(8) to ask")
        listing = json.loads(subprocess.run(["ip", "-j", "-4", "addr"], capture_output=True, text=True,
                                            check=True).stdout)
        return {a["local"] for i in listing if "UP" in i["flags"] for a in i.get("addr_info", [])
                if not a["local"].startswith("127.")}

    def test_addresses_printed(self):
        machine = self.machine_addresses()
        with tempfile.TemporaryDirectory() as top:
            folder = make_folder(top)
            for bind in ["0.0.0.0", "::"]:
                with self.subTest(bind=bind):
                    server, first = start(folder, "--bind", bind)
                    try:
                        second = server.stdout.readline().strip()
                    finally:
                        errors = stop(server) if server.poll() is not None else None
                    if errors is not None:
                        self.fail(f"serve.py ended: {errors}")
                    self.assertRegex(first, r"^http://localhost:\d+/$")
                    port = first.rstrip("/").rsplit(":", 1)[1]
                    printed = re.findall(r"http://([0-9.]+):(\d+)/", second)
                    if machine:
                        self.assertTrue(second.startswith("Other computers on the network type: "), second)
                        self.assertTrue(printed)
                    self.assertLessEqual({a for a, _ in printed}, machine)
                    self.assertEqual({p for _, p in printed}, {port} if printed else set())
                    try:
                        for address, _ in printed + [("127.0.0.1", port)]:
                            connection = http.client.HTTPConnection(address, int(port), timeout=SLACK)
                            connection.request("GET", "/")
                            self.assertEqual(connection.getresponse().status, 200)
                            connection.close()
                    finally:
                        errors = stop(server)
                    self.assertNotIn("Traceback", errors)


class ListenTest(unittest.TestCase):
    """A port in use or an address not on this computer: one line, no traceback."""

    def test_cannot_listen(self):
        with tempfile.TemporaryDirectory() as folder, socket.socket() as taken:
            open(os.path.join(folder, "index.html"), "w").close()
            taken.bind(("127.0.0.1", 0))
            taken.listen()
            in_use = str(taken.getsockname()[1])
            for args, reason in [(["--port", in_use], "Address already in use"),
                                 # An address from the documentation range: no machine holds it.
                                 (["--bind", "192.0.2.1", "--port", "0"], "Cannot assign requested address"),
                                 (["--port", "70000"], "port must be 0-65535"),
                                 (["--port", "-1"], "port must be 0-65535"),
                                 (["--bind", "no.such.name.invalid", "--port", "0"], "cannot listen"),
                                 (["--bind", "999.1.1.1", "--port", "0"], "cannot listen"),
                                 (["--bind", "::ffff:192.0.2.1", "--port", "0"], "cannot listen")]:
                with self.subTest(args=args):
                    run = subprocess.run([sys.executable, SERVE, folder, *args],
                                         capture_output=True, text=True, timeout=SLACK)
                    self.assertNotEqual(run.returncode, 0)
                    self.assertEqual(run.stdout, "")
                    lines = run.stderr.splitlines()
                    self.assertEqual(len(lines), 1, run.stderr)
                    self.assertTrue(lines[0].startswith("serve.py: cannot listen on "), run.stderr)
                    self.assertIn(reason, lines[0])


if __name__ == "__main__":
    unittest.main()
