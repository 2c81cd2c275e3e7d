"""scripts/catalogue-record.py against a stand-in host program that prints a two-class catalogue, or
what a broken build might print: the host program is taken as given, the record is written, shown
and checked, and bad input ends with one line and its own status."""
import json
import os
import pathlib
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest

try:
    import resource
except ImportError:  # not on Windows
    resource = None

SCRIPT = pathlib.Path(__file__).resolve().parents[1] / "scripts" / "catalogue-record.py"
INTERRUPTED_AT_FSYNC = pathlib.Path(__file__).resolve().parent / "fixtures" / "interrupted_at_fsync.py"
NULL = "00000000-0000-0000-0000-000000000000"
ROOT_GUID = "11111111-2222-3333-4444-555555555555"
KID_GUID = "66666666-2222-3333-4444-555555555555"
BUS_GUID = "77777777-2222-3333-4444-555555555555"
TOPOLOGY_GUID = "88888888-2222-3333-4444-555555555555"

# The stand-in: it logs its arguments beside itself and answers from answers.json there; "{fresh}"
# in an answer becomes a new GUID on every run, as children's GUIDs do.
FAKE = f"""#!{sys.executable}
import json, os, sys, time, uuid
here = os.path.dirname(os.path.abspath(__file__))
call = " ".join(sys.argv[1:])
with open(os.path.join(here, "calls.log"), "a") as log:
    log.write(call + "\\n")
with open(os.path.join(here, "answers.json")) as answers:
    answer = json.load(answers).get(call, {{"err": "ddhost: unknown call " + call + "\\n", "status": 2}})
time.sleep(answer.get("sleep", 0))
out = bytes.fromhex(answer["hex"]) if "hex" in answer else answer.get("out", "").replace(
    "{{fresh}}", str(uuid.uuid4())).encode()
sys.stdout.buffer.write(out)
sys.stderr.write(answer.get("err", ""))
sys.exit(answer.get("status", 0))
"""


def child(number, name, guid, *members):
    """A child object as the host program prints it, with a new GUID on every run."""
    return (f"object {number}: {name}\n  class GUID {guid}, parent class GUID {ROOT_GUID}, object GUID {{fresh}}\n"
            '  ObjectGuid = "{fresh}"\n' + "".join(f"  {member}\n" for member in members))


def catalogue(voltage=150, children=child(2, "CKid", KID_GUID)):
    """What the host program prints for a catalogue of two classes: CRoot makes `children` (a CKid
    child), which its Children member (an id list) names by number; a CKid's Bus is a reference."""
    root_object = (f"object 1: CRoot\n  class GUID {ROOT_GUID}, parent class GUID {NULL}, object GUID {NULL}\n"
                   f'  ObjectGuid = "{NULL}"\n  MaxVoltage = {voltage}\n  Relays = ["K1", "K2"]\n')
    numbers = [line.split()[1].rstrip(":") for line in children.splitlines() if line.startswith("object ")]
    kid = f"object 1: CKid\n  class GUID {KID_GUID}, parent class GUID {ROOT_GUID}, object GUID {NULL}\n"
    return {
        "classes --json": {"out": json.dumps({"classes": [{"name": "CRoot"}, {"name": "CKid"}]})},
        "classes": {"out": f'0 CRoot "Root" {ROOT_GUID} 0x00000001 parent CTqConfigured 0x00000014\n'
                           "    0xE0C10001 guid ObjectGuid flag 1\n    0x58C003F3 double MaxVoltage flag 1\n"
                           "    0xE2C0C014 ObjectIDList Children flag 1\n"
                           f'1 CKid "Kid" {KID_GUID} 0x00000002 parent CRoot 0x00000001\n'
                           "    0xE0C10001 guid ObjectGuid flag 1\n"
                           "    0x20C00012 reference Bus flag 1 from format 7\n"},
        "create CRoot --count 0": {"out": root_object + f"  Children = [{', '.join(numbers)}]\n" + children},
        "create CRoot --count -1": {"out": root_object},
        "create CKid --count 0": {"out": kid + "  Side = 0\n"},
        "create CKid --count -1": {"out": kid + "  Side = 0\n"},
    }


