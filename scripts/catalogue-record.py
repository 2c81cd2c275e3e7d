#!/usr/bin/env python3
"""The committed record of what every class is and makes, and the build compared with it.

tests/catalogue_record.txt holds, for every class in dictionary order, its identity and member list
as `ddhost classes` prints them, then every object its initialisation makes at count 0 with each
member's value as `ddhost create CLASS` prints them, and the same for count -1 where that differs.
Every object GUID that is not null is masked as "fresh", since children get new ones every run. The
catalogue is verified data: a change to any value, name, order or byte length of any class, or to a
class's identity or member list, shows up here line by line as a reviewed change of the record.

  catalogue-record.py check [--ddhost PATH]          where the build differs from the record
  catalogue-record.py write [--ddhost PATH]          rewrite the record from the build
  catalogue-record.py show CLASS [--count N]         the class's block as the record holds it
  catalogue-record.py diff CLASS --against PATH [--count N] [--ddhost PATH]
                                                     the class as two builds make it, as a diff

PATH is used as given; a name without a slash is a file in the current folder, never one found on
PATH. --record FILE reads (and writes) another record, which must be a regular file (or a link to
one); write replaces it whole or not at all, through a temporary file beside it, and keeps its
mode.

check sets each object of a graph beside the object of the same class and the same place among
those of that class (docs/architecture.md, "Comparing with the record"), so one object more in a
graph shows as that object, the count and the values that name other object numbers now.

Statuses:
  0  the build agrees with the record (check), the two builds agree (diff), done (show, write)
  1  the build differs from the record (check), or the two builds differ (diff); each difference is
     a line on stdout
  2  bad arguments, or a class that the record (show) or the build (diff) does not hold
  3  the record cannot be read or written (it is not a regular file, or its folder is not there),
     or is malformed (a class given twice included, or object numbers that do not run 1, 2, 3 ...
     in each count, or a reference or id list that names a number its count does not hold);
     found before the build is run
  4  the host program cannot be run, fails, or prints what it does not print: output that is not
     UTF-8 or (classes --json) not JSON, a class named twice, text out of its shape
  130 interrupted (SIGINT); write leaves the record as it was, with no temporary file beside it
Every failure (statuses 2 to 4, 130) is one line on stderr, with the control characters of what
it echoes escaped.
"""

import argparse
import concurrent.futures
import dataclasses
import difflib
import json
import os
import pathlib
import re
import subprocess
import sys

REPO = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "tools"))
from script_io import Arguments, interruptible, printable, read_regular, replaceable, write_whole  # noqa: E402

RECORD = REPO / "tests" / "catalogue_record.txt"
DDHOST = str(REPO / "build" / "bin" / "ddhost")
PREAMBLE = """\
# What every class of the dictionary is and makes, in dictionary order: "class" and the class as
# `ddhost classes` prints it (index, name, display name, GUID, class id, parent), a line per member;
# then "CLASS count 0" and each object its initialisation makes, as `ddhost create CLASS` prints it
# (identity, then one member a line), and the same for count -1 where it differs from count 0.
# Object GUIDs that are not null read "fresh": children get new ones every run. Rewrite it with
# `scripts/catalogue-record.py write` after a reviewed change; a change here is a change of the
# catalogue, to be reviewed as one.
"""
NULL_GUID = "00000000-0000-0000-0000-000000000000"
# The two places an object's own GUID stands in the host program's text: its identity line and its
# ObjectGuid member.
OBJECT_GUID = re.compile(
    r'^(  class GUID .*, object GUID |  ObjectGuid = ")([0-9a-f]{8}(?:-[0-9a-f]{4}){3}-[0-9a-f]{12})("?)$')
COUNTS = (0, -1)


class Refusal(Exception):
    """A failure that ends the script with one line and its status."""

    def __init__(self, status, message):
        super().__init__(message)
        self.status = status


def record_error(message):
    return Refusal(3, message)


def host_error(message):
    return Refusal(4, message)


def masked(line):
    """An object GUID that is not null becomes "fresh"; a null one stays as it is."""
    found = OBJECT_GUID.match(line)
    if found is None or found.group(2) == NULL_GUID:
        return line
    return found.group(1) + "fresh" + found.group(3)


