#!/usr/bin/env bash
# Runs one scenario: a playtest script, with a fresh data folder, whose answers and exit status must
# be the ones it writes down. Lines of a scenario that say how to run it:
#   # exit: N          the status playtest must end with (default 0)
#   # args: ...        more options
#   # stdin            the script comes on standard input (`script -`), where a failure goes on
#   # assets: FOLDER   the files of tests/scenarios/FOLDER take the place of the baked ones
#   # player: FOLDER   the player's data folder starts as a copy of tests/scenarios/FOLDER (a save)
#   # unchanged: FILE ...  these files of the player's folder end the run byte for byte as they started
#   # run: COMMAND     runs `playtest COMMAND` (check, levels, ...) instead of the script
#   # twice            runs it twice: the two runs must answer alike, and leave the same picture
#   # png: FILE        the run leaves a PNG picture in FILE (relative names are in the run's folder)
#   # restart: ...     the game quits here and starts again on the same player's folder, with these
#                      options beside the others (a later --clock: time away); the answers run on
#   # fps: N ...       runs it again at each of these frame rates (--fps N): each must answer alike
# After a command, `#=> ANSWER` is the line it must answer; the answers are checked when there are any.
#
#   run.sh PLAYTEST SCENARIO SCRATCH
set -u
playtest=$1 scenario=$2 scratch=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$scratch"
work=$(mktemp -d "$scratch/scenario-XXXXXX")
trap 'rm -rf "$work"' EXIT

has() { grep -qx "# $1" "$scenario"; }
value() { sed -n "s/^# $1: *//p" "$scenario" | head -1; }

expected_exit=$(value exit)
expected_exit=${expected_exit:-0}
read -r -a args <<<"$(value args)"
read -r -a command <<<"$(value run)"
assets=$(value assets)
player=$(value player)
if [[ -n $assets ]]; then
    # The game finds its assets beside the program, so a copy of it sits beside a tree of links to the
    # baked assets, with the fixture's files laid over them; the build's tree_paths.txt goes with it.
    baked=$(cd "$(dirname "$playtest")/../assets" && pwd)
    mkdir -p "$work/bin"
    ln "$playtest" "$work/bin/playtest" 2>/dev/null || cp "$playtest" "$work/bin/playtest"
    cp "$(dirname "$playtest")/tree_paths.txt" "$work/bin/"
    cp -rs "$baked" "$work/assets"
    cp -r --remove-destination "$here/$assets/." "$work/assets/"
    playtest=$work/bin/playtest
fi
grep -o '#=> .*$' "$scenario" | cut -c5- >"$work/expected"

run() { # $1: where the answers go; the rest: options beside the scenario's own
    local data=$work/data-$1 out=$work/$1
    shift
    if [[ -n $player ]]; then
        mkdir -p "$data"
        cp -rL "$here/$player/." "$data/"
    fi
    if grep -q '^# restart:' "$scenario"; then
        # One script a start of the game, cut at each restart line, all on the same player's folder.
        rm -f "$work"/part-*
        awk -v dir="$work" 'BEGIN { n = 0 }
            /^# restart:/ { n++; sub(/^# restart: */, ""); print > (dir "/part-" n ".args"); next }
            { print > (dir "/part-" n) }' "$scenario"
        : >"$out"
        local i=0 status=0 extra
        while [[ -f $work/part-$i ]]; do
            extra=()
            [[ -f $work/part-$i.args ]] && read -r -a extra <"$work/part-$i.args"
            "$playtest" script "$work/part-$i" --data-dir "$data" "${args[@]}" "$@" "${extra[@]}" >>"$out" 2>>"$work/log"
            status=$?
            ((status)) && return $status
            i=$((i + 1))
        done
        return 0
    fi
    if ((${#command[@]})); then
        "$playtest" "${command[@]}" --data-dir "$data" "${args[@]}" "$@" >"$out" 2>>"$work/log"
    elif has stdin; then
        "$playtest" script - --data-dir "$data" "${args[@]}" "$@" <"$scenario" >"$out" 2>>"$work/log"
    else
        "$playtest" script "$scenario" --data-dir "$data" "${args[@]}" "$@" >"$out" 2>>"$work/log"
    fi
}

cd "$work" || exit 1
failed=0
run first
status=$?
if [[ -s $work/expected ]] && ! diff -u --label expected --label answered "$work/expected" "$work/first"; then
    failed=1
fi
if ((status != expected_exit)); then
    echo "playtest ended with status $status, not $expected_exit"
    failed=1
fi
read -r -a unchanged <<<"$(value unchanged)"
for name in "${unchanged[@]}"; do
    if ! cmp -s "$here/$player/$name" "$work/data-first/$name"; then
        echo "the player's $name changed during the run"
        failed=1
    fi
done
picture=$(value png)
if [[ -n $picture && $(head -c 8 "$picture" 2>/dev/null | od -An -tx1 | tr -d ' \n') != 89504e470d0a1a0a ]]; then
    echo "the run left no PNG picture in $picture"
    failed=1
fi
if has twice; then
    [[ -n $picture ]] && mv "$picture" "$work/first.png"
    run second
    if ! diff -u --label "first run" --label "second run" "$work/first" "$work/second"; then
        echo "the same seed and script answered differently"
        failed=1
    fi
    if [[ -n $picture ]] && ! cmp -s "$work/first.png" "$picture"; then
        echo "the same seed and script drew different pictures in $picture"
        failed=1
    fi
fi
read -r -a rates <<<"$(value fps)"
for rate in "${rates[@]}"; do
    run "fps$rate" --fps "$rate"
    status=$?
    if [[ -s $work/expected ]] && ! diff -u --label expected --label "answered at $rate fps" "$work/expected" "$work/fps$rate"; then
        failed=1
    fi
    if ((status != expected_exit)); then
        echo "playtest ended at $rate fps with status $status, not $expected_exit"
        failed=1
    fi
done
if ((failed)); then
    echo "--- the game's log"
    cat "$work/log"
fi
exit "$failed"
