"""The host program's interface, as scripts use it: JSON shapes, value spellings and bad arguments."""
import concurrent.futures
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unicodedata
import unittest

DDHOST = None
FIXTURES = None


def run(*args, env=None):
    return subprocess.run([DDHOST, *args], capture_output=True, text=True, timeout=120, env=env)


def unprintable(text):
    """What of the text a terminal would not show as it stands: control characters other than the line
    end."""
    return [c for c in text if unicodedata.category(c) == "Cc" and c != "\n"]


def run_json(*args):
    done = run(*args, "--json")
    if done.returncode != 0:
        raise AssertionError(f"ddhost {' '.join(args)} failed: {done.stderr}")
    return json.loads(done.stdout)


class Info(unittest.TestCase):
    def test_a_name_that_is_not_ascii_is_utf8(self):
        done = run("info", "--json", "--library", os.path.join(FIXTURES, "broken_non_ascii_name.so"))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(json.loads(done.stdout)["name"], "Schaltw\u00f6rterbuch \u2713")
        done = run("info", "--library", os.path.join(FIXTURES, "broken_non_ascii_name.so"))
        self.assertIn('name: "Schaltw\u00f6rterbuch \u2713"\n', done.stdout)

    def test_identity_and_record(self):
        info = run_json("info")
        self.assertEqual(info["component_count"], 1)
        self.assertEqual(info["guid"], "89a0684c-5b3d-0755-1d5c-2f9e2e2b1d13")
        self.assertEqual(info["version"], 30457858)
        self.assertEqual(info["name"], "")
        record = info["component_record"]
        self.assertEqual(len(record), 17)
        self.assertEqual(record[0], 2)
        self.assertEqual(record[11], 0x01D0C002)
        self.assertEqual(record[16], 0xFFFFFFFF)


    def test_every_field(self):
        info = run_json("info")
        self.assertEqual(set(info), {"component_count", "guid", "version", "version_hex", "name", "component_record"})
        self.assertEqual(info["version_hex"], "0x01D0C002")
        self.assertEqual(info["component_record"][2:6], [0x89A0684C, 0x07555B3D, 0x9E2F5C1D, 0x131D2B2E],
                         "the component GUID in words 2 to 5")
        self.assertTrue(all(isinstance(word, int) and 0 <= word <= 0xFFFFFFFF for word in info["component_record"]))
        text = run("info").stdout
        for line in ("components: 1", "GUID: 89a0684c-5b3d-0755-1d5c-2f9e2e2b1d13", "version: 0x01D0C002 (30457858)",
                     'name: ""'):
            self.assertIn(line + "\n", text)


GUID_TEXT = r"^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$"
HEX32 = r"^0x[0-9A-F]{8}$"


class Classes(unittest.TestCase):
    def test_every_field_of_every_class(self):
        classes = run_json("classes")["classes"]
        self.assertEqual(len(classes), 531)
        types = {"int32", "signed32", "double", "wide string", "guid", "reference", "NameList", "ObjectIDList",
                 "DoubleList", "IntegerList"}
        for c in classes:
            with self.subTest(name=c.get("name")):
                self.assertEqual(set(c), {"index", "name", "display_name", "guid", "class_id", "parent",
                                          "parent_class_id", "members"})
                self.assertRegex(c["name"], r"^CVELRAK\w+$")
                self.assertTrue(c["display_name"])
                self.assertRegex(c["guid"], GUID_TEXT)
                self.assertRegex(c["class_id"], HEX32)
                self.assertRegex(c["parent_class_id"], HEX32)
                self.assertTrue(c["parent"])
                self.assertTrue(c["members"])
                for m in c["members"]:
                    self.assertEqual(set(m), {"name", "tag", "type", "flag", "format_version"})
                    self.assertRegex(m["tag"], HEX32)
                    self.assertIn(m["type"], types)
                    self.assertIsInstance(m["flag"], int)
                    self.assertTrue(m["format_version"] is None or isinstance(m["format_version"], int))
        self.assertEqual(len({c["name"] for c in classes}), 531)
        self.assertEqual(len({c["class_id"] for c in classes}), 531)
        self.assertEqual(len({c["guid"] for c in classes}), 531)


    def test_table_order_and_member_lists(self):
        classes = run_json("classes")["classes"]
        self.assertEqual([c["index"] for c in classes], list(range(len(classes))))
        root = classes[0]
        self.assertEqual(root["name"], "CVELRAKTopoFilePossibility")
        self.assertEqual(root["display_name"], "TopoFilePossibility")
        self.assertEqual(root["class_id"], "0x51F2D55A")
        self.assertEqual(root["parent"], "CTqConfigured")
        self.assertEqual(root["parent_class_id"], "0x00000014")
        members = {m["name"]: m for m in root["members"]}
        self.assertEqual(members["NumberOfBanks"]["format_version"], 7)
        self.assertIsNone(members["TQVDeviceID"]["format_version"])
        self.assertEqual(members["LoadChannels"], {"name": "LoadChannels", "tag": "0xE2C083F0", "type": "NameList",
                                                   "flag": 1, "format_version": None})
        by_name = {c["name"]: c for c in classes}
        seen = set()
        for c in classes:
            if c["parent"].startswith("CVELRAK"):
                self.assertIn(c["parent"], seen, f"{c['name']} before its parent")
            seen.add(c["name"])
        self.assertEqual(by_name["CVELRAKPXI73001WireDual6x1MuxTopology"]["display_name"],
                         "PXI-7300 1-Wire Dual 6x1 Mux Topology")


