#!/usr/bin/env bash
# The game in a real window under Xvfb, driven by xdotool: a button reacts to a click. Also: the game
# starts with no sound device, and with no display it says so and exits non-zero.
set -u
game="$1"
source "$(dirname "$0")/xvfb.sh"
fail() { echo "window test: $*" >&2; exit 1; }

# No display: a clear message and a non-zero exit.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$game" --data-dir "$work/nodisplay" 2>&1) && fail "started without a display"
grep -q "needs a display" <<<"$out" || fail "no-display message missing: $out"

start_screen
# No sound device at all: the game plays silently.
SDL_AUDIODRIVER=none ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    "$game" --data-dir "$work/data" --size 1280x720 --scene Showcase >"$work/game.log" 2>&1 &
game_pid=$!
xdotool search --sync --onlyvisible --name "Brellow Hotels" >/dev/null 2>&1 &
search=$!
( sleep 20; kill $search 2>/dev/null ) & wait $search || fail "no window appeared: $(tail -5 "$work/game.log")"
# What the screen shows at the spot where the panel's red ribbon will be: before the click, the wall.
spot() {
    import -display "$display" -window root -crop 1x1+460+125 -depth 8 txt:- 2>/dev/null |
        awk 'NR==2 { gsub(/[(),]/, " ");
                     if ($3 > 190 && $4 < 120) print "red"; else if ($3 > 200 && $4 > 180) print "wall"; else print "other" }'
}
# Waits up to 20 s (a sanitized build draws slowly) for the spot to show `want`.
wait_for() {
    for _ in $(seq 100); do
        [ "$(spot)" = "$1" ] && return 0
        sleep 0.2
    done
    return 1
}
wait_for wall || fail "the showcase floor never showed: $(tail -5 "$work/game.log")"
xdotool mousemove 640 640 click 1
wait_for red || fail "the Open button did not open the panel"
kill -TERM "$game_pid"
wait "$game_pid"
status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game did not quit cleanly on SIGTERM (status $status)"
echo "window test: a click opened the panel; silent start and no-display exit hold"
