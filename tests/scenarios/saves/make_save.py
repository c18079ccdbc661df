#!/usr/bin/env python3
"""Writes a save file (data.dat) from a record's JSON, in the save file's byte layout, for scenarios
that start from a player's progress: make_save.py RECORD.json OUT/data.dat [KEY]."""
import json
import struct
import sys

record = json.dumps(json.load(open(sys.argv[1])), separators=(",", ":"))
key = sys.argv[3] if len(sys.argv) > 3 else "PlumRover"
text = bytes(ord(c) ^ ord(key[i % len(key)]) for i, c in enumerate(record))
n, length = len(text), b""
while True:
    low, n = n & 0x7F, n >> 7
    length += bytes([low | (0x80 if n else 0)])
    if not n:
        break
data = b"\x00" + struct.pack("<iiii", 1, -1, 1, 0) + b"\x06" + struct.pack("<i", 1) + length + text + b"\x0b"
open(sys.argv[2], "wb").write(data)
