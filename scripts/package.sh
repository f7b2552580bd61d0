#!/usr/bin/env bash
# Builds the Debian package into build-deb/ (the program only, no tests),
# checks it with lintian and prints its path. Install it with:
#   sudo apt-get install ./build-deb/orventila_*.deb
# The package's maintainer is ORVENTILA_MAINTAINER="Name <address>" (a
# placeholder when not set); ORVENTILA_SCREENSHOT_URL is where the AppStream
# metadata's screenshot is published (no screenshot when not set).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# dpkg-shlibdeps works out the package's library dependencies, and
# dpkg-buildflags gives Debian's flags.
scripts/deps.sh dpkg-dev lintian
# Debian's hardening, for this build only: fortified functions, a strong
# stack protector, relocations read-only and bound at start.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { dpkg-buildflags --get "$1"; }
# An option not given goes back to its default, whatever an earlier run set.
options=()
for name in ORVENTILA_MAINTAINER ORVENTILA_SCREENSHOT_URL; do
  if [ -n "${!name:-}" ]; then options+=("-D$name=${!name}"); else options+=("-U$name"); fi
done
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DORVENTILA_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" -DCMAKE_SHARED_LINKER_FLAGS="$(flags LDFLAGS)" \
  "${options[@]}" >/dev/null
cmake --build build-deb -j"$(nproc)"
rm -f build-deb/orventila_*.deb
(cd build-deb && cpack -G DEB >/dev/null)
package=$(ls "$PWD"/build-deb/orventila_*.deb)
# Not one error or warning, pedantic hints included in what is shown.
if ! lintian --pedantic --fail-on error,warning "$package" >&2; then
  echo "package.sh: lintian finds faults in $package" >&2
  exit 1
fi
echo "$package"
