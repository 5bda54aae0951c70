#!/usr/bin/env python3
"""Groups thread sanitizer reports by the first stack frame in our own code.

Usage: scripts/tsan-reports.py LOG_DIR...
Reads every file under each LOG_DIR (as written with TSAN_OPTIONS=log_path=LOG_DIR/tsan) and
prints the number of reports per test program, then one line per group: count, kind, our first
frame and the programs it came from. A report with no frame of ours is grouped on its own line.
"""
import collections
import pathlib
import re
import sys

FRAME = re.compile(r"^\s+#\d+ (.*) (\S+) \((\S+?)\+0x[0-9a-f]+\)$")
WHERE_FROM = re.compile(r"^\s+(Thread T|Location is|Mutex M)")
LEADING_UP = re.compile(r"^(\.\./)+")
OURS = re.compile(r"^(\.\./)+(src|tests)/")


def reports(text):
    for part in re.split(r"^={18}$", text, flags=re.M):
        if "WARNING: ThreadSanitizer" in part:
            yield part


def describe(report):
    kind = re.search(r"WARNING: ThreadSanitizer: ([^(\n]+)", report).group(1).strip()
    programs = re.findall(r"\((?!lib)([^/()\s]+?)\+0x[0-9a-f]+\)$", report, flags=re.M)
    program, ours = (programs[0] if programs else "?"), None
    for line in report.splitlines():
        if WHERE_FROM.match(line):
            break  # what follows says where a thread or block came from, not who raced
        match = FRAME.match(line)
        if not match:
            continue
        function, location = match.group(1), match.group(2)
        if ours is None and "libsanitizer" not in location and OURS.search(location):
            ours = function[:100] + " " + LEADING_UP.sub("", location)
    return kind, program, ours or "(no frame of ours)"


def main(folders):
    per_program = collections.Counter()
    groups = collections.defaultdict(collections.Counter)
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if not path.is_file():
                continue
            for report in reports(path.read_text(errors="replace")):
                kind, program, ours = describe(report)
                per_program[program] += 1
                groups[(kind, ours)][program] += 1
    for program, count in sorted(per_program.items()):
        print(f"{program}: {count}")
    print(f"total: {sum(per_program.values())}\n")
    for (kind, ours), programs in sorted(groups.items(), key=lambda item: -sum(item[1].values())):
        print(f"{sum(programs.values()):5d}  {kind}  {ours}  {dict(programs)}")


if __name__ == "__main__":
    main(sys.argv[1:] or ["."])
