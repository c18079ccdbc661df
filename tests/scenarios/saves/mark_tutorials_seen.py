#!/usr/bin/env python3
"""Marks the game's tutorials and one-shot tips as shown in save files, for scenarios whose player is
past them: mark_tutorials_seen.py DATA.DAT|RECORD.json... [--key KEY]. A record's JSON is updated in
place; a data.dat is read and written in the save file's byte layout."""
import json
import sys

from make_save import HEADER, KEY, read_record, record_bytes

# Paris's tutorials (401000 + the level where each starts), the tips for the level conditions and for
# full hands, and the tips for the first order of each product that needs its own station.
SEEN = [401001, 401002, 401003, 401004, 401005, 401009, 401014, 401015, 401019, 401021, 401024, 401027, 401227,
        400010, 400011, 400012, 400020, 401120, 401160, 402100, 402110, 402120, 402600, 403600, 403120,
        404610, 404700, 405110, 405150, 406310, 406610, 406710, 406630]

args = [a for a in sys.argv[1:] if not a.startswith("--key")]
key = next((a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--key=")), KEY)


def mark(record):
    seen = record.setdefault("tutorialsData", [])
    seen.extend(i for i in SEEN if i not in seen)


for path in args:
    if path.endswith(".json"):
        record = json.load(open(path))
        mark(record)
        open(path, "w").write(json.dumps(record) + "\n")
        continue
    data = open(path, "rb").read()
    text, tail = read_record(data, key)
    record = json.loads(text)
    mark(record)
    open(path, "wb").write(data[:len(HEADER)] + record_bytes(json.dumps(record, separators=(",", ":")), key) + tail)
