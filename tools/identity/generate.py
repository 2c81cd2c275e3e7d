#!/usr/bin/env python3
"""Builds component/class_identity.tsv, the identity table of the library's persistent classes.

The table gives, in dictionary order, each class's name, parent, class GUID and class id.  The
facts that the catalogue fixes (some GUIDs, many class ids, the dictionary positions of the
catalogue classes) come from two hand-transcribed files beside this script.  Every table must meet
all of the following:

* a class id is the GUID's first four bytes as stored (the first field, little-endian) read as a
  big-endian number, with bits 31 and 0 cleared and bit 30 set; all class ids are distinct;
* the version nibble (high four bits of the third field) is 3 in every GUID;
* the dictionary order is obtained by taking the classes in ascending order of their GUID text
  and placing, before each class, its not yet placed ancestors in this library, outermost first;
  that order must put every class whose position is fixed at that position.

Committed identities are permanent.  A stored database names its objects' classes by GUID and
class id, so the table already committed (component/class_identity.tsv, or the one --committed
names) is read as a further input: each of its classes keeps its GUID and class id, which are
merged into the facts as given ones.  The generator stops, writing nothing, when a fact
contradicts a committed GUID or class id, when a committed class has another parent in the facts,
when a committed class is missing from the facts, or when the committed table is not in the order
its own GUIDs give.  On unchanged facts the committed table comes out again byte for byte.

A class of the facts that the committed table lacks is new; new classes are placed one at a time,
parents first.  A new class with a given GUID has that GUID; one with a given class id takes one
of the eight first fields that give it.  A new class whose GUID is open gets a first field strictly
between the first fields of two neighbouring GUIDs, after its parent's turn (so it never pulls a
committed class forward), with a class id that no other class has.  Inserting a class shifts every
class after it by one row, so among the rows a new class can reach, it takes one that keeps every
stated position reachable and leaves the most committed classes on their rows, the latest such row
on a tie; with the facts' positions unchanged that is the end of the table, where no existing
class moves.  If a later new class then finds no row, the earlier choices are revisited.  Where a
new class cannot stand anywhere without breaking a stated position or a committed identity, the
generator says so, naming the class, and writes nothing.

Without a committed table the generator stops unless --fresh is given.  --fresh generates from the
facts alone, for a first generation or for synthetic fact files, and refuses to replace an
existing table.  A fresh generation chooses the GUIDs by working on "gaps": the classes with a
fixed position (anchors) split the table into runs of free slots.  A class whose GUID is given, or
whose first field is settled by its class id up to three free bits, falls into a known gap; where
the free bits decide the order among such classes, a small search picks them so that the anchors
keep their order and no gap gets more of them than it has slots.  The remaining classes are then
given gaps, earliest deadline first, so that every gap is exactly full, no class stands before its
parent and none after its first settled descendant; a settled class may also be pulled into an
earlier gap by a child whose GUID is open.  Each class placed that way gets a first field between
the GUID texts of the anchors around its gap.

In both modes all bytes that the order does not need come from the MD5 of the class name, and
nothing depends on hash order, so reruns give the same table byte for byte.

Bad input ends the generator with one line on stderr and status 2, and nothing written: a facts
file or committed table that is missing, not a regular file (a folder, a FIFO, a device: none is
read) or not UTF-8 text, one file given as both facts files, a malformed row (rows end at a line
feed; class and parent names are ASCII), a class named twice in one facts file (a class may have a
row in each file, whose facts are merged), or an --output that is a facts file, that is there and
is not a regular file (it is left as it is), or whose folder does not exist (it is not made).  The
line escapes the control characters of what it echoes.  The table is written to a temporary file
in its folder and renamed over the output once complete, so a failed write leaves no partial
table.  An interrupt (SIGINT) ends the generator with one line on stderr and status 130, the
output as it was or, once renamed, whole.

Usage (from anywhere):
    python3 tools/identity/generate.py [--check] [--committed TABLE | --fresh]
                                       [--facts CORE CATALOGUE] [--output TABLE]
"""

import bisect
import hashlib
import itertools
import os
import pathlib
import sys

REPO = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tools"))
from script_io import (Arguments, NotRegular, interruptible, printable, read_regular, replaceable,  # noqa: E402
                       resolved, write_whole)
FACT_FILES = (REPO / "tools/identity/facts_core.tsv", REPO / "tools/identity/facts_catalogue.tsv")
OUTPUT = REPO / "component/class_identity.tsv"
COMMITTED = OUTPUT

FACT_HEADER = ["class", "parent", "guid", "class_id", "position"]
OUTPUT_HEADER = "index\tclass\tparent\tguid\tclass_id"
HOST_PREFIXES = ("CTq", "CZORVIN")

EXPECTED_CLASSES = 531
EXPECTED_HOST_PARENTS = 55
EXPECTED_FIRST = ("CVELRAKTopoFilePossibility", "CVELRAK1WireDual6x1MuxTopology",
                  "CVELRAKPXI73001WireDual6x1MuxTopology")

HEX = set("0123456789abcdef")
KEY_LIMIT = 1 << 128


class FactError(Exception):
    """The facts are malformed, contradict each other or cannot all be met."""


# ---------------------------------------------------------------------------------------------
# GUID arithmetic.  A GUID is handled as its 16 bytes in text order (first field big-endian, as
# printed); the integer of those bytes orders GUIDs exactly as their lower-case text does.

