#!/usr/bin/env python3
"""Reads ";"-separated files with Python's csv module and prints, as JSON, one list per file of
its records as the import stores them: the 15 recipient fields through the mapping (argument 1, a
JSON list of column indexes, -1 unmapped), each line break made one blank and cut to the field's
width, the address trimmed, an empty salutation replaced. Line 1 is the titles; rows without a
visible character are no records. Further arguments: PATH:ENCODING."""
import csv
import json
import sys

WIDTHS = [40, 70, 70, 50, 15, 50, 50, 5, 50, 40, 40, 70, 25, 50, 100]
EMAIL = 8
SALUTATION = 14


def stored(row, mapping):
    fields = []
    for number, column in enumerate(mapping):
        value = row[column] if 0 <= column < len(row) else ""
        if number == EMAIL:
            value = value.strip()
        else:
            value = value.replace("\r\n", " ").replace("\r", " ").replace("\n", " ")[: WIDTHS[number]]
        if number == SALUTATION and not value:
            value = "Sehr geehrte(r)"
        fields.append(value)
    return fields


def visible(row):
    return any(ord(c) >= 33 for field in row for c in field)


mapping = json.loads(sys.argv[1])
files = []
for argument in sys.argv[2:]:
    path, encoding = argument.rsplit(":", 1)
    with open(path, newline="", encoding=encoding) as f:
        rows = list(csv.reader(f, delimiter=";"))
    files.append([stored(row, mapping) for row in rows[1:] if visible(row)])
json.dump(files, sys.stdout, ensure_ascii=True)
