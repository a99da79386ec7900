#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that the built package's Depends names every package the installed program needs, as an
# install without recommends would have it: each library the program and its window's module link
# comes from a package in Depends, and the program, unpacked from the package, shows its window offscreen with Qt's plugins
# drawn only from the packages in Depends (the platform plugins among them).
# Called with the folder that holds the package and an empty work folder of the test's own.
set -eu
package_dir=$1
work=$2

set -- "$package_dir"/*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "Expected exactly one package, found: $*" >&2
    exit 1
fi
deb=$1
rm -rf "$work"
mkdir -p "$work"
# Absolute, as Qt names the plugins it loads.
work=$(cd "$work" && pwd -P)
root=$work/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/bin/quillmere
set -- "$root"/usr/libexec/quillmere/libquillmere-window.so
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "Expected the window's module in the package, found: $*" >&2
    exit 1
fi
module=$1
failed=0
fail() {
    echo "$*" >&2
    failed=1
}

# The package names in Depends, without version or architecture; any alternative counts.
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/:.*//; s/[[:space:]]//g' | sed '/^$/d')
echo "Depends: $(echo $depends)"
names_in_depends() {
    printf '%s\n' "$depends" | grep -qx "$1"
}
for package in $depends; do
    if ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q "install ok installed"; then
        fail "$package, named in Depends, is not installed here, so what it holds cannot be checked"
    fi
done

# The package that holds a file, whichever side of the merged /usr the loader named it on.
owner() {
    for path in "$1" "$(readlink -f "$1")" "/usr$1" "${1#/usr}"; do
        found=$(dpkg-query -S "$path" 2>/dev/null | sed -n '1s/[:,].*//p')
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
    done
    return 1
}

# Only the libraries the program and the module themselves link: theirs are their own packages' Depends.
for object in "$program" "$module"; do
    resolved=$(ldd "$object")
    for library in $(readelf -d "$object" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        # "name => path (address)", or "path (address)" for the loader itself.
        path=$(printf '%s\n' "$resolved" | awk -v library="$library" '
            $1 == library && $2 == "=>" { print $3 }
            $2 != "=>" && substr($1, length($1) - length(library)) == "/" library { print $1 }')
        if [ -z "$path" ] || [ ! -e "$path" ]; then
            fail "$library: the dynamic loader does not find it"
        elif ! package=$(owner "$path"); then
            fail "$library ($path) belongs to no installed package"
        elif ! names_in_depends "$package"; then
            fail "$library comes from $package, which Depends does not name"
        fi
    done
done

# Qt's plugins, copied from the packages in Depends only; qt.conf beside the program points Qt's plugin
# folder there, in place of the system's where every installed package's plugins lie.
plugins=$work/plugins
for package in $depends; do
    dpkg-query -L "$package" 2>/dev/null | grep '/qt6/plugins/.*\.so$' | while read -r file; do
        target=$plugins/${file#*/qt6/plugins/}
        mkdir -p "$(dirname "$target")"
        cp "$file" "$target"
    done
done
for platform in xcb offscreen; do
    if [ ! -f "$plugins/platforms/libq$platform.so" ]; then
        fail "No package in Depends holds Qt's $platform platform plugin"
    fi
done
printf '[Paths]\nPlugins = %s\n' "$plugins" > "$root/usr/bin/qt.conf"

# Started with nothing of the caller's environment: a home and runtime folder of its own, no display.
home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
log=$work/program.log
env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 \
    QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$plugins" QT_DEBUG_PLUGINS=1 \
    QT_LOGGING_RULES="qt.widgets.painting=true" "$program" >"$log" 2>&1 &
pid=$!
# The window is shown once Qt has painted the main window and handed it to the platform.
shown=false
tries=0
while [ $tries -lt 600 ]; do
    if grep -q '^qt\.widgets\.painting: Flushing QRegion.* of QMMainWindow(' "$log"; then
        shown=true
        break
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        break
    fi
    sleep 0.1
    tries=$((tries + 1))
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
if [ "$shown" != true ]; then
    fail "The unpacked program did not show its window; the end of its output:"
    grep -v '^qt\.widgets\.painting' "$log" | tail -n 30 >&2
fi

# Every library Qt loaded at run time (the platform plugin first) came from the copied plugins.
loaded=$(sed -n 's/^qt\.core\.library: "\(.*\)" loaded library$/\1/p' "$log")
echo "Qt loaded: $(echo $loaded)"
if ! printf '%s\n' "$loaded" | grep -qx "$plugins/platforms/libqoffscreen.so"; then
    fail "Qt did not load the offscreen platform plugin from the packages in Depends"
fi
for library in $loaded; do
    case $library in
        "$plugins"/*) ;;
        *) fail "Qt loaded $library from outside the packages in Depends" ;;
    esac
done

# A Wayland desktop without XWayland, as weston's headless backend is one: the window shows there
# with the plugins of Depends alone (Qt picks its Wayland plugin for a Wayland session), and
# without Qt's Wayland plugin it cannot start at all, which is why Depends names qt6-wayland.
if ! command -v weston >/dev/null 2>&1; then
    echo "SKIP the Wayland part: weston is missing (scripts/setup installs it)"
    exit $failed
fi
wayland_runtime=$work/wayland-runtime
mkdir -p "$wayland_runtime"
chmod 700 "$wayland_runtime"
XDG_RUNTIME_DIR=$wayland_runtime weston --backend=headless-backend.so --socket=wayland-quillmere --idle-time=0 \
    --no-config >"$work/weston.log" 2>&1 &
weston=$!
tries=0
while [ ! -S "$wayland_runtime/wayland-quillmere" ] && [ $tries -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
# Runs the unpacked program on weston until its window shows; 0 when it did.
start_on_wayland() {
    env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$wayland_runtime" LANG=C.UTF-8 \
        WAYLAND_DISPLAY=wayland-quillmere XDG_SESSION_TYPE=wayland QT_DEBUG_PLUGINS=1 \
        QT_LOGGING_RULES="qt.widgets.painting=true" "$program" >"$1" 2>&1 &
    pid=$!
    shown=1
    tries=0
    while [ $tries -lt 300 ] && kill -0 "$pid" 2>/dev/null; do
        if grep -q '^qt\.widgets\.painting: Flushing QRegion.* of QMMainWindow(' "$1"; then
            shown=0
            break
        fi
        sleep 0.1
        tries=$((tries + 1))
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return $shown
}
if ! start_on_wayland "$work/wayland.log"; then
    fail "The unpacked program did not show its window under weston; the end of its output:"
    grep -v '^qt\.widgets\.painting' "$work/wayland.log" | tail -n 20 >&2
elif ! grep -q "\"$plugins/platforms/libqwayland-[a-z]*\.so\" loaded library" "$work/wayland.log"; then
    fail "Under weston, Qt did not load its Wayland platform plugin from the packages in Depends"
fi
# The same without the plugins of qt6-wayland: Qt finds no platform it can start on.
for file in $(dpkg-query -L qt6-wayland 2>/dev/null | grep '/qt6/plugins/.*\.so$'); do
    rm -f "$plugins/${file#*/qt6/plugins/}"
done
if start_on_wayland "$work/wayland-without.log"; then
    fail "The window showed under weston without qt6-wayland: Depends need not name it"
fi
kill $weston 2>/dev/null || true
wait $weston 2>/dev/null || true
exit $failed
