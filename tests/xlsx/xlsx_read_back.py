#!/usr/bin/env python3
"""tariff-report's workbooks read back by openpyxl, a reader that is not the writer.

    xlsx_read_back.py TARIFF_REPORT TARIFF_GEN

The call table's sheet holds the cells of the CSV of the same run (less the CSV's
apostrophe before a formula-like cell), each typed by its column where it reads as
that column's kind and text otherwise, with the leading zeros of identifiers kept and
no cell a formula; the durations sum to the statistics' totals; the traffic workbook's
hours and days add up to its calls; the charges workbook's subscribers are those of
its CSV, with the costs, and its cost total is the text report's. Status 77 (skipped)
without openpyxl.
"""
import csv
import datetime
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xlsx_dump  # noqa: E402

REPORT, GEN = sys.argv[1], sys.argv[2]
# The kind of each of the sixteen columns where its text reads as one.
KINDS = ["number", "text", "text", "text", "text", "date", "time", "duration",
         "date", "time", "duration", "text", "text", "text", "text", "text"]
FORMS = {
    "number": r"[1-9][0-9]{0,14}|0",
    "date": r"\d\d\.\d\d\.\d\d\d\d",
    "time": r"([01]\d|2[0-3]):[0-5]\d:[0-5]\d",
    "duration": r"\d\d:\d\d:\d\d:\d\d",
}
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(*args):
    return subprocess.run([REPORT, *args], capture_output=True)


def reads_as(kind, text):
    if kind == "text" or not re.fullmatch(FORMS[kind], text):
        return False
    if kind == "date":
        try:
            return datetime.datetime.strptime(text, "%d.%m.%Y") >= datetime.datetime(1900, 3, 1)
        except ValueError:
            return False
    return True


def seconds(duration):
    d, h, m, s = (int(p) for p in duration.split(":"))
    return ((d * 24 + h) * 60 + m) * 60 + s


def record(fields):
    """A 122-character record of the fifteen fields, Windows-1251."""
    widths = [2, 2, 1, 1, 10, 8, 11, 10, 8, 11, 5, 7, 1, 5, 26]
    return " ".join(f.ljust(w) for f, w in zip(fields, widths)).encode("cp1251")


def hostile_day(path):
    base = ["07", "вн", "-", "1", "04.05.2024", "09:00:00", "00:00:00:05", "04.05.2024", "09:00:05",
            "00:00:01:40", "АК012", "0012345", "1", "ИК001", "0079161234567"]
    lines = [record(base)]
    for called in ['=HYPERLINK("http://x";"y")', "@SUM(A1:A9)", "+1+2", "-2+3", "+79161234567", "_x0041_"]:
        lines.append(record(base[:14] + [called]))
    lines.append(record(base[:4] + ["31.02.2024", "25:00:00", "00:00:00:5x"] + base[7:]))  # no date, time, duration
    lines.append(record(base[:4] + ["01.01.1900"] + base[5:]))  # a day spreadsheets count differently
    lines.append(record(["00"] + base[1:2] + [" "] + base[3:]))  # a blank state shifts the rest
    lines.append(b'07 \xe2\xed "a\x01b" "tab\there"')  # quoted items with control bytes
    with open(path, "wb") as f:
        f.write(b"\r\n".join(lines) + b"\r\n")


def csv_cells(path):
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    # The CSV's neutralised formula-like cells, as the cells themselves.
    return [[c[1:] if c[:1] == "'" and c[1:2] in "=@+-\t\r" else c for c in row] for row in rows]


def check_calls(book, csv_rows, label):
    """The call sheet against the CSV; returns the record rows written all as text
    although some of their cells read as their columns' kinds (shifted cells)."""
    sheet = book[0]
    check(sheet["name"] == "Звонки", f"{label}: first sheet {sheet['name']}")
    check(sheet["freeze"] == "A2", f"{label}: frozen at {sheet['freeze']}")
    check(sheet["filter"] == f"A1:P{len(csv_rows)}", f"{label}: filter {sheet['filter']}")
    rows = sheet["rows"]
    check(len(rows) == len(csv_rows), f"{label}: {len(rows)} rows, the CSV {len(csv_rows)}")
    shifted = []
    for r, (row, expected) in enumerate(zip(rows, csv_rows)):
        row = row + [("empty", "")] * (16 - len(row))
        check([text for _, text in row] == expected, f"{label}: row {r}: {row} != {expected}")
        if r == 0:
            continue
        # A record split into shifted cells is text but for its row number.
        as_text = all(kind in ("text", "empty") for kind, _ in row[1:])
        if as_text and any(reads_as(want, text) for (_, text), want in zip(row[1:], KINDS[1:])):
            shifted.append(r)
        for c, ((kind, text), want) in enumerate(zip(row, KINDS)):
            check(kind != "formula", f"{label}: row {r} column {c} is a formula: {text}")
            if text == "" or (as_text and c > 0):
                continue
            expected_kind = want if reads_as(want, text) else "text"
            check(kind == expected_kind, f"{label}: row {r} column {c} {text!r} is {kind}, not {expected_kind}")
    return shifted


