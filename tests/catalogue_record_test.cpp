// The catalogue as it was verified: what every class is (its identity and member list) and what its
// initialisation makes, for count 0 and for count -1, compared with the committed record
// (tests/catalogue_record.txt, written and explained by scripts/catalogue-record.py). The record is
// the host program's text, laid out in blocks; this test builds the same text in-process with the
// host kit's renderers and names every member whose value differs. Objects are paired as the script
// pairs them: by class and place among the objects of that class, not by number
// (docs/architecture.md, "Comparing with the record").
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

#include "tests/test_support.h"

namespace velrak_test {
namespace {

constexpr const char* kRecordFile = "tests/catalogue_record.txt";

// Searching backwards from position 0 can match only at the very start, so a prefix found further
// along the line does not count.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Empty text and signs are refused, so "-1" is not a number here. Callers rely on this before they
// convert the text or accept it as an index or id.
bool Digits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Splits at newlines without keeping them. A final newline adds no empty last line, but an empty
// line in the middle is kept: "a\n\nb" gives "a", "" and "b", and empty text gives no lines at
// all.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    // With no newline left, find gives npos and the minimum turns that into the text's end, so an
    // unterminated last line is still taken whole.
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
  // Used both as the value that must stay visible and as the measure of a printed GUID, 36
  // characters.
  static const std::string kNull = "00000000-0000-0000-0000-000000000000";
  static const std::string kMember = "  ObjectGuid = \"";
  static const std::string kAfter = ", object GUID ";
  std::size_t at = std::string::npos;
  // The length must be exactly the member prefix, 36 characters and the closing quote. A line
  // already masked as "fresh" is shorter and passes through unchanged. The length tests in both
  // branches also come before any position is worked out by subtraction, which would wrap around
  // on a short line.
  if (StartsWith(line, kMember) && line.size() == kMember.size() + kNull.size() + 1 && line.back() == '"') {
    at = kMember.size();
  } else if (StartsWith(line, "  class GUID ") && line.size() > kAfter.size() + kNull.size() &&
             line.compare(line.size() - kNull.size() - kAfter.size(), kAfter.size(), kAfter) == 0) {
    at = line.size() - kNull.size();
  }
  // The npos test has to come first: compare throws when its start lies beyond the end of the
  // line. A null GUID stays as printed, so a change between null and non-null still shows up as a
  // difference.
  if (at != std::string::npos && line.compare(at, kNull.size(), kNull) != 0)
    line.replace(at, kNull.size(), "fresh");
  return line;
}

// --- a class's block: the class as `ddhost classes` prints it, then each count's objects as
// `ddhost create CLASS` prints them, every object under a header line that names class and count.

void AddCount(std::vector<std::string>& block, const std::string& name, int count,
              const std::vector<std::string>& lines) {
  // ReadBlocks builds the same prefix, such as "CRoot count 0", to recognise these headers, so the
  // two spellings must change together.
  const std::string prefix = name + " count " + std::to_string(count);
  std::size_t objects = 0;
  // Object headers are the lines that begin with "object "; the lines that belong to an object are
  // indented and so are not counted.
  for (const std::string& line : lines) objects += StartsWith(line, "object ") ? 1 : 0;
  // The total goes before the objects because ReadBlocks takes exactly that many objects after
  // this line. The wording is also the part's compared value, so "1 object" and "1 objects" would
  // count as different.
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

// What the comparison sets beside its counterpart: a class, a part of a class's block (its
// identity, a count, an object: a header line and the member lines beneath) or a member.
struct Item {
  std::string key;    // what pairs it with its counterpart (see ByPlace)
  std::string label;  // what names it in a difference
  std::string value;
  std::vector<Item> members;
  std::string number;  // an object's number in its graph
};

struct ClassBlock {
  std::string name;
  std::vector<Item> parts;
};

// The pairing keys of items named `names`: a name that stands more than once is told apart by its
// place among those of that name, "name (2)".
std::vector<std::string> ByPlace(const std::vector<std::string>& names) {
  std::vector<std::string> keys;
  std::map<std::string, int> seen;
  for (const std::string& name : names) {
    const int place = ++seen[name];
    keys.push_back(place == 1 ? name : name + " (" + std::to_string(place) + ")");
  }
  return keys;
}

// Member items of (name, value) pairs, paired by name and place.
std::vector<Item> Members(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<std::string> names;
  for (const auto& [name, value] : pairs) names.push_back(name);
  const std::vector<std::string> keys = ByPlace(names);
  std::vector<Item> members;
  for (std::size_t i = 0; i < pairs.size(); ++i)
    members.push_back({keys[i], "member " + keys[i], pairs[i].second, {}, {}});
  return members;
}

// The name of a member that a class's member line ("TYPE NAME flag F", " from format V" after it
// where the member has a format version) types as naming objects by number, with that type:
// "reference" or "ObjectIDList". Nothing for a member of another type.
std::optional<std::pair<std::string, std::string>> NamingMember(const std::string& typed) {
  for (const std::string type : {"reference", "ObjectIDList"}) {
    if (!StartsWith(typed, type + " ")) continue;
    std::string rest = typed.substr(type.size() + 1);
    if (const std::size_t from = rest.rfind(" from format ");
        from != std::string::npos && Digits(rest.substr(from + 13)))
      rest.resize(from);
    const std::size_t flag = rest.rfind(" flag ");
    if (flag == std::string::npos || flag == 0 || !Digits(rest.substr(flag + 6))) return std::nullopt;
    return std::pair{rest.substr(0, flag), type};
  }
  return std::nullopt;
}

// The object numbers that a value of a `type` member ("reference", "ObjectIDList") names as the
// host program prints it (null or a number; a list of numbers); nothing for a value of another
// shape.
std::optional<std::vector<long long>> NamedNumbers(const std::string& type, const std::string& value) {
  auto number = [](const std::string& text) -> std::optional<long long> {
    const std::string digits = text.substr(!text.empty() && text[0] == '-' ? 1 : 0);
    if (!Digits(digits) || digits.size() > 18) return std::nullopt;
    return std::stoll(text);
  };
  if (type == "reference") {
    if (value == "null") return std::vector<long long>{};
    if (const std::optional<long long> found = number(value)) return std::vector<long long>{*found};
    return std::nullopt;
  }
  if (value.size() < 2 || value.front() != '[' || value.back() != ']') return std::nullopt;
  const std::string inside = value.substr(1, value.size() - 2);
  std::vector<long long> numbers;
  for (std::size_t at = 0; !inside.empty() && at <= inside.size();) {
    const std::size_t comma = std::min(inside.find(", ", at), inside.size());
    const std::optional<long long> found = number(inside.substr(at, comma - at));
    if (!found) return std::nullopt;
    numbers.push_back(*found);
    at = comma + 2;
  }
  return numbers;
}

// A member of an object, kept until every class's member types are known.
struct ObjectMember {
  std::size_t line;
  std::string label;  // "CLASS, count N, object M (OBJECT CLASS)"
  std::string objectClass;
  int count;
  std::size_t objects;  // in the object's count
  std::string name, value;
};

// That every object number an object's reference or id list names stands in its count; throws
// std::runtime_error naming "where:LINE" of the first member that names another. A member names
// objects when the class line of the object's class types it as a reference or an ObjectIDList
// (an object of a class with no block here names none).
void CheckNamedNumbers(const std::vector<ClassBlock>& blocks, const std::vector<ObjectMember>& members,
                       const std::string& where) {
  std::map<std::string, std::map<std::string, std::string>> types;
  for (const ClassBlock& block : blocks) {
    for (const Item& member : block.parts.front().members) {
      if (const auto naming = NamingMember(member.value)) types[block.name].insert(*naming);
    }
  }
  for (const ObjectMember& member : members) {
    const auto of = types.find(member.objectClass);
    if (of == types.end()) continue;
    const auto type = of->second.find(member.name);
    if (type == of->second.end()) continue;
    const std::string named =
        where + ":" + std::to_string(member.line) + ": " + member.label + ", member " + member.name + ": ";
    const std::optional<std::vector<long long>> numbers = NamedNumbers(type->second, member.value);
    if (!numbers) throw std::runtime_error(named + member.value + " is not a value of type " + type->second);
    for (const long long number : *numbers) {
      if (number < 1 || static_cast<unsigned long long>(number) > member.objects)
        throw std::runtime_error(named + "names object " + std::to_string(number) + ", which count " +
                                 std::to_string(member.count) + " does not hold (" +
                                 std::to_string(member.objects) +
                                 (member.objects == 1 ? " object)" : " objects)"));
    }
  }
}

// Class blocks of record lines, the "#" preamble left out; throws std::runtime_error naming
// "where:LINE" of the first line out of its shape, a class given twice, an object numbered out of
// turn (the objects of a count are numbered 1, 2, 3 ... in order) or a reference or id list that
// names an object number its count does not hold.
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
  std::vector<ObjectMember> objectMembers;  // for CheckNamedNumbers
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
    std::vector<std::pair<std::string, std::string>> listed;
    while (at < lines.size() && StartsWith(lines[at], "    ")) {
      const std::string& member =
          take("a member line ('    TAG TYPE NAME flag F')", [](const std::string& line) {
            return line.size() > 15 && line.compare(4, 2, "0x") == 0 &&
                   line.find_first_not_of("0123456789ABCDEF", 6) == 14 && line[14] == ' ';
          });
      listed.emplace_back(member.substr(4, 10), member.substr(15));
    }
    ClassBlock block{name, {{"class", "class", head.substr(6), Members(listed), {}}}};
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
      const std::string countLabel = "count " + std::to_string(count);
      block.parts.push_back({countLabel, countLabel, header.substr(prefix.size() + 2), {}, {}});
      std::vector<Item> made;
      std::vector<std::string> classes;
      for (std::size_t i = 0; i < objects; ++i) {
        std::string id, objectClass;
        take("'" + prefix + " object ID: CLASS'", [&](const std::string& line) {
          const std::size_t colon = line.find(": ", prefix.size() + 8);
          if (!StartsWith(line, prefix + " object ") || colon == std::string::npos) return false;
          id = line.substr(prefix.size() + 8, colon - prefix.size() - 8);
          objectClass = line.substr(colon + 2);
          return Digits(id) && !objectClass.empty() && objectClass.find(' ') == std::string::npos;
        });
        const std::string label = countLabel + ", object " + id + " (" + objectClass + ")";
        if (id != std::to_string(i + 1))
          throw std::runtime_error(where + ":" + std::to_string(at) + ": " + name + ", " + label +
                                   ": numbered " + id + " where object " + std::to_string(i + 1) +
                                   " belongs");
        const std::string& identity = take(
            "the object's GUIDs ('  class GUID ...')",
            [](const std::string& line) { return StartsWith(line, "  class GUID ") && line.size() > 13; });
        std::vector<std::pair<std::string, std::string>> values;
        while (at < lines.size() && StartsWith(lines[at], "  ") && !StartsWith(lines[at], "    ")) {
          const std::string& member = take("a member line ('  NAME = VALUE')", [](const std::string& line) {
            const std::size_t equals = line.find(" = ", 3);
            return line[2] != ' ' && equals != std::string::npos && equals + 3 < line.size();
          });
          const std::size_t equals = member.find(" = ", 3);
          values.emplace_back(member.substr(2, equals - 2), member.substr(equals + 3));
          objectMembers.push_back({at, name + ", " + label, objectClass, count, objects, values.back().first,
                                   values.back().second});
        }
        classes.push_back(objectClass);
        made.push_back({{}, label, identity.substr(2), Members(values), id});
      }
      const std::vector<std::string> keys = ByPlace(classes);
      for (std::size_t i = 0; i < made.size(); ++i) {
        made[i].key = countLabel + ", " + keys[i];
        block.parts.push_back(std::move(made[i]));
      }
    }
    blocks.push_back(std::move(block));
  }
  CheckNamedNumbers(blocks, objectMembers, where);
  return blocks;
}

