#!/usr/bin/env python3
"""Writes data/data.dat: a player three levels into Paris with 500 coins and 40 gems, stamped at the
scenarios' default clock (2026-03-02 10:00), in the save file's byte layout."""
import datetime
import os
import struct

NOW = (datetime.datetime(2026, 3, 2, 10) - datetime.datetime(2000, 1, 1)).total_seconds()
RECORD = (
    '{"heart":5,"unlimitedHeartDuration":0,"coin":500,"gem":40,"lostCount":0,'
    f'"heartTimeStamp":{NOW},"unlimitedHeartTimeStamp":0,"firstDayTimeStamp":{NOW},'
    '"boosts":[],"items":[],"tutorialsData":[],"dayPlayed":[],"hasSubscribe":false,'
    '"eventProgresses":[],"missionProgresses":[],"packsHaveBuy":[],"progressSales":[],"skins":[0],'
    '"haveUnlockInstantUpgrade":false,"levelsDoneByHotel":[3]}'
)
KEY = "PlumRover"

text = bytes(ord(c) ^ ord(KEY[i % len(KEY)]) for i, c in enumerate(RECORD))
n, length = len(text), b""
while True:
    low, n = n & 0x7F, n >> 7
    length += bytes([low | (0x80 if n else 0)])
    if not n:
        break
data = b"\x00" + struct.pack("<iiii", 1, -1, 1, 0) + b"\x06" + struct.pack("<i", 1) + length + text + b"\x0b"
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "data.dat"), "wb").write(data)