# --- the host program ------------------------------------------------------------------------------

def program(given):
    """The host program as given: a name without a slash is a file in the current folder."""
    return given if "/" in given else os.path.join(".", given)


def run(ddhost, *args):
    command = f"{ddhost} {' '.join(args)}"
    try:
        done = subprocess.run([ddhost, *args], capture_output=True, timeout=300)
    except (OSError, subprocess.SubprocessError) as error:
        raise host_error(f"cannot run {command}: {error}")
    if done.returncode != 0:
        said = done.stderr.decode("utf-8", "replace").strip().splitlines()
        raise host_error(f"{command} failed with status {done.returncode}" + (f": {said[-1]}" if said else ""))
    try:
        return done.stdout.decode("utf-8")
    except UnicodeDecodeError as error:
        raise host_error(f"{command} printed what is not UTF-8 (byte {error.start})")


def class_names(ddhost):
    """The build's classes in dictionary order; a class named twice is the build's mistake."""
    text = run(ddhost, "classes", "--json")
    try:
        names = [c["name"] for c in json.loads(text)["classes"]]
    except (ValueError, KeyError, TypeError) as error:
        raise host_error(f"{ddhost} classes --json printed what is not its JSON ({error})")
    if not all(isinstance(n, str) and re.fullmatch(r"\S+", n) for n in names):
        raise host_error(f"{ddhost} classes --json names a class that is not one word")
    seen = set()
    for name in names:
        if name in seen:
            raise host_error(f"the build names class {name} twice")
        seen.add(name)
    return names


def lines_of(text):
    """The lines of a text split at line feeds only, as the host program and the record test end
    them (str.splitlines would also split at other separators a value may hold)."""
    return text.removesuffix("\n").split("\n") if text else []


def class_texts(ddhost, names):
    """Each class as `ddhost classes` prints it: its identity line and its member lines."""
    texts = []
    for line in lines_of(run(ddhost, "classes")):
        if line.startswith("    ") and texts:
            texts[-1].append(line)
        else:
            texts.append([line])
    for index, name in enumerate(names):
        if index >= len(texts) or not texts[index][0].startswith(f"{index} {name} "):
            raise host_error(f"{ddhost} classes does not print class {index} {name} where --json has it")
    if len(texts) != len(names):
        raise host_error(f"{ddhost} classes prints {len(texts)} classes, --json {len(names)}")
    return texts


def objects_made(ddhost, name, count):
    return [masked(line) for line in lines_of(run(ddhost, "create", name, "--count", str(count)))]


def counted(name, count, lines):
    """One count's part of a class's block: a header line, then each object under a header that names
    the class and the count, so that every hunk of a diff can be placed."""
    objects = sum(1 for line in lines if line.startswith("object "))
    out = [f"{name} count {count}: {objects} object{'' if objects == 1 else 's'}"]
    out += [f"{name} count {count} {line}" if line.startswith("object ") else line for line in lines]
    return out


def class_block(ddhost, name, class_text):
    """A class's block of the record as this build makes it."""
    whole = objects_made(ddhost, name, 0)
    bare = objects_made(ddhost, name, -1)
    block = ["class " + class_text[0], *class_text[1:], *counted(name, 0, whole)]
    return block + ([f"{name} count -1: as count 0"] if bare == whole else counted(name, -1, bare))


def built_blocks(ddhost, only=None):
    """Every class's block (or only the named one's) as the build makes it, in dictionary order."""
    names = class_names(ddhost)
    texts = class_texts(ddhost, names)
    wanted = [(n, t) for n, t in zip(names, texts) if only is None or n == only]
    if only is not None and not wanted:
        raise Refusal(2, f"the build of {ddhost} has no class {only}")
    pool = concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 4)
    try:
        return list(pool.map(lambda job: class_block(ddhost, *job), wanted))
    finally:
        # A failure or an interrupt starts no further run of the host program; runs under way end
        # first.
        pool.shutdown(cancel_futures=True)


# --- the record's shape ----------------------------------------------------------------------------