def is_host(name):
    return name.startswith(HOST_PREFIXES)


def parse_guid(text):
    parts = text.split("-")
    if [len(p) for p in parts] != [8, 4, 4, 4, 12] or not set(text.replace("-", "")) <= HEX:
        return None
    return bytes.fromhex(text.replace("-", ""))


def guid_text(raw):
    h = raw.hex()
    return f"{h[0:8]}-{h[8:12]}-{h[12:16]}-{h[16:20]}-{h[20:32]}"


def class_id_of_first_field(first):
    """Class id of a GUID whose first field (as printed) is `first`."""
    stored = int.from_bytes(first.to_bytes(4, "big")[::-1], "big")
    return (stored & ~0x80000001 & 0xFFFFFFFF) | 0x40000000


def first_fields_for_class_id(class_id):
    """The eight first fields that give `class_id`: bit 0 and bits 30-31 of the stored number are
    lost by the rule, i.e. bit 24 and bits 6-7 of the printed first field are free."""
    stored = class_id & ~0x40000000
    out = []
    for extra in (0, 1, 0x40000000, 0x40000001, 0x80000000, 0x80000001, 0xC0000000, 0xC0000001):
        out.append(int.from_bytes((stored | extra).to_bytes(4, "big")[::-1], "big"))
    return sorted(out)


def valid_class_id(class_id):
    return class_id & 0x80000001 == 0 and class_id & 0x40000000


def name_digest(name):
    return hashlib.md5(name.encode("ascii")).digest()


def tail_of(name):
    """Bytes 4..15 of a chosen GUID, from the class name, with version nibble 3."""
    tail = bytearray(name_digest(name)[4:16])
    tail[2] = (tail[2] & 0x0F) | 0x30
    return bytes(tail)


def make_key(first, tail):
    return int.from_bytes(first.to_bytes(4, "big") + tail, "big")


def key_first(key):
    return key >> 96


# ---------------------------------------------------------------------------------------------
# Facts.

class Fact:
    __slots__ = ("name", "parent", "guid", "class_id", "position", "origin")

    def __init__(self, name):
        self.name = name
        self.parent = self.guid = self.class_id = self.position = None
        self.origin = {}


def read_text(path, what):
    """The UTF-8 text of `path`; a FactError naming the file and `what` it is when it is missing,
    not a regular file (a folder, a FIFO, a device), unreadable or not UTF-8."""
    try:
        data = read_regular(path)
    except FileNotFoundError:
        raise FactError(f"the {what} {path} does not exist")
    except NotRegular as e:
        raise FactError(f"the {what} {path} is {e.kind}, not a regular file")
    except OSError as e:
        raise FactError(f"cannot read the {what} {path}: {e.strerror}")
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as e:
        line = data.count(b"\n", 0, e.start) + 1
        raise FactError(f"the {what} {path} is not UTF-8 text: byte 0x{data[e.start]:02X} on line {line}")


def is_name(text):
    """A class name as C++ spells it: ASCII letters, digits and underscores, not led by a digit."""
    return text.isascii() and text.isidentifier()


def read_facts(paths):
    """Reads and merges the fact files; returns {class: Fact}.  A class may have a row in each
    file, whose facts are merged; two rows of one class in one file are refused, since one of
    them is a slip and merging would hide which."""
    texts = [read_text(path, "facts file") for path in paths]
    for a, b in itertools.combinations(paths, 2):
        if os.path.samefile(a, b):
            raise FactError(f"the facts files {a} and {b} are one file")
    facts = {}
    for path, text in zip(paths, texts):
        header_seen = False
        rows_here = {}
        # Lines end at a line feed only, so that line numbers are those an editor shows.
        for lineno, line in enumerate(text.split("\n"), 1):
            where = f"{path.name}:{lineno}"
            if line.endswith("\r"):
                line = line[:-1]
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            cells = line.split("\t")
            if not header_seen:
                if cells != FACT_HEADER:
                    raise FactError(f"{where}: header must be {'<TAB>'.join(FACT_HEADER)}")
                header_seen = True
                continue
            if len(cells) != 5:
                raise FactError(f"{where}: expected 5 tab-separated cells, found {len(cells)}")
            name, parent, guid, class_id, position = (c.strip() for c in cells)
            if not name.startswith("CVELRAK") or not is_name(name):
                raise FactError(f"{where}: '{name}' is not a class name of this library")
            if name in rows_here:
                raise FactError(f"{where}: {name} is named twice in {path.name}, here and on line "
                                f"{rows_here[name]}")
            rows_here[name] = lineno
            values = {}
            if parent != "-":
                if not is_name(parent):
                    raise FactError(f"{where}: bad parent '{parent}' of {name}")
                values["parent"] = parent
            if guid != "-":
                raw = parse_guid(guid)
                if raw is None:
                    raise FactError(f"{where}: bad GUID '{guid}' of {name} (lower-case text expected)")
                values["guid"] = raw
            if class_id != "-":
                if len(class_id) != 10 or not class_id.startswith("0x") or \
                        not set(class_id[2:]) <= set("0123456789ABCDEF"):
                    raise FactError(f"{where}: bad class id '{class_id}' of {name} (0x + 8 upper-case hex)")
                values["class_id"] = int(class_id, 16)
            if position != "-":
                if not (position.isascii() and position.isdigit()):
                    raise FactError(f"{where}: bad position '{position}' of {name}")
                values["position"] = int(position)
            fact = facts.setdefault(name, Fact(name))
            for field, value in values.items():
                old = getattr(fact, field)
                if old is not None and old != value:
                    shown = {"guid": guid_text, "class_id": lambda v: f"0x{v:08X}"}.get(field, str)
                    raise FactError(f"{name}: {field} {shown(old)} ({fact.origin[field]}) conflicts "
                                    f"with {shown(value)} ({where})")
                if old is None:
                    setattr(fact, field, value)
                    fact.origin[field] = where
        if not header_seen:
            raise FactError(f"{path.name}: no header line")
    return facts


