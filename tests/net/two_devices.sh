#!/usr/bin/env bash
# Two data folders share one account on a brellow-server run alone, every step by taps:
#   A (five levels won) signs in for the first time: its record goes up and the overlay's close pays 20 gems.
#   B (a new player) signs in with the same account, takes A's record and wins the next level; its
#     upload makes the server's copy the further one.
#   A starts again (a silent sign-in), loses a level and quits one: its uploads must not overwrite B's.
#     It signs out: the lobby offers its login button again and the settings offer the sign-in.
# Then the level events the server stored are checked key for key; a third device, a tester, sees a
# remote level and a remote hotel table; and no token the server gave out is in a log or a player's file.
# The game talks to the server through a pass-through that keeps the replies, to learn those tokens.
#   two_devices.sh BRELLOW_SERVER PLAYTEST   (BRELLOW_SNAPSHOT_DIR, when set, keeps the screenshots)
set -u
server_exe=$1 playtest=$2
here=$(cd "$(dirname "$0")" && pwd)
fixture=$here/../scenarios/five_levels_won
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- server log"
    cat "$work/server.log"
    for log in "$work"/game-*.log; do
        echo "--- $log"
        tail -40 "$log"
    done
    exit 1
}
wait_for() { # a file that a started program writes its address or port in
    for _ in $(seq 100); do
        [[ -s $1 ]] && return 0
        sleep 0.1
    done
    return 1
}

mkdir -p "$work/server/remote" "$work/shots"
echo '{"ids": ["dev-c"]}' >"$work/server/remote/test_ids.json"
"$server_exe" --port 0 --data-dir "$work/server" >"$work/address" 2>"$work/server.log" &
pids+=($!)
wait_for "$work/address" || fail "the server printed no address"
python3 "$here/recording_proxy.py" "$(head -1 "$work/address")" "$work/replies" >"$work/proxy-port" &
pids+=($!)
wait_for "$work/proxy-port" || fail "the pass-through printed no port"
server=http://127.0.0.1:$(head -1 "$work/proxy-port")

play() { # NAME DATA DEVICE: runs the script on standard input as that device's start of the game
    local name=$1 data=$2 device=$3
    (cd "$work/shots" && "$playtest" script - --data-dir "$data" --server "$server" --device-id "$device") \
        >"$work/answers-$name" 2>"$work/game-$name.log" || fail "$name: the run failed: $(cat "$work/answers-$name")"
    grep -q '"ok":false' "$work/answers-$name" && fail "$name: $(grep '"ok":false' "$work/answers-$name")"
    return 0
}
# The cloud node's record (there is one account), as "levels gems coins".
node() {
    python3 - "$work/server/server.sqlite" <<'PY'
import json, sqlite3, sys
rows = sqlite3.connect(sys.argv[1]).execute("select json from nodes").fetchall()
assert len(rows) == 1, rows
r = json.loads(rows[0][0])
print(sum(r["levelsDoneByHotel"]), r["gem"], r["coin"])
PY
}

cp -r "$fixture" "$work/A"
play a-first "$work/A" dev-a <<'SCRIPT'
lobby
expect /record/levelsDoneByHotel == [5,0,0,0,0,0]
expect /record/gem == 0
tap SettingButton
until SettingState 5
wait 0.6
tap AccountButton
wait 0.5
tap LoginPanel/Window/SignInButton
until List/Tester A 5
wait 0.5
shot sheet.png
tap List/Tester A
wait 1
expect /texts has "Logged in successful"
expect /texts has "Data has saved\n\nDouble tap to close."
shot overlay_first.png
tap 640 360
tap 640 360
until CollectButton 6
expect /texts has "x20"
wait 1.5
shot reward.png
tap CollectButton
wait 1
expect /record/gem == 20
expect /errors == 0
wait 7
state
SCRIPT
grep -q 'TopBar/LoginButton' "$work/answers-a-first" && fail "the lobby still offers its login button once signed in"
[[ $(node) == "5 20 0" ]] || fail "after A's first sign-in the server holds $(node), not A's record with the 20 gems"

play b "$work/B" dev-b <<'SCRIPT'
lobby
expect /record/levelsDoneByHotel == [0,0,0,0,0,0]
tap SettingButton
until SettingState 5
wait 0.6
tap AccountButton
wait 0.5
tap LoginPanel/Window/SignInButton
until List/Tester A 5
tap List/Tester A
wait 3
expect /texts has "Welcome back"
shot overlay_welcome.png
tap 640 360
tap 640 360
wait 6
lobby
expect /record/levelsDoneByHotel == [5,0,0,0,0,0]
expect /record/gem == 20
play
expect /screens has "WinState"
lobby
expect /record/levelsDoneByHotel == [6,0,0,0,0,0]
expect /errors == 0
wait 7
SCRIPT
read -r levels gems coins <<<"$(node)"
((levels == 6 && gems == 20 && coins > 0)) || fail "after B's win the server holds $(node), not B's further record"
b_node=$(node)

