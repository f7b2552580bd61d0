#!/usr/bin/env python3
"""web/serve.py under connections that misbehave, on loopback only: silent
and half-sent connections are closed after the timeout, only so many are
served at once, a normal request is still answered, and paths no file can
have are refused with 400. Needs only a folder to serve, not the page."""
import http.client
import os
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
                                 (["--port", "70000"], "port must be 0-65535")]:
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