class Fixture(unittest.TestCase):
    def setUp(self):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="catalogue-record-"))
        self.addCleanup(shutil.rmtree, self.dir)
        self.host = self.fake(self.dir / "build", catalogue())
        self.record = self.dir / "record.txt"

    def fake(self, folder, answers):
        folder.mkdir(exist_ok=True)
        program = folder / "ddhost"
        program.write_text(FAKE)
        program.chmod(program.stat().st_mode | stat.S_IXUSR)
        (folder / "answers.json").write_text(json.dumps(answers))
        return program

    def answer(self, call, **answer):
        answers = catalogue()
        answers[call] = answer
        self.answers(answers)

    def answers(self, answers):
        (self.host.parent / "answers.json").write_text(json.dumps(answers))

    def calls(self, program=None):
        log = (program or self.host).parent / "calls.log"
        return log.read_text().splitlines() if log.exists() else []

    def script(self, *args, cwd=None, env=None, ddhost=None, record=None, timeout=120):
        done = subprocess.run([sys.executable, str(SCRIPT), *args, "--record", str(record or self.record),
                               "--ddhost", str(ddhost or self.host)],
                              capture_output=True, text=True, cwd=cwd, env=env, timeout=timeout)
        self.assertNotIn("Traceback", done.stderr)
        return done

    def refused(self, done, status, words):
        """The script ended with `status` and one line on stderr that holds `words`."""
        self.assertEqual(done.returncode, status, done.stderr)
        self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
        self.assertIn(words, done.stderr)
        self.assertEqual(done.stdout, "")

    def write(self):
        self.assertEqual(self.script("write").returncode, 0)
        return self.record.read_text()


