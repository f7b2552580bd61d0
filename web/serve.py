#!/usr/bin/env python3
"""Serves the laboratory's web page and prints its address.

Usage: web/serve.py [DIR] [--port N] [--bind ADDRESS] [--timeout S] [--max-connections N]
DIR defaults to build-web/page. The server answers on this computer only
(127.0.0.1) unless another address is given: --bind 0.0.0.0 (or ::) lets the
pupils' computers on the school's network in, and prints the addresses they
can type. Port 0 takes any free port. A connection that sends nothing for
--timeout seconds is closed; at most --max-connections are served at once,
and further ones wait their turn (an idle kept-alive connection gives way to them).

Files are sent as web/ship.py made them: compressed by its .br or .gz twin
when the browser accepts that, kept by browsers for good when they lie in a
release's folder, asked for afresh otherwise. Nothing outside DIR is served,
not through a symbolic link either, and no folder is listed.
"""
import argparse
import email.utils
import functools
import http
import http.server
import ipaddress
import os
import re
import select
import socket
import struct
import sys
import threading
import time
import urllib.parse

# web/ship.py puts every file but the page, its manifest and its service
# worker in a folder named after the release: those never change.
RELEASE_FILE = re.compile(r"^/[0-9a-f]{16}/[^/]+$")
FOR_GOOD = "public, max-age=31536000, immutable"
AFRESH = "no-cache"
# Twins of a file, the better first: (encoding, suffix).
TWINS = [("br", ".br"), ("gzip", ".gz")]


def accepted(header):
    """The content codings an Accept-Encoding header accepts."""
    codings = {}
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        quality = 1.0
        match = re.search(r"q\s*=\s*([0-9.]+)", params)
        if match:
            try:
                quality = float(match.group(1))
            except ValueError:
                quality = 0.0
        if name:
            codings[name.strip().lower()] = quality
    star = codings.get("*", 0.0)
    return {coding for coding, _ in TWINS if codings.get(coding, star) > 0}


class PageHandler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Unbuffered reading, so that a connection's next request is never held
    # in a buffer while the socket is watched for it.
    rbufsize = 0
    # Browsers compile WebAssembly as it arrives only with its own type.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml"}

    def setup(self):
        # Read and write on this connection wait at most this long.
        self.timeout = self.server.connection_timeout
        super().setup()

    def handle(self):
        self.close_connection = True
        self.handle_one_request()
        while not self.close_connection and self.next_request_comes():
            self.handle_one_request()

    def next_request_comes(self):
        """Waits for the next request on a kept-alive connection, at most the
        timeout, and no longer once another connection waits for a place."""
        deadline = time.monotonic() + self.server.connection_timeout
        while True:
            crowded = self.server.crowded.is_set()
            left = deadline - time.monotonic()
            if select.select([self.connection], [], [], 0 if crowded else max(0.0, min(0.25, left)))[0]:
                return True
            if crowded or left <= 0:
                return False

    def file_of(self, path):
        """The regular file a request's path names within the folder: its
        name, an HTTP status, or a folder's path that lacks its final slash."""
        try:
            local = self.translate_path(path)
        except ValueError:
            return http.HTTPStatus.BAD_REQUEST
        # A path no file can have (a NUL byte) is the client's mistake.
        if "\0" in local:
            return http.HTTPStatus.BAD_REQUEST
        try:
            root = os.path.realpath(self.directory)

            def inside(name):
                # Within the folder, also where symbolic links lead.
                return os.path.commonpath([root, os.path.realpath(name)]) == root
            if os.path.isdir(local):
                # A folder is its page, or nothing: never a listing.
                page = os.path.join(local, "index.html")
                if not inside(local) or not inside(page) or not os.path.isfile(page):
                    return http.HTTPStatus.NOT_FOUND
                if not path.endswith("/"):
                    return http.HTTPStatus.MOVED_PERMANENTLY
                local = page
            return os.path.realpath(local) if inside(local) and os.path.isfile(local) else http.HTTPStatus.NOT_FOUND
        except (OSError, ValueError):
            # Bytes that are not UTF-8 name no file here.
            return http.HTTPStatus.NOT_FOUND

    def send_head(self):
        path = urllib.parse.urlsplit(self.path).path
        found = self.file_of(path)
        if found == http.HTTPStatus.MOVED_PERMANENTLY:
            self.send_response(found)
            self.send_header("Location", path + "/")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        if isinstance(found, http.HTTPStatus):
            self.send_error(found)
            return None

        # The twin the browser takes, unless it is older than its file (then
        # the file was changed after ship.py made it).
        stat = os.stat(found)
        sent, encoding, twins = found, None, False
        wanted = accepted(self.headers.get("Accept-Encoding"))
        for coding, suffix in TWINS:
            twin = self.file_of((path + "index.html" if path.endswith("/") else path) + suffix)
            if isinstance(twin, str) and os.stat(twin).st_mtime >= stat.st_mtime:
                twins = True
                if encoding is None and coding in wanted:
                    sent, encoding = twin, coding
        try:
            body = open(sent, "rb")
        except OSError:
            self.send_error(http.HTTPStatus.NOT_FOUND)
            return None
        try:
            since = self.headers.get("If-Modified-Since")
            if since and self.headers.get("If-None-Match") is None:
                try:
                    unchanged = email.utils.parsedate_to_datetime(since).timestamp() >= int(stat.st_mtime)
                except (TypeError, ValueError, IndexError, OverflowError):
                    unchanged = False
                if unchanged:
                    self.send_response(http.HTTPStatus.NOT_MODIFIED)
                    self.cache_headers(path, twins)
                    self.end_headers()
                    body.close()
                    return None
            self.send_response(http.HTTPStatus.OK)
            self.send_header("Content-Type", self.guess_type(found))
            if encoding:
                self.send_header("Content-Encoding", encoding)
            self.send_header("Content-Length", str(os.fstat(body.fileno()).st_size))
            self.send_header("Last-Modified", self.date_time_string(stat.st_mtime))
            self.cache_headers(path, twins)
            self.end_headers()
            return body
        except BaseException:
            body.close()
            raise

    def cache_headers(self, path, twins):
        self.send_header("Cache-Control", FOR_GOOD if RELEASE_FILE.match(path) else AFRESH)
        if twins:
            self.send_header("Vary", "Accept-Encoding")

    def list_directory(self, path):
        self.send_error(http.HTTPStatus.NOT_FOUND)
        return None


