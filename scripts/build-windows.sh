#!/usr/bin/env bash
# The Windows edition, cross-built with MinGW-w64 into build-win32/ (or the
# folder named): orventila.exe (one statically linked program), its NSIS
# installer, and the core's test suites, which then run under Wine, followed
# by the program itself under Wine on a private Xvfb, driven like a pupil
# and compared with labsim (built natively in build/ if it is not there),
# and the installer, installing and uninstalling silently.
#
#   scripts/build-windows.sh [--no-tests] [--screenshots FOLDER] [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
tests=1
shots=""
while [ $# -gt 0 ]; do
  case "$1" in
    --no-tests) tests=0; shift;;
    --screenshots) shots=$(realpath -m "$2"); shift 2;;
    -*) echo "build-windows.sh: unknown option $1" >&2; exit 2;;
    *) break;;
  esac
done
dir=$(realpath -m "${1:-build-win32}")
scripts/deps.sh --windows

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DORVENTILA_QT=OFF "${launcher[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
ls -l "$dir"/frontend/win32/orventila.exe "$dir"/orventila-*-setup.exe
[ "$tests" -eq 1 ] || exit 0

# A Wine of its own, quiet, without the .NET and browser components it
# would offer to install.
export WINEPREFIX=$dir/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -d build/labsim ] && [ -x build/labsim/labsim ] || {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target labsim -j"$(nproc)"
}
# One X server for all: Wine wants a display for its windows (and GDI),
# wide enough for the notebook beside the lab window.
xvfb-run -a -s "-screen 0 1600x900x24" bash -c '
  set -euo pipefail
  wineboot --init >/dev/null 2>&1 || true
  # Without a window manager, Wine draws the captions and frames of windows itself.
  wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1 || true
  (cd "$0" && ctest --output-on-failure)
  python3 tests/win32/gui_test.py "$0/frontend/win32/orventila.exe" build/labsim/labsim $1
  python3 tests/win32/installer_test.py "$0"/orventila-*-setup.exe
  wineserver --wait || true
' "$dir" "$shots"
