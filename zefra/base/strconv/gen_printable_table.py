#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes printable_table.inc: the code point ranges that quote() keeps as they are.

A code point is printable when it is a letter, mark, number, punctuation or symbol, or the ASCII
space; every other one (controls, format characters, other spaces, private use, unassigned) is
escaped. Run after a Unicode update: python3 gen_printable_table.py
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import unicode_data  # noqa: E402


def printable(cp):
    return cp == 0x20 or unicode_data.category(cp)[0] in "LMNPS"


def main():
    items = unicode_data.range_items(printable)
    unicode_data.write_table(__file__, "internal/printable_table.inc",
                             "Inclusive ranges of printable code points, ascending.",
                             unicode_data.rows(items))
    print(f"{len(items)} ranges", file=sys.stderr)


if __name__ == "__main__":
    main()
