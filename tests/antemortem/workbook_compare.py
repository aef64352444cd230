#!/usr/bin/python3
"""Compares two workbooks cell by cell as a spreadsheet program reads them (openpyxl): the same
worksheets in the same order, and in each cell the same kind (number, date, text, empty), value
and number format. Prints each difference and exits 1 when there is any; with --show, prints the
first workbook's cells as "SHEET!A1 KIND VALUE FORMAT" lines."""
import sys

import openpyxl


def cells(path):
    book = openpyxl.load_workbook(path)
    return book.sheetnames, {
        name: {
            cell.coordinate: (cell.data_type, cell.value, cell.number_format)
            for row in book[name].iter_rows()
            for cell in row
            if cell.value is not None
        }
        for name in book.sheetnames
    }


def main(argv):
    if len(argv) == 3 and argv[1] == "--show":
        names, sheets = cells(argv[2])
        for name in names:
            for coordinate, (kind, value, number_format) in sheets[name].items():
                print(f"{name}!{coordinate} {kind} {value!r} {number_format}")
        return 0
    if len(argv) != 3:
        print("usage: workbook_compare.py A.xlsx B.xlsx | --show A.xlsx", file=sys.stderr)
        return 2
    names_a, a = cells(argv[1])
    names_b, b = cells(argv[2])
    differences = []
    if names_a != names_b:
        differences.append(f"worksheets {names_a} and {names_b}")
    for name in names_a:
        for coordinate in sorted(set(a[name]) | set(b.get(name, {}))):
            left, right = a[name].get(coordinate), b.get(name, {}).get(coordinate)
            if left != right:
                differences.append(f"{name}!{coordinate}: {left} and {right}")
    for difference in differences:
        print(difference)
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
