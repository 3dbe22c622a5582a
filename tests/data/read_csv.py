#!/usr/bin/env python3
"""Reads a CSV file back with Python's own csv module, strictly, and prints
what it found: "bom" or "no-bom", then one line per row, "row" and each
cell's UTF-8 bytes in hexadecimal, separated by blanks (an empty cell gives
an empty word), so the test compares bytes without a parser of its own.

usage: read_csv.py FILE DELIMITER
"""
import csv
import io
import sys


def main():
    path, delimiter = sys.argv[1], sys.argv[2]
    if delimiter == "tab":
        delimiter = "\t"
    with open(path, "rb") as f:
        data = f.read()
    bom = data.startswith(b"\xef\xbb\xbf")
    print("bom" if bom else "no-bom")
    text = data[3:].decode("utf-8") if bom else data.decode("utf-8")
    reader = csv.reader(io.StringIO(text, newline=""), delimiter=delimiter, quotechar='"',
                        doublequote=True, strict=True)
    for row in reader:
        print(" ".join(["row"] + [cell.encode("utf-8").hex() for cell in row]))


if __name__ == "__main__":
    main()
