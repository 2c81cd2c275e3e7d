"""Checks the committed class identity table against the transcribed facts.

Everything here is worked out again from the fact files and component/class_identity.tsv alone;
the generator is only run as a program.  Run from the repository root:
    python3 -m unittest discover -s tools/identity -p 'test_*.py'
"""

import os
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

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


def run_generator(*args, env=None):
    return subprocess.run([sys.executable, str(GENERATOR), *args], cwd=REPO, env=env,
                          capture_output=True, text=True)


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
        header = "class\tparent\tguid\tclass_id\tposition\n"
        root = "CVELRAKTopoFilePossibility\tCTqConfigured\t5ad5f251-d179-3a74-c973-df345e359d30\t-\t0\n"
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
                result = run_generator("--facts", str(tmp / "core.tsv"), str(tmp / "cat.tsv"),
                                       "--output", str(out))
                self.assertNotEqual(0, result.returncode, f"{label}: accepted")
                self.assertIn(culprit, result.stderr, f"{label}: message does not name the class")
                self.assertFalse(out.exists(), f"{label}: a table was written anyway")


if __name__ == "__main__":
    unittest.main()
