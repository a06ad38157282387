#!/usr/bin/env python3
"""Reads the sample workbook back with a reader other than its writer and checks what a manager
opens: the title rows, the merges, the hidden column left out, the autofilter over exactly the
copied rows, numbers as numbers, dates as dates and texts that look like formulas kept as texts."""
import datetime
import os
import re
import subprocess
import sys
import tempfile
import zipfile

try:
    import openpyxl
except ImportError:
    print("python3-openpyxl is missing (scripts/setup installs it)")
    sys.exit(1)

sample = sys.argv[1]
failures = []
# Numbers are numbers whatever decimal separator the console's locale gives the grid.
for locale in ("C", "en_US", "de_DE", "ru_RU"):
  with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "Trade report.xlsx")
    subprocess.run([sample, path, locale], check=True)
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]

    def expect(what, got, want):
        if got != want:
            failures.append(f"{locale}: {what}: {got!r} != {want!r}")

    expect("sheets", len(book.worksheets), 1)
    expect("sheet title", sheet.title, "Trade report")
    expect("title", sheet["A1"].value, "Trade report")
    expect("title size", sheet["A1"].font.sz, 16)
    expect("title centred", sheet["A1"].alignment.horizontal, "center")
    expect("user line", sheet["A2"].value, "Account: 7 - Demo. ")
    expect("date line", sheet["A3"].value, "Trade report for march 2024")
    expect("merges", sorted(str(r) for r in sheet.merged_cells.ranges), ["A1:F1", "A2:F2", "A3:F3", "A8:F8"])
    expect("autofilter", sheet.auto_filter.ref, "A4:F8")
    expect("header", [c.value for c in sheet[4]],
           ["Account", "Group", "Trading type", "Balance", "Comment", "Profit"])
    expect("max column", sheet.max_column, 6)
    expect("trading types", [sheet.cell(r, 3).value for r in (5, 6, 7)],
           ["Trading in lots", "Trading in money", "Trading in lots"])
    cells = {
        "A5": (1001, "n"), "D5": (12.5, "n"), "F5": (-3, "n"), "D7": (-0.5, "n"),
        "D6": ("007", "s"), "E5": ("<script>alert(1)</script>", "s"), "E6": ("=1+2", "s"),
        "F6": ("+7", "s"), "E7": ("@home", "s"), "F7": ("-x", "s"), "B6": ("real & co", "s"),
        "A8": ("Total: 9.00 <b>", "s"),
    }
    for ref, (value, kind) in cells.items():
        expect(ref, (sheet[ref].value, sheet[ref].data_type), (value, kind))
    expect("number format", sheet["D5"].number_format, "0.00")
    expect("right aligned", sheet["D5"].alignment.horizontal, "right")
    expect("header left", sheet["D4"].alignment.horizontal, "left")
    expect("totals fill", sheet["A8"].fill.fgColor.rgb[-6:], "FDEB9F")
    if any("x" == c.value or "Secret" == c.value for row in sheet.iter_rows() for c in row):
        failures.append(f"{locale}: the hidden column was written")
# Dates are dates, amounts of any size numbers to the cent, the totals row's sums too.
for locale in ("C", "de_DE"):
  with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "money.xlsx")
    subprocess.run([sample, path, locale, "money"], check=True)
    sheet = openpyxl.load_workbook(path).worksheets[0]

    def expect(what, got, want):
        if got != want:
            failures.append(f"{locale} money: {what}: {got!r} != {want!r}")

    dates = {
        "A5": (datetime.datetime(2025, 3, 5, 12, 34, 56), "dd.mm.yyyy hh:mm:ss"),
        "B5": (datetime.datetime(2025, 3, 5, 12, 34), "dd.mm.yyyy hh:mm"),
        "A6": (datetime.datetime(2024, 12, 31, 23, 59, 59), "dd.mm.yyyy hh:mm:ss"),
        "B6": (datetime.datetime(2025, 1, 1), "dd.mm.yyyy"),
        "B7": (datetime.datetime(2025, 3, 5, 9, 5), "dd.mm.yy hh:mm"),
    }
    for ref, (value, form) in dates.items():
        expect(ref, (sheet[ref].value, sheet[ref].is_date, sheet[ref].number_format), (value, True, form))
    expect("no date", (sheet["A7"].value, sheet["A7"].data_type), ("32.13.2024 10:00:00", "s"))
    numbers = {"C5": 123456789.99, "D5": 1000, "C6": 10000000000.01, "D6": 999.99, "C7": -0.01, "D7": 0.1,
               "C8": 10123456789.99, "D8": 2000.09}
    for ref, value in numbers.items():
        expect(ref, (sheet[ref].value, sheet[ref].data_type, sheet[ref].number_format), (value, "n", "0.00"))
    expect("totals caption", sheet["A8"].value, "Total")
# A price holds the number the grid shows, to its digits: in the sheet's own text too, where a
# reader showing every digit would otherwise find 0.8869899999999999 for 0.88699.
for locale in ("C", "de_DE"):
  with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "prices.xlsx")
    subprocess.run([sample, path, locale, "prices"], check=True)
    sheet = openpyxl.load_workbook(path).worksheets[0]
    with zipfile.ZipFile(path) as book:
        xml = book.read("xl/worksheets/sheet1.xml").decode("utf-8")
    written = dict(re.findall(r'<c r="([A-Z]+[0-9]+)"[^>]*><v>([^<]*)</v></c>', xml))

    def expect(what, got, want):
        if got != want:
            failures.append(f"{locale} prices: {what}: {got!r} != {want!r}")

    prices = {"B5": ("0.88699", "0.00000"), "C5": ("0.88712", "0.00000"), "D5": ("1.1005", "0.00000"),
              "B6": ("151.123", "0.000"), "C6": ("-0.3", "0.00000"), "D6": ("0.1", "0.0"),
              "B7": ("99999.99999", "0.00000"), "C7": ("1234567.12345", "0.00000"), "D7": ("0.00001", "0.00000")}
    for ref, (text, form) in prices.items():
        expect(ref + " text", written.get(ref), text)
        expect(ref, (sheet[ref].value, sheet[ref].data_type, sheet[ref].number_format), (float(text), "n", form))
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
