# The Debian package: lintian finds no error in it, apt installs it, the
# command line of the installed menu entry plays the demo character, and a
# .zpf file has the package's file type. Installing needs root (CI is); a
# developer's unprivileged run skips the install steps.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

BUILD=$(cd "$(dirname "$ZPF")" && pwd)
(cd "$BUILD" && cpack -G DEB -B "$WORK/deb" >"$WORK/cpack.log" 2>&1) || { cat "$WORK/cpack.log" >&2; fail "cpack made no package"; }
DEB=$(ls "$WORK"/deb/vezozadore_*.deb)
dpkg-deb --info "$DEB" >"$WORK/control.txt"
grep -q "Depends: .*libqt6widgets6" "$WORK/control.txt" || { cat "$WORK/control.txt" "$WORK/cpack.log" >&2; fail "the package does not depend on Debian's Qt"; }
# Listings go to files first: grep -q leaving early would break the pipe.
dpkg-deb --contents "$DEB" >"$WORK/contents.txt"
grep -q "./usr/share/applications/vezozadore.desktop" "$WORK/contents.txt" || fail "no menu entry in the package"
if command -v lintian >/dev/null; then
  # Errors fail the test; warnings and notes are the packager's business.
  lintian --no-tag-display-limit "$DEB" >"$WORK/lintian.log" 2>&1 || true
  if grep -q '^E:' "$WORK/lintian.log"; then cat "$WORK/lintian.log" >&2; fail "lintian found errors"; fi
fi

if [ "$(id -u)" -ne 0 ]; then echo "ok (install steps skipped: not root)"; exit 0; fi
if dpkg-query -W -f='${Status}' vezozadore 2>/dev/null | grep -q "install ok installed"; then
  fail "vezozadore is installed on this machine already; remove it before the test"
fi
remove_package() { apt-get remove -y -qq vezozadore >/dev/null 2>&1 || true; }
trap 'remove_package; finish' EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$DEB" >"$WORK/apt.log" 2>&1 || { cat "$WORK/apt.log" >&2; fail "apt could not install the package"; }

ENTRY=/usr/share/applications/vezozadore.desktop
EXEC=$(sed -n 's/^Exec=//p' "$ENTRY")
[ -n "$EXEC" ] || fail "the menu entry has no command"
DEMO=/usr/share/vezozadore/demo/bimble.zpf
[ -f "$DEMO" ] || fail "the demo character is not installed"
# The desktop puts the file's path where the entry says %f.
read -r -a ARGV <<<"${EXEC//%f/$DEMO}"
"${ARGV[@]}" >"$WORK/installed.log" 2>&1 &
PID=$!
PIDS+=("$PID")
shown() { [ -n "$(xdotool search --onlyvisible --pid "$PID" 2>/dev/null)" ]; }
wait_until 20 shown || { cat "$WORK/installed.log" >&2; fail "the installed player showed no character"; }
kill -TERM "$PID"
wait_until 10 process_gone "$PID" || fail "the installed player did not end on SIGTERM"

touch "$WORK/friend.zpf"
TYPE=$(XDG_DATA_DIRS=/usr/share xdg-mime query filetype "$WORK/friend.zpf" 2>/dev/null || true)
[ "$TYPE" = "application/x-vezozadore-package" ] || fail "a .zpf file has the type '$TYPE'"
[ "$(XDG_DATA_DIRS=/usr/share xdg-mime query default application/x-vezozadore-package 2>/dev/null)" = vezozadore.desktop ] ||
  fail "the player is not the program for packages"
echo "ok"
