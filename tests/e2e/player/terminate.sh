# Ended from outside (SIGTERM, as when the session logs out), the program
# closes cleanly: exit status 0 and the files it unpacked for the character
# are removed.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"

standard_package "$WORK/char.zpf"
printf 'notes for the character\n' >"$WORK/notes.txt"
"$ZPF" bundle "$WORK/char.zpf" -o "$WORK/Pal" --player "$PLAYER" --extra "$WORK/notes.txt" >/dev/null
mkdir -p "$WORK/tmp"

TMPDIR="$WORK/tmp" "$WORK/Pal" >"$WORK/pal.log" 2>&1 &
PID=$!
PIDS+=("$PID")
wait_until 15 character_window "$PID" 60 60 || fail "the character window did not appear"
unpacked() { find "$WORK/tmp" -name notes.txt | grep -q .; }
wait_until 5 unpacked || fail "the extra file was not unpacked into the temporary folder"

kill -TERM "$PID"
wait_until 10 process_gone "$PID" || fail "the program did not end on SIGTERM"
status=0
wait "$PID" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status on SIGTERM"
if unpacked; then fail "the unpacked file stayed behind"; fi
echo "ok"
