#!/usr/bin/env python3
"""Compiles every source of src/ on its own (syntax only), with its target's flags.

The trees are built in unity batches, where a source sees the headers that the
sources before it in its batch included; a source that lacks an include of its own
builds there and fails in a build without batches (a user's ordinary build). This
check takes each batch's command from BUILD_DIR/compile_commands.json and runs it on
each source of the batch alone, JOBS at a time. Exit status 1 names the sources that
do not compile alone; 2 when the compile commands cannot be read.

usage: tools/alone_check.py BUILD_DIR JOBS
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys


def sources_of(batch):
    with open(batch, encoding="utf-8") as f:
        return re.findall(r'^#include "([^"]+\.cpp)"', f.read(), re.M)


def alone_command(arguments, batch, source):
    command = []
    skip = False
    for arg in arguments:
        if skip:
            skip = False
            continue
        if arg == "-o":
            skip = True
            continue
        if arg == "-c" or arg == batch:
            continue
        command.append(arg)
    return command + ["-fsyntax-only", source]


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    build, jobs = sys.argv[1], int(sys.argv[2])
    src = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "src") + os.sep
    try:
        with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
            entries = json.load(f)
    except (OSError, ValueError) as error:
        print(f"alone_check: {error}", file=sys.stderr)
        return 2
    work = []
    for entry in entries:
        batch = entry["file"]
        if "/Unity/" not in batch:
            continue
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        for source in sources_of(batch):
            if source.startswith(src):
                work.append((source, alone_command(arguments, batch, source), entry["directory"]))

    def run(item):
        source, command, directory = item
        done = subprocess.run(command, cwd=directory, capture_output=True, text=True, check=False)
        return source, done.returncode, done.stderr

    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        for source, status, errors in pool.map(run, work):
            if status != 0:
                failed.append(source)
                print(errors, end="", file=sys.stderr)
    if failed:
        print("sources that do not compile on their own:", *failed, sep="\n  ", file=sys.stderr)
        return 1
    print(f"{len(work)} sources compile on their own")
    return 0


if __name__ == "__main__":
    sys.exit(main())
