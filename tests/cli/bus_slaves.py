#!/usr/bin/env python3
"""Modules on RS-485 buses, written here and not by the simulator: each --bus makes a
pseudo-terminal and plays the modules named on it, e.g. --bus 1,2,3:silent,4:twice. A module
answers a read (function 03) with its own readings, and nothing else (PM2.5 10.0 + address, PM10
twice that); "silent" never answers, "twice" answers each request two times, as two modules at one
address would one after the other. Prints "ready PATH..." once the buses are open, then one line
per request (any whole frame): "request BUS ADDRESS ARRIVED LAST_LINE_ACTIVITY" (monotonic seconds), where the last
activity is when the line last carried a frame (the moment before the previous reply was written,
or the previous request's arrival)."""

import os
import select
import sys
import time
import tty


def crc16(data):
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return bytes([crc & 0xFF, crc >> 8])


def reply(address):
    pm25 = 100 + address
    pm10 = 2 * pm25
    body = bytes([address, 0x03, 0x04, pm25 >> 8, pm25 & 0xFF, pm10 >> 8, pm10 & 0xFF])
    return body + crc16(body)


def parse_bus(text):
    modules = {}
    for item in text.split(","):
        address, _, kind = item.partition(":")
        modules[int(address)] = kind or "ok"
    return modules


def main(argv):
    buses = [parse_bus(argv[i + 1]) for i, word in enumerate(argv) if word == "--bus"]
    masters, paths = [], []
    for _ in buses:
        master, slave = os.openpty()
        tty.setraw(master)
        tty.setraw(slave)
        masters.append(master)
        paths.append(os.ttyname(slave))
    print("ready " + " ".join(paths), flush=True)
    pending = [b""] * len(buses)
    last_activity = [time.monotonic()] * len(buses)
    while True:
        readable, _, _ = select.select(masters, [], [])
        for fd in readable:
            index = masters.index(fd)
            try:
                data = os.read(fd, 256)
            except OSError:
                data = b""
            if not data:
                time.sleep(0.01)  # the program has the other side closed for now
                continue
            pending[index] += data
            while len(pending[index]) >= 8:
                frame, pending[index] = pending[index][:8], pending[index][8:]
                arrived = time.monotonic()
                if crc16(frame[:6]) != frame[6:]:
                    pending[index] = b""
                    break
                address = frame[0]
                print(f"request {index} {address} {arrived:.6f} {last_activity[index]:.6f}", flush=True)
                last_activity[index] = arrived
                kind = buses[index].get(address)
                if kind is None or kind == "silent" or frame[1] != 0x03:
                    continue
                answers = 2 if kind == "twice" else 1
                for _ in range(answers):
                    # Taken before the write: no reader can see the reply earlier, however late this
                    # process runs again after it.
                    last_activity[index] = time.monotonic()
                    os.write(fd, reply(address))


if __name__ == "__main__":
    main(sys.argv)
