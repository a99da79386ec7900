#!/bin/sh
# SPDX-License-Identifier: MIT
# Starts the program's window under Xvfb on a session bus of its own, with the accessibility bus
# that a screen reader listens on, and has atspi_events.py listen and act as Orca would.
# Called with the program and an empty work folder of the test's own. Exits 77 (skipped) where Xvfb,
# dbus-run-session or the AT-SPI bindings for Python are missing.
set -eu
program=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3

for tool in Xvfb dbus-run-session "$python"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is missing (scripts/setup installs it)"
        exit 77
    fi
done
if ! "$python" -c 'import gi; gi.require_version("Atspi", "2.0"); from gi.repository import Atspi' 2>/dev/null; then
    echo "SKIP: the AT-SPI bindings for Python are missing (Debian package python3-pyatspi)"
    exit 77
fi

rm -rf "$work"
mkdir -p "$work/home" "$work/runtime" "$work/notes" "$work/out"
chmod 700 "$work/runtime"
work=$(cd "$work" && pwd -P)
for i in 0 1 2; do
    cat >"$work/notes/$i.note" <<EOF
<?xml version="1.0" encoding="utf-8"?>
<note version="0.3" xmlns="http://beatniksoftware.com/tomboy"><title>Note $i</title><text><note-content version="0.1">Note $i
text $i</note-content></text><last-change-date>2011-03-04T10:00:00.0000000+01:00</last-change-date></note>
EOF
done
# The folders the window starts with, as a user chose them in an earlier run.
mkdir -p "$work/home/.config/Quillmere"
printf '[folders]\nsource=%s\ndestination=%s\n' "$work/notes" "$work/out" >"$work/home/.config/Quillmere/Quillmere.conf"

# A display number no other test takes: the lowest free one from 90 on.
display=90
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
done

cat >"$work/session.sh" <<EOF
#!/bin/sh
Xvfb :$display -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=\$!
tries=0
while [ ! -e /tmp/.X11-unix/X$display ] && [ \$tries -lt 100 ]; do sleep 0.1; tries=\$((tries + 1)); done
export DISPLAY=:$display
# Qt serves the accessibility bus as it does for a running screen reader.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb LANGUAGE=en "$program" >"$work/program.log" 2>&1 &
app=\$!
"$python" "$here/atspi_events.py"
status=\$?
kill \$app 2>/dev/null
wait \$app 2>/dev/null
kill \$xvfb 2>/dev/null
wait \$xvfb 2>/dev/null
exit \$status
EOF
status=0
env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 \
    dbus-run-session -- sh "$work/session.sh" || status=$?
if [ $status -ne 0 ]; then
    echo "The program's output:" >&2
    tail -n 30 "$work/program.log" >&2
fi
exit $status
