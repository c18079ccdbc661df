#!/usr/bin/env bash
# The game in a real window under Xvfb, driven by xdotool: a button reacts to a click. Also: the game
# starts with no sound device, and with no display it says so and exits non-zero.
set -u
game="$1"
work=$(mktemp -d)
display=":$((90 + RANDOM % 400))"
cleanup() {
    [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "window test: $*" >&2; exit 1; }

# No display: a clear message and a non-zero exit.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$game" --data-dir "$work/nodisplay" 2>&1) && fail "started without a display"
grep -q "needs a display" <<<"$out" || fail "no-display message missing: $out"

Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY="$display"
# No sound device at all: the game plays silently.
SDL_AUDIODRIVER=none ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    "$game" --data-dir "$work/data" --size 1280x720 --scene Showcase >"$work/game.log" 2>&1 &
game_pid=$!
xdotool search --sync --onlyvisible --name "Brellow Hotels" >/dev/null 2>&1 &
search=$!
( sleep 20; kill $search 2>/dev/null ) & wait $search || fail "no window appeared: $(tail -5 "$work/game.log")"
sleep 2

# The ribbon of the panel is red; before the click that spot shows the wall.
red_at() {
    import -display "$display" -window root -crop 1x1+460+125 -depth 8 txt:- 2>/dev/null |
        awk 'NR==2 { gsub(/[(),]/, " "); print ($3 > 190 && $4 < 120) ? "red" : "other" }'
}
[ "$(red_at)" = "other" ] || fail "the panel shows before any click"
xdotool mousemove 640 640 click 1
sleep 1.5
[ "$(red_at)" = "red" ] || fail "the Open button did not open the panel"
kill -TERM "$game_pid"
wait "$game_pid"
status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game did not quit cleanly on SIGTERM (status $status)"
echo "window test: a click opened the panel; silent start and no-display exit hold"
