#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb) with a window manager (openbox,
# or the one VZ_WM names: icewm, i3), in a private home, so tests never touch
# the user's display or settings.
#   with-xserver.sh ARTIFACT_DIR COMMAND [ARGS...]
# The command sees DISPLAY, HOME, XDG_* and E2E_ARTIFACTS (where it may drop
# screenshots). The server and the window manager end with the command.
set -euo pipefail
ARTIFACTS=$1
shift
mkdir -p "$ARTIFACTS"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/vz-e2e.XXXXXX")
XVFB_PID=""
WM_PID=""
cleanup() {
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# -displayfd lets the server pick a free display number: parallel tests
# never collide.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 1 100); do
  [ -s "$WORK/display" ] && break
  sleep 0.05
done
if [ ! -s "$WORK/display" ]; then
  echo "with-xserver: Xvfb did not start" >&2
  cat "$WORK/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$WORK/display")"

export HOME="$WORK/home"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_RUNTIME_DIR="$WORK/run"
export XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export E2E_ARTIFACTS="$ARTIFACTS"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export QT_QPA_PLATFORM=xcb
unset http_proxy HTTP_PROXY

start_wm() {
  case "${VZ_WM:-openbox}" in
    openbox) openbox --sm-disable >>"$WORK/wm.log" 2>&1 & ;;
    icewm) icewm >>"$WORK/wm.log" 2>&1 & ;;
    i3)
      # The stock configuration, with its bar, without the first-start wizard.
      mkdir -p "$XDG_CONFIG_HOME/i3"
      sed '/i3-config-wizard/d' /etc/i3/config >"$XDG_CONFIG_HOME/i3/config"
      i3 -c "$XDG_CONFIG_HOME/i3/config" >>"$WORK/wm.log" 2>&1 & ;;
    *) echo "with-xserver: unknown window manager '$VZ_WM'" >&2; exit 1 ;;
  esac
  WM_PID=$!
}
# The window manager is ready when it announces itself on the root window. On
# a loaded machine one may give up on the display early: it is started again.
for _attempt in 1 2 3; do
  start_wm
  for _ in $(seq 1 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then break 2; fi
    kill -0 "$WM_PID" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$WM_PID" 2>/dev/null && break
done

set +e
"$@"
STATUS=$?
set -e
# A failing test shows what the window manager said.
[ $STATUS -ne 0 ] && [ -s "$WORK/wm.log" ] && { echo "--- window manager log:" >&2; tail -n 20 "$WORK/wm.log" >&2; }
exit $STATUS
