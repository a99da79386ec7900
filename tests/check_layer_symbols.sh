#!/bin/sh
# SPDX-License-Identifier: MIT
# The layers at link time: the code of each folder uses nothing that a folder above it defines,
# which the include paths alone cannot see (a declaration in a lower folder of a function that a
# higher one defines compiles). Called with nm, then one argument per layer from the lowest up:
# its name, "=", and its object files separated by commas. Inline functions and template
# instances (weak symbols) are every user's own and do not count.
set -eu
nm=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
layers=0
for layer in "$@"; do
    echo "${layer%%=*}" >"$work/$layers.name"
    objects=${layer#*=}
    old_ifs=$IFS
    IFS=,
    # shellcheck disable=SC2086
    set -- $objects
    IFS=$old_ifs
    "$nm" --defined-only --extern-only "$@" | awk 'NF == 3 && $2 ~ /^[TDBR]$/ { print $3 }' | sort -u >"$work/$layers.defined"
    "$nm" --undefined-only "$@" | awk '$1 == "U" { print $2 }' | sort -u >"$work/$layers.undefined"
    layers=$((layers + 1))
done
status=0
lower=0
while [ "$lower" -lt "$layers" ]; do
    higher=$((lower + 1))
    while [ "$higher" -lt "$layers" ]; do
        comm -12 "$work/$lower.undefined" "$work/$higher.defined" >"$work/crossing"
        if [ -s "$work/crossing" ]; then
            echo "$(cat "$work/$lower.name") uses what $(cat "$work/$higher.name") defines:" >&2
            c++filt <"$work/crossing" | sed 's/^/    /' >&2
            status=1
        fi
        higher=$((higher + 1))
    done
    lower=$((lower + 1))
done
exit $status
