#!/usr/bin/env bash
# Regenerates every picture (resources/*.bmp), both wave files
# (resources/*.wav) and the program's icon (resources/icon/). Deterministic:
# rerunning it gives the same files.
# Installs the Debian packages it needs when they are missing.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

"$here/../../scripts/deps.sh" python3-pil fonts-dejavu-core sox g++

# Debian's own Python, the one python3-pil belongs to.
python=/usr/bin/python3
cd "$here"
"$python" pictures.py
"$python" sounds.py
"$python" icon.py
for wav in ../poursol.wav ../pourliq.wav; do
  echo "$(basename "$wav"): $(sox "$wav" -n stat 2>&1 | grep -E 'Maximum amplitude|Minimum amplitude' | tr -s ' ' | tr '\n' ' ')"
done
