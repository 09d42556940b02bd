#!/usr/bin/env python3
"""Sets two label surveys (tst_labelsurveybench with MILTEA_LABEL_SURVEY) side by side.

usage: labelsurvey.py BEFORE.tsv AFTER.tsv [--list N]

Each label is weighed by, in this order: every text held; no word parted that the other
layout keeps whole, unless the name gains a full point by it and no other line loses more
than the name gains; the name a point ahead of every other line; the name ahead at all; the
larger smallest line. Prints the counts of labels better before, better after and equal by
each criterion, and lists up to N labels better before.
"""
import re
import sys

LINE = re.compile(r"^(.*) \(([0-9.]+)\)$")


def read(path):
    out = {}
    with open(path, encoding="utf-8") as f:
        for row in f:
            key, whole, cuts, name, name_lines, other, smallest, desc = row.rstrip("\n").split("\t")
            items = []
            for item in desc.split(" | "):
                sizes = [float(LINE.match(line).group(2)) for line in item.split(" / ") if LINE.match(line)]
                items.append(min(sizes) if sizes else 0.0)
            out[key] = dict(whole=int(whole), cuts=int(cuts), name=float(name), lines=int(name_lines),
                            other=float(other), smallest=float(smallest), items=items, desc=desc)
    return out


def words(a, b):
    """+1 where a wins on words parted (rule a), -1 where b does, 0 equal."""
    if a["cuts"] == b["cuts"]:
        return 0
    more, fewer, sign = (a, b, -1) if a["cuts"] > b["cuts"] else (b, a, 1)
    gain = more["name"] - fewer["name"]
    # items 1-3: the address's two items and the company (0 the postcode, 4 the name)
    loss = max((fewer["items"][k] - more["items"][k] for k in (1, 2, 3)), default=0)
    if gain >= 1 - 1e-9 and loss <= gain + 1e-9:
        return -sign  # the parting layout bought a full point for the name
    return sign


def criteria(a, b):
    lead = lambda l: l["name"] - l["other"]
    return [
        ("every text held", (a["whole"] > b["whole"]) - (a["whole"] < b["whole"])),
        ("words whole (a)", words(a, b)),
        ("name a point ahead (b)", (lead(a) >= 1 - 1e-9) - (lead(b) >= 1 - 1e-9)),
        ("name ahead", (lead(a) > 1e-9) - (lead(b) > 1e-9)),
        ("smallest line (c)", (a["smallest"] > b["smallest"] + 1e-9) - (a["smallest"] < b["smallest"] - 1e-9)),
    ]


def main():
    before, after = read(sys.argv[1]), read(sys.argv[2])
    listing = int(sys.argv[sys.argv.index("--list") + 1]) if "--list" in sys.argv else 10
    keys = [k for k in before if k in after]
    names = [n for n, _ in criteria(before[keys[0]], after[keys[0]])]
    decided = {n: [0, 0] for n in names}  # decided by it: [before better, after better]
    per = {n: [0, 0, 0] for n in names}  # on that criterion alone: before better, after better, equal
    worse = []
    for k in keys:
        cs = criteria(before[k], after[k])
        for n, c in cs:
            per[n][0 if c > 0 else 1 if c < 0 else 2] += 1
        for n, c in cs:
            if c:
                decided[n][0 if c > 0 else 1] += 1
                if c > 0:
                    worse.append((k, n))
                break
    print(f"{len(keys)} labels")
    print("criterion: better before / better now / equal (each alone); decided by it first: before / now")
    for n in names:
        print(f"  {n}: {per[n][0]} / {per[n][1]} / {per[n][2]}; first: {decided[n][0]} / {decided[n][1]}")
    for side, s in (("before", before), ("now", after)):
        ls = [s[k] for k in keys]
        print(f"  {side}: words parted {sum(l['cuts'] for l in ls)}, labels parting {sum(l['cuts'] > 0 for l in ls)}, "
              f"names level or below {sum(l['name'] <= l['other'] + 1e-9 for l in ls)}, "
              f"a point ahead {sum(l['name'] >= l['other'] + 1 - 1e-9 for l in ls)}, "
              f"not whole {sum(not l['whole'] for l in ls)}")
    print(f"better before: {len(worse)}")
    for k, n in worse[:listing]:
        print(f"- {k} ({n})\n  before: {before[k]['desc']}\n  now:    {after[k]['desc']}")


if __name__ == "__main__":
    main()
