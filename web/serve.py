#!/usr/bin/env python3
"""Serves the laboratory's web page and prints its address.

Usage: web/serve.py [DIR] [--port N] [--bind ADDRESS] [--timeout S] [--max-connections N]
DIR defaults to build-web/page. The server answers on this computer only
(127.0.0.1) unless another address is given, e.g. --bind 0.0.0.0 for the
pupils' computers on the school's network. Port 0 takes any free port.
A connection that sends nothing for --timeout seconds is closed; at most
--max-connections are served at once, and further ones wait their turn.
"""
import argparse
import functools
import http
import http.server
import os
import sys
import threading


class PageHandler(http.server.SimpleHTTPRequestHandler):
    # Browsers compile WebAssembly as it arrives only with its own type.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def send_head(self):
        # A path no file can have (a NUL byte, bytes that are not UTF-8) is
        # the client's mistake; the file system would raise on it.
        try:
            bad = "\0" in self.translate_path(self.path)
        except ValueError:
            bad = True
        if bad:
            self.send_error(http.HTTPStatus.BAD_REQUEST, "Bad path")
            return None
        return super().send_head()

    def setup(self):
        # Read and write on this connection wait at most this long.
        self.timeout = self.server.connection_timeout
        super().setup()


class PageServer(http.server.ThreadingHTTPServer):
    """One thread per connection, but only so many at once: the rest wait in
    the listening queue until a connection ends or times out."""

    request_queue_size = 128

    def __init__(self, address, handler, connection_timeout, max_connections):
        self.connection_timeout = connection_timeout
        self.slots = threading.BoundedSemaphore(max_connections)
        super().__init__(address, handler)

    def process_request(self, request, client_address):
        self.slots.acquire()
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
    except (OSError, OverflowError) as error:
        reason = error.strerror if isinstance(error, OSError) and error.strerror else error
        sys.exit(f"serve.py: cannot listen on {args.bind} port {args.port}: {reason}")
    with server:
        host = "localhost" if args.bind in ("127.0.0.1", "0.0.0.0", "") else args.bind
        print(f"http://{host}:{server.server_port}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
