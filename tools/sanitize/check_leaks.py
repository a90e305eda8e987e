#!/usr/bin/env python3
"""Runs a test under the sanitizers: fails it for any error they report and for any leak
allocated by this project's code.

    check_leaks.py <patterns file> <command> [arguments...]

LeakSanitizer's own suppressions match a pattern anywhere in an allocation's stack, so a
pattern for an event-loop library (glib, xcb, D-Bus) would also hide what our handlers
allocate when it calls them. Here a leak is the system's only when the allocation happened
inside a named library or function: a frame between the allocator and the first frame of
ours matches a pattern. Everything else that leaks fails the test; its report stays in the
output. The patterns are the `leak:` lines of the file given.
"""

import re
import subprocess
import sys

OURS = re.compile(
    r" in velmora::|(^|[\s/])\.\./(src|tests|host|engine|plugins|tools|bench)/|/libvelmora_|/tests/test_|/bin/velmora"
)
ALLOCATOR = re.compile(r"libsanitizer|asan_|lsan_|__interceptor_")
# The sanitizers run with exitcode=0 so that a leak alone does not end the run failed; their
# errors are found by their reports instead.
ERROR = re.compile(r"ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer)|: runtime error: ")
BLOCK = re.compile(r"^(Direct|Indirect) leak of (\d+) byte")
FRAME = re.compile(r"^\s*#\d+ 0x[0-9a-f]+ ")


def patterns_from(path):
    with open(path, encoding="utf-8") as f:
        return [line.strip()[len("leak:"):] for line in f if line.strip().startswith("leak:")]


def leaks_of(output):
    """The leak reports in the output: their first line and their frames, top first."""
    blocks = []
    current = None
    for line in output.splitlines():
        if BLOCK.match(line):
            current = (line, [])
            blocks.append(current)
        elif current is not None and FRAME.match(line):
            current[1].append(line)
        elif current is not None and line.strip() and not FRAME.match(line):
            current = None
    return blocks


def is_systems(frames, patterns):
    for frame in frames:
        if ALLOCATOR.search(frame):
            continue
        if OURS.search(frame):
            return False
        if any(p in frame for p in patterns):
            return True
    return True  # no frame of ours at all


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    patterns = patterns_from(sys.argv[1])
    run = subprocess.run(sys.argv[2:], stderr=subprocess.PIPE, text=True, errors="replace")
    sys.stderr.write(run.stderr)
    if ERROR.search(run.stderr):
        print("check_leaks: a sanitizer reported an error", file=sys.stderr)
        return run.returncode or 1
    ours = [(head, frames) for head, frames in leaks_of(run.stderr) if not is_systems(frames, patterns)]
    if ours:
        total = sum(int(BLOCK.match(head).group(2)) for head, _ in ours)
        print(f"check_leaks: {len(ours)} leak(s) of this project's code, {total} bytes:", file=sys.stderr)
        for head, frames in ours[:20]:
            first = next((f.strip() for f in frames if OURS.search(f)), "")
            print(f"  {head.strip()} at {first}", file=sys.stderr)
        return run.returncode or 1
    return run.returncode


if __name__ == "__main__":
    sys.exit(main())