def validate(facts):
    for name in sorted(facts):
        f = facts[name]
        if f.parent is None:
            raise FactError(f"{name}: no parent given")
        if not is_host(f.parent) and f.parent not in facts:
            raise FactError(f"{name}: parent {f.parent} is neither a host class nor a class of the facts")
        if f.guid is not None:
            if f.guid[6] >> 4 != 3:
                raise FactError(f"{name}: given GUID {guid_text(f.guid)} has version nibble "
                                f"{f.guid[6] >> 4}, not 3")
            derived = class_id_of_first_field(int.from_bytes(f.guid[:4], "big"))
            if f.class_id is not None and f.class_id != derived:
                raise FactError(f"{name}: GUID {guid_text(f.guid)} ({f.origin['guid']}) gives class id "
                                f"0x{derived:08X}, but 0x{f.class_id:08X} is given ({f.origin['class_id']})")
            f.class_id = derived
        elif f.class_id is not None and not valid_class_id(f.class_id):
            raise FactError(f"{name}: class id 0x{f.class_id:08X} must have bit 30 set and bits 31 and 0 clear")
    for name in sorted(facts):
        seen, cur = [], name
        while not is_host(cur):
            if cur in seen:
                raise FactError(f"parent cycle through {' -> '.join(seen + [cur])}")
            seen.append(cur)
            cur = facts[cur].parent
    owners = {}
    for name in sorted(facts):
        cid = facts[name].class_id
        if cid is not None:
            if cid in owners:
                raise FactError(f"class id 0x{cid:08X} is given for both {owners[cid]} and {name}")
            owners[cid] = name
    places = {}
    for name in sorted(facts):
        pos = facts[name].position
        if pos is None:
            continue
        if pos >= len(facts):
            raise FactError(f"{name}: position {pos} is beyond the {len(facts)} classes of the facts")
        if pos in places:
            raise FactError(f"position {pos} is given for both {places[pos]} and {name}")
        places[pos] = name


# ---------------------------------------------------------------------------------------------
# Choosing the GUIDs.

