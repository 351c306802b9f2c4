#!/usr/bin/python3
"""The call table's workbook written by Python's xlsxwriter, as a peer to time against.

Reads the CSV that `tariff-report --format csv` writes (UTF-8, a title row, commas) and
writes the same rows to a workbook in xlsxwriter's constant-memory mode, typed as
tariff-report types them: the row number a whole number, the dates, the times of day
and the durations as numbers in their formats, every other cell text; the title row
bold and wrapped and kept in view, the columns' widths, an autofilter, a new sheet
after 1,048,575 rows. With --parse-only it reads and converts the rows and writes
nothing, which tells how much of its time the CSV takes.

usage: bench/xlsx_peer.py CSV OUT.xlsx [--parse-only]
"""
import csv
import datetime
import sys

SHEET_ROWS = 1048576
WIDTHS = [9, 8, 7, 11, 7, 12, 10, 12, 12, 10, 16, 14, 14, 11, 14, 28]
DATES = (5, 8)
TIMES = (6, 9)
DURATIONS = (7, 10)
EPOCH = datetime.date(1899, 12, 30)


def date_number(text, cache={}):  # noqa: B006 - a cache across calls
    number = cache.get(text)
    if number is None:
        try:
            day = datetime.date(int(text[6:10]), int(text[3:5]), int(text[0:2]))
            number = float((day - EPOCH).days) if len(text) == 10 and day.year >= 1900 else False
        except ValueError:
            number = False
        cache[text] = number
    return number


def time_number(text, cache={}):  # noqa: B006
    number = cache.get(text)
    if number is None:
        parts = text.split(":")
        ok = len(text) == 8 and len(parts) == 3 and all(p.isdigit() for p in parts)
        number = (int(parts[0]) * 3600 + int(parts[1]) * 60 + int(parts[2])) / 86400 if ok else False
        cache[text] = number
    return number


def duration_number(text):
    parts = text.split(":")
    if len(text) != 11 or len(parts) != 4 or not all(p.isdigit() for p in parts):
        return False
    return (int(parts[0]) * 86400 + int(parts[1]) * 3600 + int(parts[2]) * 60 + int(parts[3])) / 86400


def typed(row):
    cells = list(row)
    if cells[0].isdigit():
        cells[0] = float(cells[0])
    for c in DATES:
        if c < len(cells) and (n := date_number(cells[c])) is not False:
            cells[c] = n
    for c in TIMES:
        if c < len(cells) and (n := time_number(cells[c])) is not False:
            cells[c] = n
    for c in DURATIONS:
        if c < len(cells) and (n := duration_number(cells[c])) is not False:
            cells[c] = n
    return cells


def main():
    args = [a for a in sys.argv[1:] if a != "--parse-only"]
    parse_only = len(args) != len(sys.argv) - 1
    if len(args) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    with open(args[0], encoding="utf-8", newline="") as f:
        reader = csv.reader(f)
        titles = next(reader)
        if parse_only:
            for row in reader:
                typed(row)
            return 0
        import xlsxwriter

        book = xlsxwriter.Workbook(args[1], {"constant_memory": True})
        styles = {
            "title": book.add_format({"bold": True, "text_wrap": True, "valign": "top"}),
            "text": book.add_format({"num_format": "@"}),
            "whole": book.add_format({"num_format": "0"}),
            "date": book.add_format({"num_format": "dd.mm.yyyy"}),
            "time": book.add_format({"num_format": "hh:mm:ss"}),
            "duration": book.add_format({"num_format": "[h]:mm:ss"}),
        }
        kinds = ["whole", "text", "text", "text", "text", "date", "time", "duration", "date", "time", "duration"]
        kinds += ["text"] * (16 - len(kinds))
        sheet = None
        sheets = 0
        row_at = SHEET_ROWS
        for row in reader:
            if row_at >= SHEET_ROWS:
                if sheet is not None:
                    sheet.autofilter(0, 0, row_at - 1, 15)
                sheets += 1
                sheet = book.add_worksheet("Звонки" if sheets == 1 else f"Звонки ({sheets})")
                for c in range(16):
                    sheet.set_column(c, c, WIDTHS[c], styles[kinds[c]])
                sheet.freeze_panes(1, 0)
                sheet.set_row(0, 31.5)
                for c, title in enumerate(titles):
                    sheet.write_string(0, c, title, styles["title"])
                row_at = 1
            for c, cell in enumerate(typed(row)):
                if isinstance(cell, float):
                    sheet.write_number(row_at, c, cell, styles[kinds[c]])
                elif cell:
                    sheet.write_string(row_at, c, cell, styles["text"])
            row_at += 1
        if sheet is not None:
            sheet.autofilter(0, 0, row_at - 1, 15)
        book.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
