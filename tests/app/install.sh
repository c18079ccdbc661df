#!/usr/bin/env bash
# `cmake --install` gives a game that runs from anywhere: installed into a fresh prefix, started from /
# with no display of its own, it finds its assets, reaches the title screen, keeps the player's files
# in the data folder, and quits cleanly; the menu entry and the icons are where the desktop looks;
# --version and --help answer.
#   install.sh BUILD_DIR VERSION
set -u
build="$1" version="$2"
work=$(mktemp -d)
cleanup() {
    [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "install: $*" >&2; [ -f "$work/game.log" ] && tail -20 "$work/game.log" >&2; exit 1; }

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "cmake --install failed: $(tail -5 "$work/install.log")"
for file in bin/brellow bin/brellow-server share/applications/brellow.desktop share/brellow/assets/scenes \
    share/icons/hicolor/256x256/apps/brellow.png share/icons/hicolor/64x64/apps/brellow.png \
    share/icons/hicolor/scalable/apps/brellow.svg; do
    [ -e "$prefix/$file" ] || fail "the install has no $file"
done
for scene in Showcase PopupGallery; do
    [ -e "$prefix/share/brellow/assets/scenes/$scene.xml" ] && fail "the install carries the test scene $scene"
done
grep -qx "Exec=brellow" "$prefix/share/applications/brellow.desktop" || fail "the menu entry does not start brellow"
grep -qx "Icon=brellow" "$prefix/share/applications/brellow.desktop" || fail "the menu entry names another icon"
identify -format '%wx%h' "$prefix/share/icons/hicolor/64x64/apps/brellow.png" 2>/dev/null | grep -qx 64x64 ||
    fail "the 64 px icon is not 64 px square"

cd / || fail "no /"
out=$("$prefix/bin/brellow" --version) || fail "--version failed"
[[ $out == "Brellow Hotels $version "* ]] || fail "--version says \"$out\", not version $version"
help=$("$prefix/bin/brellow" --help) || fail "--help failed"
for option in --data-dir --size --language --offline --server --store --ads --share --version; do
    grep -q -- "$option" <<<"$help" || fail "--help does not list $option"
done

# The build tree is out of reach: the installed game must make do with what the install holds.
export XDG_DATA_HOME="$work/xdg"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=none ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    "$prefix/bin/brellow" --offline --state-file "$work/state.json" >"$work/game.log" 2>&1 &
game_pid=$!
title=""
for _ in $(seq 150); do
    kill -0 "$game_pid" 2>/dev/null || fail "the installed game stopped"
    if [ -f "$work/state.json" ] && grep -q '"SplashCanvas/PlayButton"' "$work/state.json"; then
        title=yes
        break
    fi
    sleep 0.2
done
[ -n "$title" ] || fail "the installed game never showed the title screen's Play"
kill -TERM "$game_pid"
wait "$game_pid"
status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the installed game did not quit cleanly (status $status)"
[ -n "$(ls -A "$XDG_DATA_HOME/brellow" 2>/dev/null)" ] || fail "the player's files are not in \$XDG_DATA_HOME/brellow"
echo "install: the installed game runs from /, with its menu entry, icons, --version and --help"