// --- comparison, in the record script's words: each line names the class, the part (count,
// object) and the member, with the recorded and the built value.

// What names an item the record and the build both hold: an object that the build numbers
// otherwise is named by both numbers.
std::string NamedAcross(const Item& old, const Item& now) {
  return old.number == now.number ? old.label : old.label + ", built as object " + now.number;
}

// Lines that say how two lists of items differ, each item set beside the one of its key: a value
// changed, an item missing or extra, or the items in another order. `where` names the list's owner
// (nothing for the classes themselves).
void Compare(const std::string& where, const std::vector<Item>& recorded, const std::vector<Item>& built,
             const std::string& things, std::vector<std::string>& problems) {
  std::map<std::string, const Item*> theirs, ours;
  for (const Item& item : recorded) theirs.emplace(item.key, &item);
  for (const Item& item : built) ours.emplace(item.key, &item);
  auto named = [&](const std::string& label) { return where.empty() ? label : where + ", " + label; };
  auto shown = [](const std::string& value) { return value.empty() ? std::string() : " (" + value + ")"; };
  for (const Item& now : built) {
    const auto old = theirs.find(now.key);
    if (old == theirs.end()) {
      problems.push_back(named(now.label) + ": in the build, not in the record" + shown(now.value));
    } else if (old->second->value != now.value) {
      problems.push_back(named(NamedAcross(*old->second, now)) + ": recorded " + old->second->value +
                         ", built " + now.value);
    }
  }
  for (const Item& old : recorded) {
    if (ours.count(old.key) == 0)
      problems.push_back(named(old.label) + ": in the record, not in the build" + shown(old.value));
  }
  std::vector<std::string> theirOrder, ourOrder;
  for (const Item& item : recorded) {
    if (ours.count(item.key) != 0) theirOrder.push_back(item.key);
  }
  for (const Item& item : built) {
    if (theirs.count(item.key) != 0) ourOrder.push_back(item.key);
  }
  if (theirOrder != ourOrder)
    problems.push_back((where.empty() ? "" : where + ": ") + "the " + things +
                       " stand in another order than in the record");
}