def shifted_rows(book):
    """The statistics sheet's count of rows with shifted cells."""
    sheet = next(s for s in book if s["name"] == "Статистика")
    row = sheet["rows"][-1]
    check(row[0][1] == "Строк со сдвинутыми полями (ячейки текстом)", f"statistics' last row {row}")
    return int(row[1][1])


def statistics_seconds(book):
    """The statistics sheet's durations by label, in seconds."""
    sheet = next(s for s in book if s["name"] == "Статистика")
    totals = {}
    for row in sheet["rows"][1:6]:
        check(row[1][0] == "number" and row[2][0] == "duration", f"statistics row {row}")
        totals[row[0][1]] = (int(row[1][1]), seconds(row[2][1]))
    return totals


def check_charges(common, out):
    """The charges of the generated days by a plan of one rate a first digit."""
    with open(out("plan.csv"), "w", encoding="utf-8") as f:
        f.write("Префикс;Направление;Цена;Шаг;Бесплатно;Соединение\n")
        for digit in range(10):
            f.write(f"{digit};направление {digit};{digit + 1},37;{30 if digit % 2 else 60};5;0,15\n")
    charges = [*common, "--charges", out("plan.csv"), "--encoding", "utf-8"]
    status = run(*charges, "--format", "xlsx", "--output", out("charges.xlsx"))
    check(status.returncode == 0, f"charges xlsx status {status.returncode}: {status.stderr}")
    text = run(*charges).stdout.decode("utf-8").splitlines()
    run(*charges, "--format", "csv", "--output", out("charges.csv"))
    with open(out("charges.csv"), encoding="utf-8", newline="") as f:
        csv_rows = list(csv.reader(f))[1:]
    book = {s["name"]: s["rows"] for s in xlsx_dump.dump(out("charges.xlsx"))}
    check(list(book) == ["Абоненты", "Направления", "Итого", "Без тарифа"], f"charges sheets {list(book)}")
    subscribers = book["Абоненты"]
    check(len(csv_rows) > 0 and len(subscribers) == len(csv_rows) + 2, f"{len(subscribers)} subscriber rows")
    for row, expected in zip(subscribers[1:], csv_rows):
        check(row[0] == ("text", expected[0]), f"subscriber {row[0]} != {expected[0]}")
        check(row[3] == ("number", expected[3]) and seconds(row[4][1]) == int(expected[4]), f"subscriber {row}")
        check(row[5][0] == "number" and f"{float(row[5][1]):.2f}" == expected[5], f"cost {row[5]} != {expected[5]}")
    kopecks = lambda cell: round(float(cell[1]) * 100)  # noqa: E731
    total_line = next(line for line in text if line.startswith("стоимость, руб.: "))
    text_total = int(re.sub(r"[^0-9-]", "", total_line.split(": ")[1]))
    figures = {row[0][1]: row[1] for row in book["Итого"] if len(row) > 1}
    check(kopecks(figures["Стоимость, руб."]) == text_total, f"total {figures['Стоимость, руб.']} != {total_line}")
    check(text_total > 0, "no charges in the generated days")
    check(subscribers[-1][0][1] == "Итого" and kopecks(subscribers[-1][5]) == text_total, f"{subscribers[-1]}")
    check(sum(kopecks(row[5]) for row in subscribers[1:-1]) == text_total, "the subscribers' costs")
    check(kopecks(book["Направления"][-1][4]) == text_total, f"directions' total {book['Направления'][-1]}")
    check(int(figures["Без тарифа"][1]) == int(book["Без тарифа"][-1][1][1]), "the unrated calls")


