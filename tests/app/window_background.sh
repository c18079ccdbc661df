#!/usr/bin/env bash
# The game under a window manager, in a level: minimised, or behind another window that has the focus,
# it spends no CPU, its level clock stands and its music holds; back in front, all three go on. A
# window that moves off it while it waits leaves the game's last frame showing, not a trace of itself.
#   window_background.sh BRELLOW
set -u
game="$1"
source "$(dirname "$0")/xvfb.sh"
fail() { echo "window background: $*" >&2; tail -20 "$work/game.log" >&2; exit 1; }
command -v openbox >/dev/null || fail "openbox is not installed (scripts/packages.txt)"

start_screen
openbox --config-file /dev/null >"$work/wm.log" 2>&1 &
wm_pid=$!
trap 'kill $wm_pid ${other_pid:-} 2>/dev/null; cleanup' EXIT
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done

# The sound goes to a file as it plays, 44100 two-channel 16-bit frames a second.
audio="$work/sound.raw"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    "$game" --offline --level 2 --size 1280x720 --data-dir "$work/data" --state-file "$work/state.json" \
    >"$work/game.log" 2>&1 &
game_pid=$!

state() { python3 -c 'import json, sys; s = json.load(open(sys.argv[1])); print(round(s["time"], 3), round((s.get("level") or {}).get("RemainTime", -1), 3), int(bool((s.get("level") or {}).get("inPlay"))))' "$work/state.json" 2>/dev/null; }
cpu() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
sound_at() { echo $(( $(stat -c %s "$audio") / 4 )); }
# The loudness of the sound between two frame counts, as an RMS of the samples.
loudness() {
    python3 - "$audio" "$1" "$2" <<'PY'
import array, math, sys
a = array.array("h")
with open(sys.argv[1], "rb") as f:
    f.seek(int(sys.argv[2]) * 4)
    a.frombytes(f.read((int(sys.argv[3]) - int(sys.argv[2])) * 4))
print(int(math.sqrt(sum(x * x for x in a) / max(1, len(a)))))
PY
}
# Waits until the level's clock is running, in front.
wait_clock_runs() {
    local first="" now
    for _ in $(seq 150); do
        read -r _ now inplay <<<"$(state)"
        if [ "${inplay:-0}" = 1 ]; then
            [ -z "$first" ] && first=$now
            python3 -c "import sys; sys.exit(0 if $first - $now > 0.3 else 1)" && return 0
        fi
        sleep 0.2
    done
    fail "$1: the level's clock is not running (state: $(state))"
}
# Spends SECONDS away (already sent there) and checks that the game was idle: nearly no CPU, no
# frame, the level's clock and the music held.
check_away() {
    local what=$1 before after t0 t1 r0 r1 c0 c1 s0 s1
    sleep 1
    read -r t0 r0 _ <<<"$(state)"
    c0=$(cpu)
    s0=$(sound_at)
    sleep 4
    read -r t1 r1 _ <<<"$(state)"
    c1=$(cpu)
    s1=$(sound_at)
    local ticks=$((c1 - c0)) hz
    hz=$(getconf CLK_TCK)
    echo "$what: $ticks CPU ticks (of $hz a second) in 4 s; level clock $r0 -> $r1; sound $(loudness "$s0" "$s1")"
    (( ticks * 10 <= hz )) || fail "$what: the game used $ticks CPU ticks in 4 s away"
    [ "$t0" = "$t1" ] || fail "$what: frames went on while away ($t0 -> $t1)"
    [ "$r0" = "$r1" ] || fail "$what: the level's clock ran while away ($r0 -> $r1)"
    (( $(loudness "$s0" "$s1") == 0 )) || fail "$what: the music went on while away"
}
check_back() {
    local what=$1 r0 r1 s0 s1
    wait_clock_runs "$what"
    read -r _ r0 _ <<<"$(state)"
    s0=$(sound_at)
    sleep 2
    read -r _ r1 _ <<<"$(state)"
    s1=$(sound_at)
    echo "$what: level clock $r0 -> $r1 in 2 s; sound $(loudness "$s0" "$s1")"
    (( $(loudness "$s0" "$s1") > 100 )) || fail "$what: no music after coming back"
}

find_window || fail "no window appeared"
wait_clock_runs "in play"
check_back "in play"

xdotool windowminimize "$window"
check_away "minimised"
xdotool windowactivate "$window"
check_back "restored"

# Another window takes the focus beside the game's picture, then moves over part of it and off again.
xmessage -geometry 300x100+900+600 "another window" &
other_pid=$!
other=""
for _ in $(seq 50); do
    other=$(xdotool search --onlyvisible --name xmessage 2>/dev/null | head -1)
    [ -n "$other" ] && break
    sleep 0.1
done
[ -n "$other" ] || fail "the other window did not appear"
xdotool windowactivate "$other"
check_away "behind another window"
import -window root -crop 400x200+400+250 "$work/held.png"
xdotool windowmove "$other" 450 280
sleep 0.5
xdotool windowmove "$other" 900 600
sleep 1
import -window root -crop 400x200+400+250 "$work/uncovered.png"
differ=$(compare -metric AE "$work/held.png" "$work/uncovered.png" null: 2>&1)
[ "${differ%% *}" = 0 ] || fail "where the other window passed, $differ pixels no longer show the game"
xdotool windowactivate "$window"
check_back "in front again"

quit_game
echo "window background: minimised or behind another window the game is idle, its clock and music held"
