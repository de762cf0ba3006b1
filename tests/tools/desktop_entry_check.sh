#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks the desktop entry and the icons, and starts
# the installed program from the entry's Exec line on the current X display, as a menu does.
# Usage: desktop_entry_check.sh BUILD_DIR; non-zero with a reason on any failure.
set -euo pipefail
build=$1
work=$(mktemp -d)
program=""
cleanup() {
  if [ -n "$program" ]; then
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "desktop_entry_check: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; fail "install failed"; }

entry=$prefix/share/applications/kubNEWSLETTER.desktop
[ -f "$entry" ] || fail "no desktop entry installed"
report=$(desktop-file-validate "$entry" 2>&1) || fail "the entry is invalid: $report"
[ -z "$report" ] || fail "the entry has remarks: $report"
value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Type)" = Application ] || fail "Type is not Application"
[ "$(value Name)" = kubNEWSLETTER ] || fail "Name: $(value Name)"
icon=$(value Icon)

# Each icon is a PNG of its folder's size.
for size in 16 22 24 32 48 64 128 256; do
  file=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [ -f "$file" ] || fail "no $size pixel icon $file"
  /usr/bin/python3 - "$file" "$size" <<'PY' || fail "$file is no $size x $size PNG"
import struct, sys
data = open(sys.argv[1], "rb").read(24)
size = int(sys.argv[2])
ok = data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR" and struct.unpack(">II", data[16:24]) == (size, size)
sys.exit(0 if ok else 1)
PY
done

# The Exec line as a menu runs it: field codes dropped, the program found on the PATH.
exec_line=$(value Exec | sed 's/ *%[fFuUick]//g')
[ -n "$exec_line" ] || fail "no Exec line"
mkdir -p "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
read -r -a command <<<"$exec_line"
env -u KUBNEWS_REGISTRY -u KUBNEWS_HOME PATH="$prefix/bin:$PATH" XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime \
  "${command[@]}" >"$work/program.log" 2>&1 &
program=$!

# A new user's first start shows the main window and the sender wizard.
for _ in $(seq 1 600); do
  windows=$(xwininfo -root -tree 2>/dev/null || true)
  if grep -q '"kubNEWSLETTER V 1.2"' <<<"$windows" && grep -q '"Assistent"' <<<"$windows"; then
    [ "$(readlink -f "/proc/$program/exe")" = "$(readlink -f "$prefix/bin/kubNEWS")" ] ||
      fail "the windows are not the installed program's"
    exit 0
  fi
  kill -0 "$program" 2>/dev/null || { cat "$work/program.log" >&2; fail "the program ended before its windows showed"; }
  sleep 0.1
done
cat "$work/program.log" >&2
fail "no main window and sender wizard within 60 s"
