#!/usr/bin/env python3
"""Writes record files of several units and a reference file with a known slope, offset and noise
per unit, and the metrics NumPy computes from the same numbers (expected.json), for the comparison's
tests. Written apart from the program: its own reading of times, its own means, its own fits.

    compare_oracle.py DIR
"""
import datetime as dt
import json
import math
import os
import sys

import numpy as np

START = dt.datetime(2026, 3, 27, 0, 0, 0, tzinfo=dt.timezone(dt.timedelta(hours=8)))
DAYS = 4
POLL_S = 10
# port, address, gain, offset, noise, UTC offset of its file (hours), stops after (days)
UNITS = [
    ("/dev/ttyUSB0", 1, 1.10, 2.0, 1.5, 8, None),
    ("/dev/ttyUSB0", 2, 0.85, -1.0, 2.5, 8, None),
    ("/dev/ttyUSB1", 7, 1.30, 4.0, 4.0, -5, 2.5),  # stops half-way through the third day
]


def truth(t):
    """The air: a daily swing, a slow drift and a few episodes, in ug/m3."""
    hours = t / 3600.0
    return (25 + 12 * np.sin(2 * np.pi * hours / 24) + 8 * np.sin(2 * np.pi * hours / 61)
            + 15 * np.exp(-((hours % 37) - 18) ** 2 / 6))


def iso(seconds, offset_hours):
    zone = dt.timezone(dt.timedelta(hours=offset_hours))
    moment = dt.datetime.fromtimestamp(seconds, tz=zone)
    return moment.isoformat(timespec="milliseconds")


def write_records(folder, rng):
    t0 = START.timestamp()
    n = DAYS * 86400 // POLL_S
    series = {}
    for port in sorted({u[0] for u in UNITS}):
        units = [u for u in UNITS if u[0] == port]
        offset_hours = units[0][5]
        path = os.path.join(folder, port.split("/")[-1] + ".csv")
        with open(path, "w", encoding="utf-8") as out:
            out.write("# VT28C71-DS record\n# program: vt28c71 0.2.0\n")
            out.write("# port: COM1 = %s\n# line: 9600 8N1\n" % port)
            out.write("# started: %s\n# modules: %s\n" % (iso(t0, offset_hours), ",".join(str(u[1]) for u in units)))
            out.write("time,elapsed_s,address,pm2_5,pm10,result,round_trip_ms,flags,request,reply\n")
            for i in range(n):
                t = t0 + i * POLL_S
                if i == n // 2:
                    out.write("# %s note: \"a note, mid-run\"\n" % iso(t, offset_hours))
                for j, (_, address, gain, offset, noise, _, stops) in enumerate(units):
                    ts = t + 0.05 + 0.2 * j
                    if stops is not None and i * POLL_S > stops * 86400:
                        continue
                    answered = rng.random() > 0.05
                    # A two-hour silence on the second day: those hours fall short of 75 %.
                    if address == 2 and 30 * 3600 <= i * POLL_S < 32 * 3600:
                        answered = False
                    time = iso(ts, offset_hours)
                    if not answered:
                        out.write("%s,%.3f,%d,,,no-reply,,,01 03 00 00 00 02 C4 0B,\n" % (time, i * POLL_S, address))
                        continue
                    value = max(0.0, gain * truth(ts - t0) + offset + rng.normal(0, noise))
                    value = round(value, 1)
                    out.write("%s,%.3f,%d,%.1f,%.1f,ok,21.6,,01 03 00 00 00 02 C4 0B,01 03 04 00 7B 01 C8 8A 2C\n"
                              % (time, i * POLL_S, address, value, value * 1.6))
                    series.setdefault((port, address), []).append((ts, value))
    return series


def write_reference(folder, rng):
    """Minute means of the air in a ';' file with ',' decimals, day-first times at +01:00, an
    instrument's preamble, a three-hour gap and some empty values."""
    t0 = START.timestamp()
    zone = dt.timezone(dt.timedelta(hours=1))
    points = []
    with open(os.path.join(folder, "reference.csv"), "w", encoding="utf-8") as out:
        out.write("Instrument;BAM-1020 stand-in\nSite;roof\n\nDate;Time;PM2.5 [ug/m3]\n")
        for m in range(DAYS * 1440):
            t = t0 + m * 60
            if 50 * 60 <= m < 53 * 60:
                continue
            moment = dt.datetime.fromtimestamp(t, tz=zone)
            if m % 97 == 5:
                out.write("%s;%s;\n" % (moment.strftime("%d.%m.%Y"), moment.strftime("%H:%M:%S")))
                continue
            value = round(float(np.mean(truth(t - t0 + np.arange(0, 60, 5)))) + rng.normal(0, 0.3), 2)
            out.write("%s;%s;%s\n" % (moment.strftime("%d.%m.%Y"), moment.strftime("%H:%M:%S"),
                                      ("%.2f" % value).replace(".", ",")))
            points.append((t, value))
    return points


def means(points, interval, offset):
    t = np.array([p[0] for p in points])
    v = np.array([p[1] for p in points])
    spacing = np.median(np.diff(t))
    index = np.floor((t + offset) / interval).astype(np.int64)
    keys, inverse = np.unique(index, return_inverse=True)
    sums = np.bincount(inverse, weights=v)
    counts = np.bincount(inverse)
    keep = counts >= 0.75 * interval / spacing
    return dict(zip(keys[keep].tolist(), (sums[keep] / counts[keep]).tolist()))


def agreement(unit, reference):
    common = sorted(set(unit) & set(reference))
    y = np.array([unit[k] for k in common])
    x = np.array([reference[k] for k in common])
    if len(common) < 3:
        return {"pairs": len(common)}
    slope, intercept = np.polyfit(x, y, 1)
    r = np.corrcoef(x, y)[0, 1]
    rmse = math.sqrt(np.mean((y - x) ** 2))
    return {"pairs": len(common), "slope": slope, "intercept": intercept, "r2": r * r, "rmse": rmse,
            "nrmse": rmse / np.mean(x) * 100, "bias": float(np.mean(y - x))}


def precision(units):
    common = sorted(set.intersection(*(set(u) for u in units)))
    table = np.array([[u[k] for u in units] for k in common])  # intervals x units
    n, m = table.shape
    sd = math.sqrt(np.sum((table - table.mean(axis=1, keepdims=True)) ** 2) / (n * m - 1))
    return {"intervals": n, "sd": sd, "cv": sd / table.mean() * 100}


def main():
    folder = sys.argv[1]
    rng = np.random.default_rng(24)
    series = write_records(folder, rng)
    reference = write_reference(folder, rng)
    offset = 8 * 3600  # the first record file's clock: intervals start at its midnight
    expected = {}
    for name, interval in (("1 min", 60), ("1 h", 3600), ("24 h", 86400)):
        ref = means(reference, interval, offset)
        units = {("%s:%d" % (port.split("/")[-1], address)): means(points, interval, offset)
                 for (port, address), points in series.items()}
        expected[name] = {"units": {label: agreement(m, ref) for label, m in units.items()}}
        expected[name]["precision"] = precision(list(units.values()))
    with open(os.path.join(folder, "expected.json"), "w") as out:
        json.dump(expected, out, indent=1)


if __name__ == "__main__":
    main()