class Record(Fixture):
    def test_write_show_check_and_a_changed_value_named(self):
        text = self.write()
        self.assertIn("class 0 CRoot \"Root\"", text)
        self.assertIn("CRoot count 0 object 2: CKid\n", text)
        self.assertIn('object GUID fresh\n  ObjectGuid = "fresh"\n', text)
        self.assertIn(f"object GUID {NULL}\n", text)
        self.assertIn("CKid count -1: as count 0\n", text)
        self.assertIn("CRoot count -1: 1 object\nCRoot count -1 object 1: CRoot\n", text)
        self.assertEqual(self.script("check").returncode, 0)  # fresh GUIDs differ from run to run

        shown = self.script("show", "CRoot", "--count", "-1")
        self.assertEqual(shown.returncode, 0)
        self.assertTrue(shown.stdout.startswith("CRoot count -1: 1 object\n"), shown.stdout)
        self.assertNotIn("count 0", shown.stdout)
        shown = self.script("show", "CKid", "--count", "-1")
        self.assertEqual(shown.stdout.splitlines()[:2], ["CKid count -1: as count 0", "CKid count 0: 1 object"])

        (self.host.parent / "answers.json").write_text(json.dumps(catalogue(voltage=151)))
        done = self.script("check")
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stdout.splitlines(),
                         ["CRoot, count 0, object 1 (CRoot), member MaxVoltage: recorded 150, built 151",
                          "CRoot, count -1, object 1 (CRoot), member MaxVoltage: recorded 150, built 151"])

    def test_check_names_each_difference_and_exits_1(self):
        def edited(call, old, new, answers=None):
            answers = answers or catalogue()
            self.assertIn(old, answers[call]["out"])
            answers[call]["out"] = answers[call]["out"].replace(old, new)
            return answers

        kid_and_bus = child(2, "CKid", KID_GUID, "Bus = 3") + child(3, "CBus", BUS_GUID, "BusFlag = -1")
        topology_kid_and_bus = (child(2, "CTopology", TOPOLOGY_GUID, "Lines = 16") +
                                child(3, "CKid", KID_GUID, "Bus = 4") + child(4, "CBus", BUS_GUID, "BusFlag = -1"))
        without_kid = edited("classes", f'1 CKid "Kid" {KID_GUID} 0x00000002 parent CRoot 0x00000001\n'
                                        "    0xE0C10001 guid ObjectGuid flag 1\n"
                                        "    0x20C00012 reference Bus flag 1 from format 7\n", "")
        without_kid["classes --json"]["out"] = json.dumps({"classes": [{"name": "CRoot"}]})
        cases = [
            # what, the record's catalogue, the build's, what check prints
            ("one value, at count 0 only", catalogue(),
             edited("create CRoot --count 0", "MaxVoltage = 150", "MaxVoltage = 149"),
             ["CRoot, count 0, object 1 (CRoot), member MaxVoltage: recorded 150, built 149"]),
            ("an object's members in another order", catalogue(),
             edited("create CRoot --count 0", '  MaxVoltage = 150\n  Relays = ["K1", "K2"]\n',
                    '  Relays = ["K1", "K2"]\n  MaxVoltage = 150\n'),
             ["CRoot, count 0, object 1 (CRoot): the members stand in another order than in the record"]),
            ("a member the build no longer makes", catalogue(),
             edited("create CRoot --count 0", '  Relays = ["K1", "K2"]\n', ""),
             ['CRoot, count 0, object 1 (CRoot), member Relays: in the record, not in the build (["K1", "K2"])']),
            ("a member the class no longer lists", catalogue(),
             edited("classes", "    0x58C003F3 double MaxVoltage flag 1\n", ""),
             ["CRoot, class, member 0x58C003F3: in the record, not in the build (double MaxVoltage flag 1)"]),
            ("an object the build no longer makes", catalogue(), catalogue(children=""),
             ["CRoot, count 0: recorded 2 objects, built 1 object",
              f"CRoot, count 0, object 2 (CKid): in the record, not in the build (class GUID {KID_GUID}, parent "
              f"class GUID {ROOT_GUID}, object GUID fresh)",
              "CRoot, count 0, object 1 (CRoot), member Children: recorded [2], built []"]),
            ("a class the build no longer makes", catalogue(), without_kid, ["CKid: in the record, not in the build"]),
            # One object more in the middle of a graph renumbers those after it: they are still paired
            # with themselves, and only the ids that name them differ.
            ("an object inserted in a graph", catalogue(children=kid_and_bus),
             catalogue(children=topology_kid_and_bus),
             ["CRoot, count 0: recorded 3 objects, built 4 objects",
              f"CRoot, count 0, object 2 (CTopology): in the build, not in the record (class GUID {TOPOLOGY_GUID}, "
              f"parent class GUID {ROOT_GUID}, object GUID fresh)",
              "CRoot, count 0, object 1 (CRoot), member Children: recorded [2, 3], built [2, 3, 4]",
              "CRoot, count 0, object 2 (CKid), built as object 3, member Bus: recorded 3, built 4"]),
        ]
        for what, recorded, built, expected in cases:
            with self.subTest(what):
                self.answers(recorded)
                self.write()
                self.answers(built)
                done = self.script("check")
                self.assertEqual((done.returncode, done.stdout.splitlines()), (1, expected), done.stderr)
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                self.assertIn(f"in {len(expected)} place", done.stderr)

    def test_a_reader_that_stops_early_ends_the_output_quietly(self):
        self.write()
        self.answers(catalogue(voltage=151))
        with subprocess.Popen([sys.executable, str(SCRIPT), "check", "--record", str(self.record), "--ddhost",
                               str(self.host)], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True) as run:
            run.stdout.close()  # as `| head` does once it has its lines
            said = run.stderr.read()
            self.assertEqual(run.wait(timeout=120), 1, said)
        self.assertEqual(len(said.splitlines()), 1, said)
        self.assertIn("differs from", said)

    def test_what_a_message_echoes_is_escaped_to_one_line(self):
        self.write()
        cases = [
            ("a line feed", "C\nNone", "C\\nNone"),
            ("an escape and a tab", "C\x1b[2J\tNone", "C\\x1b[2J\\tNone"),
            ("DEL and a C1 control", "C\x7fN\x85one", "C\\x7fN\\xc2\\x85one"),
            ("a byte that is not UTF-8", os.fsdecode(b"C\xffNone"), "C\\xffNone"),
        ]
        for what, name, shown in cases:
            with self.subTest(what):
                self.refused(self.script("show", name), 2, f"has no class {shown}")
                self.refused(self.script("check", record=self.dir / name), 3, f"{self.dir}/{shown}")

    def test_diff_of_two_builds(self):
        other = self.fake(self.dir / "other", catalogue(voltage=151))
        done = self.script("diff", "CRoot", "--count", "0", "--against", str(other))
        self.assertEqual(done.returncode, 1)
        self.assertIn("\n-  MaxVoltage = 151\n+  MaxVoltage = 150\n", done.stdout)
        self.assertEqual(self.script("diff", "CKid", "--against", str(other)).returncode, 0)
        self.refused(self.script("diff", "CNone", "--against", str(other)), 2, "no class CNone")

    def test_the_host_program_is_the_one_given_never_one_on_path(self):
        elsewhere = self.fake(self.dir / "on-path", {})  # answers nothing: every call fails
        env = dict(os.environ, PATH=f"{elsewhere.parent}{os.pathsep}{os.environ.get('PATH', '')}")
        for given in ("./ddhost", "ddhost"):
            self.record.unlink(missing_ok=True)
            done = self.script("write", cwd=self.host.parent, env=env, ddhost=given)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertTrue(self.record.exists())
        self.assertEqual(self.calls(elsewhere), [])
        # A bare name is a file of the current folder even when there is none there.
        self.refused(self.script("check", cwd=self.dir, env=env, ddhost="ddhost"), 4, "./ddhost")
        self.assertEqual(self.calls(elsewhere), [])


