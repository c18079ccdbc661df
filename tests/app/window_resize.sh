#!/usr/bin/env bash
# The window can be resized and the game lays out for each new size: under Xvfb, the title screen's
# Play stays centred at 4:3 and at 21:9, and a click where it now is starts the game.
#   window_resize.sh BRELLOW
set -u
game="$1"
source "$(dirname "$0")/xvfb.sh"
fail() { echo "window resize: $*" >&2; tail -20 "$work/game.log" >&2; exit 1; }

start_screen 1920x1080
start_game --offline --size 1280x720

# Waits until the screen is W by H and Play shows on it, then checks that Play is centred across it.
expect_size() {
    local w=$1 h=$2 got=""
    for _ in $(seq 150); do
        got=$(title_play)
        read -r sw sh px py <<<"$got"
        if [ "${sw:-}" = "$w" ] && [ "${sh:-}" = "$h" ]; then
            (( px >= w / 2 - 2 && px <= w / 2 + 2 && py > 0 && py < h )) ||
                fail "at ${w}x${h} Play is at $px,$py, not centred"
            return 0
        fi
        sleep 0.2
    done
    fail "the game never laid out for ${w}x${h} (last: $got)"
}

# The window is looked for once the game has laid out its first screen: before that, a window of
# the same name may still be replaced.
expect_size 1280 720
find_window || fail "no window appeared"
xdotool windowsize "$window" 1024 768
expect_size 1024 768
xdotool windowsize "$window" 1680 720
expect_size 1680 720

read -r _ _ px py <<<"$(title_play)"
leaves_title "$px" "$py" || fail "a click on Play at $px,$py did not leave the title"
quit_game
echo "window resize: the title lays out at 16:9, 4:3 and 21:9, and Play answers where it now is"
