#!/usr/bin/env python3
"""Serves the laboratory's web page and prints its address.

Usage: web/serve.py [DIR] [--port N] [--bind ADDRESS]
DIR defaults to build-web/page. The server answers on this computer only
(127.0.0.1) unless another address is given, e.g. --bind 0.0.0.0 for the
pupils' computers on the school's network. Port 0 takes any free port.
"""
import argparse
import functools
import http.server
import os
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    # Browsers compile WebAssembly as it arrives only with its own type.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description="Serves the laboratory's web page.")
    parser.add_argument("dir", nargs="?", default=os.path.join(top, "build-web", "page"))
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        sys.exit(f"serve.py: no page in {args.dir}; build it first with web/build.sh")
    handler = functools.partial(PageHandler, directory=args.dir)
    with http.server.ThreadingHTTPServer((args.bind, args.port), handler) as server:
        host = "localhost" if args.bind in ("127.0.0.1", "0.0.0.0", "") else args.bind
        print(f"http://{host}:{server.server_port}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
