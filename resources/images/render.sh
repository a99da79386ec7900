#!/bin/sh
# SPDX-License-Identifier: MIT
# Re-renders every PNG below resources/ from its SVG source with rsvg-convert
# (Debian package librsvg2-bin). Output PNGs keep a transparent background.
set -eu

if ! command -v rsvg-convert >/dev/null 2>&1; then
    echo "render.sh: rsvg-convert not found (apt-get install librsvg2-bin)" >&2
    exit 1
fi

here=$(cd "$(dirname "$0")" && pwd)
icons="$here/../icons"

# Row status images: NAME.png at 16x16 and NAME@2x.png at 32x32.
for name in unselected selected skipped success aborted failed; do
    rsvg-convert -w 16 -h 16 -o "$here/$name.png" "$here/$name.svg"
    rsvg-convert -w 32 -h 32 -o "$here/$name@2x.png" "$here/$name.svg"
done

# Application icon: quillmere-SIZE.png.
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" -o "$icons/quillmere-$size.png" "$icons/quillmere.svg"
done