class Planner:
    """Chooses every class's GUID key (the integer of its 16 bytes in text order)."""

    def __init__(self, facts):
        self.facts = facts
        self.names = sorted(facts)
        self.children = {n: [] for n in self.names}
        for n in self.names:
            p = facts[n].parent
            if not is_host(p):
                self.children[p].append(n)
        self.depth = {}
        for n in self.names:
            d, cur = 0, facts[n].parent
            while not is_host(cur):
                d, cur = d + 1, facts[cur].parent
            self.depth[n] = d
        self.bottom_up = sorted(self.names, key=lambda n: -self.depth[n])
        self.tails = {n: tail_of(n) for n in self.names}
        self.key = {}        # chosen key per class; first the classes that the facts settle
        self.options = {}    # the eight keys a class settled by its class id alone may take
        self.used_ids = {}   # class id -> class
        self.anchors = sorted((n for n in self.names if facts[n].position is not None),
                              key=lambda n: facts[n].position)
        self.anchor_index = {a: i for i, a in enumerate(self.anchors)}
        self.positions = [facts[a].position for a in self.anchors]
        self.gaps = len(self.anchors) + 1
        # Gap g lies between anchor g-1 and anchor g (gap 0 before the first, the last after the last).
        total = len(self.names)
        self.demand = [(self.positions[g] if g < len(self.anchors) else total)
                       - (self.positions[g - 1] if g else -1) - 1 for g in range(self.gaps)]

    def settle_fixed_keys(self):
        for n in self.names:
            f = self.facts[n]
            if f.guid is not None:
                self.key[n] = int.from_bytes(f.guid, "big")
            elif f.class_id is not None:
                opts = [make_key(first, self.tails[n]) for first in first_fields_for_class_id(f.class_id)]
                self.options[n] = opts
                self.key[n] = opts[name_digest(n)[0] % len(opts)]
            if f.class_id is not None:
                self.used_ids[f.class_id] = n

    def effective(self):
        """Each class's effective key: the smallest settled key in its subtree (None if none).
        The order rule places a class at the turn of this key, after its ancestors."""
        eff = {}
        for n in self.bottom_up:
            best = self.key.get(n)
            for c in self.children[n]:
                e = eff[c]
                if e is not None and (best is None or e < best):
                    best = e
            eff[n] = best
        return eff

    def gap_text(self, g):
        a, f = self.anchors, self.facts
        left = f"{a[g - 1]} (position {f[a[g - 1]].position})" if g else "the start"
        right = f"{a[g]} (position {f[a[g]].position})" if g < len(a) else "the end"
        return f"the {self.demand[g]} free slots between {left} and {right}"

    def check(self, eff, threshold):
        """Checks what keys below `threshold` already decide: anchors in position order must be
        in key order, and no gap may get more settled classes than it has slots.  Returns
        (None, state) or (reason, None); state describes the gap still open at the threshold."""
        bounds = []
        for i, a in enumerate(self.anchors):
            if eff[a] >= threshold:
                if any(eff[b] < threshold for b in self.anchors[i + 1:]):
                    later = next(b for b in self.anchors[i + 1:] if eff[b] < threshold)
                    return (f"{a} (position {self.facts[a].position}) must precede {later} (position "
                            f"{self.facts[later].position}), but its GUID text sorts after", None)
                break
            point = (eff[a], self.depth[a])
            if bounds and point <= bounds[-1]:
                before = self.anchors[i - 1]
                return (f"{before} (position {self.facts[before].position}) must precede {a} (position "
                        f"{self.facts[a].position}), but its GUID text sorts after", None)
            bounds.append(point)
        load = [[] for _ in range(len(bounds) + 1)]
        due = [0] * (len(bounds) + 1)
        for n in self.names:
            if n in self.anchor_index or eff[n] is None or eff[n] >= threshold:
                continue
            g = bisect.bisect_left(bounds, (eff[n], self.depth[n]))
            if n in self.key and n not in self.movable:
                load[g].append(n)
            due[g] += 1
        for g, crowd in enumerate(load):
            if len(crowd) > self.demand[g]:
                crowd.sort(key=lambda n: eff[n])
                return (f"{self.gap_text(g)} would have to hold {len(crowd)} classes whose GUID text "
                        f"the facts settle there: {', '.join(crowd)}", None)
        # Classes that must stand no later than a gap cannot outnumber the slots up to it.
        slots = needed = 0
        for g in range(len(bounds)):
            slots += self.demand[g]
            needed += due[g]
            if needed > slots:
                return (f"{needed} classes must stand before {self.anchors[g]} (position "
                        f"{self.positions[g]}), which leaves room for only {slots} of them", None)
        return None, (len(bounds), len(load[-1]), due[-1], slots - needed)

    def clusters(self):
        """Groups of settled classes whose possible GUID texts overlap, so that the free bits of
        their first fields decide their order; groups of one, or without free bits, are left out."""
        spans = sorted((min(self.options.get(n, [self.key[n]])), max(self.options.get(n, [self.key[n]])), n)
                       for n in self.key)
        groups, cur, hi = [], [], -1
        for lo, top, n in spans:
            if cur and lo > hi:
                groups.append(cur)
                cur = []
            cur.append(n)
            hi = max(hi, top) if len(cur) > 1 else top
        if cur:
            groups.append(cur)
        return [g for g in groups if len(g) > 1 and any(n in self.options for n in g)]

    def choices(self, group):
        """Combinations of keys for a group, fewest departures from the defaults first.  Keys of
        one class that sort alike against every other member are one choice."""
        members = [n for n in group if n in self.options]
        lists = []
        for n in members:
            others = sorted(v for m in group if m != n for v in self.options.get(m, [self.key[m]]))
            by_rank = {}
            for v in [self.key[n]] + self.options[n]:
                by_rank.setdefault(bisect.bisect_left(others, v), v)
            lists.append(sorted(by_rank.values(), key=lambda v: v != self.key[n]))
        combos = list(itertools.product(*[range(len(l)) for l in lists]))
        if len(combos) > 1 << 16:
            raise FactError(f"too many orders to try among {', '.join(members)}")
        combos.sort(key=lambda c: (sum(1 for i in c if i), c))
        return [[(members[i], lists[i][ci]) for i, ci in enumerate(c)] for c in combos]

    def choose_free_bits(self):
        """Searches the orders inside each group, in key order, backtracking when a later group
        cannot be fitted; a failed (group, open gap) state is not tried twice."""
        groups = self.clusters()
        lows = [min(min(self.options.get(n, [self.key[n]])) for n in g) for g in groups] + [KEY_LIMIT]
        reason, _ = self.check(self.effective(), lows[0])
        if reason:
            raise FactError(reason)
        failed = set()
        deepest = [(-1, None)]

        def search(j):
            if j == len(groups):
                return True
            saved = {n: self.key[n] for n in groups[j]}
            for combo in self.choices(groups[j]):
                for n, k in combo:
                    self.key[n] = k
                reason, state = self.check(self.effective(), lows[j + 1])
                if reason:
                    if j >= deepest[0][0]:
                        deepest[0] = (j, reason)
                    continue
                if (j, state) in failed:
                    continue
                if search(j + 1):
                    return True
                failed.add((j, state))
            self.key.update(saved)
            return False

        if not search(0):
            raise FactError(deepest[0][1])

    def fill(self):
        """Gives every class without a fixed gap a gap, then a first field inside it."""
        eff = self.effective()
        bounds = [(eff[a], self.depth[a]) for a in self.anchors]
        gaps = self.gaps

        def gap_of(point):
            return bisect.bisect_left(bounds, point)

        fixed = {n: gap_of((eff[n], self.depth[n])) for n in self.names
                 if n in self.key and n not in self.anchor_index and n not in self.movable}
        residual = list(self.demand)
        for g in fixed.values():
            residual[g] -= 1
        # A class with a settled descendant (or a settled key) stands no later than the gap that
        # descendant gives it, and no class stands earlier than its parent.
        loose = [n for n in self.names if n not in self.anchor_index and n not in fixed]
        deadline = {n: gap_of((eff[n], self.depth[n])) if eff[n] is not None else gaps - 1
                    for n in loose}
        assigned = {}

        def release(n):
            p = self.facts[n].parent
            if is_host(p):
                return 0
            if p in self.anchor_index:
                return self.anchor_index[p] + 1
            return fixed.get(p, assigned.get(p))

        def take(n, g):
            assigned[n] = g
            pending.discard(n)

        # Earliest deadline first, ties broken by depth and then by the names.  A class taken
        # into a gap makes its children eligible for the same gap.  A settled class taken into a
        # gap before the one its own GUID gives it is pulled in there by a child with an open
        # GUID, which takes the next slot.
        pending = set(loose)
        for g in range(gaps):
            left = residual[g]
            while left:
                ready = [n for n in pending if release(n) is not None and release(n) <= g]
                ready.sort(key=lambda n: (deadline[n], self.depth[n], name_digest(n), n))
                for n in ready:
                    pulled = n in self.movable and deadline[n] > g
                    if pulled and left < 2:
                        continue
                    take(n, g)
                    left -= 1
                    if pulled:
                        child = min((c for c in self.children[n] if c in pending),
                                    key=lambda c: (deadline[c], name_digest(c), c))
                        take(child, g)
                        left -= 1
                    break
                else:
                    raise FactError(f"{self.gap_text(g)} need more classes than can stand there")
            late = sorted(n for n in pending if deadline[n] <= g)
            if late:
                raise FactError(f"{late[0]} must stand no later than {self.gap_text(g)}, "
                                f"which are all taken")

        # First fields strictly between those of the anchors around the gap, spread by the
        # class name, with class ids kept distinct.
        for g in range(gaps):
            members = sorted(n for n, at in assigned.items() if at == g and n not in self.key)
            if not members:
                continue
            low = key_first(bounds[g - 1][0]) + 1 if g else 0
            high = key_first(bounds[g][0]) - 1 if g < len(bounds) else 0xFFFFFFFF
            width = high - low + 1
            for n in members:
                start = int.from_bytes(name_digest(n)[:4], "big") % max(width, 1)
                for step in range(min(max(width, 0), 1 << 16)):
                    first = low + (start + step) % width
                    cid = class_id_of_first_field(first)
                    if cid not in self.used_ids:
                        break
                else:
                    raise FactError(f"no first field with an unused class id is left for {n} in "
                                    f"{self.gap_text(g)}")
                self.used_ids[cid] = n
                self.key[n] = make_key(first, self.tails[n])

    def plan(self):
        self.settle_fixed_keys()
        # A settled class with a child whose GUID is open can also be pulled in earlier by
        # giving that child a lower GUID text: such a class has a latest gap, not a fixed one.
        self.movable = {n for n in self.key if n not in self.anchor_index and
                        any(c not in self.key and c not in self.anchor_index for c in self.children[n])}
        for a in self.anchors:
            if not any(m in self.key for m in self.subtree(a)):
                raise FactError(f"{a} has a fixed position but neither its GUID nor its class id "
                                f"(nor any descendant's) is given")
        self.choose_free_bits()
        self.fill()

    def subtree(self, n):
        out, todo = [], [n]
        while todo:
            m = todo.pop()
            out.append(m)
            todo.extend(self.children[m])
        return out


