#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes upper_table.inc: the simple upper-case mapping of every code point that has one, as
runs {first, last, stride, delta}: first, first + stride, ... up to last each map to themselves
plus delta. The stride is 1 for a block of small letters (a to z) and 2 where small and capital
letters alternate (Ā ā Ă ă ...), so about two hundred runs hold all the mappings.

Run after a Unicode update: python3 gen_upper_table.py
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import unicode_data  # noqa: E402


def runs():
    """Ascending, disjoint runs [first, last, stride, delta] of code points with an upper case."""
    found = []
    for cp in unicode_data.CODE_POINTS:
        delta = unicode_data.simple_upper(cp) - cp
        if delta == 0:
            continue
        if found:
            run = found[-1]
            step = cp - run[1]
            if run[3] == delta and (step == run[2] or (run[0] == run[1] and step <= 2)):
                run[1], run[2] = cp, step
                continue
        found.append([cp, cp, 1, delta])
    return found


def main():
    items = [f"{{0x{first:05x}, 0x{last:05x}, {stride}, {delta}}},"
             for first, last, stride, delta in runs()]
    unicode_data.write_table(__file__, "internal/upper_table.inc",
                             "Runs {first, last, stride, delta} of simple upper-case mappings, "
                             "ascending.", unicode_data.rows(items, per_line=4))
    print(f"{len(items)} runs", file=sys.stderr)


if __name__ == "__main__":
    main()
