# The no-tray menu and the second start, under metacity.
source "$(dirname "$0")/wm_marco_no_tray.sh"
