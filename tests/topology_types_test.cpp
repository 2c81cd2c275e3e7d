// The 110 topology types: the pattern they share, their rows over the root's defaults, and the
// catalogue's own counts over all of them.
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "tests/test_support.h"
#include "base/name_list_notation.h"

namespace velrak_test {
namespace {

// The direct parent of the 110 types; their objects start from its defaults, and ClassesUnder
// finds them through it.
constexpr const char* kRoot = "CVELRAKTopoFilePossibility";

// The rows as the table spells them, read here with a definition of the row macro of the test's
// own: "not written" stays distinguishable from every value.
struct Unset {};
// A cell spelled NW converts to a Num or Str with nothing set.
constexpr Unset NW{};
// Both constructors are implicit so that a table cell can be either a number or NW. The flag is
// needed because a written 0 and an unwritten cell both leave value at 0.
struct Num {
  constexpr Num(Unset) {}
  constexpr Num(int v) : set(true), value(v) {}
  bool set = false;
  int value = 0;
};
// Here the null pointer marks an unwritten cell, so any text, however short, counts as written.
struct Str {
  constexpr Str(Unset) {}
  constexpr Str(const char* v) : value(v) {}
  const char* value = nullptr;
};
// The rows are filled by position, so the members must keep the order of the macro's arguments.
// The five numbers share one type, and two of them swapped would still compile.
struct TypeRow {
  const char* name;
  const char* display;
  const char* file;
  Num wires, scanning, rows, columns, banks;
  Str reserved, destination;
};
// The table's own spelling becomes the expectation: each row expands to one initialiser, with the
// class name turned into text.
const TypeRow kTypes[] = {
#define TOPOLOGY_TYPE(Class, Display, File, Wires, Scanning, Rows, Columns, Banks, Reserved, Destination) \
  {#Class, Display, File, Wires, Scanning, Rows, Columns, Banks, Reserved, Destination},
#include "topologies/topology_types.def"
#undef TOPOLOGY_TYPE
};

// What a type's class name says of it: its kind, its wire count, its bank word and its shape.
struct TypeName {
  // The kind decides how the numbers in a name are read: as inputs of a multiplexer, as the two
  // sides of a matrix or as a count of relays.
  enum class Kind { kMultiplexer, kMatrix, kSpst, kDpst, kSpdt, kDpdt, kIndependent, kDualTransfer };
  Kind kind = Kind::kIndependent;
  int wires = 0;         // the wire count in the name; 0 where it names none
  std::string bankWord;  // "Dual", "Quad", "Octal", "Sixteen" or empty
  int rows = 0;          // a matrix's rows
  int columns = 0;       // a multiplexer's or matrix's columns, or the number of relays
  // Set for multiplexers and relays alone; the matrix pattern has no such word.
  bool terminated = false;
  bool matrixWord = false;
};

// Tries the three patterns and then the two fixed names, and returns nothing for a name that fits
// none. A match has to cover the whole name, and no name can fit two patterns, so their order does
// not matter. CVELRAKQuad4x16MatrixTopology gives no wire count, the bank word Quad, 4 rows and 16
// columns.
std::optional<TypeName> ParseTypeName(const std::string& name) {
  using Kind = TypeName::Kind;
  // The wire digit counts only when Wire follows it. In CVELRAK4x1MuxTopology the 4 is therefore
  // the column count, and the wire group stays unmatched.
  static const std::regex mux(
      "CVELRAK(?:([124])Wire)?(Dual|Quad|Octal|Sixteen)?([0-9]+)x1(Terminated|Interleaved)?"
      "(?:Mux|Multiplexer)Topology");
  // The word Matrix is optional but captured, so that the tests can count the names without it.
  // Four wires and the word Octal are not accepted here.
  static const std::regex matrix(
      "CVELRAK(?:([12])Wire)?(Dual|Quad|Sixteen)?([0-9]+)x([0-9]+)(Matrix)?Topology");
  static const std::regex relay("CVELRAK(Terminated)?([0-9]+)(SPST|DPST|SPDT|DPDT)Topology");
  std::smatch m;
  TypeName t;
  if (std::regex_match(name, m, mux)) {
    t.kind = Kind::kMultiplexer;
    // The group has to be tested first, because stoi throws on the empty text of an unmatched
    // group. The 0 means that the name gives no count; the tests put in the default for the kind.
    t.wires = m[1].matched ? std::stoi(m[1]) : 0;
    // An unmatched group becomes an empty string, which BanksOfWord reads as one bank.
    t.bankWord = m[2];
    t.columns = std::stoi(m[3]);
    t.terminated = m[4] == "Terminated";  // "Interleaved" leaves no mark on the shape or the stem
    return t;
  }
  if (std::regex_match(name, m, matrix)) {
    t.kind = Kind::kMatrix;
    t.wires = m[1].matched ? std::stoi(m[1]) : 0;
    t.bankWord = m[2];
    t.rows = std::stoi(m[3]);
    t.columns = std::stoi(m[4]);
    t.matrixWord = m[5].matched;
    return t;
  }
  if (std::regex_match(name, m, relay)) {
    const std::string kind = m[3];
    // The pattern admits just four contact forms, so the last branch can only be DPDT.
    t.kind = kind == "SPST"   ? Kind::kSpst
             : kind == "DPST" ? Kind::kDpst
             : kind == "SPDT" ? Kind::kSpdt
                              : Kind::kDpdt;
    t.terminated = m[1].matched;
    t.columns = std::stoi(m[2]);
    return t;
  }
  // Returns the object as constructed, since its default kind is already the independent one and
  // its numbers are 0.
  if (name == "CVELRAKIndependentTopology") return t;
  if (name == "CVELRAKDualTransferTopology") {
    t.kind = Kind::kDualTransfer;
    return t;
  }
  return std::nullopt;
}

int BanksOfWord(const std::string& word) {
  static const std::map<std::string, int> banks = {
      {"", 1}, {"Dual", 2}, {"Quad", 4}, {"Octal", 8}, {"Sixteen", 16}};
  // Throws for an unknown word; the patterns above let through only the words of this map.
  return banks.at(word);
}

class TopologyTypesTest : public LibraryTest {
 protected:
  // Takes the names from the library's dictionary and not from the table, so a class missing from
  // either side can show. Module topologies, whose parent is a type and not the root, are not
  // included.
  static std::vector<std::string> TypeNames() { return ClassesUnder({kRoot}); }
};

TEST_F(TopologyTypesTest, EveryTypeStandsOnTheRootWithTheRootsMembersAndItsOwnDisplayName) {
  const auto names = TypeNames();
  EXPECT_EQ(names.size(), 110u);
  const CNeoRecordMember* rootList = hostkit::MetaClassOf(Entry(kRoot).classId)->getMemberList();
  for (const TypeRow& row : kTypes) {
    SCOPED_TRACE(row.name);
    const CNeoMetaClassBase* meta = hostkit::MetaClassOf(Entry(row.name).classId);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->getParentClassID(), Entry(kRoot).classId);
    EXPECT_STREQ(meta->getDisplayText(), row.display);
    const CNeoRecordMember* list = meta->getMemberList();
    EXPECT_STREQ(list->getDisplayText(), row.display);
    ASSERT_EQ(list->members().size(), rootList->members().size());
    for (std::size_t i = 0; i < list->members().size(); ++i) {
      EXPECT_STREQ(list->members()[i]->getName(), rootList->members()[i]->getName());
      EXPECT_EQ(list->members()[i]->getTag(), rootList->members()[i]->getTag());
      EXPECT_EQ(list->members()[i]->getFormatVersion(), rootList->members()[i]->getFormatVersion());
      EXPECT_NE(list->members()[i], rootList->members()[i]) << "each class has its own descriptions";
    }
  }
}

TEST_F(TopologyTypesTest, AnObjectOfATypeIsTheRootsDefaultsOverlaidByItsRow) {
  const GUID rootGuid = *Entry(kRoot).classGuid;
  for (const TypeRow& row : kTypes) {
    SCOPED_TRACE(row.name);
    hostkit::Creation created = Create(row.name);
    const CNeoPersist& t = *created.root;
    EXPECT_EQ(Int(t, "TQVDeviceID"), -1);
    EXPECT_EQ(Int(t, "TQVTopologyID"), -1);
    for (const char* empty :
         {"FullName", "TopoDisplayName", "SourceChannels", "ReservedForRoutingChannels", "LoadChannels"})
      EXPECT_TRUE(Bytes(t, empty).empty()) << empty;
    EXPECT_EQ(Text(t, "TopoFileName"), row.file);
    EXPECT_EQ(Int(t, "WiresPerChannel"), row.wires.set ? row.wires.value : 0);
    EXPECT_EQ(Int(t, "ScanningSupported"), row.scanning.set ? row.scanning.value : 0);
    EXPECT_EQ(Int(t, "NumberOfRows"), row.rows.set ? row.rows.value : 0);
    EXPECT_EQ(Int(t, "NumberOfColumns"), row.columns.set ? row.columns.value : 0);
    EXPECT_EQ(Int(t, "NumberOfBanks"), row.banks.set ? row.banks.value : 1);
    if (row.reserved.value != nullptr) {
      EXPECT_EQ(Names(t, "AccessoryAdditionalReservedForRoutingChannels"),
                velrak::ExpandNameList(row.reserved.value));
    } else {
      EXPECT_TRUE(Bytes(t, "AccessoryAdditionalReservedForRoutingChannels").empty());
    }
    if (row.destination.value != nullptr) {
      EXPECT_EQ(Text(t, "AccessoryDestinationChannel"), row.destination.value);
    } else {
      EXPECT_TRUE(Bytes(t, "AccessoryDestinationChannel").empty());
    }
    EXPECT_TRUE(SameGuid(Guid(t, "ClassGuid"), *Entry(row.name).classGuid));
    EXPECT_TRUE(SameGuid(Guid(t, "ParentClassGuid"), rootGuid));
  }
}

// The catalogue's counts over all 110 types, taken from the objects the library makes.
TEST_F(TopologyTypesTest, ValuesOverAllTypesMatchTheCataloguesCounts) {
  std::map<int, int> wires, banks, destinations;
  int scanning = 0, rows = 0, columns = 0, oneEmptyName = 0, realNames = 0;
  std::map<std::string, int> destinationNames;
  for (const std::string& name : TypeNames()) {
    hostkit::Creation created = Create(name);
    const CNeoPersist& t = *created.root;
    ++wires[Int(t, "WiresPerChannel")];
    scanning += Int(t, "ScanningSupported") == 1;
    rows += Int(t, "NumberOfRows") != 0;
    columns += Int(t, "NumberOfColumns") != 0;
    if (Int(t, "NumberOfBanks") != 1) ++banks[Int(t, "NumberOfBanks")];
    const auto reserved = Bytes(t, "AccessoryAdditionalReservedForRoutingChannels");
    if (reserved.size() == 2) ++oneEmptyName;
    if (reserved.size() > 2) ++realNames;
    if (!Bytes(t, "AccessoryDestinationChannel").empty())
      ++destinationNames[Text(t, "AccessoryDestinationChannel")];
  }
  EXPECT_EQ(wires, (std::map<int, int>{{1, 62}, {2, 42}, {4, 6}}));
  EXPECT_EQ(scanning, 101);
  EXPECT_EQ(rows, 94);
  EXPECT_EQ(columns, 109);
  int bankTypes = 0;
  for (auto [value, count] : banks) {
    EXPECT_TRUE(value == 2 || value == 4 || value == 8 || value == 16) << value;
    bankTypes += count;
  }
  EXPECT_EQ(bankTypes, 40);
  EXPECT_EQ(oneEmptyName, 42);
  EXPECT_EQ(realNames, 6);
  EXPECT_EQ(destinationNames, (std::map<std::string, int>{{"com0", 19}, {"ab0", 6}, {"com", 1}}));
}

TEST_F(TopologyTypesTest, ValuesTheCatalogueSinglesOut) {
  struct Case {
    const char* type;
    const char* member;
    int expected;
  };
  const Case numbers[] = {
      {"CVELRAKQuad4x1MultiplexerTopology", "ScanningSupported", 0},
      {"CVELRAKOctal4x1MultiplexerTopology", "ScanningSupported", 0},
      {"CVELRAKQuad4x1MuxTopology", "ScanningSupported", 1},
      {"CVELRAK4x1MuxTopology", "NumberOfBanks", 1},
      {"CVELRAKIndependentTopology", "WiresPerChannel", 2},
      {"CVELRAKIndependentTopology", "NumberOfRows", 0},
      {"CVELRAKIndependentTopology", "NumberOfColumns", 0},
      {"CVELRAKIndependentTopology", "NumberOfBanks", 1},
      {"CVELRAKIndependentTopology", "ScanningSupported", 0},
      {"CVELRAK4x8MatrixTopology", "ScanningSupported", 0},
      {"CVELRAK8SPDTTopology", "NumberOfRows", 0},
      {"CVELRAK4SPDTTopology", "NumberOfRows", 1},
      {"CVELRAK1WireSixteen2x16Topology", "NumberOfBanks", 16},
      {"CVELRAK1WireSixteen2x16Topology", "NumberOfRows", 2},
      {"CVELRAK1WireSixteen2x16Topology", "NumberOfColumns", 16},
  };
  for (const Case& c : numbers) {
    hostkit::Creation created = Create(c.type);
    EXPECT_EQ(Int(*created.root, c.member), c.expected) << c.type << ' ' << c.member;
  }
  struct TextCase {
    const char* type;
    const char* member;
    const char* expected;
  };
  const TextCase texts[] = {
      {"CVELRAK2Wire64x1MuxTopology", "TopoFileName", "2W64x1"},
      {"CVELRAK2Wire64x1MultiplexerTopology", "TopoFileName", "2W64x1"},
      {"CVELRAKQuad4x1MuxTopology", "TopoFileName", "Q4x1"},
      {"CVELRAKQuad4x1MultiplexerTopology", "TopoFileName", "Q4x1"},
      {"CVELRAK6x1TerminatedMuxTopology", "TopoFileName", "6x1"},
      {"CVELRAK4x1TerminatedMuxTopology", "TopoFileName", "4x1T"},
      {"CVELRAK2Wire11x1InterleavedMuxTopology", "TopoFileName", "2W11x1"},
      {"CVELRAK1Wire4x1MultiplexerTopology", "AccessoryDestinationChannel", "com"},
      {"CVELRAKIndependentTopology", "TopoFileName", "Indep"},
      {"CVELRAK2Wire4x6MatrixTopology", "TopoFileName", "4x6"},
      {"CVELRAK2Wire4x6MatrixTopology", "AccessoryDestinationChannel", "com0"},
  };
  for (const TextCase& c : texts) {
    hostkit::Creation created = Create(c.type);
    EXPECT_EQ(Text(*created.root, c.member), c.expected) << c.type << ' ' << c.member;
  }
  // A list of one empty name, a list of real names, and no list at all are three different values.
  struct ListCase {
    const char* type;
    std::size_t names;
    std::size_t bytes;
  };
  const ListCase lists[] = {
      {"CVELRAK1Wire128x1MultiplexerTopology", 1, 2},
      {"CVELRAK1Wire12x1MuxTopology", 0, 0},
      {"CVELRAKQuad4x16MatrixTopology", 10, 100},
      {"CVELRAK16x16MatrixTopology", 4, 32},
  };
  for (const ListCase& c : lists) {
    hostkit::Creation created = Create(c.type);
    EXPECT_EQ(Bytes(*created.root, "AccessoryAdditionalReservedForRoutingChannels").size(), c.bytes)
        << c.type;
    EXPECT_EQ(Names(*created.root, "AccessoryAdditionalReservedForRoutingChannels").size(), c.names)
        << c.type;
  }
}

TEST_F(TopologyTypesTest, CountAndTagsChangeNothingForATypeWhichMakesNoChildren) {
  const std::vector<std::uint32_t> tags = {0xE2C083F1, 0x58C003F6};
  for (auto [count, tagList] : {std::pair{-1, std::vector<std::uint32_t>{}}, std::pair{2, tags}}) {
    hostkit::Creation created = Create("CVELRAKQuad4x16MatrixTopology", 0, count, tagList);
    EXPECT_EQ(Int(*created.root, "NumberOfBanks"), 4);
    EXPECT_EQ(Bytes(*created.root, "AccessoryAdditionalReservedForRoutingChannels").size(), 100u);
    EXPECT_EQ(created.database->objects().size(), 1u);
  }
}

TEST_F(TopologyTypesTest, BuildingAModuleTopologysListLeavesTheTypesDisplayNameOnTheType) {
  const _tqvDictionaryClass& type = Entry("CVELRAK1WireDual6x1MuxTopology");
  const _tqvDictionaryClass& module = Entry("CVELRAKPXI73001WireDual6x1MuxTopology");
  ASSERT_EQ(module.parent, &type);
  module.initMetadata();
  EXPECT_STREQ(hostkit::MetaClassOf(type.classId)->getDisplayText(), "1-Wire Dual 6x1 Mux Topology");
  EXPECT_STREQ(hostkit::MetaClassOf(type.classId)->getMemberList()->getDisplayText(),
               "1-Wire Dual 6x1 Mux Topology");
  EXPECT_STREQ(hostkit::MetaClassOf(module.classId)->getMemberList()->getDisplayText(),
               "PXI-7300 1-Wire Dual 6x1 Mux Topology");
  EXPECT_STREQ(hostkit::MetaClassOf(Entry(kRoot).classId)->getDisplayText(), "TopoFilePossibility");
}

// Every type's name reads as its kind's pattern, and the display name spells the same words with
// blanks, the wire count as "N-Wire" and the relay count joined to its kind by a hyphen.
TEST_F(TopologyTypesTest, EveryNameFollowsItsKindsPatternAndTheDisplayNameSpellsItsWords) {
  using Kind = TypeName::Kind;
  static const std::regex word("[0-9]+Wire|[0-9]+x[0-9]+|[0-9]+(?:SPST|DPST|SPDT|DPDT)|[A-Z][a-z]+");
  std::map<Kind, int> kinds;
  int terminatedMultiplexers = 0, withoutMatrixWord = 0;
  for (const std::string& name : TypeNames()) {
    SCOPED_TRACE(name);
    const std::optional<TypeName> parsed = ParseTypeName(name);
    ASSERT_TRUE(parsed.has_value()) << "the name follows no kind's pattern";
    ++kinds[parsed->kind];
    terminatedMultiplexers += parsed->kind == Kind::kMultiplexer && parsed->terminated;
    withoutMatrixWord += parsed->kind == Kind::kMatrix && !parsed->matrixWord;

    const std::string rest = name.substr(std::string("CVELRAK").size());
    std::string display, consumed;
    for (auto it = std::sregex_iterator(rest.begin(), rest.end(), word); it != std::sregex_iterator(); ++it) {
      ASSERT_EQ(static_cast<std::size_t>(it->position()), consumed.size()) << "a word of no known form";
      std::string w = it->str();
      consumed += w;
      const std::size_t digits = w.find_first_not_of("0123456789");
      if (digits != 0 && w.find('x') == std::string::npos) w.insert(digits, "-");
      display += (display.empty() ? "" : " ") + w;
    }
    EXPECT_EQ(consumed, rest);
    EXPECT_TRUE(display.ends_with(" Topology")) << display;
    EXPECT_STREQ(hostkit::MetaClassOf(Entry(name).classId)->getDisplayText(), display.c_str());
  }
  // 54 multiplexers and 7 terminated ones, 29 matrices, 18 relays, the independent and the dual
  // transfer type.
  EXPECT_EQ(kinds, (std::map<Kind, int>{{Kind::kMultiplexer, 61},
                                        {Kind::kMatrix, 29},
                                        {Kind::kSpst, 4},
                                        {Kind::kDpst, 4},
                                        {Kind::kSpdt, 7},
                                        {Kind::kDpdt, 3},
                                        {Kind::kIndependent, 1},
                                        {Kind::kDualTransfer, 1}}));
  EXPECT_EQ(terminatedMultiplexers, 7);
  EXPECT_EQ(withoutMatrixWord, 1) << "only the sixteen-bank 2x16 matrix has no Matrix in its name";
}

// What the shape members count, read off each type's name: banks from the bank word, wires from the
// wire count, rows and columns from the shape or the relay count.
TEST_F(TopologyTypesTest, TheShapeOfEveryTypeFollowsFromItsName) {
  using Kind = TypeName::Kind;
  for (const std::string& name : TypeNames()) {
    SCOPED_TRACE(name);
    const std::optional<TypeName> t = ParseTypeName(name);
    ASSERT_TRUE(t.has_value());
    hostkit::Creation created = Create(name);
    const CNeoPersist& o = *created.root;
    int wires = 0, rows = 0, columns = t->columns, banks = BanksOfWord(t->bankWord);
    switch (t->kind) {
      case Kind::kMultiplexer:
        wires = t->wires != 0 ? t->wires : 1;
        rows = 1;
        break;
      case Kind::kMatrix:
        wires = t->wires != 0 ? t->wires : 2;  // a matrix without a wire count switches two
        rows = t->rows;
        break;
      case Kind::kSpst:
        wires = 1;
        break;
      case Kind::kDpst:
        wires = 2;
        break;
      case Kind::kSpdt: {
        wires = 1;
        // The three small SPDT types have a row and support scanning; 8 to 40 relays have neither.
        const bool small = t->columns == 2 || t->columns == 4;
        rows = small ? 1 : 0;
        EXPECT_EQ(Int(o, "ScanningSupported"), small ? 1 : 0);
        break;
      }
      case Kind::kDpdt:
        wires = 2;
        break;
      case Kind::kIndependent:
        wires = 2;
        EXPECT_EQ(Int(o, "ScanningSupported"), 0);
        break;
      case Kind::kDualTransfer:
        wires = 1;
        rows = 1;
        columns = 2;
        banks = 2;
        break;
    }
    EXPECT_EQ(Int(o, "WiresPerChannel"), wires);
    EXPECT_EQ(Int(o, "NumberOfRows"), rows);
    EXPECT_EQ(Int(o, "NumberOfColumns"), columns);
    EXPECT_EQ(Int(o, "NumberOfBanks"), banks);
  }
}

// The file stem read off the name, with the departures the catalogue names: the terminated 6x1 Mux
// has no "T", the 2-wire 4x6 matrix no "2W", and four 1-wire single matrices end in "M".
TEST_F(TopologyTypesTest, TheFileStemOfEveryTypeFollowsFromItsName) {
  using Kind = TypeName::Kind;
  const std::set<std::pair<int, int>> closingM = {{4, 64}, {4, 136}, {8, 32}, {8, 68}};
  for (const std::string& name : TypeNames()) {
    SCOPED_TRACE(name);
    const std::optional<TypeName> t = ParseTypeName(name);
    ASSERT_TRUE(t.has_value());
    const std::string wires = t->wires != 0 ? std::to_string(t->wires) + "W" : "";
    const std::string bank = t->bankWord.substr(0, 1);
    std::string stem;
    switch (t->kind) {
      case Kind::kMultiplexer:
        stem = wires + bank + std::to_string(t->columns) + "x1" + (t->terminated ? "T" : "");
        if (name == "CVELRAK6x1TerminatedMuxTopology") stem = "6x1";
        break;
      case Kind::kMatrix:
        stem = wires + bank + std::to_string(t->rows) + "x" + std::to_string(t->columns);
        if (t->wires == 1 && bank.empty() && closingM.count({t->rows, t->columns})) stem += "M";
        if (name == "CVELRAK2Wire4x6MatrixTopology") stem = "4x6";
        break;
      case Kind::kIndependent:
        stem = "Indep";
        break;
      case Kind::kDualTransfer:
        stem = "DT";
        break;
      default:  // the relays: the count and the kind, "T" in front of the terminated one
        stem = (t->terminated ? "T" : "") +
               name.substr(std::string("CVELRAK").size() + (t->terminated ? 10 : 0));
        stem.resize(stem.size() - std::string("Topology").size());
        break;
    }
    hostkit::Creation created = Create(name);
    EXPECT_EQ(Text(*created.root, "TopoFileName"), stem);
  }
}

// The catalogue's counts over the 61 multiplexer types and over the other 49, each set apart by
// what its name says.
TEST_F(TopologyTypesTest, CountsOverTheMultiplexerTypesAndOverTheOtherTypes) {
  struct Counts {
    std::set<std::string> unscanned, withRows, withoutColumns;
    std::map<int, int> wires, banks;
    int emptyNameLists = 0, realNameLists = 0;
    std::map<std::string, std::set<std::string>> destinations;  // channel -> types naming it
    std::map<std::string, int> accessoryForms;                  // "both", "list", "destination", "neither"
  };
  Counts mux, other;
  for (const std::string& name : TypeNames()) {
    const std::optional<TypeName> t = ParseTypeName(name);
    ASSERT_TRUE(t.has_value()) << name;
    Counts& c = t->kind == TypeName::Kind::kMultiplexer ? mux : other;
    hostkit::Creation created = Create(name);
    const CNeoPersist& o = *created.root;
    if (Int(o, "ScanningSupported") == 0) c.unscanned.insert(name);
    if (Int(o, "NumberOfRows") != 0) c.withRows.insert(name);
    if (Int(o, "NumberOfColumns") == 0) c.withoutColumns.insert(name);
    ++c.wires[Int(o, "WiresPerChannel")];
    if (Int(o, "NumberOfBanks") != 1) ++c.banks[Int(o, "NumberOfBanks")];
    const auto reserved = Names(o, "AccessoryAdditionalReservedForRoutingChannels");
    if (reserved == std::vector<std::string>{""}) ++c.emptyNameLists;
    if (!reserved.empty() && reserved != std::vector<std::string>{""}) ++c.realNameLists;
    const bool destination = !Bytes(o, "AccessoryDestinationChannel").empty();
    if (destination) c.destinations[Text(o, "AccessoryDestinationChannel")].insert(name);
    ++c.accessoryForms[!reserved.empty() ? (destination ? "both" : "list")
                                         : (destination ? "destination" : "neither")];
  }
  // Multiplexers.
  EXPECT_EQ(mux.unscanned, (std::set<std::string>{"CVELRAKOctal4x1MultiplexerTopology",
                                                  "CVELRAKQuad4x1MultiplexerTopology"}));
  EXPECT_EQ(mux.withRows.size(), 61u) << "every multiplexer has its one row";
  EXPECT_TRUE(mux.withoutColumns.empty());
  EXPECT_EQ(mux.wires, (std::map<int, int>{{1, 37}, {2, 18}, {4, 6}}));
  EXPECT_EQ(mux.banks, (std::map<int, int>{{2, 14}, {4, 10}, {8, 5}, {16, 2}}));
  EXPECT_EQ(mux.emptyNameLists, 27);
  EXPECT_EQ(mux.realNameLists, 0) << "a multiplexer's list is always one empty name";
  EXPECT_EQ(mux.destinations.size(), 2u);
  EXPECT_EQ(mux.destinations["com0"].size(), 18u);
  EXPECT_EQ(mux.destinations["com"], std::set<std::string>{"CVELRAK1Wire4x1MultiplexerTopology"});
  EXPECT_EQ(mux.accessoryForms,
            (std::map<std::string, int>{{"both", 15}, {"list", 12}, {"destination", 4}, {"neither", 30}}));
  // Matrices, relays, the independent and the transfer type.
  EXPECT_EQ(other.unscanned,
            (std::set<std::string>{"CVELRAK4x8MatrixTopology", "CVELRAK31SPSTTopology",
                                   "CVELRAK8SPDTTopology", "CVELRAK16SPDTTopology", "CVELRAK32SPDTTopology",
                                   "CVELRAK40SPDTTopology", "CVELRAKIndependentTopology"}));
  EXPECT_EQ(other.withRows.size(), 33u) << "29 matrices, three small SPDT types, the dual transfer";
  EXPECT_EQ(other.withoutColumns, std::set<std::string>{"CVELRAKIndependentTopology"});
  EXPECT_EQ(other.wires, (std::map<int, int>{{1, 25}, {2, 24}}));
  EXPECT_EQ(other.banks, (std::map<int, int>{{2, 7}, {4, 1}, {16, 1}}));
  EXPECT_EQ(other.emptyNameLists, 15);
  EXPECT_EQ(other.realNameLists, 6);
  EXPECT_EQ(other.destinations.size(), 2u);
  EXPECT_EQ(other.destinations["ab0"].size(), 6u);
  EXPECT_EQ(other.destinations["com0"], std::set<std::string>{"CVELRAK2Wire4x6MatrixTopology"});
}

// The six matrices without wire count that name reserved channels list, for each bank numbered from
// 1, its rows 0 and 2, then com0 and com2, and name "ab0"; no relay, independent or transfer type
// writes either accessory member.
TEST_F(TopologyTypesTest, ReservedChannelNamesFollowFromTheBanksAndOnlyMatricesAndMultiplexersNameAny) {
  using Kind = TypeName::Kind;
  std::set<std::string> realLists;
  for (const std::string& name : TypeNames()) {
    SCOPED_TRACE(name);
    const std::optional<TypeName> t = ParseTypeName(name);
    ASSERT_TRUE(t.has_value());
    hostkit::Creation created = Create(name);
    const CNeoPersist& o = *created.root;
    const auto reserved = Names(o, "AccessoryAdditionalReservedForRoutingChannels");
    if (t->kind != Kind::kMultiplexer && t->kind != Kind::kMatrix) {
      EXPECT_TRUE(Bytes(o, "AccessoryAdditionalReservedForRoutingChannels").empty());
      EXPECT_TRUE(Bytes(o, "AccessoryDestinationChannel").empty());
      continue;
    }
    if (reserved.empty() || reserved == std::vector<std::string>{""}) continue;
    realLists.insert(name);
    EXPECT_EQ(t->kind, Kind::kMatrix);
    EXPECT_EQ(t->wires, 0) << "only matrices without a wire count";
    const int banks = Int(o, "NumberOfBanks");
    std::vector<std::string> expected;
    for (int k = 1; k <= banks; ++k) {
      const std::string bank = banks == 1 ? "" : "b" + std::to_string(k);
      for (const char* row : {"r0", "r2"}) expected.push_back(bank + row);
    }
    expected.insert(expected.end(), {"com0", "com2"});
    EXPECT_EQ(reserved, expected);
    EXPECT_EQ(Text(o, "AccessoryDestinationChannel"), "ab0");
  }
  EXPECT_EQ(realLists,
            (std::set<std::string>{"CVELRAKDual8x16MatrixTopology", "CVELRAKDual4x32MatrixTopology",
                                   "CVELRAKQuad4x16MatrixTopology", "CVELRAK4x64MatrixTopology",
                                   "CVELRAK8x32MatrixTopology", "CVELRAK16x16MatrixTopology"}));
}

}  // namespace
}  // namespace velrak_test