class PageServer(http.server.ThreadingHTTPServer):
    """One thread per connection, but only so many at once: the rest wait in
    the listening queue until a connection ends or times out."""

    request_queue_size = 128

    def __init__(self, address, handler, connection_timeout, max_connections):
        self.connection_timeout = connection_timeout
        self.slots = threading.BoundedSemaphore(max_connections)
        # Set while a new connection waits for a place.
        self.crowded = threading.Event()
        if not 0 <= address[1] <= 65535:  # (getaddrinfo would wrap it round)
            raise OverflowError("port must be 0-65535")
        infos = socket.getaddrinfo(address[0] or None, address[1], type=socket.SOCK_STREAM, flags=socket.AI_PASSIVE)
        self.address_family = infos[0][0]
        super().__init__(infos[0][4][:2], handler)

    def server_bind(self):
        # "::" takes IPv4 connections too, as the pupils' computers use.
        if self.address_family == socket.AF_INET6:
            self.socket.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 0)
        super().server_bind()

    def process_request(self, request, client_address):
        if not self.slots.acquire(blocking=False):
            self.crowded.set()
            self.slots.acquire()
            self.crowded.clear()
        try:
            super().process_request(request, client_address)
        except BaseException:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()

    def handle_error(self, request, client_address):
        # A browser that goes away mid-answer is no fault; anything else is one line.
        error = sys.exc_info()[1]
        if not isinstance(error, (ConnectionError, TimeoutError)):
            print(f"serve.py: {client_address[0]}: {type(error).__name__}: {error}", file=sys.stderr, flush=True)


def lan_addresses():
    """This computer's IPv4 addresses other than loopback, for other computers to type."""
    found = set()
    try:
        import fcntl
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
            for _, name in socket.if_nameindex():
                request = struct.pack("256s", name.encode()[:15])
                try:
                    flags = struct.unpack("H", fcntl.ioctl(probe.fileno(), 0x8913, request)[16:18])[0]  # SIOCGIFFLAGS
                    if flags & 1:  # IFF_UP
                        found.add(socket.inet_ntoa(fcntl.ioctl(probe.fileno(), 0x8915, request)[20:24]))  # SIOCGIFADDR
                except OSError:
                    continue  # no IPv4 address on it
    except (ImportError, OSError, AttributeError):
        # Not Linux: the addresses the computer's name has, and the one its route out uses.
        try:
            found.update(info[4][0] for info in socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET))
        except OSError:
            pass
        try:
            with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
                probe.connect(("192.0.2.1", 9))  # nothing is sent
                found.add(probe.getsockname()[0])
        except OSError:
            pass
    return sorted((a for a in found if not ipaddress.ip_address(a).is_loopback and a != "0.0.0.0"),
                  key=ipaddress.ip_address)


def url(host, port):
    return f"http://[{host}]:{port}/" if ":" in host else f"http://{host}:{port}/"


def positive(kind):
    def parse(text):
        value = kind(text)
        if not 0 < value < float("inf"):
            raise argparse.ArgumentTypeError(f"must be a number more than 0: {text}")
        return value
    return parse


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description="Serves the laboratory's web page.")
    parser.add_argument("dir", nargs="?", default=os.path.join(top, "build-web", "page"))
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--timeout", type=positive(float), default=10.0,
                        help="seconds a connection may stay silent (default 10)")
    parser.add_argument("--max-connections", type=positive(int), default=64,
                        help="connections served at once (default 64)")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        sys.exit(f"serve.py: no page in {args.dir}; build it first with web/build.sh")
    handler = functools.partial(PageHandler, directory=args.dir)
    try:
        server = PageServer((args.bind, args.port), handler, args.timeout, args.max_connections)
    except (OSError, OverflowError, UnicodeError) as error:
        reason = error.strerror if isinstance(error, OSError) and error.strerror else error
        sys.exit(f"serve.py: cannot listen on {args.bind} port {args.port}: {reason}")
    with server:
        port = server.server_port
        bound = server.server_address[0]
        everywhere = ipaddress.ip_address(bound).is_unspecified
        print(url("localhost" if everywhere or bound == "127.0.0.1" else bound, port), flush=True)
        if everywhere:
            others = lan_addresses()
            if others:
                print("Other computers on the network type:", "  ".join(url(a, port) for a in others), flush=True)
            else:
                print("This computer has no network address: other computers cannot reach it.", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
