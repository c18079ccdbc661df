#!/usr/bin/env python3
"""Writes a save file (data.dat) from a record's JSON, in the save file's byte layout, for scenarios
that start from a player's progress: make_save.py RECORD.json OUT/data.dat [KEY].

header (0x00, root id 1, header id -1, version 1.0), string record (0x06, object id 1, the length in
7-bit groups, lowest first), the record's JSON XOR the save key unit by unit, end record (0x0B)."""
import json
import struct
import sys

HEADER = b"\x00" + struct.pack("<iiii", 1, -1, 1, 0) + b"\x06" + struct.pack("<i", 1)
END = b"\x0b"
KEY = "PlumRover"


def record_bytes(text, key):
    """The string record's length and its text, XOR the key."""
    out = bytes(ord(c) ^ ord(key[i % len(key)]) for i, c in enumerate(text))
    n, length = len(out), b""
    while True:
        low, n = n & 0x7F, n >> 7
        length += bytes([low | (0x80 if n else 0)])
        if not n:
            break
    return length + out


def read_record(data, key=KEY):
    """The record's text in a save file's bytes, and the bytes that follow it."""
    at, n, shift = len(HEADER), 0, 0
    while True:
        b = data[at]
        at += 1
        n |= (b & 0x7F) << shift
        shift += 7
        if not b & 0x80:
            break
    text = "".join(chr(c ^ ord(key[i % len(key)])) for i, c in enumerate(data[at:at + n]))
    return text, data[at + n:]


def save_bytes(text, key=KEY):
    return HEADER + record_bytes(text, key) + END


if __name__ == "__main__":
    record = json.dumps(json.load(open(sys.argv[1])), separators=(",", ":"))
    open(sys.argv[2], "wb").write(save_bytes(record, sys.argv[3] if len(sys.argv) > 3 else KEY))