@dataclasses.dataclass
class Item:
    """What the comparison sets beside its counterpart: a class, a part of a class's block (its
    identity, a count, an object: a header line and the member lines beneath) or a member."""
    key: str  # what pairs it with its counterpart (see by_place)
    label: str  # what names it in a difference
    value: str
    members: list = dataclasses.field(default_factory=list)  # Items
    number: str = ""  # an object's number in its graph


@dataclasses.dataclass
class ClassBlock:
    name: str
    parts: list  # Items
    lines: list  # the block's lines as they stand


CLASS_LINE = re.compile(r"class (\d+) (\S+) (.+)")
CLASS_MEMBER = re.compile(r"    (0x[0-9A-F]{8}) (.+)")
COUNT_LINE = re.compile(r"(\S+) count (0|-1): (as count 0|(\d+) objects?)")
OBJECT_LINE = re.compile(r"(\S+) count (0|-1) object (\d+): (\S+)")
OBJECT_IDENTITY = re.compile(r"  (class GUID .+)")
OBJECT_MEMBER = re.compile(r"  (\S.*?) = (.+)")
# The members whose values name objects of the graph by number, as a class line types them.
NAMING_MEMBER = re.compile(r"(reference|ObjectIDList) (.+) flag \d+(?: from format \d+)?")
NAMED_NUMBERS = {"reference": re.compile(r"null|(-?\d+)"), "ObjectIDList": re.compile(r"\[(-?\d+(?:, -?\d+)*)?\]")}


def by_place(names):
    """The pairing keys of items named `names`: a name that stands more than once is told apart by
    its place among those of that name, "name (2)" (docs/architecture.md, "Comparing with the
    record")."""
    seen = {}
    keys = []
    for name in names:
        seen[name] = seen.get(name, 0) + 1
        keys.append(name if seen[name] == 1 else f"{name} ({seen[name]})")
    return keys


def members(pairs):
    """Member Items of (name, value) pairs, paired by name and place."""
    return [Item(key, f"member {key}", value) for key, (_, value) in zip(by_place(n for n, _ in pairs), pairs)]


def named_numbers(kind, value):
    """The object numbers that a value of a `kind` member ("reference", "ObjectIDList") names as the
    host program prints it (null or a number; a list of numbers); None for a value of another
    shape."""
    found = NAMED_NUMBERS[kind].fullmatch(value)
    if found is None:
        return None
    return [int(number) for number in found.group(1).split(", ")] if found.group(1) else []


def check_numbers(blocks, naming, where, fail):
    """That every object number an object's reference or id list names stands in its count.
    `naming` holds (line, label, object class, count, objects in the count, member, value) of each
    object member; a member names objects when the class line of the object's class types it as a
    reference or an ObjectIDList (an object of a class with no block here names none)."""
    kinds = {block.name: {found.group(2): found.group(1) for member in block.parts[0].members
                          if (found := NAMING_MEMBER.fullmatch(member.value))} for block in blocks}
    for line, label, object_class, count, objects, member, value in naming:
        kind = kinds.get(object_class, {}).get(member)
        if kind is None:
            continue
        numbers = named_numbers(kind, value)
        if numbers is None:
            raise fail(f"{where}:{line}: {label}, member {member}: {value} is not a value of type {kind}")
        for number in numbers:
            if not 1 <= number <= objects:
                raise fail(f"{where}:{line}: {label}, member {member}: names object {number}, which count "
                           f"{count} does not hold ({objects} object{'' if objects == 1 else 's'})")


