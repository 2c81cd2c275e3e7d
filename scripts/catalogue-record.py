#!/usr/bin/env python3
"""The committed record of what every class's initialisation makes, and the build compared with it.

tests/catalogue_record.tsv holds, for every class in dictionary order, the number of objects and the
SHA-256 of what `ddhost create CLASS --json` prints for count 0 and for count -1 (or "=" where that
is the same), with every object GUID that is not null masked, since children get fresh ones. The
catalogue is verified data: a change to any value, name, order or byte length of any class changes
its digest, so it shows up here as a reviewed change of the record.

  catalogue-record.py check [--ddhost PATH]          classes whose build differs from the record
  catalogue-record.py write [--ddhost PATH]          rewrite the record from the build
  catalogue-record.py show CLASS [--count N] [--ddhost PATH]
                                                     the readable dump of one class's objects
  catalogue-record.py diff CLASS --against PATH [--count N] [--ddhost PATH]
                                                     the difference between two builds' dumps
"""

import argparse
import concurrent.futures
import difflib
import hashlib
import json
import os
import pathlib
import re
import subprocess
import sys

REPO = pathlib.Path(__file__).resolve().parents[1]
RECORD = REPO / "tests" / "catalogue_record.tsv"
DDHOST = REPO / "build" / "bin" / "ddhost"
HEADER = "class\tobjects\tcount0_sha256\tobjects_minus1\tcount_minus1_sha256"
PREAMBLE = """\
# What every class's initialisation makes: for each class in dictionary order, the objects made and
# the SHA-256 of `ddhost create CLASS --json`, for count 0 and for count -1 ("=" where the same),
# with every object GUID that is not null masked as "fresh". Written by scripts/catalogue-record.py;
# a change here is a change of the catalogue, to be reviewed as one.
"""
GUID_FIELD = re.compile(r'("(?:object_guid|ObjectGuid)": )"([0-9a-f]{8}(?:-[0-9a-f]{4}){3}-[0-9a-f]{12})"')
NULL_GUID = "00000000-0000-0000-0000-000000000000"


def masked(text):
    """Object GUIDs made fresh for each run become "fresh"; a null one stays as it is."""
    return GUID_FIELD.sub(lambda m: m.group(0) if m.group(2) == NULL_GUID else f'{m.group(1)}"fresh"', text)


def create(ddhost, name, count):
    done = subprocess.run([str(ddhost), "create", name, "--count", str(count), "--json"],
                          capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        raise RuntimeError(f"ddhost create {name} --count {count} failed: {done.stderr.strip()}")
    return masked(done.stdout)


def classes(ddhost):
    done = subprocess.run([str(ddhost), "classes", "--json"], capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        raise RuntimeError(f"ddhost classes failed: {done.stderr.strip()}")
    return [c["name"] for c in json.loads(done.stdout)["classes"]]


def digest(text):
    return hashlib.sha256(text.encode("utf-8")).hexdigest()


def row_of(ddhost, name):
    whole = create(ddhost, name, 0)
    bare = create(ddhost, name, -1)
    objects = len(json.loads(whole)["objects"])
    if bare == whole:
        return [name, str(objects), digest(whole), "=", "="]
    return [name, str(objects), digest(whole), str(len(json.loads(bare)["objects"])), digest(bare)]


def build_rows(ddhost):
    names = classes(ddhost)
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 4) as pool:
        return list(pool.map(lambda n: row_of(ddhost, n), names))


def read_record(path=RECORD):
    lines = [l for l in path.read_text(encoding="utf-8").splitlines() if l and not l.startswith("#")]
    if not lines or lines[0] != HEADER:
        raise RuntimeError(f"{path}: the header must be {HEADER!r}")
    return [l.split("\t") for l in lines[1:]]


def record_text(rows):
    return PREAMBLE + HEADER + "\n" + "".join("\t".join(r) + "\n" for r in rows)


def compare(record, rows):
    """Lines that say where the build and the record differ; none when they agree."""
    problems = []
    recorded = {r[0]: r for r in record}
    built = {r[0]: r for r in rows}
    for name in built:
        if name not in recorded:
            problems.append(f"{name}: in the build, not in the record")
        elif recorded[name] != built[name]:
            what = [label for label, i in (("count 0", 2), ("count -1", 4)) if recorded[name][i] != built[name][i]]
            if recorded[name][1] != built[name][1] or recorded[name][3] != built[name][3]:
                what.append(f"objects {recorded[name][1]}/{recorded[name][3]} -> {built[name][1]}/{built[name][3]}")
            problems.append(f"{name}: differs ({', '.join(what)})")
    for name in recorded:
        if name not in built:
            problems.append(f"{name}: in the record, not in the build")
    if not problems and [r[0] for r in record] != [r[0] for r in rows]:
        problems.append("the classes stand in another order than in the record")
    return problems


def readable(text):
    return json.dumps(json.loads(text), indent=1, ensure_ascii=False) + "\n"


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("command", choices=("check", "write", "show", "diff"))
    ap.add_argument("name", nargs="?", help="class name (show, diff)")
    ap.add_argument("--ddhost", type=pathlib.Path, default=DDHOST, help="the host program of the build")
    ap.add_argument("--against", type=pathlib.Path, help="another build's host program (diff)")
    ap.add_argument("--count", type=int, default=0, choices=(0, -1))
    ap.add_argument("--record", type=pathlib.Path, default=RECORD)
    args = ap.parse_args(argv)
    try:
        if args.command in ("show", "diff") and not args.name:
            ap.error(f"{args.command} needs a class name")
        if args.command == "show":
            sys.stdout.write(readable(create(args.ddhost, args.name, args.count)))
            return 0
        if args.command == "diff":
            if args.against is None:
                ap.error("diff needs --against")
            ours = readable(create(args.ddhost, args.name, args.count)).splitlines(keepends=True)
            theirs = readable(create(args.against, args.name, args.count)).splitlines(keepends=True)
            sys.stdout.writelines(difflib.unified_diff(theirs, ours, str(args.against), str(args.ddhost)))
            return 0 if ours == theirs else 1
        rows = build_rows(args.ddhost)
        if args.command == "write":
            args.record.write_text(record_text(rows), encoding="utf-8")
            return 0
        problems = compare(read_record(args.record), rows)
        for line in problems:
            print(line)
        if problems:
            print(f"{len(problems)} classes differ from {args.record}; `show` prints a class's objects, "
                  "`diff --against` compares two builds", file=sys.stderr)
        return 1 if problems else 0
    except (RuntimeError, OSError) as error:
        print(f"catalogue-record.py: {error}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
