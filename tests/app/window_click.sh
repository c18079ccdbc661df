#!/usr/bin/env bash
# The game in a real window under Xvfb, driven by xdotool: the title's Play reacts to a click.
# Also: the game starts with no sound device, and with no display it says so and exits non-zero.
set -u
game="$1"
source "$(dirname "$0")/xvfb.sh"
fail() { echo "window test: $*" >&2; exit 1; }

# No display: a clear message and a non-zero exit.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$game" --data-dir "$work/nodisplay" 2>&1) && fail "started without a display"
grep -q "needs a display" <<<"$out" || fail "no-display message missing: $out"

start_screen
# No sound device at all: the game plays silently.
start_game --offline --size 1280x720
# Waits up to 30 s (a sanitized build draws slowly) for Play to show.
spot=""
for _ in $(seq 150); do
    spot=$(title_play)
    [ -n "$spot" ] && break
    sleep 0.2
done
[ -n "$spot" ] || fail "the title never showed: $(tail -5 "$work/game.log")"
find_window || fail "no window appeared: $(tail -5 "$work/game.log")"
read -r _ _ px py <<<"$spot"
leaves_title "$px" "$py" || fail "a click on Play did not leave the title"
quit_game
echo "window test: a click on Play left the title; silent start and no-display exit hold"
