#!/bin/sh
# SPDX-License-Identifier: MIT
# scripts/setup run by a user who is not root, on a Debian without sudo, with packages missing:
# it must say exactly what to run as root instead, and stop before it installs or builds anything.
# Called with the source folder and an empty work folder of the test's own.
set -eu
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"
# Only these commands exist: a user id that is not root's, no package installed, and an apt-get
# and a cmake that note being called.
for tool in dirname grep cat; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
printf '#!/bin/sh\necho 1000\n' >"$work/bin/id"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\necho "$0 $*" >>"%s/called"\n' "$work" >"$work/bin/apt-get"
cp "$work/bin/apt-get" "$work/bin/cmake"
chmod +x "$work/bin/id" "$work/bin/dpkg-query" "$work/bin/apt-get" "$work/bin/cmake"

status=0
PATH="$work/bin" /bin/sh "$source_dir/scripts/setup" >"$work/out" 2>"$work/err" || status=$?
failed=0
if [ "$status" -ne 1 ]; then
    echo "scripts/setup exited with $status, not 1" >&2
    failed=1
fi
if [ -e "$work/called" ]; then
    echo "scripts/setup went on without root: $(cat "$work/called")" >&2
    failed=1
fi
if ! grep -q "sudo is not installed" "$work/err" \
    || ! grep -q "su -c 'apt-get update && apt-get install -y --no-install-recommends cmake ninja-build" "$work/err"; then
    echo "scripts/setup did not say what to run instead:" >&2
    cat "$work/out" "$work/err" >&2
    failed=1
fi
exit $failed
