#!/usr/bin/env bash
# playtest bench under Xvfb: the busiest level played in a real window, every figure answered. The
# figures that count things (draw calls, overdraw) must meet their targets in any build; those that
# time things are held to theirs only in a release build, as the sanitizers slow everything. Other
# builds draw a smaller window, since software drawing takes most of a frame there.
#   window_bench.sh PLAYTEST [release]
set -u
playtest="$1" timed="${2:-}"
source "$(dirname "$0")/xvfb.sh"
fail() { echo "window bench: $*" >&2; tail -20 "$work/bench.log" >&2; exit 1; }

start_screen
size=640x360
[ "$timed" = release ] && size=1280x720
SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
    "$playtest" bench --size "$size" --data-dir "$work/data" >"$work/answer.json" 2>"$work/bench.log"
status=$?
answer=$(tail -1 "$work/answer.json")
echo "window bench: $answer"
python3 - "$answer" "$status" "$timed" <<'EOF' || fail "the bench fell short"
import json, sys
answer, status, timed = json.loads(sys.argv[1]), int(sys.argv[2]), sys.argv[3] == "release"
counted = {"drawCalls", "overdraw"}
fields = ["cpuP99Ms", "frameRatio", "drawCalls", "overdraw", "saveRatio", "rssMb", "startMs", "sceneMs"]
problems = [f"no {f}" for f in fields if f not in answer]
if "error" in answer:
    problems.append(answer["error"])
if answer.get("errors", 1):
    problems.append("errors were logged")
if answer.get("frames", 0) < 1000:
    problems.append("too few frames of play")
missed = set(answer.get("missed", []))
problems += [f"{f} missed its target" for f in sorted(missed if timed else missed & counted)]
if timed and status != 0:
    problems.append(f"exit status {status}")
if problems:
    print("; ".join(problems), file=sys.stderr)
    sys.exit(1)
EOF
