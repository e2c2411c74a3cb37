#!/usr/bin/python3
"""Prints the rows of a UTF-8 CSV (with its byte-order mark) as Python's csv
module reads them, one row a line. Usage: read_csv.py FILE.csv"""
import csv
import sys

with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    for row in csv.reader(f):
        print(repr(row))
