#!/usr/bin/env python3
"""The cells of a workbook as openpyxl reads them, each as its kind and the text the
program shows for it, so that a workbook can be compared with the call table's cells.

    xlsx_dump.py BOOK.xlsx      prints the workbook as JSON; status 77 without openpyxl

Kinds: text, number, date (dd.mm.yyyy), time (HH:MM:SS), duration (DD:HH:MM:SS, days
of two digits at least), datetime (dd.mm.yyyy HH:MM:SS), formula, empty.
"""
import datetime
import json
import re
import sys

try:
    import openpyxl
except ImportError:  # the caller skips
    openpyxl = None


def _unescaped(text):
    """A text with its "_xHHHH_" escapes decoded, as Excel and LibreOffice read them
    (control characters, and an underscore that starts such a sequence itself)."""
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text)


def _clock(seconds):
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def cell_text(cell):
    """(kind, text) of one cell."""
    value = cell.value
    if value is None:
        return ("empty", "")
    if cell.data_type == "f" or (isinstance(value, str) and cell.data_type != "s" and value.startswith("=")):
        return ("formula", str(value))
    if isinstance(value, str):
        return ("text", _unescaped(value))
    if isinstance(value, datetime.timedelta):
        seconds = round(value.total_seconds())
        return ("duration", "%02d:%s" % (seconds // 86400, _clock(seconds % 86400)))
    if isinstance(value, datetime.datetime):
        moment = value + datetime.timedelta(microseconds=500000)  # to the nearest second
        if "h" in cell.number_format:
            return ("datetime", moment.strftime("%d.%m.%Y %H:%M:%S"))
        return ("date", value.strftime("%d.%m.%Y"))
    if isinstance(value, datetime.time):
        seconds = round(value.hour * 3600 + value.minute * 60 + value.second + value.microsecond / 1e6)
        return ("time", _clock(seconds % 86400))
    if isinstance(value, bool):
        return ("bool", str(value))
    if isinstance(value, (int, float)):
        if float(value).is_integer():
            return ("number", str(int(value)))
        return ("number", repr(value))
    return ("other", str(value))


def dump(path):
    """The workbook as a list of sheets: name, frozen cell, filter range, rows of cells."""
    book = openpyxl.load_workbook(path)
    sheets = []
    for sheet in book.worksheets:
        rows = [[cell_text(c) for c in row] for row in sheet.iter_rows()]
        sheets.append({
            "name": sheet.title,
            "freeze": sheet.freeze_panes,
            "filter": sheet.auto_filter.ref,
            "rows": rows,
        })
    return sheets


def main():
    if openpyxl is None:
        print("SKIP: python3-openpyxl is not installed")
        return 77
    json.dump(dump(sys.argv[1]), sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
