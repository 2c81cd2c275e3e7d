"""Checks the committed class identity table against the transcribed facts, and that the generator
keeps every committed identity when the facts grow.

Everything here is worked out again from the fact files and component/class_identity.tsv alone;
the generator is only run as a program.  Run from the repository root:
    python3 -m unittest discover -s tools/identity -p 'test_*.py'
"""

import os
import pathlib
import re
import signal
import stat
import subprocess
import sys
import tempfile
import unittest

try:
    import resource
except ImportError:  # not on Windows
    resource = None

HERE = pathlib.Path(__file__).resolve().parent
REPO = HERE.parents[1]
CORE = HERE / "facts_core.tsv"
CATALOGUE = HERE / "facts_catalogue.tsv"
TABLE = REPO / "component" / "class_identity.tsv"
GENERATOR = HERE / "generate.py"

GUID_RE = re.compile(r"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")
CLASS_ID_RE = re.compile(r"0x[0-9A-F]{8}")
FIRST_ROWS = ["CVELRAKTopoFilePossibility", "CVELRAK1WireDual6x1MuxTopology",
              "CVELRAKPXI73001WireDual6x1MuxTopology"]


def is_host(name):
    return name.startswith(("CTq", "CZORVIN"))


def class_id_from_guid(guid):
    """First field's bytes reversed (the stored order) read big-endian; bits 31 and 0 cleared,
    bit 30 set."""
    stored = int.from_bytes(bytes.fromhex(guid[:8])[::-1], "big")
    return (stored & 0x7FFFFFFE) | 0x40000000


def read_facts(*paths):
    """{class: {field: value}} merged over the files; {(class, field): [values]} of clashes."""
    facts, clashes = {}, {}
    for path in paths:
        rows = [l for l in path.read_text(encoding="utf-8").splitlines()
                if l.strip() and not l.startswith("#")]
        assert rows[0].split("\t") == ["class", "parent", "guid", "class_id", "position"], path
        for line in rows[1:]:
            name, *values = line.split("\t")
            merged = facts.setdefault(name, {})
            for field, value in zip(("parent", "guid", "class_id", "position"), values):
                if value == "-":
                    continue
                if field in merged and merged[field] != value:
                    clashes.setdefault((name, field), [merged[field]]).append(value)
                merged.setdefault(field, value)
    return facts, clashes


def read_table(path=TABLE):
    lines = path.read_text(encoding="utf-8").split("\n")
    return lines[0], [l.split("\t") for l in lines[1:] if l]


def order_rule(parent, guid):
    """Ascending GUID text; before each class its unplaced ancestors here, outermost first."""
    placed, order = set(), []
    for name in sorted(guid, key=guid.get):
        chain, cur = [], name
        while not is_host(cur) and cur not in placed:
            chain.append(cur)
            cur = parent[cur]
        for c in reversed(chain):
            placed.add(c)
            order.append(c)
    return order


def run_generator(*args, env=None, cwd=REPO, script=GENERATOR, **options):
    # Class names in messages are checked as UTF-8 text, whatever the locale.
    env = dict(os.environ if env is None else env, PYTHONIOENCODING="utf-8")
    options.setdefault("timeout", 300)  # a generator that waits on a FIFO fails, not hangs
    return subprocess.run([sys.executable, str(script), *args], cwd=cwd, env=env,
                          capture_output=True, encoding="utf-8", errors="replace", **options)


def folder_state(folder):
    """{relative path: its bytes, or its file type (a folder, a FIFO, a device) as stat gives it} of
    everything under `folder`; nothing is opened but regular files."""
    def state(path):
        mode = path.lstat().st_mode
        return path.read_bytes() if stat.S_ISREG(mode) else stat.S_IFMT(mode)
    return {str(p.relative_to(folder)): state(p) for p in sorted(folder.rglob("*"))}


# A minimal synthetic facts file: its header and the topology root.
FACT_HEADER = "class\tparent\tguid\tclass_id\tposition\n"
ROOT_ROW = "CVELRAKTopoFilePossibility\tCTqConfigured\t5ad5f251-d179-3a74-c973-df345e359d30\t-\t0\n"


