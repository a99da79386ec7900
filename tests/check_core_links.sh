#!/bin/sh
# SPDX-License-Identifier: MIT
# The notes build and run on Qt Core alone: neither the notes nor the platform's Qt Core part uses
# anything of the window's libraries, and the test programs of the notes link none of them and
# hold no code of the app. Called with nm and readelf, then "libraries=", "core=" and "app=", each
# followed by its files separated by commas (the shared libraries of the window, the object files
# of the notes and the platform's core, those of app/), then the test programs of the notes.
set -eu
nm=$1
readelf=$2
libraries=${3#libraries=}
core=${4#core=}
app=${5#app=}
shift 5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

split() {
    echo "$1" | tr ',' '\n'
}

# The symbols that the files named on standard input define as their own. Inline functions and
# template instances (weak symbols) are every user's own and do not count.
defined() {
    xargs "$nm" --defined-only --extern-only | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' | sort -u
}
report() {
    echo "$1" >&2
    c++filt <"$2" | sed 's/^/    /' >&2
    status=1
}

split "$core" | xargs "$nm" --undefined-only | awk '$1 == "U" { print $2 }' | sort -u >"$work/core.undefined"
split "$app" | defined >"$work/app.defined"
for library in $(split "$libraries"); do
    soname=$("$readelf" -d "$library" | sed -n 's/.*(SONAME).*\[\(.*\)\].*/\1/p')
    echo "$soname" >>"$work/sonames"
    "$nm" -D --defined-only "$library" | awk 'NF == 3 { print $3 }' | sed 's/@.*//' | sort -u >"$work/library"
    comm -12 "$work/core.undefined" "$work/library" >"$work/crossing"
    if [ -s "$work/crossing" ]; then
        report "the notes or the platform's core use what $soname defines:" "$work/crossing"
    fi
done

for program in "$@"; do
    name=$(basename "$program")
    "$readelf" -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p' | sort -u >"$work/needed"
    sort -u "$work/sonames" | comm -12 - "$work/needed" >"$work/crossing"
    if [ -s "$work/crossing" ]; then
        report "$name links what the notes must build without:" "$work/crossing"
    fi
    echo "$program" | defined | comm -12 - "$work/app.defined" >"$work/crossing"
    if [ -s "$work/crossing" ]; then
        report "$name holds code of app/:" "$work/crossing"
    fi
done
exit $status