class Create(unittest.TestCase):
    def test_values_are_spelled_by_kind(self):
        out = run_json("create", "CVELRAKPXI7317IndependentTopology")
        self.assertEqual(out["root"], 1)
        [obj] = out["objects"]
        self.assertEqual(obj["class"], "CVELRAKPXI7317IndependentTopology")
        m = obj["members"]
        self.assertEqual(m["TQVDeviceID"], 17)
        self.assertEqual(m["FullName"], "PXI-7317 Independent Topology")
        self.assertIsNone(m["AccessoryDestinationChannel"], "the empty value")
        self.assertEqual(m["SourceChannels"], [], "no names")
        self.assertEqual(m["AccessoryAdditionalReservedForRoutingChannels"], [""], "one empty name")
        self.assertEqual(len(m["LoadChannels"]), 144)
        self.assertEqual(m["ClassGuid"], obj["class_guid"])
        self.assertRegex(obj["parent_class_guid"], r"^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$")

    def test_count_tags_and_flag_are_what_initialize_instance_gets(self):
        """A library that writes its arguments into the object's GUID: count, flag, the number of tags
        it read (at most two) and those tags; --count defaults to the number of tags."""
        echo = os.path.join(FIXTURES, "broken_echo_arguments.so")
        cases = [((), "00000000-0000-0000-0000-000000000000"),
                 (("--tags", "0x11,0x22", "--flag", "1"), "00000002-0001-0002-1100-000022000000"),
                 (("--tags", "0xAABBCCDD"), "00000001-0000-0001-ddcc-bbaa00000000"),
                 (("--count", "1", "--tags", "0x11,0x22"), "00000001-0000-0001-1100-000000000000"),
                 (("--count", "-1", "--tags", "0x11", "--flag", "0x1"), "ffffffff-0001-0000-0000-000000000000"),
                 (("--count", "0", "--tags", "17"), "00000000-0000-0000-0000-000000000000"),
                 (("--count", "-2147483648"), "80000000-0000-0000-0000-000000000000"),
                 (("--count", "-0x80000000", "--flag", "0x1"), "80000000-0001-0000-0000-000000000000"),
                 (("--tags", "4294967295"), "00000001-0000-0001-ffff-ffff00000000")]
        for args, guid in cases:
            with self.subTest(args=args):
                [obj] = run_json("create", "CBrokenThing", *args, "--library", echo)["objects"]
                self.assertEqual(obj["object_guid"], guid)

    def test_count_and_tags_decide_which_children_are_made(self):
        """Base capabilities make their 13 topologies as one group, which the group's tag skips."""
        group = "0xE2C0C401"
        cases = [((), 14), (("--tags", group), 1), (("--count", "0", "--tags", group), 14),
                 (("--count", "-1",), 1), (("--tags", f"0x1,{group}"), 1), (("--count", "1", "--tags", f"0x1,{group}"), 14),
                 (("--flag", "1"), 14)]
        for args, objects in cases:
            with self.subTest(args=args):
                out = run_json("create", "CVELRAKPXI7317BaseCapabilities", *args)
                self.assertEqual(len(out["objects"]), objects)
                root = out["objects"][0]["members"]
                self.assertEqual(len(root["TopoFilePossibilitiesArray"]), objects - 1)

    def test_bad_arguments_exit_2_with_one_line(self):
        cases = [
            ("create", "CVELRAKNoSuchClass"),
            ("create",),
            ("create", "CVELRAKTopoFilePossibility", "--count", "abc"),
            ("create", "CVELRAKTopoFilePossibility", "--count", "99999999999"),
            ("create", "CVELRAKTopoFilePossibility", "--tags", "0xZZ"),
            ("create", "CVELRAKTopoFilePossibility", "--tags", "0x1FFFFFFFF"),
            ("create", "CVELRAKTopoFilePossibility", "--count", "3", "--tags", "1,2"),
            ("create", "CVELRAKTopoFilePossibility", "--flag", "2"),
            ("create", "CVELRAKTopoFilePossibility", "--flag", "-1"),
            ("create", "CVELRAKTopoFilePossibility", "--flag", "yes"),
            # numbers that a wrap-around of 32 or 64 bits would turn into a flag of 0 or 1, or a tag
            ("create", "CVELRAKTopoFilePossibility", "--flag", "-18446744073709551615"),
            ("create", "CVELRAKTopoFilePossibility", "--flag", "18446744073709551616"),
            ("create", "CVELRAKTopoFilePossibility", "--flag", "18446744073709551617"),
            ("create", "CVELRAKTopoFilePossibility", "--flag", "-9223372036854775808"),
            ("create", "CVELRAKTopoFilePossibility", "--flag", "4294967297"),
            ("create", "CVELRAKTopoFilePossibility", "--flag", "-4294967295"),
            ("create", "CVELRAKTopoFilePossibility", "--flag", "0x100000000"),
            ("create", "CVELRAKTopoFilePossibility", "--tags", "4294967296"),
            ("create", "CVELRAKTopoFilePossibility", "--tags", "-1"),
            ("create", "CVELRAKTopoFilePossibility", "--tags", "-4294967295"),
            ("create", "CVELRAKTopoFilePossibility", "--tags", "18446744073709551615"),
            ("create", "CVELRAKTopoFilePossibility", "--json", "--extra"),
            ("create", "CVELRAKTopoFilePossibility", "--tags", "1,2,"),
            ("create", "CVELRAKTopoFilePossibility", "--tags", "1,,2"),
            ("create", "CVELRAKTopoFilePossibility", "--tags", ",1"),
            ("create", "CVELRAKTopoFilePossibility", "--tags", ""),
            ("frobnicate",),
            ("info", "--library", ""),
            (),
        ]
        for args in cases:
            with self.subTest(args=args):
                done = run(*args)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertEqual(done.stdout, "")
                self.assertEqual(len(done.stderr.strip().splitlines()), 1, done.stderr)

    def test_what_the_error_line_echoes_has_its_control_characters_escaped(self):
        # arguments, status, what the one line must hold
        cases = [(("create", "CVELRAKTopo\nFilePossibility"), 2, r"'CVELRAKTopo\nFilePossibility'"),
                 (("create", "\x1b[31mRed\x1b[0m\r"), 2, r"'\x1b[31mRed\x1b[0m\r'"),
                 (("create", "C\u0085\u009b2J\u00e9"), 2, "'C\\xc2\\x85\\xc2\\x9b2J\u00e9'"),
                 (("create", "CVELRAKTopoFilePossibility", "--tags", "1,\n2"), 2, r"'\n2'"),
                 (("create", "C\x7fDEL"), 2, r"'C\x7fDEL'"),
                 # surrogates, first and last, and overlong forms of '/' in two, three and four bytes
                 (("create", b"C\xed\xa0\x80"), 2, r"'C\xed\xa0\x80'"),
                 (("create", b"C\xed\xbf\xbf"), 2, r"'C\xed\xbf\xbf'"),
                 (("create", b"C\xc0\xaf"), 2, r"'C\xc0\xaf'"),
                 (("create", b"C\xe0\x80\xaf"), 2, r"'C\xe0\x80\xaf'"),
                 (("create", b"C\xf0\x80\x80\xaf"), 2, r"'C\xf0\x80\x80\xaf'"),
                 # overlong forms of the last character of two and of three bytes, in three and four:
                 # refused only by the least value of each length, not by the bounds of shorter ones
                 (("create", b"C\xe0\x9f\xbf"), 2, r"'C\xe0\x9f\xbf'"),
                 (("create", b"C\xf0\x8f\xbf\xbf"), 2, r"'C\xf0\x8f\xbf\xbf'"),
                 # beside them, what is kept: the last character before the surrogates, the first
                 # after them, the least of three bytes and the first after the C1 controls
                 (("create", "C\ud7ff\ue000\u0800\u00a0"), 2, "'C\ud7ff\ue000\u0800\u00a0'"),
                 # and the last characters of two and three bytes, and the least of four
                 (("create", "C\u07ff\uffff\U00010000"), 2, "'C\u07ff\uffff\U00010000'"),
                 (("info", "--library", "/no/such\tfolder\n/lib.so"), 1, r"/no/such\tfolder\n/lib.so: no such file")]
        for args, status, echoed in cases:
            with self.subTest(args=args):
                done = run(*args)
                self.assertEqual(done.returncode, status, done.stderr)
                self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
                self.assertNotIn("\x1b", done.stderr)
                self.assertNotIn("\r", done.stderr)
                self.assertIn(echoed, done.stderr)

    def test_a_count_out_of_range_says_so_for_either_sign(self):
        # around 2^31, 2^32, 2^63 and 2^64 of either sign: nothing wraps into the range
        for count in ("99999999999", "-99999999999", "99999999999999999999999", "-0x80000001", "2147483648",
                      "-2147483649", "4294967295", "-4294967297", "9223372036854775807", "9223372036854775808",
                      "-9223372036854775808", "-9223372036854775809", "18446744073709551615",
                      "-18446744073709551615", "18446744073709551616", "0xFFFFFFFFFFFFFFFF"):
            with self.subTest(count=count):
                done = run("create", "CVELRAKTopoFilePossibility", "--count", count)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stderr, f"ddhost: bad count: '{count}' is out of range\n")