class BadRecord(Fixture):
    def test_a_malformed_record_is_refused_before_the_build_runs(self):
        good = self.write()
        kid = good[good.index("class 1 CKid"):]
        cases = [
            ("class CRoot given twice", good + good[good.index("class 0 CRoot"):good.index("class 1 CKid")],
             "class CRoot is given twice (first at line"),
            ("a member line out of shape", good.replace("    0xE0C10001 guid", "    0xe0c10001 guid", 1),
             "a member line"),
            ("more objects counted than given", good.replace("CRoot count 0: 2 objects", "CRoot count 0: 3 objects"),
             "'CRoot count 0 object ID: CLASS' expected"),
            ("a count of another class", good.replace("CKid count 0: 1 object", "CRoot count 0: 1 object"),
             "'CKid count 0: N objects' expected"),
            ("a member without a value", good.replace("  MaxVoltage = 150", "  MaxVoltage 150"), "a member line"),
            ("cut short", good[:good.index("CKid count -1")], "ends where 'CKid count -1: N objects' should follow"),
            ("a blank line", good.replace(kid, "\n" + kid), "a class line"),
            # The objects of a count are numbered 1, 2, 3 ... in order, and what an id list or a
            # reference names stands in the count.
            ("an object renumbered", good.replace("CRoot count 0 object 2: CKid", "CRoot count 0 object 9: CKid"),
             "CRoot, count 0, object 9 (CKid): numbered 9 where object 2 belongs"),
            ("two objects that swap numbers",
             good.replace("CRoot count 0 object 1: CRoot", "CRoot count 0 object 2: CRoot")
                 .replace("CRoot count 0 object 2: CKid", "CRoot count 0 object 1: CKid"),
             "CRoot, count 0, object 2 (CRoot): numbered 2 where object 1 belongs"),
            ("count -1's object renumbered",
             good.replace("CRoot count -1 object 1: CRoot", "CRoot count -1 object 0: CRoot"),
             "CRoot, count -1, object 0 (CRoot): numbered 0 where object 1 belongs"),
            ("an id list that names a number the count does not hold",
             good.replace("Children = [2]", "Children = [2, 3]"),
             "CRoot, count 0, object 1 (CRoot), member Children: names object 3, which count 0 does not hold "
             "(2 objects)"),
            ("a reference that names a number the count does not hold",
             good.replace('  ObjectGuid = "fresh"\n', '  ObjectGuid = "fresh"\n  Bus = 5\n'),
             "CRoot, count 0, object 2 (CKid), member Bus: names object 5, which count 0 does not hold"),
            ("an id list that is not one", good.replace("Children = [2]", "Children = 2"),
             "CRoot, count 0, object 1 (CRoot), member Children: 2 is not a value of type ObjectIDList"),
        ]
        for what, text, words in cases:
            with self.subTest(what):
                self.record.write_text(text)
                (self.host.parent / "calls.log").unlink(missing_ok=True)
                self.refused(self.script("check"), 3, words)
                self.assertEqual(self.calls(), [], "the build ran")
                self.refused(self.script("show", "CKid"), 3, words)

    def test_an_unreadable_record(self):
        self.record.write_bytes(self.write().encode().replace(b"Root", b"R\xf6ot", 1))
        self.refused(self.script("check"), 3, "not UTF-8")
        self.record.unlink()
        self.refused(self.script("check"), 3, "cannot read the record")
        self.record.mkdir()
        self.refused(self.script("check"), 3, "cannot read the record")
        self.refused(self.script("write"), 3, "cannot write the record")
        self.assertEqual(self.calls().count("classes --json"), 1, "check or the refused write ran the build")

    def test_a_record_that_is_not_a_regular_file_is_refused_and_left_as_it_is(self):
        # A FIFO would make a read wait for a writer for ever, /dev/zero never end; a write would go
        # into the device, or put a regular file in its place.
        fifo = self.dir / "fifo"
        os.mkfifo(fifo)
        device = self.dir / "null"
        try:
            os.mknod(device, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        except (PermissionError, AttributeError):
            device = None  # only a FIFO, then, where the record is written
        cases = [("a FIFO", fifo, "it is a FIFO, not a regular file"),
                 ("a link to a FIFO", self.dir / "link", "it is a FIFO, not a regular file"),
                 ("a device", pathlib.Path("/dev/zero"), "it is a character device, not a regular file")]
        (self.dir / "link").symlink_to(fifo)
        for what, record, words in cases:
            for command in (["check"], ["show", "CRoot"]):
                with self.subTest(what, command=command):
                    self.refused(self.script(*command, record=record, timeout=30), 3, words)
        for record in filter(None, (fifo, self.dir / "link", device)):
            with self.subTest("write", record=record.name):
                done = self.script("write", record=record, timeout=30)
                self.refused(done, 3, "cannot write the record")
                self.assertIn("not a regular file", done.stderr)
        self.assertTrue(stat.S_ISFIFO(fifo.stat().st_mode), "the FIFO was replaced")
        self.assertTrue(device is None or stat.S_ISCHR(device.stat().st_mode), "the device was replaced")
        self.assertEqual(self.calls(), [], "the build ran")

    def test_a_record_behind_a_loop_of_links_is_refused(self):
        # pathlib's resolve() raises a RuntimeError at a loop, not the OSError of any other path.
        (self.dir / "loop").symlink_to("loop")
        for record, command in ((self.dir / "loop", ["check"]), (self.dir / "loop", ["show", "CRoot"]),
                                (self.dir / "loop", ["write"]), (self.dir / "loop" / "record.txt", ["write"])):
            with self.subTest(record=record.relative_to(self.dir), command=command):
                done = self.script(*command, record=record)
                verb = "write" if command == ["write"] else "read"
                self.refused(done, 3, f"cannot {verb} the record {record}")
                self.assertIn("symbolic links", done.stderr)
        self.assertEqual(os.readlink(self.dir / "loop"), "loop")
        self.assertEqual(self.calls(), [], "the build ran")

    def test_a_record_in_a_folder_that_is_not_there_is_not_written(self):
        self.refused(self.script("write", record=self.dir / "absent" / "record.txt"), 3, "does not exist")
        self.assertFalse((self.dir / "absent").exists(), "the folder was made")
        self.assertEqual(self.calls(), [], "the build ran")

    @unittest.skipUnless(resource and hasattr(signal, "SIGXFSZ"), "needs a file size limit")
    def test_a_failed_write_leaves_the_record_as_it_was(self):
        earlier = self.write().encode()
        self.record.chmod(0o640)
        self.answers(catalogue(voltage=151))
        limit = len(earlier) // 2  # the fake host program's log stays below it

        def small_files():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        done = subprocess.run([sys.executable, str(SCRIPT), "write", "--record", str(self.record), "--ddhost",
                               str(self.host)], capture_output=True, text=True, timeout=120,
                              preexec_fn=small_files)
        self.refused(done, 3, "cannot write the record")
        self.assertEqual(self.record.read_bytes(), earlier)
        self.assertEqual(self.script("check").returncode, 1, "the record is not the earlier one, whole")
        self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["build", "record.txt"], "files left")
        self.assertEqual(self.script("write").returncode, 0)
        self.assertIn("MaxVoltage = 151", self.record.read_text())
        self.assertEqual(stat.S_IMODE(self.record.stat().st_mode), 0o640, "the rewritten record's mode changed")

    def test_a_class_the_record_does_not_hold(self):
        self.write()
        self.refused(self.script("show", "CNone"), 2, "has no class CNone")


