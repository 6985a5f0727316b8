#!/bin/sh
# Makes the toolbar sizes of the program's own drawings and their pictures:
# for each drawing NAME.svg (32 x 32), sm_NAME.svg (16 x 15) and
# md_NAME.svg (24 x 24), then a PNG of every drawing (rsvg-convert, Debian librsvg2-bin) for window systems
# that cannot draw SVG.  The window icons are drawn at 32 x 32 only.
# Run it here after changing a drawing: ./render.sh
set -eu
cd "$(dirname "$0")"
for f in next previous delete reply compose save HELP_BMP; do
  sed -e 's/width="32" height="32"/width="16" height="15"/' "$f.svg" >"sm_$f.svg"
  sed -e 's/width="32" height="32"/width="24" height="24"/' "$f.svg" >"md_$f.svg"
done
for f in *.svg; do
  rsvg-convert -o "${f%.svg}.png" "$f"
done