class HostileInput(unittest.TestCase):
    """Whatever it is given, the program ends with one line on stderr and status 1, never by a signal
    or by waiting for ever."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.library = os.path.join(os.path.dirname(DDHOST), "VELRAKDD.so")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def assertFailsCleanly(self, done, reason):
        self.assertEqual(done.returncode, 1, done.stderr)
        lines = done.stderr.strip().splitlines()
        self.assertEqual(len(lines), 1, done.stderr)
        self.assertIn(reason, lines[0])
        self.assertEqual(unprintable(lines[0]), [], lines[0])

    def test_a_fifo_or_device_is_refused_without_waiting(self):
        fifo = os.path.join(self.folder, "pipe.so")
        os.mkfifo(fifo)
        for path in (fifo, "/dev/zero"):
            with self.subTest(path=path):
                self.assertFailsCleanly(run("info", "--library", path), "not a regular file")

    def test_a_library_cut_short_is_refused_before_loading(self):
        with open(self.library, "rb") as whole:
            data = whole.read()
        # Where the file's loaded segments end (64-bit ELF): cut inside them, not in what follows.
        offset, size, count = (int.from_bytes(data[at:at + width], "little")
                               for at, width in ((0x20, 8), (0x36, 2), (0x38, 2)))
        segments = [(int.from_bytes(header[0:4], "little"), int.from_bytes(header[8:16], "little"),
                     int.from_bytes(header[32:40], "little"))
                    for header in (data[offset + i * size:offset + (i + 1) * size] for i in range(count))]
        loads = [(start, start + length) for kind, start, length in segments if kind == 1]
        loaded_end = max(end for _, end in loads)
        first_load_end = loads[0][1]
        self.assertTrue(any(start >= first_load_end and length > 0 for _, start, length in segments),
                        "a segment starts after the first loaded one ends")
        big_endian = bytearray(data)
        big_endian[5] = 2
        # name, content, what the one line must say
        cut = "it is cut short: a segment lies beyond the end of the file"
        cases = [("headers_only.so", data[:200], "its program headers lie beyond the end of the file")]
        cases += [(f"part{keep}.so", data[:keep], cut) for keep in (loaded_end // 2, loaded_end - 1)]
        cases += [("first_load_only.so", data[:first_load_end], cut),
                  ("big_endian.so", bytes(big_endian), "not a little-endian ELF file")]
        for name, content, reason in cases:
            path = os.path.join(self.folder, name)
            with open(path, "wb") as part:
                part.write(content)
            with self.subTest(name=name):
                done = run("info", "--library", path)
                self.assertFailsCleanly(done, reason)

    def test_the_file_checked_is_the_file_loaded(self):
        """Once checked, the library's path is made to name a FIFO: what loads is the file checked."""
        folder = self.copy_of_the_build()
        library = os.path.join(folder, "VELRAKDD.so")
        env = dict(os.environ, LD_PRELOAD=os.path.join(FIXTURES, "swap_at_load_preload.so"), VELRAK_SWAP_PATH=library)
        done = subprocess.run([os.path.join(folder, "ddhost"), "info", "--json", "--library", library],
                              capture_output=True, text=True, timeout=60, env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(json.loads(done.stdout)["component_count"], 1)
        self.assertTrue(stat.S_ISFIFO(os.stat(library).st_mode), "the path named a FIFO while the library loaded")

    def test_files_that_are_no_library(self):
        for name, content in (("empty.so", b""), ("text.so", b"not a library at all\n" * 10)):
            path = os.path.join(self.folder, name)
            with open(path, "wb") as f:
                f.write(content)
            with self.subTest(name=name):
                self.assertFailsCleanly(run("info", "--library", path), "cannot load")
        self.assertFailsCleanly(run("info", "--library", os.path.join(self.folder, "absent.so")), "no such file")
        loop = os.path.join(self.folder, "loop.so")
        os.symlink(loop, loop)
        self.assertFailsCleanly(run("info", "--library", loop), "its path is a loop of symbolic links")

    def test_a_name_without_a_folder_is_a_file_here(self):
        # The library lies beside the program and on the loader's search path, but a bare name names
        # the current folder's file.
        search = dict(os.environ, LD_LIBRARY_PATH=os.path.dirname(DDHOST))
        done = subprocess.run([DDHOST, "info", "--library", "VELRAKDD.so"], capture_output=True, text=True,
                              timeout=60, cwd=self.folder, env=search)
        self.assertFailsCleanly(done, "no such file")
        shutil.copy(self.library, os.path.join(self.folder, "VELRAKDD.so"))
        done = subprocess.run([DDHOST, "info", "--library", "VELRAKDD.so"], capture_output=True, text=True,
                              timeout=60, cwd=self.folder)
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_dictionaries_that_answer_wrongly(self):
        create = ("create", "CBrokenThing", "--json")
        both = (("classes", "--json"), create)
        # library, commands, what the one line must say
        cases = [("broken_null_table.so", both, "no class table"),
                 ("broken_no_record.so", both, "no dictionary"),
                 ("broken_fails.so", both, "tqvGetDictionary failed"),
                 ("broken_incomplete_entry.so", both, "incomplete"),
                 ("broken_throwing_load.so", both, "no registration (thrown while the library loaded)"),
                 ("broken_duplicate_entry.so", both, "twice"),
                 # the library's fault, not a misspelt name: status 1, not 2
                 ("broken_no_metaclass.so", both, "dictionary entry 0 (class id 0x40000002) has no metaclass"),
                 # its exception's code leaves with the library: taken apart before the unload
                 ("broken_own_exception.so", (create,), "the thing cannot be initialised"),
                 ("broken_nonzero_answer.so", (create,), "InitializeInstance of CBrokenThing answered 0x00000005"),
                 ("broken_null_class_name.so", both + (("classes",),), "has a class without a name"),
                 ("broken_null_member_name.so", both + (("classes",), create[:2]),
                  "has a member without a name (tag 0x58C00001)"),
                 ("broken_null_member_list.so", both + (("classes",), create[:2]), "has no member list"),
                 ("broken_shared_name.so", both, "two classes are named CBrokenThing"),
                 ("broken_shared_class_id.so", both, "two classes have the class id 0x40000002"),
                 ("broken_shared_guid.so", both, "two classes have the class GUID 12345678-1234-3234-0102-030405060708"),
                 ("broken_null_list_pointer.so", (create, create[:2]), "object 1 (CBrokenThing) has no member list"),
                 ("broken_null_factory.so", both + (("classes",),),
                  "dictionary entry 0 (CBrokenThing) has a metaclass without a factory"),
                 ("broken_bare_object.so", both + (("classes",), create[:2]),
                  "dictionary entry 0 (CBrokenThing) has a class that does not derive from CTqConfigured"),
                 ("broken_child_without_metaclass.so", (create, create[:2]),
                  "object 2 (class id 0x40000003) has no metaclass"),
                 ("broken_child_without_factory.so", (create, create[:2]),
                  "the metaclass of class id 0x40000005 has no factory to create its objects"),
                 ("broken_self_parent.so", both + (("classes",),),
                  "dictionary entry 0 (CBrokenThing) names a parent entry of class id 0x40000002, "
                  "but its metaclass's parent class id is 0x00000014"),
                 ("broken_null_parent.so", both + (("classes",),),
                  "dictionary entry 0 (CBrokenThing) names no parent entry, "
                  "but its metaclass's parent class id is 0x00000014"),
                 ("broken_other_class_made.so", (create, create[:2]),
                  "the factory of CBrokenThing (class id 0x40000002) made an object of class id 0x00000014"),
                 ("broken_shared_member_name.so", both + (("classes",), create[:2]), "has two members named Twice"),
                 # a class that no name can be given for is the library's fault, not the name's
                 ("broken_empty_class_name.so", both + (("classes",),),
                  "dictionary entry 0 (class id 0x40000002) has a class without a name"),
                 ("broken_no_component.so", (("info",), ("info", "--json")),
                  "tqvGetComponentInfoCount answered 0 components"),
                 ("broken_negative_components.so", (("info",), ("info", "--json")),
                  "tqvGetComponentInfoCount answered -5 components"),
                 ("broken_component_count_fails.so", (("info",), ("info", "--json")),
                  "tqvGetComponentInfoCount failed with 0x80004005"),
                 ("broken_throwing_load_controls.so", both,
                  r"no\nregistration\x1b[2J (thrown while the library loaded)"),
                 ("broken_signal.so", (create, create[:2]), "the object database signalled 0x6E6F7466")]
        for name, commands, reason in cases:
            for command in commands:
                with self.subTest(library=name, command=command):
                    done = run(*command, "--library", os.path.join(FIXTURES, name))
                    self.assertFailsCleanly(done, reason)
                    self.assertEqual(done.stdout, "")

    def test_libraries_that_misbehave_as_they_unload(self):
        for command in (("classes", "--json"), ("create", "CBrokenThing", "--json")):
            with self.subTest(command=command):
                # The output is written and flushed before the library is unloaded.
                done = run(*command, "--library", os.path.join(FIXTURES, "broken_exit_at_unload.so"))
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn("CBrokenThing", json.dumps(json.loads(done.stdout)))
                for name, text in (("broken_throwing_unload.so", "no unregistration"),
                                   ("broken_throwing_unload_controls.so", r"no\nunregistration\x1b[2J")):
                    done = run(*command, "--library", os.path.join(FIXTURES, name))
                    self.assertFailsCleanly(done, text + " (thrown while the library unloaded)")
                    # Written before the unload, the output stands.
                    self.assertIn("CBrokenThing", json.dumps(json.loads(done.stdout)))

    def test_names_and_texts_are_printed_escaped(self):
        """Class, member and display names and the component's name with control characters, quotes,
        backslashes and bytes that are not UTF-8: stdout is UTF-8 without control characters but the
        line ends, each item keeps its lines, and JSON parses, with such bytes as the text \\xNN."""
        library = os.path.join(FIXTURES, "broken_raw_names.so")
        name = b"CBroken\nThing\x1b[2J\xff"

        def output(*command):
            done = subprocess.run([DDHOST, *command, "--library", library], capture_output=True, timeout=60)
            self.assertEqual(done.returncode, 0, done.stderr)
            text = done.stdout.decode("utf-8")  # strict: raises for bytes that are not UTF-8
            self.assertEqual(unprintable(text), [])
            return text

        info = output("info").splitlines()
        self.assertEqual(len(info), 5, info)
        self.assertEqual(info[3], r'name: "Raw\n\u001b[2J\u007f\u009b"')
        self.assertEqual(json.loads(output("info", "--json"))["name"], "Raw\n\x1b[2J\x7f\x9b")

        member = r"Raw\tname\x7f\xc0\xaf\xc2\x9b"
        classes = output("classes").splitlines()
        self.assertEqual(classes, [r'0 CBroken\nThing\x1b[2J\xff "say \"hi\" \\ \x1b]0;x\x07\n\xed\xa0\x80" '
                                   "12345678-1234-3234-0102-030405060708 0x40000002 parent CTqConfigured 0x00000014",
                                   "    0xE0C10001 guid ObjectGuid flag 1", "    0xE0C10002 guid ClassGuid flag 1",
                                   "    0xE0C10003 guid ParentClassGuid flag 1", f"    0x58C00001 int32 {member} flag 0"])
        [thing] = json.loads(output("classes", "--json"))["classes"]
        self.assertEqual(thing["name"], "CBroken\nThing\x1b[2J\\xff")
        self.assertEqual(thing["display_name"], 'say "hi" \\ \x1b]0;x\x07\n\\xed\\xa0\\x80')
        self.assertEqual(thing["members"][3]["name"], "Raw\tname\x7f\\xc0\\xaf\x9b")

        created = output("create", os.fsdecode(name)).splitlines()
        self.assertEqual(len(created), 6, created)
        self.assertEqual(created[0], r"object 1: CBroken\nThing\x1b[2J\xff")
        self.assertEqual(created[5], f"  {member} = 7")
        [obj] = json.loads(output("create", os.fsdecode(name), "--json"))["objects"]
        self.assertEqual(obj["class"], thing["name"])
        self.assertEqual(obj["members"][thing["members"][3]["name"]], 7)

    def test_a_failure_at_every_allocation_prints_no_output(self):
        """Once a dictionary has loaded, each allocation of what follows fails in turn: of a graph's
        creation and printing, or of the load of a library needed beside the dictionary. Every run
        ends with status 1, one line and nothing on stdout, and leaves no library's file open that the
        run without a failure does not leave open."""
        preload = os.path.join(FIXTURES, "fail_allocation_preload.so")
        chain = os.path.join(FIXTURES, "origin", "needs_origin_chain.so")

        def graph_made(out, _):
            self.assertEqual(len(json.loads(out)["objects"]), 14)

        def dictionary_read_and_all_closed(out, left_open):
            self.assertEqual(json.loads(out)["name"], self.DICTIONARY_NEEDED)
            self.assertEqual(left_open, set())

        # the command, at least how many allocations follow the dictionary's load, and the check of
        # the run without a failure (its stdout, and the library files it leaves open)
        cases = [(("create", "CVELRAKPXI7317BaseCapabilities", "--json"), 1000, graph_made),
                 # The dictionary it needs through needs_origin_dot.so loads first: the allocations
                 # of the load of needs_origin_dot.so, then of its own, fail.
                 (("info", "--json", "--library", chain), 10, dictionary_read_and_all_closed)]
        for n_case, (command, at_least, check_whole) in enumerate(cases):
            with self.subTest(command=command):
                folder = os.path.join(self.folder, str(n_case))
                os.mkdir(folder)

                def with_failure(n, count_file=None):
                    open_files = os.path.join(folder, f"open{n}")
                    env = dict(os.environ, LD_PRELOAD=preload, VELRAK_FAIL_ALLOCATION=str(n),
                               VELRAK_OPEN_FILES_FILE=open_files)
                    if count_file:
                        env["VELRAK_ALLOCATIONS_FILE"] = count_file
                    done = run(*command, env=env)
                    with open(open_files) as f:
                        return done, {line for line in f.read().splitlines() if line.endswith(".so")}

                counted = os.path.join(folder, "allocations")
                whole, left_open = with_failure(1 << 62, counted)
                self.assertEqual(whole.returncode, 0, whole.stderr)
                check_whole(whole.stdout, left_open)
                with open(counted) as f:
                    allocations = int(f.read())
                self.assertGreater(allocations, at_least)
                with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 4) as pool:
                    runs = list(pool.map(with_failure, range(1, allocations + 1)))
                wrong = [(n, done.returncode, done.stdout[:60], done.stderr[:200], sorted(files - left_open))
                         for n, (done, files) in enumerate(runs, 1)
                         if done.returncode != 1 or done.stdout or len(done.stderr.strip().splitlines()) != 1
                         or files - left_open]
                self.assertEqual(wrong[:5], [], f"{len(wrong)} of {allocations} failures ended otherwise")

    def copy_of_the_build(self):
        """The host program and the libraries beside it, in a folder of their own; its path."""
        folder = tempfile.mkdtemp(dir=self.folder)
        here = os.path.dirname(DDHOST)
        for name in os.listdir(here):
            if name == "ddhost" or name.endswith(".so"):
                shutil.copy(os.path.join(here, name), folder)
        return folder

    @staticmethod
    def cut_short(path, keep=4096):
        with open(path, "rb") as whole:
            data = whole.read(keep)
        with open(path, "wb") as part:
            part.write(data)

    @staticmethod
    def fifo(path):
        os.remove(path)
        os.mkfifo(path)

    def test_children_get_guids_of_their_own_whatever_the_rpc_library_does(self):
        """Missing, answering a failure, cut short, or a FIFO: the RPC library counts as missing or
        failing, and the system's generator gives every child a new GUID."""
        setups = {"missing": os.remove,
                  "answering 1775": lambda rpc: shutil.copy(os.path.join(os.path.dirname(rpc), "rpc_fails.so"), rpc),
                  "cut short": self.cut_short,
                  "a FIFO": self.fifo}
        for what, setup in setups.items():
            with self.subTest(qvrpc=what):
                folder = self.copy_of_the_build()
                setup(os.path.join(folder, "qvrpc.so"))
                done = subprocess.run([os.path.join(folder, "ddhost"), "create", "CVELRAKPXI7317", "--json"],
                                      capture_output=True, text=True, timeout=120)
                self.assertEqual(done.returncode, 0, done.stderr)
                children = [o["object_guid"] for o in json.loads(done.stdout)["objects"][1:]]
                self.assertEqual(len(children), 20)
                self.assertNotIn("00000000-0000-0000-0000-000000000000", children)
                self.assertEqual(len(set(children)), len(children), "two children share a GUID")

    def test_libraries_beside_the_library_are_checked_as_it_is(self):
        for name in ("ZORVINDD.so", "winshim.so"):
            for what, spoil, reason in (("cut short", self.cut_short, "it is cut short"),
                                        ("a FIFO", self.fifo, "not a regular file")):
                with self.subTest(library=name, what=what):
                    folder = self.copy_of_the_build()
                    spoil(os.path.join(folder, name))
                    done = subprocess.run([os.path.join(folder, "ddhost"), "info"], capture_output=True, text=True,
                                          timeout=60)
                    self.assertFailsCleanly(done, f"the library {os.path.join(folder, name)} it needs: {reason}")
                    self.assertEqual(done.stdout, "")

    DICTIONARY_NEEDED = "Schaltw\u00f6rterbuch \u2713"  # the name of the dictionary they need
    DECOY_NAME = ""  # the name of the decoy of the same file name (origin/parts/decoy/)

    @staticmethod
    def plain_dlopen_maps(library, cwd=None):
        """The files that a plain dlopen of the path, in a process of its own, maps, or None where it
        fails (a name without a folder taken as the program takes it: a file in the current folder)."""
        if "/" not in library:
            library = "./" + library
        script = ("import ctypes, sys; ctypes.CDLL(sys.argv[1]); "
                  "print('\\n'.join(f[5] for f in (l.rstrip('\\n').split(None, 5) for l in open('/proc/self/maps')) "
                  "if len(f) == 6))")
        done = subprocess.run([sys.executable, "-c", script, library], stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=60, cwd=cwd)
        return set(done.stdout.splitlines()) if done.returncode == 0 else None

    @classmethod
    def plain_dlopen_loads(cls, library, cwd=None):
        return cls.plain_dlopen_maps(library, cwd) is not None

    def assertLoadsAsDlopenDoes(self, done, library, cwd=None, decoys=()):
        """The host program loaded the library where a plain dlopen does, with the same dictionary (the
        real one or a decoy), and failed with one line where that fails."""
        mapped = self.plain_dlopen_maps(library, cwd)
        if mapped is not None:
            self.assertEqual(done.returncode, 0, done.stderr)
            decoy = any(os.path.realpath(path) in mapped for path in decoys)
            self.assertEqual(json.loads(done.stdout)["name"], self.DECOY_NAME if decoy else self.DICTIONARY_NEEDED)
        else:
            self.assertFailsCleanly(done, "cannot load")

    def lay_out(self, files):
        """The files under the test's folder: each relative path a part of origin/parts/ (by its file
        name), the real dictionary ("real"), its decoy ("decoy") or the dictionary named 0 ("zero"), a
        folder ("folder"), a file that is
        no library ("text"), or a symbolic link ("link", target). Answers the decoys' paths."""
        parts = os.path.join(FIXTURES, "origin", "parts")
        sources = {"real": os.path.join(FIXTURES, "origin", "lib", "origin_dictionary.so"),
                   "decoy": os.path.join(parts, "decoy", "origin_dictionary.so"),
                   "zero": os.path.join(FIXTURES, "zero", "0")}
        decoys = []
        for relative, what in files.items():
            path = os.path.join(self.folder, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if isinstance(what, tuple):
                os.symlink(what[1], path)
            elif what == "folder":
                os.makedirs(path)
            elif what == "text":
                with open(path, "w") as text:
                    text.write("no library\n")
            else:
                shutil.copy(sources.get(what, os.path.join(parts, what)), path)
                if what == "decoy":
                    decoys.append(path)
        return decoys

    def test_what_a_library_needs_from_folders_its_run_path_names_by_origin(self):
        """$ORIGIN is the folder of the path the library is loaded by, symbolic links as they stand, as
        the loader reads it: the library loads where a plain dlopen of that path loads it, with the
        same dictionary, and fails with one line where that fails. Where the host cannot load it as
        the loader would (libraries that need each other, an empty run-path entry before a folder
        named by $ORIGIN, $LIB), a library that a plain dlopen loads is refused with one line."""
        origin = os.path.join(FIXTURES, "origin")
        linked_folder = os.path.join(self.folder, "linked_bin")
        os.symlink(os.path.join(origin, "bin"), linked_folder)
        linked_file = os.path.join(self.folder, "linked.so")
        os.symlink(os.path.join(origin, "needs_origin_sub.so"), linked_file)
        two = "needs_origin_two.so"  # $ORIGIN/first:$ORIGIN/lib, the real dictionary in lib
        # library, current folder, whether a plain dlopen loads it, why the host refuses it (or None:
        # as dlopen does), the files laid out for it
        cases = [(os.path.join(origin, "needs_origin_sub.so"), None, True, None, {}),        # $ORIGIN/lib
                 (os.path.join(origin, "lib", "needs_origin_dot.so"), None, True, None, {}),  # $ORIGIN/.
                 (os.path.join(origin, "bin", "needs_origin_parent.so"), None, True, None, {}),  # $ORIGIN/../lib
                 (os.path.join(origin, "needs_origin_braced.so"), None, True, None, {}),  # /no/such/folder:${ORIGIN}/lib/
                 (os.path.join(origin, "needs_origin_rpath.so"), None, True, None, {}),   # a DT_RPATH of $ORIGIN/lib
                 ("needs_origin_sub.so", origin, True, None, {}),                         # a name in the current folder
                 (os.path.join(linked_folder, "needs_origin_parent.so"), None, True, None, {}),  # a linked folder
                 (linked_file, None, False, None, {}),                                    # a link elsewhere
                 # The name ends before a character that is no letter, digit or '_'.
                 ("dash/needs_origin_dash.so", None, True, None,                          # $ORIGIN-lib
                  {"dash/needs_origin_dash.so": "needs_origin_dash.so", "dash-lib/origin_dictionary.so": "real"}),
                 ("word/needs_origin_word.so", None, True, None,                          # $ORIGINX:$ORIGIN_x:$ORIGIN.d
                  {"word/needs_origin_word.so": "needs_origin_word.so", "word.d/origin_dictionary.so": "real",
                   "word_x/origin_dictionary.so": "decoy", "wordX/origin_dictionary.so": "decoy"}),
                 ("word2/needs_origin_word.so", "word2", True, None,                      # $ORIGIN_x of the current folder
                  {"word2/needs_origin_word.so": "needs_origin_word.so", "word2.d/origin_dictionary.so": "real",
                   "word2/$ORIGIN_x/origin_dictionary.so": "decoy"}),
                 ("lib_token/needs_origin_lib_token.so", None, True, "$LIB",              # $ORIGIN/$LIB:$ORIGIN/lib
                  {"lib_token/needs_origin_lib_token.so": "needs_origin_lib_token.so",
                   "lib_token/lib/origin_dictionary.so": "real",
                   "lib_token/lib/x86_64-linux-gnu/origin_dictionary.so": "decoy",
                   "lib_token/lib/i386-linux-gnu/origin_dictionary.so": "decoy",
                   "lib_token/lib64/origin_dictionary.so": "decoy"}),
                 # Libraries that need each other, and two that need one library.
                 ("cycle/needs_origin_cycle.so", None, True, "need each other",
                  {"cycle/needs_origin_cycle.so": "needs_origin_cycle.so", "cycle/lib/libvcyca.so": "libvcyca.so",
                   "cycle/lib/libvcycb.so": "libvcycb.so", "cycle/lib/origin_dictionary.so": "real"}),
                 ("diamond/needs_origin_diamond.so", None, True, None,
                  {"diamond/needs_origin_diamond.so": "needs_origin_diamond.so", "diamond/lib/libvdiab.so": "libvdiab.so",
                   "diamond/lib/libvdiac.so": "libvdiac.so", "diamond/lib/libvdiad.so": "libvdiad.so",
                   "diamond/lib/origin_dictionary.so": "real"}),
                 # What stands in the first folder: the loader's search ends there, or goes on.
                 ("loop/" + two, None, False, None, {"loop/" + two: two, "loop/lib/origin_dictionary.so": "real",
                                                     "loop/first/origin_dictionary.so": ("link", "origin_dictionary.so")}),
                 ("not_folder/" + two, None, False, None,
                  {"not_folder/" + two: two, "not_folder/lib/origin_dictionary.so": "real", "not_folder/first/file": "text",
                   "not_folder/first/origin_dictionary.so": ("link", "file/origin_dictionary.so")}),
                 ("a_folder/" + two, None, False, None, {"a_folder/" + two: two, "a_folder/lib/origin_dictionary.so": "real",
                                                         "a_folder/first/origin_dictionary.so": "folder"}),
                 ("no_library/" + two, None, False, None,
                  {"no_library/" + two: two, "no_library/lib/origin_dictionary.so": "real",
                   "no_library/first/origin_dictionary.so": "text"}),
                 ("dangling/" + two, None, True, None,
                  {"dangling/" + two: two, "dangling/lib/origin_dictionary.so": "real",
                   "dangling/first/origin_dictionary.so": ("link", "nowhere")}),
                 ("first_a_file/" + two, None, True, None, {"first_a_file/" + two: two, "first_a_file/first": "text",
                                                            "first_a_file/lib/origin_dictionary.so": "real"}),
                 ("first_a_loop/" + two, None, True, None,
                  {"first_a_loop/" + two: two, "first_a_loop/first": ("link", "first"),
                   "first_a_loop/lib/origin_dictionary.so": "real"}),
                 ("decoy_first/" + two, None, True, None,
                  {"decoy_first/" + two: two, "decoy_first/lib/origin_dictionary.so": "real",
                   "decoy_first/first/origin_dictionary.so": "decoy"}),
                 # Subfolders that the loader searches before a folder: a copy there is refused, a copy
                 # in another subfolder is not the loader's.
                 ("hwcaps/" + two, None, True, "from a subfolder",
                  {"hwcaps/" + two: two, "hwcaps/lib/origin_dictionary.so": "real",
                   "hwcaps/lib/glibc-hwcaps/x86-64-v2/origin_dictionary.so": "decoy"}),
                 ("tls/" + two, None, True, "from a subfolder",
                  {"tls/" + two: two, "tls/lib/origin_dictionary.so": "real",
                   "tls/lib/tls/origin_dictionary.so": "decoy"}),
                 ("other_sub/" + two, None, True, None,
                  {"other_sub/" + two: two, "other_sub/lib/origin_dictionary.so": "real",
                   "other_sub/lib/sub/origin_dictionary.so": "decoy"}),
                 # Empty run-path entries: the current folder.
                 ("empty_first/needs_origin_empty_first.so", "empty_first/here", True, "empty entry",
                  {"empty_first/needs_origin_empty_first.so": "needs_origin_empty_first.so",
                   "empty_first/lib/origin_dictionary.so": "real", "empty_first/here/origin_dictionary.so": "decoy"}),
                 ("empty_between/needs_origin_empty_between.so", "empty_between/here", True, "empty entry",
                  {"empty_between/needs_origin_empty_between.so": "needs_origin_empty_between.so",
                   "empty_between/lib/origin_dictionary.so": "real", "empty_between/here/origin_dictionary.so": "decoy"}),
                 ("empty_last/needs_origin_empty_last.so", "empty_last/here", True, None,  # nothing of $ORIGIN after it
                  {"empty_last/needs_origin_empty_last.so": "needs_origin_empty_last.so",
                   "empty_last/here/origin_dictionary.so": "decoy"}),
                 # A DT_RPATH serves a library that has no run path of its own; a DT_RUNPATH does not.
                 ("inherit/needs_origin_inherit.so", None, True, None,
                  {"inherit/needs_origin_inherit.so": "needs_origin_inherit.so", "inherit/lib/libvmid.so": "libvmid.so",
                   "inherit/lib/origin_dictionary.so": "real"}),
                 ("runpath_mid/needs_origin_runpath_mid.so", None, False, None,
                  {"runpath_mid/needs_origin_runpath_mid.so": "needs_origin_runpath_mid.so",
                   "runpath_mid/lib/libvmid.so": "libvmid.so", "runpath_mid/lib/origin_dictionary.so": "real"}),
                 # A DT_RPATH of $ORIGIN serves a library found elsewhere that needs 0: the one beside it,
                 # never the host's standard input (a library here).
                 ("zero_alone/needs_origin_zero_inherit.so", None, False, None,
                  {"zero_alone/needs_origin_zero_inherit.so": "needs_origin_zero_inherit.so"}),
                 ("zero_beside/needs_origin_zero_inherit.so", None, True, None,
                  {"zero_beside/needs_origin_zero_inherit.so": "needs_origin_zero_inherit.so", "zero_beside/0": "zero"})]
        stdin = os.path.join(origin, "parts", "decoy", "origin_dictionary.so")
        for library, cwd, loads, refused, files in cases:
            with self.subTest(library=library, cwd=cwd):
                decoys = self.lay_out(files)
                if files:
                    library = os.path.join(self.folder, library)
                    cwd = os.path.join(self.folder, cwd) if cwd else None
                self.assertEqual(self.plain_dlopen_loads(library, cwd), loads, "the fixture is not what it should be")
                with open(stdin, "rb") as library_file:
                    done = subprocess.run([DDHOST, "info", "--json", "--library", library], capture_output=True,
                                          text=True, timeout=60, cwd=cwd, stdin=library_file)
                if refused is None:
                    self.assertLoadsAsDlopenDoes(done, library, cwd, decoys)
                else:
                    self.assertFailsCleanly(done, refused)

    def run_with_stdin(self, library, stdin):
        """The program run on the library with a standard input that is a pipe nobody writes to, or a
        library's file; it must end by itself."""
        command = [DDHOST, "info", "--json", "--library", library]
        if stdin == "a silent pipe":
            reader, writer = os.pipe()
            try:
                with subprocess.Popen(command, stdin=reader, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                      text=True) as process:
                    os.close(reader)
                    reader = None
                    try:
                        out, err = process.communicate(timeout=60)
                    except subprocess.TimeoutExpired:
                        process.kill()
                        self.fail("the program waited on its standard input")
                return subprocess.CompletedProcess(command, process.returncode, out, err)
            finally:
                os.close(writer)
                if reader is not None:
                    os.close(reader)
        with open(self.library, "rb") as library_file:
            return subprocess.run(command, stdin=library_file, capture_output=True, text=True, timeout=60)

    @staticmethod
    def number(data, at, width=8):
        return int.from_bytes(data[at:at + width], "little")

    @classmethod
    def loads_and_dynamic_entries(cls, data):
        """The 64-bit ELF file's loaded segments (file offset, address, file size) and, by tag, where
        the entries of its dynamic section stand in the file."""
        table, size, count = (cls.number(data, at, width) for at, width in ((0x20, 8), (0x36, 2), (0x38, 2)))
        loads, entries, dynamic, length = [], {}, 0, 0
        for header in (table + i * size for i in range(count)):
            kind = cls.number(data, header, 4)
            if kind == 1:  # PT_LOAD
                loads.append(tuple(cls.number(data, header + at) for at in (8, 16, 32)))
            elif kind == 2:  # PT_DYNAMIC
                dynamic, length = cls.number(data, header + 8), cls.number(data, header + 32)
        for at in range(dynamic, dynamic + length, 16):
            if cls.number(data, at) == 0:  # DT_NULL
                break
            entries.setdefault(cls.number(data, at), []).append(at)
        return loads, entries

    def test_a_library_needed_as_0_is_never_the_programs_standard_input(self):
        """Under a run path of $ORIGIN, the loader would look for a library named 0 among the host's
        own descriptors: it is the file beside the library or nothing, never standard input. The names
        are read as the loader reads them, whatever DT_STRSZ says; one that cannot be read whole
        refuses the library with one line."""
        fixture = os.path.join(FIXTURES, "zero", "needs_zero.so")
        with open(fixture, "rb") as f:
            built = f.read()
        loads, entries = self.loads_and_dynamic_entries(built)
        NEEDED, STRTAB, STRSZ, DEBUG, RUNPATH = 1, 5, 10, 21, 29
        strings = self.number(built, entries[STRTAB][0] + 8)
        offset, address, length = next(load for load in loads if load[1] <= strings < load[1] + load[2])
        first_needed = offset + strings - address + self.number(built, entries[NEEDED][0] + 8)
        self.assertEqual(built[first_needed:first_needed + 2], b"0\0", "the first name it needs is 0")

        def put(data, tag, number, at=8):
            """The first entry of the tag given `number` for its value (or, at 0, for its tag)."""
            data[entries[tag][0] + at:entries[tag][0] + at + 8] = number.to_bytes(8, "little")

        def unended(data):
            # The first needed name made the last bytes of the table's segment, with no zero after them.
            data[offset + length - 4:offset + length] = b"zzzz"
            put(data, NEEDED, address + length - 4 - strings)

        beyond = "lies beyond the loaded segment that holds its string table"
        patches = {"as built": None,
                   "DT_STRSZ made DT_DEBUG": lambda data: put(data, STRSZ, DEBUG, at=0),
                   "a DT_STRSZ of 1": lambda data: put(data, STRSZ, 1),
                   "a DT_NEEDED beyond the table's segment": lambda data: put(data, NEEDED, 1 << 32),
                   "a DT_RUNPATH beyond the table's segment": lambda data: put(data, RUNPATH, 1 << 32),
                   "DT_STRTAB outside every PT_LOAD": lambda data: put(
                       data, STRTAB, max(start + size for _, start, size in loads) + 0x100000),
                   "a needed name without its terminating zero": unended}
        needs_0 = "it needs 0, which the loader would look for among the host's own descriptors (/proc/self/fd/0)"
        # what was patched, whether 0 stands beside it, and whether a plain dlopen loads it (which the
        # program must then do too) or the reason it is refused for
        cases = [("as built", True, True), ("as built", False, False),
                 ("DT_STRSZ made DT_DEBUG", True, True), ("DT_STRSZ made DT_DEBUG", False, needs_0),
                 ("a DT_STRSZ of 1", True, True), ("a DT_STRSZ of 1", False, needs_0)]
        cases += [(what, beside, reason) for beside in (True, False) for what, reason in (
            ("a DT_NEEDED beyond the table's segment", "the name of a library it needs " + beyond),
            ("a DT_RUNPATH beyond the table's segment", "its run path " + beyond),
            ("DT_STRTAB outside every PT_LOAD", "its string table lies outside every loaded segment"),
            ("a needed name without its terminating zero",
             "the name of a library it needs does not end within the loaded segment that holds its string table"))]
        for n, (what, beside, expected) in enumerate(cases):
            folder = os.path.join(self.folder, str(n))
            os.mkdir(folder)
            library = os.path.join(folder, "needs_zero.so")
            data = bytearray(built)
            if patches[what]:
                patches[what](data)
            with open(library, "wb") as f:
                f.write(data)
            if beside:
                shutil.copy(os.path.join(FIXTURES, "zero", "0"), folder)
            if isinstance(expected, bool):
                self.assertEqual(self.plain_dlopen_loads(library), expected, f"{what}, beside 0: {beside}")
            for stdin in ("a silent pipe", "a library"):
                with self.subTest(what=what, beside=beside, stdin=stdin):
                    done = self.run_with_stdin(library, stdin)
                    if isinstance(expected, bool):
                        self.assertLoadsAsDlopenDoes(done, library)
                    else:
                        self.assertFailsCleanly(done, f"cannot load {library}: {expected}")
                        self.assertEqual(done.stdout, "")

    def test_a_program_whose_folder_cannot_be_found_loads_no_library_of_the_current_folder(self):
        """From a folder whose path is too long for the system to report the program's path, the
        program says so, and loads neither a library of the current folder in its place, nor any
        other; a library that is given still loads."""
        here = os.open(self.folder, os.O_RDONLY)
        try:
            for _ in range(24):  # 24 folders of 200 bytes: over 4096 bytes
                os.mkdir("d" * 200, dir_fd=here)
                deeper = os.open("d" * 200, os.O_RDONLY, dir_fd=here)
                os.close(here)
                here = deeper
            os.mkdir("build", dir_fd=here)
            build = os.open("build", os.O_RDONLY, dir_fd=here)
            try:
                source = os.path.dirname(DDHOST)
                for name in os.listdir(source):
                    if name == "ddhost" or name.endswith(".so"):
                        self.copy_into(os.path.join(source, name), name, build)
            finally:
                os.close(build)
            # The decoy: a dictionary that loads, in the current folder.
            self.copy_into(os.path.join(FIXTURES, "broken_non_ascii_name.so"), "VELRAKDD.so", here)

            def run_here(*args):
                return subprocess.run(["build/ddhost", *args], capture_output=True, text=True, timeout=60,
                                      preexec_fn=lambda: os.fchdir(here))

            done = run_here("info", "--json")
            self.assertFailsCleanly(done, "cannot find the program's own folder")
            self.assertEqual(done.stdout, "")
            done = run_here("info", "--json", "--library", "build/VELRAKDD.so")
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(json.loads(done.stdout)["name"], "")
        finally:
            os.close(here)

    @staticmethod
    def copy_into(source, name, folder):
        """The file copied to `name` in the open folder `folder`, executable."""
        with open(source, "rb") as original:
            data = original.read()
        with os.fdopen(os.open(name, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o755, dir_fd=folder), "wb") as copy:
            copy.write(data)

    def test_output_that_cannot_be_written(self):
        with open("/dev/full", "w") as full:
            done = subprocess.run([DDHOST, "classes"], stdout=full, stderr=subprocess.PIPE, text=True, timeout=60)
        self.assertFailsCleanly(done, "could not be written")
        # A reader that stops early: the same, not a broken pipe's signal.
        with subprocess.Popen([DDHOST, "classes"], stdout=subprocess.PIPE, stderr=subprocess.PIPE) as reader:
            reader.stdout.read(100)
            reader.stdout.close()
            self.assertEqual(reader.wait(timeout=60), 1)
            self.assertIn("could not be written", reader.stderr.read().decode())


if __name__ == "__main__":
    DDHOST = os.path.abspath(sys.argv.pop(1))
    FIXTURES = os.path.abspath(sys.argv.pop(1))
    unittest.main()