std::vector<std::string> Differences(const std::vector<ClassBlock>& recorded,
                                     const std::vector<ClassBlock>& built) {
  std::vector<std::string> problems;
  std::vector<Item> theirClasses, ourClasses;
  std::map<std::string, const ClassBlock*> theirs;
  for (const ClassBlock& block : recorded) {
    theirClasses.push_back({block.name, block.name, {}, {}, {}});
    theirs[block.name] = &block;
  }
  for (const ClassBlock& block : built) ourClasses.push_back({block.name, block.name, {}, {}, {}});
  Compare("", theirClasses, ourClasses, "classes", problems);
  for (const ClassBlock& block : built) {
    const auto old = theirs.find(block.name);
    if (old == theirs.end()) continue;
    std::map<std::string, const Item*> oldParts;
    for (const Item& part : old->second->parts) oldParts.emplace(part.key, &part);
    Compare(block.name, old->second->parts, block.parts, "objects", problems);
    for (const Item& part : block.parts) {
      if (const auto found = oldParts.find(part.key); found != oldParts.end())
        Compare(block.name + ", " + NamedAcross(*found->second, part), found->second->members, part.members,
                "members", problems);
    }
  }
  return problems;
}

// Each line starts with its own newline, so the list can follow straight after a message; an empty
// list adds nothing.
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
  // The expected text is the whole line, so the check also covers that nothing around the GUID
  // changes.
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
  Children = [2]
