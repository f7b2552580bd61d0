#!/usr/bin/env bash
# Builds the Debian package into build-deb/ (the program only, no tests) and
# prints its path. Install it with: sudo apt-get install ./build-deb/orventila_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# dpkg-shlibdeps works out the package's library dependencies.
scripts/deps.sh dpkg-dev
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DORVENTILA_TESTS=OFF >/dev/null
cmake --build build-deb -j"$(nproc)"
rm -f build-deb/orventila_*.deb
(cd build-deb && cpack -G DEB >/dev/null)
ls "$PWD"/build-deb/orventila_*.deb
