// The catalogue as it was verified: what every class is (its identity and member list) and what its
// initialisation makes, for count 0 and for count -1, compared with the committed record
// (tests/catalogue_record.txt, written and explained by scripts/catalogue-record.py). The record is
// the host program's text, laid out in blocks; this test builds the same text in-process with the
// host kit's renderers and names every member whose value differs.
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include "tests/test_support.h"

namespace velrak_test {
namespace {

constexpr const char* kRecordFile = "tests/catalogue_record.txt";

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool Digits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// A line of the host program's text with the object's own GUID, when it is not null, masked as
// "fresh", as the record script masks it: children get new ones every run. The GUID ends an
// object's identity line and stands quoted in its ObjectGuid member.
std::string Masked(std::string line) {
  static const std::string kNull = "00000000-0000-0000-0000-000000000000";
  static const std::string kMember = "  ObjectGuid = \"";
  static const std::string kAfter = ", object GUID ";
  std::size_t at = std::string::npos;
  if (StartsWith(line, kMember) && line.size() == kMember.size() + kNull.size() + 1 && line.back() == '"') {
    at = kMember.size();
  } else if (StartsWith(line, "  class GUID ") && line.size() > kAfter.size() + kNull.size() &&
             line.compare(line.size() - kNull.size() - kAfter.size(), kAfter.size(), kAfter) == 0) {
    at = line.size() - kNull.size();
  }
  if (at != std::string::npos && line.compare(at, kNull.size(), kNull) != 0)
    line.replace(at, kNull.size(), "fresh");
  return line;
}

// --- a class's block: the class as `ddhost classes` prints it, then each count's objects as
// `ddhost create CLASS` prints them, every object under a header line that names class and count.

void AddCount(std::vector<std::string>& block, const std::string& name, int count,
              const std::vector<std::string>& lines) {
  const std::string prefix = name + " count " + std::to_string(count);
  std::size_t objects = 0;
  for (const std::string& line : lines) objects += StartsWith(line, "object ") ? 1 : 0;
  block.push_back(prefix + ": " + std::to_string(objects) + (objects == 1 ? " object" : " objects"));
  for (const std::string& line : lines)
    block.push_back(StartsWith(line, "object ") ? prefix + " " + line : line);
}

std::vector<std::string> ObjectsMade(const hostkit::DictionaryClass& found, std::int32_t count) {
  std::vector<std::string> lines =
      Lines(hostkit::CreationText(hostkit::CreateAndInitialize(*found.entry, 0, count, nullptr)));
  for (std::string& line : lines) line = Masked(std::move(line));
  return lines;
}

std::vector<std::string> BuiltBlock(const hostkit::DictionaryClass& found) {
  std::vector<std::string> block = Lines(hostkit::ClassText(found));
  block.front() = "class " + block.front();
  const std::vector<std::string> whole = ObjectsMade(found, 0);
  const std::vector<std::string> bare = ObjectsMade(found, -1);
  AddCount(block, found.name, 0, whole);
  if (bare == whole) {
    block.push_back(found.name + " count -1: as count 0");
  } else {
    AddCount(block, found.name, -1, bare);
  }
  return block;
}

// --- reading blocks back: a part per header line (the class, each count, each object) with its
// value and its member lines, keyed so that two records can be compared member by member.

using Keyed = std::vector<std::pair<std::string, std::string>>;

struct Part {
  std::string label;
  std::string value;
  Keyed members;
};

struct ClassBlock {
  std::string name;
  std::vector<Part> parts;
};

// Pairs whose key stands more than once are told apart by their place: "name (2)".
Keyed KeyedByPlace(const Keyed& pairs) {
  Keyed keyed;
  std::map<std::string, int> seen;
  for (const auto& [key, value] : pairs) {
    const int place = ++seen[key];
    keyed.emplace_back(place == 1 ? key : key + " (" + std::to_string(place) + ")", value);
  }
  return keyed;
}

// Class blocks of record lines, the "#" preamble left out; throws std::runtime_error naming
// "where:LINE" of the first line out of its shape, or a class given twice.
std::vector<ClassBlock> ReadBlocks(const std::vector<std::string>& lines, const std::string& where) {
  std::size_t at = 0;
  // The next line, which must fit; otherwise the line (or the end) is named with what was expected.
  auto take = [&](const std::string& what, auto fits) -> const std::string& {
    if (at >= lines.size()) throw std::runtime_error(where + ": ends where " + what + " should follow");
    if (!fits(lines[at]))
      throw std::runtime_error(where + ":" + std::to_string(at + 1) + ": " + what + " expected, not '" +
                               lines[at] + "'");
    return lines[at++];
  };
  while (at < lines.size() && StartsWith(lines[at], "#")) ++at;
  std::vector<ClassBlock> blocks;
  std::map<std::string, std::size_t> firstLine;
  while (at < lines.size()) {
    const std::size_t start = at;
    std::string name;
    const std::string& head = take("a class line ('class INDEX NAME ...')", [&](const std::string& line) {
      const std::size_t index = line.find(' ', 6);
      const std::size_t rest = index == std::string::npos ? index : line.find(' ', index + 1);
      if (!StartsWith(line, "class ") || rest == std::string::npos || rest + 1 >= line.size()) return false;
      name = line.substr(index + 1, rest - index - 1);
      return Digits(line.substr(6, index - 6)) && !name.empty();
    });
    if (const auto [first, fresh] = firstLine.emplace(name, start + 1); !fresh)
      throw std::runtime_error(where + ":" + std::to_string(start + 1) + ": class " + name +
                               " is given twice (first at line " + std::to_string(first->second) + ")");
    ClassBlock block{name, {{"class", head.substr(6), {}}}};
    while (at < lines.size() && StartsWith(lines[at], "    ")) {
      const std::string& member =
          take("a member line ('    TAG TYPE NAME flag F')", [](const std::string& line) {
            return line.size() > 15 && line.compare(4, 2, "0x") == 0 &&
                   line.find_first_not_of("0123456789ABCDEF", 6) == 14 && line[14] == ' ';
          });
      block.parts[0].members.emplace_back(member.substr(4, 10), member.substr(15));
    }
    block.parts[0].members = KeyedByPlace(block.parts[0].members);
    for (const int count : {0, -1}) {
      const std::string prefix = name + " count " + std::to_string(count);
      std::size_t objects = 0;
      const std::string& header = take("'" + prefix + ": N objects'", [&](const std::string& line) {
        if (!StartsWith(line, prefix + ": ")) return false;
        const std::string value = line.substr(prefix.size() + 2);
        const std::size_t space = value.find(' ');
        if (value == "as count 0") return count != 0;
        const std::string number = value.substr(0, space);
        if (space == std::string::npos || !Digits(number) || number.size() > 9 ||
            (value.substr(space) != " object" && value.substr(space) != " objects"))
          return false;
        objects = std::stoul(number);
        return true;
      });
      block.parts.push_back({"count " + std::to_string(count), header.substr(prefix.size() + 2), {}});
      for (std::size_t i = 0; i < objects; ++i) {
        std::string label;
        take("'" + prefix + " object ID: CLASS'", [&](const std::string& line) {
          const std::size_t colon = line.find(": ", prefix.size() + 8);
          if (!StartsWith(line, prefix + " object ") || colon == std::string::npos) return false;
          const std::string id = line.substr(prefix.size() + 8, colon - prefix.size() - 8);
          const std::string objectClass = line.substr(colon + 2);
          label = "count " + std::to_string(count) + ", object " + id + " (" + objectClass + ")";
          return Digits(id) && !objectClass.empty() && objectClass.find(' ') == std::string::npos;
        });
        const std::string& identity = take(
            "the object's GUIDs ('  class GUID ...')",
            [](const std::string& line) { return StartsWith(line, "  class GUID ") && line.size() > 13; });
        Part part{label, identity.substr(2), {}};
        while (at < lines.size() && StartsWith(lines[at], "  ") && !StartsWith(lines[at], "    ")) {
          const std::string& member = take("a member line ('  NAME = VALUE')", [](const std::string& line) {
            const std::size_t equals = line.find(" = ", 3);
            return line[2] != ' ' && equals != std::string::npos && equals + 3 < line.size();
          });
          const std::size_t equals = member.find(" = ", 3);
          part.members.emplace_back(member.substr(2, equals - 2), member.substr(equals + 3));
        }
        part.members = KeyedByPlace(part.members);
        block.parts.push_back(std::move(part));
      }
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// --- comparison, in the record script's words: each line names the class, the part (count,
// object) and the member, with the recorded and the built value.

// Lines that say how two keyed lists differ: a value changed, a key missing or extra, or the keys in
// another order. `where` names the list's owner (nothing for the classes themselves).
void Compare(const std::string& where, const Keyed& recorded, const Keyed& built, const std::string& what,
             const std::string& things, std::vector<std::string>& problems) {
  const std::map<std::string, std::string> theirs(recorded.begin(), recorded.end());
  const std::map<std::string, std::string> ours(built.begin(), built.end());
  auto named = [&](const std::string& key) { return where.empty() ? key : where + ", " + what + key; };
  auto shown = [](const std::string& value) { return value.empty() ? std::string() : " (" + value + ")"; };
  for (const auto& [key, value] : built) {
    const auto old = theirs.find(key);
    if (old == theirs.end()) {
      problems.push_back(named(key) + ": in the build, not in the record" + shown(value));
    } else if (old->second != value) {
      problems.push_back(named(key) + ": recorded " + old->second + ", built " + value);
    }
  }
  for (const auto& [key, value] : recorded) {
    if (ours.count(key) == 0)
      problems.push_back(named(key) + ": in the record, not in the build" + shown(value));
  }
  std::vector<std::string> theirOrder, ourOrder;
  for (const auto& [key, value] : recorded) {
    if (ours.count(key) != 0) theirOrder.push_back(key);
  }
  for (const auto& [key, value] : built) {
    if (theirs.count(key) != 0) ourOrder.push_back(key);
  }
  if (theirOrder != ourOrder)
    problems.push_back((where.empty() ? "" : where + ": ") + "the " + things +
                       " stand in another order than in the record");
}

std::vector<std::string> Differences(const std::vector<ClassBlock>& recorded,
                                     const std::vector<ClassBlock>& built) {
  std::vector<std::string> problems;
  Keyed theirClasses, ourClasses;
  std::map<std::string, const ClassBlock*> theirs;
  for (const ClassBlock& block : recorded) {
    theirClasses.emplace_back(block.name, "");
    theirs[block.name] = &block;
  }
  for (const ClassBlock& block : built) ourClasses.emplace_back(block.name, "");
  Compare("", theirClasses, ourClasses, "", "classes", problems);
  for (const ClassBlock& block : built) {
    const auto old = theirs.find(block.name);
    if (old == theirs.end()) continue;
    Keyed theirParts, ourParts;
    std::map<std::string, const Part*> oldParts;
    for (const Part& part : old->second->parts) {
      theirParts.emplace_back(part.label, part.value);
      oldParts[part.label] = &part;
    }
    for (const Part& part : block.parts) ourParts.emplace_back(part.label, part.value);
    Compare(block.name, theirParts, ourParts, "", "objects", problems);
    for (const Part& part : block.parts) {
      if (const auto found = oldParts.find(part.label); found != oldParts.end())
        Compare(block.name + ", " + part.label, found->second->members, part.members, "member ", "members",
                problems);
    }
  }
  return problems;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "\n  " + line;
  return out;
}

TEST(CatalogueRecordMask, OnlyObjectGuidsThatAreNotNullAreMasked) {
  const std::pair<std::string, std::string> cases[] = {
      {"  class GUID 0123abcd-0000-4000-8000-00000000000f, parent class GUID "
       "0123abcd-0000-4000-8000-00000000000e, "
       "object GUID 585ab522-5a6a-489d-91d0-5ea98460bdb8",
       "  class GUID 0123abcd-0000-4000-8000-00000000000f, parent class GUID "
       "0123abcd-0000-4000-8000-00000000000e, "
       "object GUID fresh"},
      {"  ObjectGuid = \"585ab522-5a6a-489d-91d0-5ea98460bdb8\"", "  ObjectGuid = \"fresh\""},
      {"  class GUID 1, parent class GUID 2, object GUID 00000000-0000-0000-0000-000000000000",
       "  class GUID 1, parent class GUID 2, object GUID 00000000-0000-0000-0000-000000000000"},
      {"  ObjectGuid = \"00000000-0000-0000-0000-000000000000\"",
       "  ObjectGuid = \"00000000-0000-0000-0000-000000000000\""},
      // class GUIDs, and GUIDs of other members, stay as printed
      {"  ClassGuid = \"585ab522-5a6a-489d-91d0-5ea98460bdb8\"",
       "  ClassGuid = \"585ab522-5a6a-489d-91d0-5ea98460bdb8\""},
      {"    0xE0C10001 guid ObjectGuid flag 1", "    0xE0C10001 guid ObjectGuid flag 1"},
  };
  for (const auto& [line, masked] : cases) EXPECT_EQ(Masked(line), masked);
}

// Two small classes as the record holds them, for the comparison and the reader to work on.
const std::string kRoot =
    R"(class 0 CRoot "Root" 11111111-2222-3333-4444-555555555555 0x00000001 parent CTqConfigured 0x00000014
    0xE0C10001 guid ObjectGuid flag 1
    0x58C003F3 double MaxVoltage flag 1 from format 7
CRoot count 0: 2 objects
CRoot count 0 object 1: CRoot
  class GUID 11111111-2222-3333-4444-555555555555, parent class GUID 00000014-7a11-3d00-9c4e-747176646400, object GUID 00000000-0000-0000-0000-000000000000
  ObjectGuid = "00000000-0000-0000-0000-000000000000"
  MaxVoltage = 150
  Relays = ["K1", "K2"]
CRoot count 0 object 2: CKid
  class GUID 66666666-2222-3333-4444-555555555555, parent class GUID 11111111-2222-3333-4444-555555555555, object GUID fresh
  ObjectGuid = "fresh"
CRoot count -1: as count 0
)";
const std::string kKid =
    R"(class 1 CKid "Kid" 66666666-2222-3333-4444-555555555555 0x00000002 parent CRoot 0x00000001
    0xE0C10001 guid ObjectGuid flag 1
CKid count 0: 1 object
CKid count 0 object 1: CKid
  class GUID 66666666-2222-3333-4444-555555555555, parent class GUID 11111111-2222-3333-4444-555555555555, object GUID 00000000-0000-0000-0000-000000000000
  ObjectGuid = "00000000-0000-0000-0000-000000000000"
CKid count -1: 1 object
CKid count -1 object 1: CKid
  class GUID 66666666-2222-3333-4444-555555555555, parent class GUID 11111111-2222-3333-4444-555555555555, object GUID 00000000-0000-0000-0000-000000000000
  ObjectGuid = "00000000-0000-0000-0000-000000000000"
)";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(CatalogueRecordComparison, NamesClassCountObjectMemberAndBothValues) {
  const std::string record = kRoot + kKid;
  const struct {
    std::string built;
    std::vector<std::string> expected;
  } cases[] = {
      {record, {}},
      {Replaced(record, "MaxVoltage = 150", "MaxVoltage = 151"),
       {"CRoot, count 0, object 1 (CRoot), member MaxVoltage: recorded 150, built 151"}},
      {Replaced(record, R"(["K1", "K2"])", R"(["K2", "K1"])"),
       {R"(CRoot, count 0, object 1 (CRoot), member Relays: recorded ["K1", "K2"], built ["K2", "K1"])"}},
      {Replaced(record, "0x58C003F3 double", "0x58C003F4 double"),
       {"CRoot, class, member 0x58C003F4: in the build, not in the record (double MaxVoltage flag 1 from "
        "format 7)",
        "CRoot, class, member 0x58C003F3: in the record, not in the build (double MaxVoltage flag 1 from "
        "format 7)"}},
      {Replaced(record, "0x00000002 parent", "0x00000003 parent"),
       {"CKid, class: recorded 1 CKid \"Kid\" 66666666-2222-3333-4444-555555555555 0x00000002 parent CRoot "
        "0x00000001, built 1 CKid \"Kid\" 66666666-2222-3333-4444-555555555555 0x00000003 parent CRoot "
        "0x00000001"}},
      {Replaced(record, "  Relays = [\"K1\", \"K2\"]\n", ""),
       {"CRoot, count 0, object 1 (CRoot), member Relays: in the record, not in the build ([\"K1\", "
        "\"K2\"])"}},
      {Replaced(record, "  MaxVoltage = 150\n  Relays = [\"K1\", \"K2\"]\n",
                "  Relays = [\"K1\", \"K2\"]\n  MaxVoltage = 150\n"),
       {"CRoot, count 0, object 1 (CRoot): the members stand in another order than in the record"}},
      {Replaced(Replaced(record, "CRoot count 0: 2 objects", "CRoot count 0: 1 object"),
                "CRoot count 0 object 2: CKid\n  class GUID 66666666-2222-3333-4444-555555555555, parent "
                "class GUID "
                "11111111-2222-3333-4444-555555555555, object GUID fresh\n  ObjectGuid = \"fresh\"\n",
                ""),
       {"CRoot, count 0: recorded 2 objects, built 1 object",
        "CRoot, count 0, object 2 (CKid): in the record, not in the build (class GUID "
        "66666666-2222-3333-4444-555555555555, parent class GUID 11111111-2222-3333-4444-555555555555, "
        "object GUID "
        "fresh)"}},
      {Replaced(
           record, "CRoot count -1: as count 0",
           "CRoot count -1: 1 object\nCRoot count -1 object 1: CRoot\n  class GUID 1, parent class GUID 2, "
           "object GUID 00000000-0000-0000-0000-000000000000"),
       {"CRoot, count -1: recorded as count 0, built 1 object",
        "CRoot, count -1, object 1 (CRoot): in the build, not in the record (class GUID 1, parent class GUID "
        "2, "
        "object GUID 00000000-0000-0000-0000-000000000000)"}},
      {kKid + kRoot, {"the classes stand in another order than in the record"}},
      {kRoot, {"CKid: in the record, not in the build"}},
  };
  const std::vector<ClassBlock> recorded = ReadBlocks(Lines(record), "record");
  for (const auto& [built, expected] : cases) {
    const std::vector<std::string> problems = Differences(recorded, ReadBlocks(Lines(built), "build"));
    EXPECT_EQ(problems, expected) << Joined(problems);
  }
  EXPECT_EQ(Differences(ReadBlocks(Lines(kRoot), "record"), recorded),
            std::vector<std::string>{"CKid: in the build, not in the record"});
}

TEST(CatalogueRecordReader, RefusesARecordOutOfShapeNamingTheLine) {
  const std::string record = "# a comment\n" + kRoot + kKid;
  const std::pair<std::string, std::string> cases[] = {
      {Replaced(record, "class 0 CRoot", "class x CRoot"), "record:2: a class line"},
      {Replaced(record, "    0xE0C10001 guid ObjectGuid", "    0xe0c10001 guid ObjectGuid"),
       "record:3: a member line"},
      {Replaced(record, "CRoot count 0: 2 objects\n", ""), "record:5: 'CRoot count 0: N objects' expected"},
      {Replaced(record, "CRoot count 0: 2 objects", "CRoot count 0: as count 0"),
       "record:5: 'CRoot count 0: N"},
      {Replaced(record, "CRoot count 0: 2 objects", "CRoot count 0: 2"), "record:5: 'CRoot count 0: N"},
      {Replaced(record, "CRoot count 0: 2 objects", "CRoot count 0: 3 objects"),
       "record:14: 'CRoot count 0 object ID: CLASS' expected, not 'CRoot count -1: as count 0'"},
      {Replaced(record, "CRoot count 0 object 2: CKid", "CKid count 0 object 2: CKid"),
       "record:11: 'CRoot count 0 object"},
      {Replaced(record, "  class GUID 66666666-2222-3333-4444-555555555555, parent class GUID 1111",
                "  ObjectGuid = 1"),
       "record:12: the object's GUIDs"},
      {Replaced(record, "  MaxVoltage = 150", "  MaxVoltage 150"),
       "record:9: a member line ('  NAME = VALUE')"},
      {Replaced(record, "CRoot count -1: as count 0", "CKid count -1: as count 0"),
       "record:14: 'CRoot count -1: N"},
      {record.substr(0, record.find("CKid count -1")),
       "record: ends where 'CKid count -1: N objects' should follow"},
      {record + kRoot, "record:25: class CRoot is given twice (first at line 2)"},
  };
  for (const auto& [text, expected] : cases) {
    try {
      ReadBlocks(Lines(text), "record");
      ADD_FAILURE() << "read without complaint; expected " << expected;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(expected), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(ReadBlocks(Lines(record), "record").size(), 2u);
}

class CatalogueRecordTest : public LibraryTest {};

TEST_F(CatalogueRecordTest, EveryClassIsAndMakesWhatTheRecordHolds) {
  std::ifstream file(SourceFile(kRecordFile));
  ASSERT_TRUE(file) << "cannot read " << SourceFile(kRecordFile);
  std::vector<std::string> recordLines;
  for (std::string line; std::getline(file, line);) recordLines.push_back(line);
  std::vector<ClassBlock> recorded;
  try {
    recorded = ReadBlocks(recordLines, kRecordFile);
  } catch (const std::runtime_error& error) {
    FAIL() << error.what();
  }
  std::vector<std::string> builtLines;
  for (const hostkit::DictionaryClass& found : Lib().Classes()) {
    const std::vector<std::string> block = BuiltBlock(found);
    builtLines.insert(builtLines.end(), block.begin(), block.end());
  }
  const std::vector<std::string> problems = Differences(recorded, ReadBlocks(builtLines, "the build"));
  constexpr std::size_t kShown = 200;
  const std::vector<std::string> shown(problems.begin(),
                                       problems.begin() + std::min(problems.size(), kShown));
  EXPECT_TRUE(problems.empty()) << problems.size() << " differences from " << kRecordFile
                                << " (scripts/catalogue-record.py show CLASS prints a class as recorded; "
                                   "write rewrites the record after a reviewed change):"
                                << Joined(shown) << (problems.size() > kShown ? "\n  ..." : "");
}

}  // namespace
}  // namespace velrak_test
