#!/usr/bin/python3
"""Compares the cells of a UTF-8 CSV written by Mirn with the cells
LibreOffice Calc showed for it, saved as TAB-separated text:
  soffice --headless --infilter=CSV:44,34,76,1 \
    --convert-to 'csv:Text - txt - csv (StarCalc):9,34,76,1,,0,false,true,false,false' FILE.csv
Usage: same_cells.py FILE.csv CALC.tsv"""
import csv
import sys

with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    written = list(csv.reader(f))
with open(sys.argv[2], newline='', encoding='utf-8') as f:
    shown = list(csv.reader(f, delimiter='\t'))
if written != shown:
    for a, b in zip(written, shown):
        if a != b:
            print('written:', a)
            print('shown:  ', b)
    sys.exit(1)