# A module topology that a future catalogue might add: an existing module (PXI 7346) under an
# existing topology type, with no GUID, class id or position of its own.
NEW_CLASS = "CVELRAKPXI73461Wire32x1MultiplexerTopology"
NEW_PARENT = "CVELRAK1Wire32x1MultiplexerTopology"


def new_row(class_id="-", position="-"):
    return f"{NEW_CLASS}\t{NEW_PARENT}\t-\t{class_id}\t{position}\n"


def copy_facts(tmp, edit=lambda core, catalogue: (core, catalogue)):
    """Temp copies of the real fact files, passed through `edit`; returns their paths."""
    texts = edit(CORE.read_text(encoding="utf-8"), CATALOGUE.read_text(encoding="utf-8"))
    paths = (tmp / "core.tsv", tmp / "catalogue.tsv")
    for path, text in zip(paths, texts):
        path.write_text(text, encoding="utf-8")
    return paths


class FactFiles(unittest.TestCase):
    def test_transcription_has_no_clashes(self):
        _, clashes = read_facts(CORE, CATALOGUE)
        self.assertEqual({}, clashes, "classes with conflicting facts in the two files")


class IdentityTable(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.facts, _ = read_facts(CORE, CATALOGUE)
        cls.header, cls.rows = read_table()
        cls.names = [r[1] for r in cls.rows]
        cls.parent = {r[1]: r[2] for r in cls.rows}
        cls.guid = {r[1]: r[3] for r in cls.rows}
        cls.class_id = {r[1]: r[4] for r in cls.rows}
        cls.index = {r[1]: int(r[0]) for r in cls.rows}

    def test_layout_is_531_rows_indexed_in_order(self):
        self.assertEqual("index\tclass\tparent\tguid\tclass_id", self.header)
        self.assertEqual(531, len(self.rows))
        for i, row in enumerate(self.rows):
            with self.subTest(row=i):
                self.assertEqual(5, len(row), f"row {i} has {len(row)} cells")
                self.assertEqual(str(i), row[0], f"row {i} ({row[1]}) carries index {row[0]}")
                self.assertTrue(GUID_RE.fullmatch(row[3]), f"{row[1]}: GUID {row[3]} is not lower-case 8-4-4-4-12")
                self.assertTrue(CLASS_ID_RE.fullmatch(row[4]), f"{row[1]}: class id {row[4]} malformed")
        self.assertTrue(TABLE.read_bytes().endswith(b"\n"), "table does not end with a newline")

    def test_classes_are_exactly_those_of_the_facts(self):
        self.assertEqual(len(self.names), len(set(self.names)), "a class appears twice")
        self.assertEqual([], sorted(set(self.facts) - set(self.names)), "classes missing from the table")
        self.assertEqual([], sorted(set(self.names) - set(self.facts)), "classes not in the facts")
        for name in self.names:
            with self.subTest(name=name):
                self.assertEqual(self.facts[name].get("parent"), self.parent[name],
                                 f"{name}: parent differs from the facts")

    def test_given_guids_class_ids_and_positions_hold(self):
        for name, fact in sorted(self.facts.items()):
            with self.subTest(name=name):
                if "guid" in fact:
                    self.assertEqual(fact["guid"], self.guid[name], f"{name}: GUID")
                if "class_id" in fact:
                    self.assertEqual(fact["class_id"], self.class_id[name], f"{name}: class id")
                if "position" in fact:
                    self.assertEqual(int(fact["position"]), self.index[name], f"{name}: position")

    def test_every_guid_has_version_nibble_3(self):
        wrong = [n for n in self.names if self.guid[n][14] != "3"]
        self.assertEqual([], wrong, "GUIDs whose third field does not start with 3")

    def test_class_ids_follow_from_guids_and_are_distinct(self):
        for name in self.names:
            with self.subTest(name=name):
                self.assertEqual(f"0x{class_id_from_guid(self.guid[name]):08X}", self.class_id[name],
                                 f"{name}: class id does not follow from GUID {self.guid[name]}")
        seen = {}
        for name in self.names:
            self.assertNotIn(self.class_id[name], seen,
                             f"{name} shares class id {self.class_id[name]} with {seen.get(self.class_id[name])}")
            seen[self.class_id[name]] = name
        self.assertEqual(len(self.names), len(set(self.guid.values())), "two classes share a GUID")

    def test_order_is_the_rule_applied_to_the_guids(self):
        expected = order_rule(self.parent, self.guid)
        for i, (want, got) in enumerate(zip(expected, self.names)):
            self.assertEqual(want, got, f"row {i}: the order rule puts {want} here, the table {got}")
        self.assertEqual(len(expected), len(self.names))

    def test_table_begins_with_the_root_type_and_lowest_guid(self):
        self.assertEqual(FIRST_ROWS, self.names[:3])
        self.assertEqual(min(self.guid.values()), self.guid[FIRST_ROWS[2]],
                         "the third row does not hold the lowest GUID")

    def test_parents_precede_children(self):
        for name in self.names:
            p = self.parent[name]
            if not is_host(p):
                with self.subTest(name=name):
                    self.assertIn(p, self.index, f"{name}: parent {p} is not in the table")
                    self.assertLess(self.index[p], self.index[name], f"{name} stands before its parent {p}")

    def test_476_parents_here_and_55_in_host_libraries(self):
        host = sorted(n for n in self.names if is_host(self.parent[n]))
        here = [n for n in self.names if not is_host(self.parent[n])]
        self.assertEqual(55, len(host), f"classes with a host parent: {host}")
        self.assertEqual(476, len(here))
        strays = [n for n in here if self.parent[n] not in self.index]
        self.assertEqual([], strays, "parents that are neither host classes nor in the table")


class Generator(unittest.TestCase):
    def test_check_mode_accepts_the_committed_table_whatever_the_hash_seed(self):
        for seed in ("0", "4242"):
            with self.subTest(seed=seed):
                env = dict(os.environ, PYTHONHASHSEED=seed)
                result = run_generator("--check", env=env)
                self.assertEqual(0, result.returncode, result.stderr)

    def test_check_mode_rejects_a_changed_table(self):
        with tempfile.TemporaryDirectory() as tmp:
            stale = pathlib.Path(tmp) / "class_identity.tsv"
            text = TABLE.read_text(encoding="utf-8")
            row = next(l for l in text.split("\n") if l.startswith("5\t"))
            stale.write_text(text.replace(row, row[:-1] + ("0" if row[-1] != "0" else "2")),
                             encoding="utf-8")
            result = run_generator("--check", "--output", str(stale))
            self.assertEqual(1, result.returncode, result.stderr)

    def test_conflicting_and_unmeetable_facts_stop_the_generator(self):
        header, root = FACT_HEADER, ROOT_ROW
        cases = {
            "class id clash between the files": (
                "CVELRAKTopoFilePossibility\tCTqConfigured\t-\t0x51F2D55A\t0\n",
                "CVELRAKTopoFilePossibility\t-\t-\t0x51F2D55C\t-\n", "CVELRAKTopoFilePossibility"),
            "GUID does not give the class id": (
                root + "CVELRAKA\tCTqConfigured\t10000000-0000-3000-0000-000000000000\t0x40000012\t-\n",
                "", "CVELRAKA"),
            "version nibble not 3": (
                root + "CVELRAKA\tCTqConfigured\t10000000-0000-4000-0000-000000000000\t-\t-\n", "",
                "CVELRAKA"),
            "positions against GUID order": (
                root + "CVELRAKA\tCTqConfigured\t60000000-0000-3000-0000-000000000000\t-\t1\n"
                       "CVELRAKB\tCTqConfigured\t70000000-0000-3000-0000-000000000000\t-\t2\n"
                       "CVELRAKC\tCTqConfigured\t65000000-0000-3000-0000-000000000000\t-\t3\n", "",
                "CVELRAKC"),
        }
        for label, (core, catalogue, culprit) in cases.items():
            with self.subTest(label), tempfile.TemporaryDirectory() as tmp:
                tmp = pathlib.Path(tmp)
                (tmp / "core.tsv").write_text(header + core, encoding="utf-8")
                (tmp / "cat.tsv").write_text(header + catalogue, encoding="utf-8")
                out = tmp / "out.tsv"
                result = run_generator("--fresh", "--facts", str(tmp / "core.tsv"), str(tmp / "cat.tsv"),
                                       "--output", str(out))
                self.assertNotEqual(0, result.returncode, f"{label}: accepted")
                self.assertIn(culprit, result.stderr, f"{label}: message does not name the class")
                self.assertFalse(out.exists(), f"{label}: a table was written anyway")

    def test_fresh_generation_meets_synthetic_facts_and_never_replaces_a_table(self):
        header = FACT_HEADER
        core = header + ROOT_ROW + (
            "CVELRAKA\tCVELRAKTopoFilePossibility\t-\t-\t-\n"
            "CVELRAKA1\tCVELRAKA\t-\t0x40000010\t-\n"
            "CVELRAKA2\tCVELRAKA\t-\t-\t-\n"
            "CVELRAKB\tCTqConfigured\t-\t0x7000003C\t4\n"
            "CVELRAKB1\tCVELRAKB\t-\t-\t-\n")
        with tempfile.TemporaryDirectory() as tmp:
            tmp = pathlib.Path(tmp)
            (tmp / "core.tsv").write_text(core, encoding="utf-8")
            (tmp / "cat.tsv").write_text(header, encoding="utf-8")
            out = tmp / "out.tsv"
            args = ("--fresh", "--facts", str(tmp / "core.tsv"), str(tmp / "cat.tsv"), "--output", str(out))
            result = run_generator(*args)
            self.assertEqual(0, result.returncode, result.stderr)
            _, rows = read_table(out)
            names = [r[1] for r in rows]
            self.assertEqual(order_rule({r[1]: r[2] for r in rows}, {r[1]: r[3] for r in rows}), names)
            self.assertEqual(["CVELRAKTopoFilePossibility", "CVELRAKB"], [names[0], names[4]])
            self.assertEqual({"CVELRAKA1": "0x40000010", "CVELRAKB": "0x7000003C"},
                             {r[1]: r[4] for r in rows if r[1] in ("CVELRAKA1", "CVELRAKB")})
            for r in rows:
                self.assertEqual(f"0x{class_id_from_guid(r[3]):08X}", r[4], r[1])
            first = out.read_bytes()
            again = run_generator(*args)
            self.assertNotEqual(0, again.returncode, "--fresh replaced a table")
            self.assertIn("--fresh", again.stderr)
            self.assertEqual(first, out.read_bytes(), "--fresh changed an existing table")


class CommittedIdentities(unittest.TestCase):
    """The committed table is an input: its GUIDs and class ids never change."""

    def generate(self, tmp, edit, *extra):
        core, catalogue = copy_facts(tmp, edit)
        out = tmp / "out.tsv"
        return run_generator("--facts", str(core), str(catalogue), "--output", str(out), *extra), out

    def test_a_new_module_topology_leaves_every_committed_class_in_place(self):
        with tempfile.TemporaryDirectory() as tmp:
            tmp = pathlib.Path(tmp)
            core, catalogue = copy_facts(tmp, lambda c, k: (c + new_row(), k))
            tables = []
            for seed in ("0", "4242"):
                out = tmp / f"out{seed}.tsv"
                result = run_generator("--facts", str(core), str(catalogue), "--output", str(out),
                                       env=dict(os.environ, PYTHONHASHSEED=seed))
                self.assertEqual(0, result.returncode, result.stderr)
                tables.append(out.read_bytes())
            self.assertEqual(tables[0], tables[1], "the table depends on the hash seed")
            facts, _ = read_facts(core, catalogue)
            _, rows = read_table(out)
        _, committed = read_table()
        names = [r[1] for r in rows]
        got = {r[1]: r for r in rows}
        self.assertEqual(len(committed) + 1, len(rows))
        self.assertEqual([str(i) for i in range(len(rows))], [r[0] for r in rows])
        changed = [r[1] for r in committed if got[r[1]][2:] != r[2:]]
        self.assertEqual([], changed, "committed classes whose parent, GUID or class id changed")
        # Placed after the last stated position, at the end, the new class moves nothing.
        moved = [r[1] for r in committed if got[r[1]][0] != r[0]]
        self.assertEqual([], moved, "committed classes off their committed rows")
        for name, fact in facts.items():
            if "position" in fact:
                self.assertEqual(int(fact["position"]), names.index(name), f"{name}: position")
        new = got[NEW_CLASS]
        self.assertLess(names.index(NEW_PARENT), names.index(NEW_CLASS), "new class before its parent")
        self.assertEqual("3", new[3][14], "version nibble")
        self.assertEqual(f"0x{class_id_from_guid(new[3]):08X}", new[4])
        self.assertEqual(len(rows), len({r[4] for r in rows}), "the new class id is not unique")
        self.assertEqual(order_rule({r[1]: r[2] for r in rows}, {r[1]: r[3] for r in rows}), names)

    def test_a_new_class_among_shifted_positions_moves_only_the_rows_after_it(self):
        # A catalogue that adds a class mid-table states every later position one higher.  Rows 299
        # and 300 both have stated positions, so the class must go between them, and nothing before.
        def shifted(text):
            lines = []
            for line in text.split("\n"):
                cells = line.split("\t")
                if len(cells) == 5 and cells[4].isdigit() and int(cells[4]) >= 300:
                    cells[4] = str(int(cells[4]) + 1)
                lines.append("\t".join(cells))
            return "\n".join(lines)

        with tempfile.TemporaryDirectory() as tmp:
            result, out = self.generate(pathlib.Path(tmp),
                                        lambda c, k: (shifted(c) + new_row(), shifted(k)))
            self.assertEqual(0, result.returncode, result.stderr)
            _, rows = read_table(out)
        _, committed = read_table()
        got = {r[1]: r for r in rows}
        self.assertEqual("300", got[NEW_CLASS][0])
        self.assertEqual([], [r[1] for r in committed if got[r[1]][2:] != r[2:]], "identities changed")
        wrong = [r[1] for r in committed if int(got[r[1]][0]) != int(r[0]) + (int(r[0]) >= 300)]
        self.assertEqual([], wrong, "committed classes not where the one insertion puts them")
        self.assertEqual(order_rule({r[1]: r[2] for r in rows}, {r[1]: r[3] for r in rows}),
                         [r[1] for r in rows])

    def test_a_new_class_that_cannot_be_placed_stops_the_generator(self):
        cases = {
            # All eight GUIDs of this class id begin with 10 or 11: among the stated positions.
            "class id sorting it among the stated positions": new_row(class_id="0x4ABCDE10"),
            "stated position that would push the later ones back": new_row(position="5"),
            "class id of a committed class": new_row(class_id="0x51F2D55A"),
        }
        for label, row in cases.items():
            with self.subTest(label), tempfile.TemporaryDirectory() as tmp:
                result, out = self.generate(pathlib.Path(tmp), lambda c, k: (c + row, k))
                self.assertNotEqual(0, result.returncode, f"{label}: accepted")
                self.assertIn(NEW_CLASS, result.stderr, f"{label}: message does not name the class")
                self.assertFalse(out.exists(), f"{label}: a table was written anyway")

    def test_fails_when_a_committed_identity_would_change(self):
        quad = "b7f6e194-603c-3ebb-5512-e5e590420b11"
        cases = {
            "a given GUID contradicts the committed one": (
                lambda c, k: (c.replace(quad, quad[:-1] + "2"), k), "CVELRAKQuad4x1MultiplexerTopology"),
            "a given class id contradicts the committed one": (
                lambda c, k: (c, k.replace("\t0x71E1E834\t", "\t0x71E1E836\t")),
                "CVELRAKPXI7328BaseCapabilities"),
            "a committed class has another parent": (
                lambda c, k: (c.replace("CVELRAKPXI732816SPDTTopology\tCVELRAK16SPDTTopology",
                                        "CVELRAKPXI732816SPDTTopology\tCVELRAK8DPDTTopology"), k),
                "CVELRAKPXI732816SPDTTopology"),
            "a committed class is missing from the facts": (
                lambda c, k: (c.replace("CVELRAKPXI73288DPDTTopology\tCVELRAK8DPDTTopology\t-\t-\t-\n", ""),
                              k), "CVELRAKPXI73288DPDTTopology"),
        }
        real = (CORE.read_text(encoding="utf-8"), CATALOGUE.read_text(encoding="utf-8"))
        for label, (edit, culprit) in cases.items():
            with self.subTest(label), tempfile.TemporaryDirectory() as tmp:
                self.assertNotEqual(real, edit(*real), f"{label}: the edit changed nothing")
                result, out = self.generate(pathlib.Path(tmp), edit)
                self.assertNotEqual(0, result.returncode, f"{label}: accepted")
                self.assertIn(culprit, result.stderr, f"{label}: message does not name the class")
                self.assertFalse(out.exists(), f"{label}: a table was written anyway")

    def test_without_a_committed_table_only_fresh_generates(self):
        with tempfile.TemporaryDirectory() as tmp:
            tmp = pathlib.Path(tmp)
            result, out = self.generate(tmp, lambda c, k: (c, k), "--committed", str(tmp / "absent.tsv"))
            self.assertNotEqual(0, result.returncode, "generated without a committed table")
            self.assertIn("absent.tsv", result.stderr)
            self.assertIn("--fresh", result.stderr)
            self.assertFalse(out.exists(), "a table was written anyway")


class BadInput(unittest.TestCase):
    """Bad input ends the generator with one line on stderr and status 2, without a traceback, and
    leaves the folder as it was: no table, partial or whole, and no temporary file."""

    FOLDER = object()   # a catalogue that is a folder

    def assert_refused(self, label, tmp, args, culprits, **options):
        before = folder_state(tmp)
        result = run_generator(*map(str, args), **options)
        self.assertEqual(2, result.returncode, f"{label}: {result.stderr}")
        lines = result.stderr.splitlines()
        self.assertEqual(1, len(lines), f"{label}: not one line: {result.stderr}")
        self.assertTrue(lines[0].startswith("generate.py: error: "), f"{label}: {lines[0]}")
        for culprit in culprits:
            self.assertIn(culprit, lines[0], f"{label}: the message does not name {culprit}")
        self.assertEqual(before, folder_state(tmp), f"{label}: the folder changed")

    def test_bad_facts_files_and_rows_are_refused_in_both_modes(self):
        def row(name="CVELRAKA", parent="CTqConfigured", position="-"):
            return f"{name}\t{parent}\t-\t-\t{position}\n"

        cases = {
            # label: (catalogue: text, bytes, None for none or FOLDER; what the message names)
            "missing catalogue": (None, ["cat.tsv", "does not exist"]),
            "catalogue is a folder": (self.FOLDER, ["cat.tsv", "folder"]),
            "catalogue not UTF-8": ((FACT_HEADER + row() + row(name="CVELRAK\u00c4")).encode("latin-1"),
                                    ["cat.tsv", "UTF-8", "line 3"]),
            "non-ASCII letter in a class name": (FACT_HEADER + row(name="CVELRAK\u00c4"), ["CVELRAK\u00c4"]),
            "non-ASCII letter in a host parent": (FACT_HEADER + row(parent="CTq\u00c4"), ["CTq\u00c4"]),
            "non-ASCII digit as a position": (FACT_HEADER + row(position="\u00b2"), ["CVELRAKA", "\u00b2"]),
            "a class named twice in one file": (FACT_HEADER + row() + row(), ["CVELRAKA", "cat.tsv"]),
            # Rows end at a line feed only: a form feed does not start a row of its own.
            "a form feed inside a row": (FACT_HEADER + row()[:-1] + "\f" + row(name="CVELRAKB"),
                                         ["cat.tsv:2", "5 tab-separated cells"]),
        }
        for label, (catalogue, culprits) in cases.items():
            for mode in (["--fresh"], []):
                with self.subTest(label, mode=mode), tempfile.TemporaryDirectory() as tmp:
                    tmp = pathlib.Path(tmp)
                    core, cat = tmp / "core.tsv", tmp / "cat.tsv"
                    core.write_text(FACT_HEADER + ROOT_ROW, encoding="utf-8")
                    if catalogue is self.FOLDER:
                        cat.mkdir()
                    elif isinstance(catalogue, bytes):
                        cat.write_bytes(catalogue)
                    elif catalogue is not None:
                        cat.write_text(catalogue, encoding="utf-8")
                    self.assert_refused(label, tmp, ["--facts", core, cat, "--output", tmp / "out.tsv",
                                                     *mode], culprits)

    def test_bad_paths_are_refused(self):
        # A FIFO is never read (a read would wait for a writer for ever), nor /dev/zero (it has no
        # end); an output that is a FIFO or a device is left as it is, not written into or replaced.
        cases = {
            # label: (the second facts file, arguments after --facts, what the message names)
            "a facts file is a FIFO": ("fifo", ["--output", "out.tsv"], ["fifo", "a FIFO, not a regular file"]),
            "a facts file is a device": ("/dev/zero", ["--output", "out.tsv"],
                                         ["/dev/zero", "a character device, not a regular file"]),
            "--committed is a FIFO": ("catalogue.tsv", ["--committed", "fifo", "--output", "out.tsv"],
                                      ["committed table", "fifo", "a FIFO"]),
            "--output is a FIFO": ("catalogue.tsv", ["--output", "fifo"], ["cannot write", "fifo", "a FIFO"]),
            "--output is a link to a FIFO": ("catalogue.tsv", ["--output", "link"],
                                             ["cannot write", "link", "a FIFO"]),
            "--check, --output is a FIFO": ("catalogue.tsv", ["--check", "--output", "fifo"],
                                            ["cannot read", "fifo", "a FIFO"]),
            "--output is a device": ("catalogue.tsv", ["--output", "null"],
                                     ["cannot write", "null", "a character device"]),
            "--output in a folder that is not there": ("catalogue.tsv", ["--output", "absent/out.tsv"],
                                                       ["absent", "does not exist"]),
            "--output with control characters": ("catalogue.tsv", ["--output", "ab\nsent\x1b/out.tsv"],
                                                 ["ab\\nsent\\x1b", "does not exist"]),
            # The index column counts the rows; a wrong index is refused, not rewritten.
            "a committed row's index is wrong": ("catalogue.tsv",
                                                 ["--committed", "stale.tsv", "--output", "stale.tsv"],
                                                 ["stale.tsv:302", "index 301 where 300 belongs"]),
            "--output names a folder": ("catalogue.tsv", ["--output", "folder"], ["folder"]),
            "--fresh, --output names a folder": ("catalogue.tsv", ["--fresh", "--output", "folder"],
                                                 ["folder"]),
            "--check, --output names a folder": ("catalogue.tsv", ["--check", "--output", "folder"],
                                                 ["folder"]),
            "--output is a facts file": ("catalogue.tsv", ["--output", "core.tsv"], ["core.tsv", "facts file"]),
            "--output below a file": ("catalogue.tsv", ["--output", "core.tsv/out.tsv"],
                                      ["cannot write", "core.tsv"]),
            "--committed names a folder": ("catalogue.tsv", ["--committed", "folder", "--output", "out.tsv"],
                                           ["committed table", "folder"]),
            "one facts file given twice": ("core.tsv", ["--output", "out.tsv"], ["core.tsv", "one file"]),
            # pathlib's resolve() raises a RuntimeError at a loop of links, not the OSError of any
            # other path that cannot be used.
            "a facts file is a loop of links": ("loop", ["--output", "out.tsv"],
                                                ["cannot read the facts file", "loop"]),
            "--committed is a loop of links": ("catalogue.tsv", ["--committed", "loop", "--output", "out.tsv"],
                                               ["cannot read the committed table", "loop"]),
            "--output is a loop of links": ("catalogue.tsv", ["--output", "loop"], ["cannot write", "loop"]),
            "--output below a loop of links": ("catalogue.tsv", ["--output", "loop/out.tsv"],
                                               ["cannot write", "loop/out.tsv"]),
            "--check, --output is a loop of links": ("catalogue.tsv", ["--check", "--output", "loop"],
                                                     ["cannot read", "loop"]),
        }
        for label, (second, extra, culprits) in cases.items():
            with self.subTest(label), tempfile.TemporaryDirectory() as tmp:
                tmp = pathlib.Path(tmp)
                copy_facts(tmp)
                (tmp / "folder").mkdir()
                os.mkfifo(tmp / "fifo")
                (tmp / "link").symlink_to("fifo")
                (tmp / "loop").symlink_to("loop")
                (tmp / "stale.tsv").write_text(TABLE.read_text(encoding="utf-8").replace("\n300\t", "\n301\t"),
                                               encoding="utf-8")
                if label == "--output is a device":
                    try:
                        os.mknod(tmp / "null", 0o666 | stat.S_IFCHR, os.makedev(1, 3))
                    except (PermissionError, AttributeError):
                        self.skipTest("making a device node needs the right to")
                args = ["--facts", "core.tsv", second, *extra]
                self.assert_refused(label, tmp, args, culprits, cwd=tmp)

    @unittest.skipUnless(resource and hasattr(signal, "SIGXFSZ"), "needs a file size limit")
    def test_a_failed_write_leaves_the_earlier_table_whole(self):
        # A file size limit below the table's size makes the write itself fail, after every check.
        def small_files():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

        with tempfile.TemporaryDirectory() as tmp:
            tmp = pathlib.Path(tmp)
            (tmp / "out.tsv").write_bytes(b"an earlier table\n")
            self.assert_refused("a failed write", tmp, ["--output", tmp / "out.tsv"], ["cannot write"],
                                preexec_fn=small_files)

    def test_an_interrupt_while_the_table_is_written_leaves_the_earlier_one(self):
        # SIGINT comes once the temporary file is whole, before it is renamed over the table.
        with tempfile.TemporaryDirectory() as tmp:
            tmp = pathlib.Path(tmp)
            (tmp / "out.tsv").write_bytes(b"an earlier table\n")
            before = folder_state(tmp)
            result = run_generator(str(GENERATOR), "--output", str(tmp / "out.tsv"),
                                   script=REPO / "tests" / "fixtures" / "interrupted_at_fsync.py")
            self.assertEqual((130, ["generate.py: interrupted"]), (result.returncode, result.stderr.splitlines()),
                             result.stderr)
            self.assertEqual(before, folder_state(tmp), "the folder changed")

    def test_a_rewrite_gives_the_committed_table_and_keeps_the_file_mode(self):
        umask = os.umask(0o022)
        os.umask(umask)
        with tempfile.TemporaryDirectory() as tmp:
            tmp = pathlib.Path(tmp)
            old, new = tmp / "old.tsv", tmp / "new.tsv"
            old.write_bytes(b"a stale table\n")
            old.chmod(0o640)
            for out in (old, new):
                result = run_generator("--output", str(out))
                self.assertEqual(0, result.returncode, result.stderr)
                self.assertEqual(TABLE.read_bytes(), out.read_bytes(),
                                 f"{out.name} is not the committed table")
            self.assertEqual(0o640, stat.S_IMODE(old.stat().st_mode), "the rewritten table's mode changed")
            self.assertEqual(0o666 & ~umask, stat.S_IMODE(new.stat().st_mode), "a new table's mode")
            self.assertEqual(["new.tsv", "old.tsv"], sorted(folder_state(tmp)), "files left beside the table")


if __name__ == "__main__":
    unittest.main()