def parse(lines, where, fail):
    """Class blocks of record lines, the "#" preamble left out; `fail` makes the error of a line out
    of its shape, of a class given twice, of an object numbered out of turn (the objects of a count
    are numbered 1, 2, 3 ... in order) or of a reference or id list that names an object number
    its count does not hold, which names it as "where:LINE"."""
    blocks = []
    naming = []  # each object member, for check_numbers
    at = 0

    def take(pattern, what, check=lambda found: True):
        nonlocal at
        if at >= len(lines):
            raise fail(f"{where}: ends where {what} should follow")
        found = pattern.fullmatch(lines[at])
        if found is None or not check(found):
            raise fail(f"{where}:{at + 1}: {what} expected, not {lines[at]!r}")
        at += 1
        return found

    while at < len(lines) and lines[at].startswith("#"):
        at += 1
    first_line = {}
    while at < len(lines):
        start = at
        name = take(CLASS_LINE, "a class line ('class INDEX NAME ...')").group(2)
        if name in first_line:
            raise fail(f"{where}:{start + 1}: class {name} is given twice (first at line {first_line[name]})")
        first_line[name] = start + 1
        listed = []
        while at < len(lines) and lines[at].startswith("    "):
            listed.append(take(CLASS_MEMBER, "a member line ('    TAG TYPE NAME flag F')").groups())
        parts = [Item("class", "class", lines[start][len("class "):], members(listed))]
        for count in COUNTS:
            header = take(COUNT_LINE, f"'{name} count {count}: N objects'",
                          lambda found: found.group(1) == name and int(found.group(2)) == count and (
                              count != 0 or found.group(4) is not None))
            parts.append(Item(f"count {count}", f"count {count}", header.group(3)))
            objects = []
            total = int(header.group(4) or 0)
            for place in range(1, total + 1):
                head = take(OBJECT_LINE, f"'{name} count {count} object ID: CLASS'",
                            lambda found: found.group(1) == name and int(found.group(2)) == count)
                number, object_class = head.group(3), head.group(4)
                label = f"count {count}, object {number} ({object_class})"
                if number != str(place):
                    raise fail(f"{where}:{at}: {name}, {label}: numbered {number} where object {place} belongs")
                identity = take(OBJECT_IDENTITY, "the object's GUIDs ('  class GUID ...')").group(1)
                values = []
                while at < len(lines) and lines[at].startswith("  ") and not lines[at].startswith("    "):
                    values.append(take(OBJECT_MEMBER, "a member line ('  NAME = VALUE')").groups())
                    naming.append((at, f"{name}, {label}", object_class, count, total, *values[-1]))
                objects.append(Item(object_class, label, identity, members(values), number))
            for key, item in zip(by_place(item.key for item in objects), objects):
                parts.append(dataclasses.replace(item, key=f"count {count}, {key}"))
        blocks.append(ClassBlock(name, parts, lines[start:at]))
    check_numbers(blocks, naming, where, fail)
    return blocks


def read_record(path):
    try:
        text = read_regular(path).decode("utf-8")
    except OSError as error:
        raise record_error(f"cannot read the record {path}: {error.strerror or error}")
    except UnicodeDecodeError as error:
        raise record_error(f"{path}: not UTF-8 (byte {error.start})")
    return parse(lines_of(text), str(path), record_error)


def record_text(blocks):
    return PREAMBLE + "".join(line + "\n" for block in blocks for line in block)


# --- comparison ------------------------------------------------------------------------------------

def named_across(old, new):
    """What names an item the record and the build both hold: an object that the build numbers
    otherwise is named by both numbers."""
    return old.label if old.number == new.number else f"{old.label}, built as object {new.number}"


def compared(where, recorded, built, things):
    """Lines that say how two lists of Items differ, each item set beside the one of its key: a value
    changed, an item missing or extra, or the items in another order. `where` names the list's
    owner (nothing for the classes themselves)."""
    problems = []
    theirs, ours = {}, {}
    for side, items in ((theirs, recorded), (ours, built)):
        for item in items:
            side.setdefault(item.key, item)

    def named(label):
        return f"{where}, {label}" if where else label

    def shown(value):
        return f" ({value})" if value else ""

    for new in built:
        old = theirs.get(new.key)
        if old is None:
            problems.append(f"{named(new.label)}: in the build, not in the record{shown(new.value)}")
        elif old.value != new.value:
            problems.append(f"{named(named_across(old, new))}: recorded {old.value}, built {new.value}")
    for old in recorded:
        if old.key not in ours:
            problems.append(f"{named(old.label)}: in the record, not in the build{shown(old.value)}")
    if [i.key for i in recorded if i.key in ours] != [i.key for i in built if i.key in theirs]:
        problems.append(f"{where + ': ' if where else ''}the {things} stand in another order than in the record")
    return problems


