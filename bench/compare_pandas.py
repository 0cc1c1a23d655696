#!/usr/bin/env python3
"""What `vt28c71 compare RECORD... --reference FILE` does, done the way an engineer does it in a
notebook with pandas: read the record files and the reference, parse their times with their UTC
offsets, form the hourly and daily means that hold 75 % of their expected readings (the interval
over the series' median spacing), and fit each unit's means against the reference's by ordinary
least squares. The peer of the comparison's benchmark; prints the hourly fits as JSON.

    compare_pandas.py RECORD... REFERENCE
"""
import json
import sys

import numpy as np
import pandas as pd


def port_of(path):
    with open(path, encoding="utf-8") as record:
        for line in record:
            if not line.startswith("#"):
                break
            if line.startswith("# port: "):
                port = line[len("# port: "):].strip()
                port = port.split(" = ", 1)[-1].split(" (", 1)[0]
                return port.replace("/dev/", "").replace("/", "-")
    return path


def means(times, values, interval):
    order = np.argsort(times.values)
    times, values = times.iloc[order], values.iloc[order]
    spacing = np.median(np.diff(times.values.astype("int64"))) / 1e9
    grouped = values.groupby(times.dt.floor(interval)).agg(["mean", "count"])
    expected = pd.Timedelta(interval).total_seconds() / spacing
    return grouped["mean"][grouped["count"] >= 0.75 * expected]


def fit(unit, reference):
    joined = pd.concat([unit.rename("y"), reference.rename("x")], axis=1, join="inner")
    if len(joined) < 3:
        return {"pairs": len(joined)}
    x, y = joined["x"].values, joined["y"].values
    slope, intercept = np.polyfit(x, y, 1)
    rmse = float(np.sqrt(np.mean((y - x) ** 2)))
    return {"pairs": len(joined), "slope": float(slope), "intercept": float(intercept),
            "r2": float(np.corrcoef(x, y)[0, 1] ** 2), "rmse": rmse, "nrmse": rmse / float(np.mean(x)) * 100}


def main():
    *records, reference_path = sys.argv[1:]
    frames = []
    for path in records:
        frame = pd.read_csv(path, comment="#", usecols=["time", "address", "pm2_5", "result"])
        frame = frame[frame["result"] == "ok"].dropna(subset=["pm2_5"])
        frame["time"] = pd.to_datetime(frame["time"], utc=True)
        frame["unit"] = port_of(path) + ":" + frame["address"].astype(int).astype(str)
        frames.append(frame)
    units = pd.concat(frames, ignore_index=True)
    reference = pd.read_csv(reference_path, comment="#")
    reference["time"] = pd.to_datetime(reference["time"], utc=True)
    out = {}
    for interval in ("1h", "24h"):
        ref = means(reference["time"], reference["pm2_5"], interval)
        out[interval] = {unit: fit(means(group["time"], group["pm2_5"], interval), ref)
                         for unit, group in units.groupby("unit")}
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    main()
