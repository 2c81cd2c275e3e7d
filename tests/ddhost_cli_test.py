"""The host program's interface, as scripts use it: JSON shapes, value spellings and bad arguments."""
import json
import subprocess
import sys
import unittest

DDHOST = None


def run(*args):
    return subprocess.run([DDHOST, *args], capture_output=True, text=True, timeout=120)


def run_json(*args):
    done = run(*args, "--json")
    if done.returncode != 0:
        raise AssertionError(f"ddhost {' '.join(args)} failed: {done.stderr}")
    return json.loads(done.stdout)


class Info(unittest.TestCase):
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


class Classes(unittest.TestCase):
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

    def test_count_tags_and_flag_are_passed_on(self):
        out = run_json("create", "CVELRAKTopoFilePossibility", "--count", "2", "--tags", "0xE2C083F0,1", "--flag", "1")
        self.assertEqual(out["objects"][0]["members"]["NumberOfBanks"], 1)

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
            ("create", "CVELRAKTopoFilePossibility", "--json", "--extra"),
            ("frobnicate",),
            (),
        ]
        for args in cases:
            with self.subTest(args=args):
                done = run(*args)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertEqual(done.stdout, "")
                self.assertEqual(len(done.stderr.strip().splitlines()), 1, done.stderr)


if __name__ == "__main__":
    DDHOST = sys.argv.pop(1)
    unittest.main()
