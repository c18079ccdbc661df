#!/usr/bin/env bash
# The first level played in a real window under Xvfb: brellow keeps its state file, and playtest's
# window driver reads it and clicks with xdotool, from the title through the lobby's Play to the end
# of Paris's first level, which must be won.
#   window_level.sh BRELLOW PLAYTEST
set -u
game="$1" playtest="$2"
source "$(dirname "$0")/xvfb.sh"
fail() { echo "window level: $*" >&2; tail -20 "$work/game.log" >&2; exit 1; }

start_screen
start_game --size 1280x720 --clock 2026-03-02T10:00:00
find_window || fail "no window appeared"
answer=$("$playtest" window "$work/state.json" --window-id "$window" 2>"$work/driver.log") || {
    echo "$answer" >&2
    tail -20 "$work/driver.log" >&2
    fail "the first level was not won in the window"
}
quit_game
echo "window level: $answer"
