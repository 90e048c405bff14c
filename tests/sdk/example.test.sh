#!/usr/bin/env bash
# tests/sdk/example.test.sh BUILD-DIR SOURCE-DIR [WINDOWS-OUT]: the SDK as a program author
# gets it. Installs the build into a temporary prefix, moves the prefix
# (nothing may point into the build tree or the first prefix), builds
# examples/bookmarks against it alone, starts the SDK's own device and runs
# the example there: its window with a list view, its tray icon's menu, the
# About dialog from its .rc and a file chosen with Quillet's chooser landing
# in the list. Where the SDK has its Windows side, the same sources build
# for Windows with the SDK's toolchain file, bound to Quillet by ordinal.
# CPack's Debian package holds the same files under /usr. The Windows
# program and its Quillet.dll are left in WINDOWS-OUT for the Wine test.
set -euo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
winout="${3:-}"
tmp="$(mktemp -d)"
device=""
cleanup() {
  [[ -n "$device" ]] && kill "$device" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
passed=0
pass() { echo "ok: $*"; passed=$((passed + 1)); }

cmake --install "$build" --prefix "$tmp/first" >"$tmp/install.log" || fail "install: $(tail "$tmp/install.log")"
mv "$tmp/first" "$tmp/sdk"
sdk="$tmp/sdk"
for f in "$sdk"/bin/* "$sdk"/lib/*.so "$sdk"/share/cedevice/image/Windows/*; do
  if readelf -d "$f" 2>/dev/null | grep -qE 'RUNPATH|RPATH'; then fail "$f has a search path: $(readelf -d "$f" | grep PATH)"; fi
done
grep -rlF "$build" "$sdk/lib/cmake" && fail "the CMake package names the build tree"
pass "installed, moved, no search path and no build path in the package"

# The Debian package holds the same tree under /usr, and its dependencies
# name the libraries the runtime and the device load.
(cd "$tmp" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/deb" >"$tmp/cpack.log" 2>&1) ||
  fail "cpack: $(tail "$tmp/cpack.log")"
deb="$(ls "$tmp"/deb/cedevice-sdk_*.deb)"
dpkg-deb -x "$deb" "$tmp/debroot"
for f in usr/bin/cedevice usr/bin/cectl usr/lib/libceruntime.so usr/include/cedevice/windows.h \
  usr/include/cedevice/Quillet.h usr/lib/cmake/CeDevice/CeDeviceConfig.cmake usr/share/cedevice/image/Windows/Quillet.dll; do
  [[ -e "$tmp/debroot/$f" ]] || fail "the package has no /$f"
done
dpkg-deb -f "$deb" Depends | grep -q libpixman || fail "the package's dependencies: $(dpkg-deb -f "$deb" Depends)"
rm -rf "$tmp/deb" "$tmp/debroot"
pass "the Debian package holds the SDK under /usr"

# The device build, with the SDK found through CMAKE_PREFIX_PATH alone.
state="$tmp/state"
cmake -S "$src/examples/bookmarks" -B "$tmp/bm" -G Ninja -DCMAKE_PREFIX_PATH="$sdk" -DCEDEVICE_STATE="$state" \
  >"$tmp/bm.log" 2>&1 ||
  fail "configure: $(tail -20 "$tmp/bm.log")"
cmake --build "$tmp/bm" >>"$tmp/bm.log" 2>&1 || fail "build: $(tail -30 "$tmp/bm.log")"
exe="$tmp/bm/image/Windows/Bookmarks.exe"
[[ -x "$exe" ]] || fail "no $exe"
readelf -d "$exe" | grep -qE 'RUNPATH|RPATH' && fail "Bookmarks.exe has a search path"
pass "built for the device against the installed SDK"

# The SDK's device, in a new state folder; the package's bookmarks_run puts
# the example into its \Program Files and starts it.
timeout 240 "$sdk/bin/cedevice" --state "$state" --port 0 --no-startup >"$tmp/device.out" 2>&1 &
device=$!
for _ in $(seq 300); do
  grep -q '^Screen: ' "$tmp/device.out" && break
  kill -0 "$device" 2>/dev/null || fail "the device ended: $(cat "$tmp/device.out")"
  sleep 0.1
done
grep -q '^Screen: ' "$tmp/device.out" || fail "the device printed no address: $(cat "$tmp/device.out")"
cectl() { timeout 30 "$sdk/bin/cectl" --state "$state" "$@"; }
cmake --build "$tmp/bm" --target bookmarks_run >>"$tmp/bm.log" 2>&1 || fail "bookmarks_run: $(tail "$tmp/bm.log")"
[[ -f "$state/root/Program Files/Bookmarks.exe" ]] || fail "not in \\Program Files"
cectl wait "Add..." --timeout 10 || fail "no window: $(cectl screen)"
list="$(cectl screen | awk '/SysListView32/ && /Bookmarks.exe/ {print $1; exit}')"
[[ -n "$list" ]] || fail "no list view: $(cectl screen)"
cectl tray | grep -q '"Bookmarks"' || fail "no tray icon: $(cectl tray)"
pass "runs on the SDK's device: a window, its buttons, a list view and a tray icon"

cectl tray-tap 0 --right
cectl press "About..."
cectl wait "Bookmarks 1.0" --timeout 10 || fail "no About dialog: $(cectl screen)"
cectl wait "0 bookmarks" --timeout 5 || fail "the dialog's count: $(cectl screen)"
cectl press OK
cectl wait "Bookmarks 1.0" --gone --timeout 5 || fail "the dialog stayed: $(cectl screen)"
pass "the tray icon's menu opens the dialog from the program's .rc"

cectl press "Add..."
cectl wait "My Documents" --timeout 10 || fail "no file chooser: $(cectl screen)"
cectl press "My Documents"
cectl wait "memo.txt" --timeout 10 || fail "no files in \\My Documents: $(cectl screen)"
cectl press "memo.txt"
cectl key Enter
for _ in $(seq 50); do
  cectl window "$list" | grep -qF '"texts":["memo.txt","\\My Documents"]' && break
  sleep 0.1
done
cectl window "$list" | grep -qF '"texts":["memo.txt","\\My Documents"]' ||
  fail "the chosen file is not listed: $(cectl window "$list" | grep state)"
pass "a file chosen with Quillet's chooser is listed with its folder"
kill "$device"
wait "$device" 2>/dev/null || true
device=""

# The Windows build of the same sources, where the SDK has its Windows side.
win="$sdk/share/cedevice/windows"
if [[ -f "$win/x86_64/lib/libQuillet_imports.a" ]] && command -v x86_64-w64-mingw32-g++ >/dev/null; then
  cmake -S "$src/examples/bookmarks" -B "$tmp/bmw" -G Ninja -DCMAKE_PREFIX_PATH="$sdk" \
    -DCMAKE_TOOLCHAIN_FILE="$win/mingw-w64-x86_64.cmake" >"$tmp/bmw.log" 2>&1 ||
    fail "configure for Windows: $(tail -20 "$tmp/bmw.log")"
  cmake --build "$tmp/bmw" >>"$tmp/bmw.log" 2>&1 || fail "build for Windows: $(tail -30 "$tmp/bmw.log")"
  wexe="$tmp/bmw/image/Windows/Bookmarks.exe"
  [[ -f "$wexe" && -f "$(dirname "$wexe")/Quillet.dll" ]] || fail "no Bookmarks.exe with Quillet.dll: $(ls "$(dirname "$wexe")")"
  # Quillet's calls are imported by ordinal alone: no name of theirs in the table.
  imports="$(x86_64-w64-mingw32-objdump -p "$wexe")"
  grep -q 'DLL Name: Quillet.dll' <<<"$imports" || fail "Quillet.dll is not imported"
  quillet="$(awk '/DLL Name: Quillet.dll/ {on=1; next} /DLL Name:/ {on=0} on' <<<"$imports")"
  grep -qE 'SetFileName|TrayIconCreateEx' <<<"$quillet" && fail "Quillet imported by name: $quillet"
  grep -q '<none>' <<<"$quillet" ||
    fail "no ordinal imports of Quillet: $quillet"
  pass "built for Windows with the SDK's toolchain file, Quillet bound by ordinal"
  if [[ -n "$winout" ]]; then
    rm -rf "$winout"
    mkdir -p "$winout"
    cp "$wexe" "$(dirname "$wexe")/Quillet.dll" "$winout/"
  fi
fi
echo "sdk example: $passed passed, 0 failed"
