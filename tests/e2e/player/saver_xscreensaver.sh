# Under XScreenSaver: "Pal.scr -INSTALL" adds the program to the display
# modes of ~/.xscreensaver and chooses it; the daemon, when activated, starts
# it in its own window, where the character plays over black.
PLAYER=$1 ZPF=$2 PROBE=$3
source "$(dirname "$0")/../lib/common.sh"
command -v xscreensaver >/dev/null || fail "XScreenSaver is not installed (scripts/setup.sh installs it)"

standard_package "$WORK/char.zpf"
"$ZPF" bundle "$WORK/char.zpf" -o "$WORK/Pal.scr" --player "$PLAYER" >/dev/null

# XScreenSaver starts no display modes for root: as root, the daemon and the
# program run as an ordinary user with a home of their own.
AS_USER=()
if [ "$(id -u)" = 0 ]; then
  command -v runuser >/dev/null || fail "running as root without runuser"
  chmod 755 "$WORK"
  HOME="$WORK/home"
  mkdir -p "$HOME/run"
  chown -R nobody "$HOME"
  chmod 700 "$HOME/run"
  AS_USER=(runuser -u nobody -- env HOME="$HOME" XDG_RUNTIME_DIR="$HOME/run"
           XDG_CONFIG_HOME="$HOME/.config" DISPLAY="$DISPLAY")
fi

# The private home's settings: no lock, no fading, another mode listed first.
cat >"$HOME/.xscreensaver" <<'CONF'
timeout:	0:30:00
lock:		False
fade:		False
unfade:		False
splash:		False
mode:		random
selected:	-1
programs:	\
		maze -root				    \n\
		deco -root				    \n
CONF
[ ${#AS_USER[@]} -eq 0 ] || chown nobody "$HOME/.xscreensaver"
"${AS_USER[@]}" "$WORK/Pal.scr" -INSTALL >"$WORK/install.log" 2>&1 || fail "-INSTALL failed: $(cat "$WORK/install.log")"
grep -q "\"Vezozadore\"  '$WORK/Pal.scr'" "$HOME/.xscreensaver" || fail "no mode added: $(cat "$HOME/.xscreensaver")"
grep -q '^mode:		one$' "$HOME/.xscreensaver" || fail "the mode was not chosen"
grep -q '^selected:		2$' "$HOME/.xscreensaver" || fail "the wrong mode is selected"
grep -q 'maze -root' "$HOME/.xscreensaver" || fail "the other modes were lost"

"${AS_USER[@]}" xscreensaver -no-splash >"$WORK/daemon.log" 2>&1 &
PIDS+=("$!")
wait_until 15 xscreensaver-command -time || fail "the daemon did not start: $(cat "$WORK/daemon.log")"
xscreensaver-command -activate >/dev/null
saver_running() { pgrep -f "$WORK/Pal.scr" >/dev/null; }
wait_until 15 saver_running || fail "the daemon did not start the character: $(cat "$WORK/daemon.log")"

# The character's colour shows on the screen, and the rest is black.
character_shown() {
  import -window root "$WORK/shot.png" &&
    [ "$(convert "$WORK/shot.png" -fill black +opaque '#cc3366' -fill white -opaque '#cc3366' \
          -format '%[fx:mean>0]' info:)" = 1 ]
}
wait_until 15 character_shown || fail "the character does not play in the saver's window"
corner=$(convert "$WORK/shot.png" -format '%[fx:int(255*p{2,2}.r)],%[fx:int(255*p{2,2}.g)],%[fx:int(255*p{2,2}.b)]' info:)
[ "$corner" = "0,0,0" ] || fail "the saver's window is not black around the character ($corner)"

# Leaving the saver ends the character.
xscreensaver-command -deactivate >/dev/null
saver_gone() { ! saver_running; }
wait_until 15 saver_gone || fail "the character outlived the saver"
echo "ok"