play a-again "$work/A" dev-a <<'SCRIPT'
lobby
expect /record/levelsDoneByHotel == [5,0,0,0,0,0]
tap PlayButton
until PlayPanelState/Window/PlayButton 5
tap PlayPanelState/Window/PlayButton
until SecondChanceState/Panel/CloseButton 150
tap SecondChanceState/Panel/CloseButton
until LoseState 5
lobby
tap PlayButton
until PlayPanelState/Window/PlayButton 5
tap PlayPanelState/Window/PlayButton
until PauseButton 20
wait 1
tap PauseButton
until PauseState/Panel/QuitButton 2
tap PauseState/Panel/QuitButton
until QuitState/Panel/ConfirmButton 2
tap QuitState/Panel/ConfirmButton
lobby
expect /record/lostCount == 2
wait 7
tap SettingButton
until SettingState 5
wait 0.6
expect /texts has "Sign Out"
tap AccountButton
until SignOutButton 2
tap SignOutButton
wait 1
expect /taps has {"name":"Screens/LobbyState/TopBar/LoginButton"}
tap SettingButton
until SettingState 5
wait 0.6
expect /texts has "Save Progress"
expect /errors == 0
SCRIPT
[[ $(node) == "$b_node" ]] || fail "A, behind, overwrote the cloud copy: $(node), not B's $b_node"

# The level events, in the order they were sent, against the records' keys and values.
python3 - "$work/server/server.sqlite" <<'PY' || fail "the level events are not as sent"
import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
bodies = [json.loads(b, object_pairs_hook=list) for (b,) in db.execute("select body from user_events order by id")]
user = db.execute("select user_id from nodes").fetchone()[0]
keys = ["appId", "deviceId", "version", "os", "deviceName", "facebookId", "firebaseId", "iapType",
        "name", "value", "num"]
expected = [("dev-b", "1_6", "start", 0), ("dev-b", "fw_1_6", "firstwin", 1), ("dev-b", "1_6", "win", 0),
            ("dev-a", "1_6", "start", 0), ("dev-a", "1_6", "lose", 0),
            ("dev-a", "1_6", "start", 0), ("dev-a", "1_6", "quit", 0)]
problems = []
if len(bodies) != len(expected):
    problems.append(f"{len(bodies)} events, not {len(expected)}")
for pairs, (device, name, value, num) in zip(bodies, expected):
    body = dict(pairs)
    if [k for k, _ in pairs] != keys:
        problems.append(f"keys {[k for k, _ in pairs]}")
    want = {"appId": "9f1e5b7c2d4a6e8f0b3c5d71", "deviceId": device, "version": "1.0.0", "os": "2",
            "facebookId": "tester-a", "firebaseId": user, "name": name, "value": value, "num": num}
    for k, v in want.items():
        if body.get(k) != v or type(body.get(k)) is not type(v):
            problems.append(f"{name} {value}: {k} is {body.get(k)!r}, not {v!r}")
    if not str(body.get("deviceName", "")).startswith("Desktop (") or type(body.get("iapType")) is not int:
        problems.append(f"{name} {value}: deviceName {body.get('deviceName')!r}, iapType {body.get('iapType')!r}")
print("\n".join(problems))
sys.exit(1 if problems else 0)
PY

# A remote level and hotel table, and the tester's panel: a device of its own, five levels in.
python3 - "$here/../../data" "$work/server/remote" <<'PY'
import json, sys
data, remote = sys.argv[1], sys.argv[2]
level = json.load(open(f"{data}/LevelsData/level_1_6.json"))
level["objective"], level["limitTime"] = 9, 77
json.dump(level, open(f"{remote}/level_1_6.json", "w"))
hotel = json.load(open(f"{data}/HotelsData/hotel_1.json"))
machine = next(m for m in hotel["machines"] if m["name"] == "Coffee Machine")
assert machine["upgradePrices"][1] == 120
machine["upgradePrices"][1] = 135
json.dump(hotel, open(f"{remote}/hotel_1.json", "w"))
PY
cp -r "$fixture" "$work/C"
play c "$work/C" dev-c <<'SCRIPT'
lobby
expect /taps has {"name":"TesterPanel/TesterTab"}
tap UpgradeButton
until UpgradePanelState 5
wait 1
expect /texts has "Coffee Machine"
expect /texts has "135"
lobby
tap PlayButton
until PlayPanelState/Window/PlayButton 5
wait 1
expect /texts has "Goal"
expect /texts has "9"
shot start_panel_remote.png
tap PlayPanelState/Window/PlayButton
until PauseButton 20
expect /level/objective == 9
expect /level/RemainTime > 70
expect /level/RemainTime <= 77
expect /errors == 0
SCRIPT
grep -q '"deviceId":"dev-c"' <(python3 -c "import sqlite3,sys; [print(b) for (b,) in sqlite3.connect(sys.argv[1]).execute('select body from user_events')]" "$work/server/server.sqlite") &&
    fail "a tester's level was tracked"

# No token the server gave out is in a log or in a file of a player's folder, nor in the server's own.
python3 - "$work/replies" >"$work/tokens" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    try:
        reply = json.loads(line)
    except ValueError:
        continue
    if isinstance(reply, dict):
        for key in ("accessToken", "idToken", "identityToken", "authorizationCode"):
            if isinstance(reply.get(key), str):
                print(reply[key])
PY
(($(wc -l <"$work/tokens") >= 4)) || fail "the pass-through saw $(wc -l <"$work/tokens") tokens, not the four sign-ins' (two each at least)"
while read -r token; do
    found=$(grep -rlaF -- "$token" "$work"/A "$work"/B "$work"/C "$work"/game-*.log "$work/server.log" "$work/server")
    [[ -z $found ]] || fail "a token is written in: $found"
done <"$work/tokens"

if [[ -n ${BRELLOW_SNAPSHOT_DIR:-} ]]; then
    mkdir -p "$BRELLOW_SNAPSHOT_DIR"
    cp "$work"/shots/*.png "$BRELLOW_SNAPSHOT_DIR/"
fi
echo "ok"