class Interrupt(Fixture):
    """An interrupt (SIGINT) ends the script with one line and status 130, not a traceback; write
    leaves the record as it was, and no temporary file beside it."""

    def assert_interrupted(self, done, earlier):
        self.assertEqual(done.returncode, 130, done.stderr)
        self.assertEqual(done.stderr.splitlines(), ["catalogue-record.py: interrupted"])
        self.assertEqual(self.record.read_bytes(), earlier, "the record changed")
        self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["build", "record.txt"], "files left")

    def test_while_the_host_program_runs(self):
        earlier = self.write().encode()
        # classes --json runs on the script's own thread, create on its workers; sent to the script
        # alone the interrupt leaves a running host program to end, sent to its process group (as
        # Ctrl-C does) it ends that too.
        for call in ("classes --json", "create CKid --count -1"):
            for group in (False, True):
                for command in (["write"], ["check"]):
                    with self.subTest(call=call, group=group, command=command):
                        answers = catalogue(voltage=151)
                        answers[call]["sleep"] = 3
                        self.answers(answers)
                        (self.host.parent / "calls.log").unlink(missing_ok=True)
                        with subprocess.Popen([sys.executable, str(SCRIPT), *command, "--record",
                                               str(self.record), "--ddhost", str(self.host)],
                                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                              start_new_session=True) as run:
                            try:
                                while call not in self.calls():
                                    self.assertIsNone(run.poll(), "the script ended before the call")
                                    time.sleep(0.01)
                                if group:
                                    os.killpg(run.pid, signal.SIGINT)
                                else:
                                    run.send_signal(signal.SIGINT)
                                out, err = run.communicate(timeout=60)
                            finally:
                                run.kill()
                        self.assert_interrupted(subprocess.CompletedProcess(run.args, run.returncode, out, err),
                                                earlier)
                        self.assertEqual(out, "")

    def test_while_the_record_is_written(self):
        earlier = self.write().encode()
        self.answers(catalogue(voltage=151))
        done = subprocess.run([sys.executable, str(INTERRUPTED_AT_FSYNC), str(SCRIPT), "write", "--record",
                               str(self.record), "--ddhost", str(self.host)], capture_output=True, text=True,
                              timeout=120)
        self.assert_interrupted(done, earlier)


