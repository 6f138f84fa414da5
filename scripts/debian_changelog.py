#!/usr/bin/env python3
"""Writes debian/changelog's entry for VERSION from CHANGELOG.md's section
"## VERSION" (read from standard input): each paragraph and each item of the
section becomes one item, wrapped at 78 columns.

    debian_changelog.py VERSION MAINTAINER DATE < CHANGELOG.md
"""
import sys
import textwrap

version, maintainer, date = sys.argv[1:]
lines = sys.stdin.read().split("\n")
heading = "## " + version
if heading not in lines:
    sys.exit(f"debian_changelog: CHANGELOG.md has no section '{heading}'")
entry = lines[lines.index(heading) + 1 :]
entry = entry[: next((i for i, l in enumerate(entry) if l.startswith("## ")), len(entry))]
items, current = [], []
for line in entry + [""]:
    if (not line.strip() or line.startswith("- ")) and current:
        items.append(" ".join(current))
        current = []
    if line.strip():
        current.append(line.strip()[2:] if line.startswith("- ") else line.strip())
print(f"movra ({version}) bookworm; urgency=medium\n")
for item in items:
    print(textwrap.fill(item, 78, initial_indent="  * ", subsequent_indent="    ",
                        break_on_hyphens=False))
print(f"\n -- {maintainer}  {date}")
