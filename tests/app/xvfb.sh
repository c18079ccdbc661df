# Sourced by the window tests: a work folder and a virtual screen of 1280x720 on a display number
# nobody uses, both gone at exit with the game (game_pid) if it still runs. Sets work, display and
# DISPLAY; start_screen [WxH] starts the screen (1280x720 unless named) and waits for it;
# find_window sets window to the game's window, waiting up to 20 s for it to show; title_play prints
# "W H X Y" from the game's state file ($work/state.json): the screen's size and the centre of the
# title's Play, if it shows. start_game ARGS... starts the game silently with its state file and these
# options (game_pid); leaves_title X Y clicks there and says whether the title then closes within
# 20 s; quit_game ends the game with SIGTERM and fails unless it quits cleanly. Each test defines fail.
# XVFB_FIRST_DISPLAY=N looks for a free display from N on instead of from a random one.
work=$(mktemp -d)
n=${XVFB_FIRST_DISPLAY:-$((90 + RANDOM % 400))}
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
display=":$n"
cleanup() {
    [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
start_screen() {
    Xvfb "$display" -screen 0 "${1:-1280x720}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
    export DISPLAY="$display"
}
find_window() {
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name "Brellow Hotels" 2>/dev/null | head -1)
        [ -n "$window" ] && return 0
        sleep 0.2
    done
    return 1
}
title_play() {
    python3 - "$work/state.json" <<'PY' 2>/dev/null
import json, sys
state = json.load(open(sys.argv[1]))
for tap in state.get("taps", []):
    if tap["name"].endswith("SplashCanvas/PlayButton"):
        print(state["screen"][0], state["screen"][1], round(tap["x"]), round(tap["y"]))
PY
}
start_game() {
    SDL_AUDIODRIVER=none ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
        "$game" --data-dir "$work/data" --state-file "$work/state.json" "$@" >"$work/game.log" 2>&1 &
    game_pid=$!
}
leaves_title() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    for _ in $(seq 100); do
        grep -q '"scene": *"Splash"' "$work/state.json" || return 0
        sleep 0.2
    done
    return 1
}
quit_game() {
    kill -TERM "$game_pid"
    wait "$game_pid"
    local status=$?
    game_pid=
    [ "$status" -eq 0 ] || fail "the game did not quit cleanly on SIGTERM (status $status)"
}
