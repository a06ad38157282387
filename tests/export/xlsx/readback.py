#!/usr/bin/env python3
"""Reads the sample workbook back with a reader other than its writer and checks what a manager
opens: the title rows, the merges, the hidden column left out, the autofilter over exactly the
copied rows, numbers as numbers and texts that look like formulas kept as texts."""
import os
import subprocess
import sys
import tempfile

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
if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