CRoot count 0 object 2: CKid
  class GUID 66666666-2222-3333-4444-555555555555, parent class GUID 11111111-2222-3333-4444-555555555555, object GUID fresh
  ObjectGuid = "fresh"
  Side = 0
CRoot count -1: as count 0
)";
// Here count -1 is written out in full, although it matches count 0, so the samples cover both
// forms the reader accepts for it.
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

// Changes the first occurrence only, so text that appears in both classes is changed in CRoot when
// the record starts with it. If the text is not found, the calling test fails instead of quietly
// running on an unchanged record.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A child of CRoot's count 0 as the record holds it: kRoot's CKid, and a CBus the build may add.
std::string Child(const std::string& number, const std::string& objectClass, const std::string& guid,
                  const std::string& member) {
  return "CRoot count 0 object " + number + ": " + objectClass + "\n  class GUID " + guid +
         ", parent class GUID 11111111-2222-3333-4444-555555555555, object GUID fresh\n  ObjectGuid = "
         "\"fresh\"\n  " +
         member + "\n";
}
const std::string kKidGuid = "66666666-2222-3333-4444-555555555555";
const std::string kBusGuid = "77777777-2222-3333-4444-555555555555";

TEST(CatalogueRecordComparison, NamesClassCountObjectMemberAndBothValues) {
  const std::string record = kRoot + kKid;
  // The record with CRoot's count 0 child, its CKid, replaced by `children`, which its Children
  // member names as `ids`.
  auto regraphed = [&](const std::string& objects, const std::string& children, const std::string& ids) {
    return Replaced(Replaced(Replaced(record, "CRoot count 0: 2 objects", "CRoot count 0: " + objects),
                             Child("2", "CKid", kKidGuid, "Side = 0"), children),
                    "Children = [2]", "Children = " + ids);
  };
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
      {regraphed("1 object", "", "[]"),
       {"CRoot, count 0: recorded 2 objects, built 1 object",
        "CRoot, count 0, object 2 (CKid): in the record, not in the build (class GUID "
        "66666666-2222-3333-4444-555555555555, parent class GUID 11111111-2222-3333-4444-555555555555, "
        "object GUID "
        "fresh)",
        "CRoot, count 0, object 1 (CRoot), member Children: recorded [2], built []"}},
      // One object more in the middle of a graph renumbers those after it; they are still paired
      // with themselves (by class and place), and only the ids that name them differ.
      {regraphed("3 objects",
                 Child("2", "CBus", kBusGuid, "BusFlag = -1") + Child("3", "CKid", kKidGuid, "Side = 1"),
                 "[2, 3]"),
       {"CRoot, count 0: recorded 2 objects, built 3 objects",
        "CRoot, count 0, object 2 (CBus): in the build, not in the record (class GUID "
        "77777777-2222-3333-4444-555555555555, parent class GUID 11111111-2222-3333-4444-555555555555, "
        "object GUID fresh)",
        "CRoot, count 0, object 1 (CRoot), member Children: recorded [2], built [2, 3]",
        "CRoot, count 0, object 2 (CKid), built as object 3, member Side: recorded 0, built 1"}},
      // A second object of a class is the one after the first, whatever it holds.
      {regraphed("3 objects",
                 Child("2", "CKid", kKidGuid, "Side = 0") + Child("3", "CKid", kKidGuid, "Side = 1"),
                 "[2, 3]"),
       {"CRoot, count 0: recorded 2 objects, built 3 objects",
        "CRoot, count 0, object 3 (CKid): in the build, not in the record (class GUID "
        "66666666-2222-3333-4444-555555555555, parent class GUID 11111111-2222-3333-4444-555555555555, "
        "object GUID fresh)",
        "CRoot, count 0, object 1 (CRoot), member Children: recorded [2], built [2, 3]"}},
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
  // The record with CRoot's Children typed as an id list (line 5) and CKid's Bus as a reference.
  const std::string typed =
      Replaced(Replaced(record, "format 7\n", "format 7\n    0xE2C0C014 ObjectIDList Children flag 1\n"),
               "parent CRoot 0x00000001\n", "parent CRoot 0x00000001\n    0x20C00012 reference Bus flag 1\n");
  const std::pair<std::string, std::string> cases[] = {
      {Replaced(record, "class 0 CRoot", "class x CRoot"), "record:2: a class line"},
      {Replaced(record, "    0xE0C10001 guid ObjectGuid", "    0xe0c10001 guid ObjectGuid"),
       "record:3: a member line"},
      {Replaced(record, "CRoot count 0: 2 objects\n", ""), "record:5: 'CRoot count 0: N objects' expected"},
      {Replaced(record, "CRoot count 0: 2 objects", "CRoot count 0: as count 0"),
       "record:5: 'CRoot count 0: N"},
      {Replaced(record, "CRoot count 0: 2 objects", "CRoot count 0: 2"), "record:5: 'CRoot count 0: N"},
      {Replaced(record, "CRoot count 0: 2 objects", "CRoot count 0: 3 objects"),
       "record:16: 'CRoot count 0 object ID: CLASS' expected, not 'CRoot count -1: as count 0'"},
      {Replaced(record, "CRoot count 0 object 2: CKid", "CKid count 0 object 2: CKid"),
       "record:12: 'CRoot count 0 object"},
      {Replaced(record, "  class GUID 66666666-2222-3333-4444-555555555555, parent class GUID 1111",
                "  ObjectGuid = 1"),
       "record:13: the object's GUIDs"},
      {Replaced(record, "  MaxVoltage = 150", "  MaxVoltage 150"),
       "record:9: a member line ('  NAME = VALUE')"},
      {Replaced(record, "CRoot count -1: as count 0", "CKid count -1: as count 0"),
       "record:16: 'CRoot count -1: N"},
      {record.substr(0, record.find("CKid count -1")),
       "record: ends where 'CKid count -1: N objects' should follow"},
      {record + kRoot, "record:27: class CRoot is given twice (first at line 2)"},
      // The objects of a count are numbered 1, 2, 3 ... in order, and what an id list or a
      // reference names stands in the count.
      {Replaced(typed, "CRoot count 0 object 2: CKid", "CRoot count 0 object 9: CKid"),
       "record:13: CRoot, count 0, object 9 (CKid): numbered 9 where object 2 belongs"},
      {Replaced(Replaced(typed, "CRoot count 0 object 2: CKid", "CRoot count 0 object 1: CKid"),
                "CRoot count 0 object 1: CRoot", "CRoot count 0 object 2: CRoot"),
       "record:7: CRoot, count 0, object 2 (CRoot): numbered 2 where object 1 belongs"},
      {Replaced(typed, "CKid count -1 object 1: CKid", "CKid count -1 object 2: CKid"),
       "record:26: CKid, count -1, object 2 (CKid): numbered 2 where object 1 belongs"},
      {Replaced(typed, "Children = [2]", "Children = [2, 3]"),
       "record:12: CRoot, count 0, object 1 (CRoot), member Children: names object 3, which count 0 does not "
       "hold (2 objects)"},
      {Replaced(typed, "  Side = 0\n", "  Side = 0\n  Bus = 5\n"),
       "record:17: CRoot, count 0, object 2 (CKid), member Bus: names object 5, which count 0 does not hold "
       "(2 objects)"},
      {Replaced(typed, "Children = [2]", "Children = 2"),
       "record:12: CRoot, count 0, object 1 (CRoot), member Children: 2 is not a value of type ObjectIDList"},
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
  EXPECT_EQ(ReadBlocks(Lines(Replaced(typed, "  Side = 0\n", "  Side = 0\n  Bus = 2\n")), "record").size(),
            2u);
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
