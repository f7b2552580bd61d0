#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, or
# the ones named as arguments, or with --windows those of the Windows
# program's cross build; only those that are missing. Run as root (or with
# sudo available).
set -euo pipefail
# The Windows program's cross build and its tests under Wine
# (scripts/build-windows.sh asks for them with --windows; ./test.sh does not).
windows=(g++-mingw-w64-x86-64-posix wine wine64 nsis xvfb xdotool python3)
if [ "${1:-}" = "--windows" ]; then
  shift
  set -- "${windows[@]}" "$@"
fi
packages=("$@")
[ $# -gt 0 ] || packages=(
  cmake g++ make pkg-config libgtest-dev libgmock-dev
  qt6-base-dev qt6-multimedia-dev libgl-dev libegl-dev
  libqt6multimedia6 libbenchmark-dev
  fonts-dejavu-core
  appstream desktop-file-utils lintian
  emscripten chromium brotli firefox-esr
)
# The web tests run on Node.js with npm, which a machine may have from elsewhere.
if [ $# -eq 0 ]; then
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
