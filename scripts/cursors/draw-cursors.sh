#!/usr/bin/env bash
# Redraws the cursor pictures in resources/cursors (1x, 2x and their hot-spot files).
# With an argument, also writes a contact sheet of them to that path.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

g++ -std=c++17 -O1 -fPIC -Wall -Wextra "$here/drawcursors.cpp" -o "$work/drawcursors" \
    $(pkg-config --cflags --libs Qt5Gui)
QT_QPA_PLATFORM=offscreen "$work/drawcursors" "$root/resources/cursors" "$@"