def order_and_turns(parents, keys):
    """The order rule: ascending GUID text, unplaced in-library ancestors first, outermost first.
    Also returns each class's turn: the key at whose turn it was placed."""
    placed, order, turn = set(), [], {}
    for n in sorted(keys, key=keys.get):
        chain, cur = [], n
        while not is_host(cur) and cur not in placed:
            chain.append(cur)
            cur = parents[cur]
        for c in reversed(chain):
            placed.add(c)
            order.append(c)
            turn[c] = keys[n]
    return order, turn


def dictionary_order(parents, keys):
    return order_and_turns(parents, keys)[0]


# ---------------------------------------------------------------------------------------------
# The committed table: its identities are permanent.

class CommittedRow:
    __slots__ = ("index", "name", "parent", "guid", "class_id", "where")

    def __init__(self, index, name, parent, guid, class_id, where):
        self.index, self.name, self.parent = index, name, parent
        self.guid, self.class_id, self.where = guid, class_id, where


def read_committed(path):
    """Reads a committed identity table; returns its rows in table order."""
    lines = read_text(path, "committed table").split("\n")
    if lines[0] != OUTPUT_HEADER:
        raise FactError(f"{path.name}:1: header must be {OUTPUT_HEADER.replace(chr(9), '<TAB>')}")
    rows, names, guids = [], {}, {}
    for lineno, line in enumerate(lines[1:], 2):
        if not line:
            continue
        where = f"{path.name}:{lineno}"
        cells = line.split("\t")
        if len(cells) != 5:
            raise FactError(f"{where}: expected 5 tab-separated cells, found {len(cells)}")
        index, name, parent, guid, class_id = cells
        if index != str(len(rows)):
            raise FactError(f"{where}: index {index} where {len(rows)} belongs")
        if not name.startswith("CVELRAK") or not is_name(name) or not is_name(parent):
            raise FactError(f"{where}: bad class or parent name")
        raw = parse_guid(guid)
        if raw is None:
            raise FactError(f"{where}: bad GUID '{guid}' of {name}")
        derived = class_id_of_first_field(int.from_bytes(raw[:4], "big"))
        if class_id != f"0x{derived:08X}":
            raise FactError(f"{where}: {name} has class id {class_id}, its GUID gives 0x{derived:08X}")
        if name in names:
            raise FactError(f"{where}: {name} is also committed at {names[name]}")
        if raw in guids:
            raise FactError(f"{where}: {name} has the GUID of {guids[raw]}")
        names[name], guids[raw] = where, name
        rows.append(CommittedRow(len(rows), name, parent, raw, derived, where))
    if not rows:
        raise FactError(f"{path.name}: no classes")
    return rows