def main():
    if xlsx_dump.openpyxl is None:
        print("SKIP: python3-openpyxl is not installed")
        return 77
    with tempfile.TemporaryDirectory(prefix="tariff-xlsx-") as tmp:
        days = os.path.join(tmp, "days")
        subprocess.run([GEN, "--dir", days, "--from", "2024-05-01", "--to", "2024-05-03", "--calls", "300",
                        "--irregular", "0"], check=True, capture_output=True)
        out = lambda name: os.path.join(tmp, name)  # noqa: E731
        common = ["--from", "2024-05-01", "--to", "2024-05-03", "--dir", days]
        at = ["--at", "2024-06-01 14:30:05"]  # the moment of the statistics sheet

        # Regular records: typed cells, and durations that sum to the statistics.
        status = run(*common, *at, "--format", "xlsx", "--output", out("calls.xlsx"))
        check(status.returncode == 0, f"xlsx status {status.returncode}: {status.stderr}")
        run(*common, "--format", "csv", "--encoding", "utf-8", "--output", out("calls.csv"))
        book = xlsx_dump.dump(out("calls.xlsx"))
        check([s["name"] for s in book] == ["Звонки", "Статистика"], f"sheets {[s['name'] for s in book]}")
        check(check_calls(book, csv_cells(out("calls.csv")), "regular") == [], "regular: rows as text")
        check(shifted_rows(book) == 0, "regular: rows counted as shifted")
        totals = statistics_seconds(book)
        types = {"вн": "внутренние соединения", "ис": "исходящие соединения", "вх": "входящие соединения",
                 "тр": "транзитные соединения"}
        sums = {label: [0, 0] for label in types.values()}
        for row in book[0]["rows"][1:]:
            if row[2][1] in types:
                sums[types[row[2][1]]][0] += 1
                sums[types[row[2][1]]][1] += seconds(row[10][1])
        for label, (count, total) in sums.items():
            check(totals[label] == (count, total), f"{label}: statistics {totals[label]}, cells {(count, total)}")
        check(totals["всего соединений"][1] == sum(t for _, t in sums.values()), "all calls' duration")
        check(any(row[1][1].startswith("0") for row in book[0]["rows"][1:]), "no module with a leading zero")

        # Irregular and hostile records: the cells as the CSV has them, as text where
        # they do not read as their column's kind, never a formula.
        hostile_day(os.path.join(days, "20240504.txt"))
        subprocess.run([GEN, "--dir", days, "--from", "2024-05-05", "--calls", "300", "--irregular", "200"],
                       check=True, capture_output=True)
        wide = ["--from", "2024-05-01", "--to", "2024-05-05", "--dir", days]
        run(*wide, "--format", "xlsx", "--output", out("hostile.xlsx"))
        run(*wide, "--format", "csv", "--encoding", "utf-8", "--output", out("hostile.csv"))
        hostile = xlsx_dump.dump(out("hostile.xlsx"))
        shifted = check_calls(hostile, csv_cells(out("hostile.csv")), "hostile")
        # The record with a blank state (row 910: 900 generated rows, then the hostile
        # day's tenth line) is text; the statistics count every such row.
        blank_state = hostile[0]["rows"][910]
        check(all(kind in ("text", "empty") for kind, _ in blank_state[1:]), f"hostile: {blank_state}")
        check(shifted and len(shifted) < shifted_rows(hostile), f"hostile: {len(shifted)} shifted, "
              f"{shifted_rows(hostile)} counted")
        called = [row[15][1] for row in hostile[0]["rows"] if len(row) > 15]
        for text in ['=HYPERLINK("http://x";"y")', "@SUM(A1:A9)", "_x0041_", "0079161234567"]:
            check(text in called, f"called number {text!r} not kept as it stands")

        # The traffic load: the hours and the days add up to the calls of the period.
        run(*common, "--traffic", "--format", "xlsx", "--output", out("traffic.xlsx"))
        traffic = {s["name"]: s["rows"] for s in xlsx_dump.dump(out("traffic.xlsx"))}
        check(list(traffic) == ["Показатели", "По часам", "По суткам"], f"traffic sheets {list(traffic)}")
        figures = {row[0][1]: row[1] for row in traffic["Показатели"] if len(row) > 1}
        calls = int(figures["Звонков, начатых в периоде"][1])
        check(calls > 0, "no calls in the traffic")
        hours = traffic["По часам"]
        check(hours[1][0] == ("time", "00:00:00") and len(hours) == 25, f"hour rows {hours[:2]}")
        check(sum(int(row[11][1]) for row in hours[1:]) == calls, "the hours' calls")
        check(sum(int(row[1][1]) for row in traffic["По суткам"][1:]) == calls, "the days' calls")
        check(traffic["По суткам"][1][0] == ("date", "01.05.2024"), f"first day {traffic['По суткам'][1]}")
        # Wednesday to Friday: the working days' busy hour is the busy hour; the lines of
        # the picture's title follow one of the three figures, named.
        check(figures["Рабочих суток (пн–пт)"] == ("number", "3"), f"working days {figures.get('Рабочих суток (пн–пт)')}")
        check(figures["Час наибольшей нагрузки рабочих дней, Эрл"] == figures["Час наибольшей нагрузки, Эрл"],
              "the working days' busy hour")
        daily = float(figures["Средний суточный час наибольшей нагрузки, Эрл"][1])
        check(daily >= float(figures["Час наибольшей нагрузки, Эрл"][1]) - 1e-9, "the average daily peak hour")
        check(int(figures["Линий при потерях 1 % (средний суточный час)"][1]) >=
              int(figures["Линий при потерях 1 %"][1]), "the daily peak hour's lines")
        basis = figures["Линии в заголовке рисунка — по нагрузке"][1]
        check(basis in ("час наибольшей нагрузки", "час наибольшей нагрузки рабочих дней",
                        "средний суточный час наибольшей нагрузки"), f"the title's basis {basis!r}")

        check_charges(common, out)

    for failure in failures[:20]:
        print("FAIL:", failure)
    if failures:
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
