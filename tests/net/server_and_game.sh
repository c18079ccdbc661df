#!/usr/bin/env bash
# brellow-server run alone, and a headless game against it over HTTP: the game fetches the server's
# remote values, activates them and keeps them in the player's folder. Then servers that stall,
# answer 500 or answer rubbish: the game still comes to its title on its built-in tables, no frame
# waits for them, and the failed fetch is the only (expected) error.
#   server_and_game.sh BRELLOW_SERVER PLAYTEST
set -u
server_exe=$1 playtest=$2
work=$(mktemp -d)
server_pid=
bad_pid=
cleanup() {
    [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    [[ -n $bad_pid ]] && kill "$bad_pid" 2>/dev/null && wait "$bad_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- server log"; cat "$work/server.log"; echo "--- game log"; cat "$work/game.log"; exit 1; }

mkdir -p "$work/server/remote"
echo '{"ids": ["ctest-device"]}' >"$work/server/remote/test_ids.json"
echo '2_5' >"$work/server/remote/inhouse_unlock.txt"
"$server_exe" --port 0 --data-dir "$work/server" >"$work/address" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do
    [[ -s $work/address ]] && break
    sleep 0.1
done
address=$(head -1 "$work/address")
[[ $address == http://127.0.0.1:* ]] || fail "the server printed no address"

"$playtest" script - --data-dir "$work/player" --server "$address" --device-id ctest-device \
    >"$work/answers" 2>"$work/game.log" <<'SCRIPT' || fail "the game's run failed: $(cat "$work/answers")"
until Splash 10
wait 1
expect /prefs/firebase_cache_ver != null
expect /errors == 0
SCRIPT
grep -q '"ok":false' "$work/answers" && fail "an answer failed: $(cat "$work/answers")"
grep -q 'GET /v1/config 200' "$work/server.log" || fail "the game did not fetch the configuration"
grep -q 'ctest-device' "$work/player/remote_values.json" || fail "the fetched values were not activated and kept"
grep -q '2_5' "$work/player/remote_values.json" || fail "the .txt value was not kept"
here=$(cd "$(dirname "$0")" && pwd)
for mode in stall 500 rubbish; do
    python3 "$here/bad_server.py" "$mode" >"$work/bad-port" &
    bad_pid=$!
    for _ in $(seq 100); do
        [[ -s $work/bad-port ]] && break
        sleep 0.1
    done
    port=$(head -1 "$work/bad-port")
    [[ -n $port ]] || fail "the $mode server printed no port"
    start=$(date +%s)
    # 10 s of the game's time: a frame that waited for the server would stretch the run past 20 s.
    "$playtest" script - --data-dir "$work/player-$mode" --server "http://127.0.0.1:$port" \
        >"$work/answers" 2>"$work/game.log" <<'SCRIPT' || fail "$mode: the game's run failed: $(cat "$work/answers")"
until Splash 10
wait 6
expect /errors == 0
SCRIPT
    took=$(($(date +%s) - start))
    grep -q '"ok":false' "$work/answers" && fail "$mode: an answer failed: $(cat "$work/answers")"
    ((took < 20)) || fail "$mode: the run took $took s"
    # A stalled fetch is still waiting when the run ends: the splash came by its fallback.
    [[ $mode == stall ]] || grep -q 'cant fetch remote config' "$work/game.log" || fail "$mode: the fetch did not fail"
    kill "$bad_pid" && wait "$bad_pid" 2>/dev/null
    bad_pid=
    rm -f "$work/bad-port"
done
echo "ok"