def pin_committed(facts, rows):
    """Merges the committed GUIDs into the facts as given GUIDs; every committed class must still
    be in the facts, under the same parent, with no GUID or class id that contradicts its own."""
    missing = [r.name for r in rows if r.name not in facts]
    if missing:
        raise FactError(f"committed classes missing from the facts (a committed class is never "
                        f"dropped): {', '.join(missing)}")
    for r in rows:
        f = facts[r.name]
        if f.parent is not None and f.parent != r.parent:
            raise FactError(f"{r.name}: parent {f.parent} ({f.origin['parent']}) differs from the "
                            f"committed parent {r.parent} ({r.where})")
        if f.guid is not None and f.guid != r.guid:
            raise FactError(f"{r.name}: GUID {guid_text(f.guid)} ({f.origin['guid']}) contradicts "
                            f"the committed GUID {guid_text(r.guid)} ({r.where})")
        if f.class_id is not None and f.class_id != r.class_id:
            raise FactError(f"{r.name}: class id 0x{f.class_id:08X} ({f.origin['class_id']}) "
                            f"contradicts the committed class id 0x{r.class_id:08X} ({r.where})")
        if f.guid is None:
            f.guid = r.guid
            f.origin["guid"] = r.where


class Placer:
    """Keeps every committed class's key and chooses keys for the new classes.

    Inserting a class shifts every row after it by one, so a new class is best placed late: each
    new class in turn (parents first) tries every row it can reach, and takes, of those that keep
    the stated positions reachable, the one that leaves most committed classes on their committed
    rows, the later row on a tie.  When a later new class then has no place, the earlier choices
    are revisited."""

    TRY_LIMIT = 200_000

    def __init__(self, facts, rows):
        self.facts = facts
        self.parents = {n: f.parent for n, f in facts.items()}
        self.row_of = {r.name: r.index for r in rows}
        self.committed_order = [r.name for r in rows]
        self.key = {r.name: int.from_bytes(r.guid, "big") for r in rows}
        depth = {}
        for n in facts:
            d, cur = 0, facts[n].parent
            while not is_host(cur):
                d, cur = d + 1, facts[cur].parent
            depth[n] = d
        # Parents first; at each depth the classes whose key the facts settle go first, since they
        # have the fewest places to choose from.
        self.new = sorted((n for n in facts if n not in self.row_of),
                          key=lambda n: (depth[n], facts[n].guid is None and facts[n].class_id is None, n))
        self.stated = {n: f.position for n, f in facts.items() if f.position is not None}
        # Given class ids of new classes are reserved from the start, so that no open class takes one.
        self.used_ids = {f.class_id for f in facts.values() if f.class_id is not None}
        self.tries = 0
        self.failure = (-1, None, None)

    def judge(self, order, pending, anywhere=False):
        """(None, moved) when every stated position of a class in `order` can still hold once the
        classes in `pending` are placed, else (reason, None); `moved` counts the committed classes
        that `order` puts off their committed rows.  A pending class can come no earlier than just
        after its nearest placed ancestor (a bound only: a settled key may pull that ancestor);
        `anywhere` drops that bound."""
        row = {n: i for i, n in enumerate(order)}
        earliest = []
        for u in pending:
            cur = self.parents[u]
            while not is_host(cur) and cur not in row:
                cur = self.parents[cur]
            settled = self.facts[u].guid is not None or self.facts[u].class_id is not None
            earliest.append(0 if anywhere or settled or is_host(cur) else row[cur] + 1)
        earliest.sort()
        need, before = 0, None
        for i, n in enumerate(order):
            s = self.stated.get(n)
            if s is None:
                continue
            more = s - i
            if not pending and more:
                return f"{n} would stand at row {i}, not at its stated position {s}", None
            if more < 0:
                return f"{n} would stand at row {i}, past its stated position {s}", None
            if more < need:
                return (f"{n} (position {s}) would have room for only {more} more classes before it, "
                        f"but {before} before it needs {need}"), None
            room = bisect.bisect_right(earliest, i)
            if more > room:
                return (f"{n} would stand at row {i}; its stated position {s} needs {more} more "
                        f"classes before it, and only {room} of those still to place can stand "
                        f"there"), None
            need, before = more, n
        moved = sum(1 for i, n in enumerate(order) if self.row_of.get(n, i) != i)
        return None, moved

    def free_first(self, n, low, high):
        """A first field in [low, high] whose class id is unused, near the low end (so that room
        stays above it for later classes), spread by the class name; None if there is none."""
        width = high - low + 1
        if width <= 0:
            return None
        start = int.from_bytes(name_digest(n)[:4], "big") % max(1, width // 64)
        for step in range(min(width, 1 << 16)):
            first = low + (start + step) % width
            if class_id_of_first_field(first) not in self.used_ids:
                return first
        return None

    def candidates(self, n, order, turn):
        """(key, resulting order) for every row that `n` can reach."""
        f = self.facts[n]
        taken = set(self.key.values())
        if f.guid is not None or f.class_id is not None:
            keys = [int.from_bytes(f.guid, "big")] if f.guid is not None else \
                [make_key(first, tail_of(n)) for first in first_fields_for_class_id(f.class_id)]
            for key in keys:
                if key not in taken:
                    trial = dict(self.key)
                    trial[n] = key
                    yield key, order_and_turns(self.parents, trial)[0]
            return
        # An open GUID goes between two neighbouring keys, after the parent's turn.  Every class
        # placed at a turn up to the lower key stands before it, every other class after it.
        keys = sorted(taken)
        turns = [turn[c] for c in order]
        floor = turn[f.parent] if not is_host(f.parent) else -1
        widest = {}
        for j in range(len(keys) + 1):
            low = keys[j - 1] if j else -1
            if low < floor:
                continue
            low_first = key_first(low) + 1 if j else 0
            high_first = key_first(keys[j]) - 1 if j < len(keys) else 0xFFFFFFFF
            row = bisect.bisect_right(turns, low)
            if high_first >= low_first and (row not in widest or
                                            high_first - low_first > widest[row][1] - widest[row][0]):
                widest[row] = (low_first, high_first)
        for row in sorted(widest):
            first = self.free_first(n, *widest[row])
            if first is not None:
                yield make_key(first, tail_of(n)), order[:row] + [n] + order[row:]

    def fail(self, i, n, reason):
        if i > self.failure[0]:
            self.failure = (i, n, reason)

    def search(self, i):
        if i == len(self.new):
            return True
        n = self.new[i]
        order, turn = order_and_turns(self.parents, self.key)
        pending = self.new[i + 1:]
        options, last_reason = [], None
        for key, trial in self.candidates(n, order, turn):
            self.tries += 1
            if self.tries > self.TRY_LIMIT:
                raise FactError(f"placing the new classes took more than {self.TRY_LIMIT} tries; "
                                f"gave up while placing {n}")
            reason, moved = self.judge(trial, pending)
            if reason:
                last_reason = reason
                continue
            options.append((moved, -trial.index(n), key))
        if not options:
            f = self.facts[n]
            if f.guid is not None:
                why = f"with its given GUID {guid_text(f.guid)}, {last_reason}"
            elif f.class_id is not None:
                why = (f"every GUID that its given class id 0x{f.class_id:08X} allows breaks one; "
                       f"with the last of them, {last_reason}")
            else:
                after = f"after its parent {f.parent} (row {order.index(f.parent)})" \
                    if not is_host(f.parent) else "anywhere"
                why = (f"every row it can take {after} breaks one; at the last of them, {last_reason}"
                       if last_reason else f"no GUID with an unused class id is left {after}")
            self.fail(i, n, why)
        options.sort()
        for _, _, key in options:
            cid = class_id_of_first_field(key_first(key))
            fresh_id = cid not in self.used_ids
            self.key[n] = key
            self.used_ids.add(cid)
            if self.search(i + 1):
                return True
            del self.key[n]
            if fresh_id:
                self.used_ids.discard(cid)
        return False

    def place(self):
        order, _ = order_and_turns(self.parents, self.key)
        for i, (want, got) in enumerate(zip(order, self.committed_order)):
            if want != got:
                raise FactError(f"the committed table is not in the order its GUIDs give: row {i} "
                                f"holds {got}, the order rule puts {want} there")
        # What no choice of new GUIDs can mend is the committed table's or the facts' own doing.
        reason, _ = self.judge(order, self.new, anywhere=True)
        if reason:
            raise FactError(f"the committed identities cannot meet the stated positions: {reason}")
        if not self.search(0):
            _, n, reason = self.failure
            raise FactError(f"new class {n} cannot be placed without breaking a stated position or "
                            f"a committed identity: {reason}")
        return self.key


def verify(facts, guids, order):
    """Every constraint, checked on the finished table before it is written."""
    problems = []
    ids = {}
    for n in order:
        raw = guids[n]
        f = facts[n]
        cid = class_id_of_first_field(int.from_bytes(raw[:4], "big"))
        if raw[6] >> 4 != 3:
            problems.append(f"{n}: version nibble is not 3")
        if f.guid is not None and raw != f.guid:
            problems.append(f"{n}: GUID differs from the given one")
        if f.class_id is not None and cid != f.class_id:
            problems.append(f"{n}: class id 0x{cid:08X} differs from the given 0x{f.class_id:08X}")
        if cid in ids:
            problems.append(f"{n}: class id 0x{cid:08X} also belongs to {ids[cid]}")
        ids[cid] = n
    index = {n: i for i, n in enumerate(order)}
    for n in order:
        f = facts[n]
        if f.position is not None and index[n] != f.position:
            problems.append(f"{n}: stands at {index[n]}, its position is {f.position}")
        if not is_host(f.parent) and index[f.parent] > index[n]:
            problems.append(f"{n}: stands before its parent {f.parent}")
    if len(set(guids[n] for n in order)) != len(order):
        problems.append("two classes share a GUID")
    if problems:
        raise FactError("internal check failed:\n  " + "\n  ".join(problems))


def build(paths=FACT_FILES, committed=None):
    """Returns (table text, [notes]) for the given fact files; `committed` is the path of the
    committed table whose identities are kept, or None for a fresh generation."""
    facts = read_facts(paths)
    if not facts:
        raise FactError("no facts")
    rows = None
    if committed is not None:
        rows = read_committed(committed)
        pin_committed(facts, rows)
    validate(facts)
    if rows is None:
        planner = Planner(facts)
        planner.plan()
        keys = planner.key
    else:
        keys = Placer(facts, rows).place()
    guids = {n: keys[n].to_bytes(16, "big") for n in sorted(facts)}
    order = dictionary_order({n: facts[n].parent for n in facts}, keys)
    verify(facts, guids, order)

    notes = []
    hosts = sum(1 for n in facts if is_host(facts[n].parent))
    if len(facts) != EXPECTED_CLASSES:
        notes.append(f"the facts name {len(facts)} classes, not {EXPECTED_CLASSES}")
    if hosts != EXPECTED_HOST_PARENTS:
        notes.append(f"{hosts} classes have a host parent, not {EXPECTED_HOST_PARENTS}")
    if tuple(order[:3]) != EXPECTED_FIRST:
        notes.append(f"the table begins with {', '.join(order[:3])}")
    lines = [OUTPUT_HEADER]
    for i, n in enumerate(order):
        cid = class_id_of_first_field(int.from_bytes(guids[n][:4], "big"))
        lines.append(f"{i}\t{n}\t{facts[n].parent}\t{guid_text(guids[n])}\t0x{cid:08X}")
    return "\n".join(lines) + "\n", notes


def refused(message):
    """Status 2 after the one line that says why."""
    print(f"generate.py: error: {printable(message)}", file=sys.stderr)
    return 2


def absent(path):
    """Whether nothing stands at `path`; a path that names something it cannot reach (a loop of
    symbolic links) is left to its read to name."""
    try:
        os.stat(path)
    except (FileNotFoundError, NotADirectoryError):
        return True
    except OSError:
        pass
    return False


def main(argv=None):
    ap = Arguments("generate.py: error", description=__doc__.split("\n\n")[0])
    ap.add_argument("--check", action="store_true",
                    help="exit non-zero when the output table differs from what would be generated")
    ap.add_argument("--facts", nargs=2, metavar=("CORE", "CATALOGUE"), type=pathlib.Path,
                    help="read these fact files instead of the ones beside this script")
    ap.add_argument("--output", type=pathlib.Path, default=OUTPUT, help="table to write or check")
    source = ap.add_mutually_exclusive_group()
    source.add_argument("--committed", type=pathlib.Path, default=COMMITTED, metavar="TABLE",
                        help="committed table whose classes keep their GUIDs and class ids "
                             "(default: component/class_identity.tsv)")
    source.add_argument("--fresh", action="store_true",
                        help="generate from the facts alone, without a committed table: for a first "
                             "generation or synthetic facts; never replaces an existing table")
    args = ap.parse_args(argv)
    paths = tuple(resolved(p) for p in args.facts) if args.facts else FACT_FILES
    committed = None if args.fresh else resolved(args.committed)
    if committed is not None and absent(committed):
        return refused(f"the committed table {committed} does not exist; name it with --committed, "
                       f"or pass --fresh for a first generation")
    if args.output.is_dir():
        return refused(f"--output {args.output} is a folder; name the table file itself")
    if not args.check:
        try:
            replaceable(args.output)
        except OSError as e:
            return refused(f"cannot write {args.output}: {e.strerror or e}")
    if not args.check and args.output.exists() and \
            any(p.exists() and os.path.samefile(p, args.output) for p in paths):
        return refused(f"--output {args.output} is one of the facts files")
    if args.fresh and not args.check and args.output.exists():
        return refused(f"--fresh would replace {args.output}, whose GUIDs and class ids are permanent; "
                       f"generate without --fresh to keep them")
    try:
        text, notes = build(paths, committed)
    except FactError as e:
        return refused(str(e))
    for note in notes:
        print(f"generate.py: note: {printable(note)}", file=sys.stderr)
    try:
        if args.check:
            try:
                current = read_regular(args.output)
            except FileNotFoundError:
                current = None
            if current != text.encode("utf-8"):
                print(f"generate.py: {printable(str(args.output))} is not what the facts give; rerun "
                      f"without --check", file=sys.stderr)
                return 1
            return 0
        write_whole(args.output, text.encode("utf-8"))
    except OSError as e:
        why = f"{e.filename}: {e.strerror}" if e.filename else e.strerror or e
        return refused(f"cannot {'read' if args.check else 'write'} {args.output}: {why}")
    return 0


if __name__ == "__main__":
    sys.exit(interruptible(main, "generate.py"))
