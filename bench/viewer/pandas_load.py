#!/usr/bin/python3
"""Reads a VornData file the way a pandas user would: read_csv, parse the stamps, and take the
minimum, maximum and mean of every value column. The reference point of the viewer benchmark."""
import sys

import pandas as pd


def main(path):
    frame = pd.read_csv(path, sep=";", header=None, comment="#")
    stamps = pd.to_datetime(frame[0], format="%Y:%m:%d %H:%M:%S")
    values = frame.iloc[:, 2::2]  # "name=;value" pairs: every second field is a value
    print(f"lines {len(frame)} first {stamps.min()} last {stamps.max()}")
    for column in values.columns:
        v = values[column]
        print(f"col {column}: min {v.min()} max {v.max()} mean {v.mean()}")


if __name__ == "__main__":
    main(sys.argv[1])
