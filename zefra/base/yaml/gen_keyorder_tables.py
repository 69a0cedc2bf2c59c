#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes keyorder_tables.inc: the code point ranges of letters (categories L*) and of decimal
digits (category Nd) that the natural key order tells apart.

Run after a Unicode update: python3 gen_keyorder_tables.py
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "strconv"))
import unicode_data  # noqa: E402


def table(name, test):
    return ([f"inline constexpr CodeRange {name}[] = {{"] +
            unicode_data.rows(unicode_data.range_items(test), indent="    ") + ["};"])


def main():
    body = table("kLetterRanges", lambda cp: unicode_data.category(cp).startswith("L"))
    body += table("kDigitRanges", lambda cp: unicode_data.category(cp) == "Nd")
    unicode_data.write_table(__file__, "internal/keyorder_tables.inc",
                             "Inclusive code point ranges, ascending.", body)


if __name__ == "__main__":
    main()