def compare(recorded, built):
    """Lines that say where the build and the record differ, each naming the class, the part (count,
    object) and the member with the recorded and the built value; none when they agree. Objects
    are paired by class and place, not by number (docs/architecture.md, "Comparing with the
    record"), so that one object more renumbers no other."""
    theirs = {b.name: b for b in recorded}
    problems = compared("", [Item(b.name, b.name, "") for b in recorded],
                        [Item(b.name, b.name, "") for b in built], "classes")
    for block in built:
        if block.name not in theirs:
            continue
        old = {p.key: p for p in theirs[block.name].parts}
        problems += compared(block.name, theirs[block.name].parts, block.parts, "objects")
        for part in block.parts:
            if part.key in old:
                problems += compared(f"{block.name}, {named_across(old[part.key], part)}", old[part.key].members,
                                     part.members, "members")
    return problems


def only_count(lines, name, count):
    """The lines of one count of a class's block; count -1 "as count 0" brings count 0's with it."""
    if count is None:
        return lines
    out, inside = [], False
    for line in lines:
        if not line.startswith(" "):
            inside = line.startswith((f"{name} count {count}:", f"{name} count {count} "))
        if inside:
            out.append(line)
    return out + (only_count(lines, name, 0) if out and out[0].endswith(": as count 0") else [])


def printed(lines):
    """Writes lines to stdout; a reader that stops early (`check | head`) ends the output quietly,
    and the status stays what the command found."""
    try:
        sys.stdout.writelines(lines)
        sys.stdout.flush()
    except BrokenPipeError:
        # What is still buffered goes nowhere, not to a traceback at exit.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())


def main(argv=None):
    ap = Arguments("catalogue-record.py", description=__doc__.split("\n\n")[0],
                   formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__.split("\n\n", 1)[1])
    ap.add_argument("command", choices=("check", "write", "show", "diff"))
    ap.add_argument("name", nargs="?", help="class name (show, diff)")
    ap.add_argument("--ddhost", type=program, default=DDHOST, help="the host program of the build")
    ap.add_argument("--against", type=program, help="another build's host program (diff)")
    ap.add_argument("--count", type=int, choices=COUNTS, help="only this count's objects (show, diff)")
    ap.add_argument("--record", type=pathlib.Path, default=RECORD)
    args = ap.parse_args(argv)
    if args.command in ("show", "diff") and not args.name:
        ap.error(f"{args.command} needs a class name")
    if args.command == "diff" and args.against is None:
        ap.error("diff needs --against")
    try:
        if args.command == "show":
            found = [b for b in read_record(args.record) if b.name == args.name]
            if not found:
                raise Refusal(2, f"the record {args.record} has no class {args.name}")
            printed(line + "\n" for line in only_count(found[0].lines, args.name, args.count))
            return 0
        if args.command == "diff":
            ours, theirs = (only_count(built_blocks(ddhost, args.name)[0], args.name, args.count)
                            for ddhost in (args.ddhost, args.against))
            printed(line + "\n" for line in difflib.unified_diff(
                theirs, ours, args.against, args.ddhost, lineterm=""))
            return 0 if ours == theirs else 1
        if args.command == "write":
            try:
                replaceable(args.record)  # before the build runs: it takes a while
            except OSError as error:
                raise record_error(f"cannot write the record {args.record}: {error.strerror or error}")
            blocks = built_blocks(args.ddhost)
            parse([line for block in blocks for line in block], args.ddhost, host_error)
            try:
                write_whole(args.record, record_text(blocks).encode("utf-8"))
            except OSError as error:
                raise record_error(f"cannot write the record {args.record}: {error.strerror or error}")
            return 0
        recorded = read_record(args.record)
        lines = [line for block in built_blocks(args.ddhost) for line in block]
        problems = compare(recorded, parse(lines, args.ddhost, host_error))
        printed(line + "\n" for line in problems)
        if problems:
            places = f"{len(problems)} place{'' if len(problems) == 1 else 's'}"
            print(f"catalogue-record.py: the build differs from {printable(str(args.record))} in {places}; "
                  "`diff CLASS --against OTHER` compares two builds", file=sys.stderr)
        return 1 if problems else 0
    except Refusal as refusal:
        print(f"catalogue-record.py: {printable(str(refusal))}", file=sys.stderr)
        return refusal.status


if __name__ == "__main__":
    sys.exit(interruptible(main, "catalogue-record.py"))
