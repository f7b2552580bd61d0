#!/usr/bin/env bash
# Installs what is missing, builds, and starts the laboratory.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "orventila: no display to open the window on (DISPLAY is not set); on a machine without a screen run: xvfb-run ./run.sh" >&2
  exit 1
fi
# The wave files lie beside the program, where it looks for them.
cd build && exec ./orventila