class BadHostOutput(Fixture):
    def test_output_that_is_not_the_host_programs_is_refused(self):
        good = self.write()
        kid, graph = (catalogue()[call]["out"] for call in ("create CKid --count 0", "create CRoot --count 0"))
        cases = [
            ("classes --json", {"out": "classes: 2"}, "not its JSON"),
            ("classes --json", {"out": json.dumps({"classes": [{"name": "CRoot"}, {"name": "CRoot"}]})},
             "the build names class CRoot twice"),
            ("classes --json", {"hex": "7b22636c6173736573223a205b7b226e616d65223a202243526f6f74ff227d5d7d"},
             "not UTF-8"),
            ("create CKid --count 0", {"hex": "6f626a65637420313a20434b69640a20206ff6"}, "not UTF-8"),
            ("create CKid --count 0", {"out": "object 1: CKid\n  Side 0\n"}, "the object's GUIDs"),
            ("classes", {"out": '0 CRoot "Root"\n'}, "does not print class 1 CKid"),
            ("create CRoot --count -1", {"err": "ddhost: no memory\n", "status": 1},
             "failed with status 1: ddhost: no memory"),
            ("create CKid --count 0", {"out": kid.replace("object 1:", "object 2:")},
             "CKid, count 0, object 2 (CKid): numbered 2 where object 1 belongs"),
            ("create CRoot --count 0", {"out": graph.replace("Children = [2]", "Children = [3]")},
             "member Children: names object 3, which count 0 does not hold (2 objects)"),
        ]
        for call, answer, words in cases:
            with self.subTest(call=call, answer=answer):
                self.answer(call, **answer)
                self.refused(self.script("check"), 4, words)
                self.refused(self.script("write"), 4, words)
                self.assertEqual(self.record.read_text(), good, "written all the same")

    def test_a_host_program_that_cannot_run(self):
        self.write()
        self.refused(self.script("check", ddhost=self.dir / "missing" / "ddhost"), 4, "cannot run")
        self.host.chmod(0o644)
        self.refused(self.script("check"), 4, "cannot run")


if __name__ == "__main__":
    unittest.main()
