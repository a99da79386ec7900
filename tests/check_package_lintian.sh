#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs Debian's package checker on the built package; any error or warning fails. Informational and
# pedantic findings are shown too, without failing. Exits with 77 (a skip) where lintian is missing.
# Called with the folder that holds the package.
set -eu
if ! command -v lintian >/dev/null 2>&1; then
    echo "lintian is not installed (Debian package lintian): the package is not checked."
    exit 77
fi
set -- "$1"/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "Expected exactly one package, found: $*" >&2
    exit 1
fi
lintian --fail-on error,warning --display-info --pedantic "$1"
