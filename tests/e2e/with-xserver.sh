#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb) with a window manager (openbox,
# or the one VZ_WM names: icewm, i3, marco, metacity, or xfce: xfwm4 with
# xfce4-panel and its status tray on a private D-Bus session bus), in a private
# home, so tests never touch the user's display or settings.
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
PANEL_PID=""
BUS_PID=""
SETTINGS_PID=""
cleanup() {
  [ -n "$PANEL_PID" ] && kill "$PANEL_PID" 2>/dev/null || true
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  # The settings service the bus started writes its files as it ends: it
  # ends before its folder goes.
  if [ -n "$SETTINGS_PID" ]; then
    kill "$SETTINGS_PID" 2>/dev/null || true
    for _ in $(seq 1 50); do kill -0 "$SETTINGS_PID" 2>/dev/null || break; sleep 0.05; done
  fi
  [ -n "$BUS_PID" ] && kill "$BUS_PID" 2>/dev/null || true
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

# xfce and the GNOME-lineage managers talk over a session bus: each run gets a
# private one, so no tray host of the user's session is ever seen. It starts
# no service on demand but Xfce's settings store: an accessibility bus or a
# settings daemon started through it would outlive the test.
case "${VZ_WM:-openbox}" in
  xfce | marco | metacity)
    mkdir -p "$WORK/bus-services"
    if [ -f /usr/share/dbus-1/services/org.xfce.Xfconf.service ]; then
      cp /usr/share/dbus-1/services/org.xfce.Xfconf.service "$WORK/bus-services/"
    fi
    cat >"$WORK/bus.conf" <<BUS
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$WORK/bus</listen>
  <servicedir>$WORK/bus-services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
BUS
    dbus-daemon --config-file="$WORK/bus.conf" --fork --nopidfile --print-address=4 --print-pid=5 \
      4>"$WORK/bus.address" 5>"$WORK/bus.pid" </dev/null >/dev/null 2>>"$WORK/wm.log"
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$WORK/bus.address")
    BUS_PID=$(head -n1 "$WORK/bus.pid")
    # No accessibility bus to look for (there is none on this bus).
    export DBUS_SESSION_BUS_ADDRESS NO_AT_BRIDGE=1 ;;
  *) ;;
esac

start_wm() {
  case "${VZ_WM:-openbox}" in
    openbox) openbox --sm-disable >>"$WORK/wm.log" 2>&1 & ;;
    icewm) icewm >>"$WORK/wm.log" 2>&1 & ;;
    i3)
      # The stock configuration, with its bar, without the first-start wizard.
      mkdir -p "$XDG_CONFIG_HOME/i3"
      sed '/i3-config-wizard/d' /etc/i3/config >"$XDG_CONFIG_HOME/i3/config"
      i3 -c "$XDG_CONFIG_HOME/i3/config" >>"$WORK/wm.log" 2>&1 & ;;
    marco) marco --sm-disable --no-composite >>"$WORK/wm.log" 2>&1 & ;;
    metacity) metacity --sm-disable --no-composite >>"$WORK/wm.log" 2>&1 & ;;
    xfce) xfwm4 --compositor=off --sm-client-disable >>"$WORK/wm.log" 2>&1 & ;;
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

# The Xfce panel: one panel along the top with the status tray, which hosts
# both StatusNotifier items (over the bus) and XEmbed icons. It is ready when
# the tray's watcher has a host and the panel has its window.
tray_ready() {
  dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
    string:IsStatusNotifierHostRegistered 2>/dev/null | grep -q "boolean true" &&
    [ -n "$(xdotool search --classname '^xfce4-panel$' 2>/dev/null)" ]
}
if [ "${VZ_WM:-openbox}" = xfce ]; then
  mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
  cat >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<'PANEL'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
PANEL
  xfce4-panel --disable-wm-check >>"$WORK/panel.log" 2>&1 &
  PANEL_PID=$!
  for _ in $(seq 1 300); do
    tray_ready && break
    sleep 0.1
  done
  tray_ready || { echo "with-xserver: the Xfce panel's tray did not come up" >&2; cat "$WORK/panel.log" >&2; exit 1; }
  # The settings store the panel started through the bus.
  SETTINGS_PID=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.xfce.Xfconf 2>/dev/null |
    awk '/uint32/ {print $2}')
fi

set +e
"$@"
STATUS=$?
set -e
# A failing test shows what the window manager said.
[ $STATUS -ne 0 ] && [ -s "$WORK/wm.log" ] && { echo "--- window manager log:" >&2; tail -n 20 "$WORK/wm.log" >&2; }
exit $STATUS
