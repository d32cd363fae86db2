#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The benchmarks' figure line for scripts, as figure.h prints it for C++:
  figure <name> value=<number> unit=<unit> baseline=<number or -> ratio=<number or -> target=<text or ->

As a module:   figure.figure("soak.rss_growth", 0.4, "MB", None, "<=2MB")
As a command:  kit/figure.py NAME VALUE UNIT BASELINE TARGET   (BASELINE "-" for none)"""

import math
import sys


def number(value):
    """Four significant digits, never an exponent, no trailing zeros; "nan" when not finite."""
    if value is None or not math.isfinite(value):
        return "nan"
    magnitude = abs(value)
    if magnitude >= 1:
        decimals = 4 - (int(math.floor(math.log10(magnitude))) + 1)
    elif magnitude > 0:
        decimals = 4 - int(math.floor(math.log10(magnitude))) - 1
    else:
        decimals = 3
    text = "%.*f" % (min(9, max(0, decimals)), value)
    if "." in text:
        text = text.rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def line(name, value, unit, baseline, target):
    has_baseline = baseline is not None and math.isfinite(baseline)
    has_ratio = has_baseline and baseline != 0 and value is not None and math.isfinite(value)
    return "figure %s value=%s unit=%s baseline=%s ratio=%s target=%s" % (
        name, number(value), unit or "-", number(baseline) if has_baseline else "-",
        number(value / baseline) if has_ratio else "-", target or "-")


def figure(name, value, unit, baseline, target):
    print(line(name, value, unit, baseline, target), flush=True)


def main():
    if len(sys.argv) != 6:
        sys.exit("usage: kit/figure.py NAME VALUE UNIT BASELINE TARGET")
    name, value, unit, baseline, target = sys.argv[1:]

    def parse(text):
        try:
            return float(text)
        except ValueError:
            return None

    figure(name, parse(value), unit, None if baseline == "-" else parse(baseline), target)


if __name__ == "__main__":
    main()
