// The 157 module topologies: the naming rules and numbers over all of them, the values by which
// some depart from their types, and the lists and byte lengths the catalogue names.
#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>

#include "tests/test_support.h"
#include "base/name_list_notation.h"

namespace velrak_test {
namespace {

// The tables as they are written, read with the test's own row macros.
struct TypeRow {
  const char* name;
  // This text carries no model: the naming test puts the module's model and a blank before it and
  // expects the row's full name, apart from three rows that insert a word.
  const char* display;
};
// The macro turns the class token into a string and drops whatever arguments follow the display
// name, so the table can gain further columns without disturbing these tests.
const TypeRow kTypes[] = {
#define TOPOLOGY_TYPE(Class, Display, ...) {#Class, Display},
#include "topologies/topology_types.def"
#undef TOPOLOGY_TYPE
};

// One value in which a row differs from its type. A null text marks an integer member and leaves
// the value in number; for a text member number is 0 and unused.
struct Departure {
  const char* member;
  int number;
  const char* text;
};
// These functions bear the names of the members they describe, because the trailing arguments of a
// table row are evaluated as expressions inside the braces that fill departures. A row that
// overrides a further member needs a function of that name here, or the table no longer compiles
// in this test.
constexpr Departure ScanningSupported(int v) { return {"ScanningSupported", v, nullptr}; }
constexpr Departure WiresPerChannel(int v) { return {"WiresPerChannel", v, nullptr}; }
constexpr Departure TopoFileName(const char* v) { return {"TopoFileName", 0, v}; }
constexpr Departure AccessoryAdditionalReservedForRoutingChannels(const char* v) {
  return {"AccessoryAdditionalReservedForRoutingChannels", 0, v};
}
constexpr Departure AccessoryDestinationChannel(const char* v) {
  return {"AccessoryDestinationChannel", 0, v};
}

// One line of the module topology table. The class and type names are made from tokens by the
// macro, while the channels stay in the compact list notation until ExpandNameList unfolds them.
struct ModuleRow {
  const char* name;
  const char* type;
  int device;
  int topology;
  const char* fullName;
  const char* shortName;
  const char* channels;
  // Empty for a row that takes its type's values unchanged. The tests rely on that emptiness to
  // tell departing rows from the others.
  std::vector<Departure> departures;
};
const std::vector<ModuleRow>& Rows() {
  // The table is built once, at the first call, and handed out by reference, so the tests share it
  // and must not change it.
  static const std::vector<ModuleRow> rows = {
#define MODULE_TOPOLOGY(Class, Type, Device, Topology, Full, Short, Channels, ...) \
  {#Class, #Type, Device, Topology, Full, Short, Channels, {__VA_ARGS__}},
#include "topologies/module_topologies.inc"
#undef MODULE_TOPOLOGY
  };
  return rows;
}

// Finds the type by comparing text, since the two names are separate string literals whose
// addresses mean nothing. A row naming a type that the type table lacks ends the test with an
// exception that carries the name, instead of yielding an empty row.
const TypeRow& TypeOf(const ModuleRow& row) {
  for (const TypeRow& t : kTypes)
    if (std::string(t.name) == row.type) return t;
  throw std::runtime_error(std::string("no type ") + row.type);
}

// Module numbers, models and how many module topologies each model has.
struct Module {
  // Must equal the entry's position in kModules, because the tests index the array with a device
  // number. An entry put in out of order would pair rows with the wrong model.
  int number;
  const char* model;
  int topologies;
};
// The topology counts add up to 157, the number of rows. A row added to the table therefore needs
// its module's count raised here as well as the totals in the tests.
const Module kModules[] = {
    {0, "MERL-4861", 5},  {1, "MERL-4862", 5},  {2, "MERL-4865", 6},  {3, "MERL-4827", 1},
    {4, "MERL-4824", 1},  {5, "MERL-4826R", 1}, {6, "MERL-4828", 2},  {7, "MERL-4821", 1},
    {8, "MERL-4847", 1},  {9, "MERL-4844", 1},  {10, "MERL-4849", 1}, {11, "MERL-4846", 7},
    {12, "PXI-7328", 2},  {13, "PXI-7321", 1},  {14, "PXI-7346", 5},  {15, "MERL-4817", 14},
    {16, "PXI-7365", 3},  {17, "PXI-7317", 13}, {18, "PXI-7337", 2},  {19, "PXI-7322", 2},
    {20, "PXI-7325", 2},  {21, "MERL-4825", 2}, {22, "PXI-7354", 8},  {23, "PXI-7356", 6},
    {24, "PXI-7319", 10}, {25, "PXI-7323", 1},  {26, "PXI-7347", 1},  {27, "PXI-7344", 1},
    {28, "PXI-7320", 2},  {29, "PXI-7333", 3},  {30, "PXI-7303", 1},  {31, "PXI-7308", 2},
    {32, "PXI-7361", 6},  {33, "MERL-4833", 3}, {34, "PXI-7340", 1},  {35, "PXI-7343", 1},
    {36, "MERL-4840", 1}, {37, "MERL-4843", 1}, {38, "PXI-7348", 1},  {39, "PXI-7341", 1},
    {40, "PXI-7342", 1},  {41, "PXI-7345", 1},  {42, "PXI-7338", 6},  {43, "PXI-7300", 6},
    {44, "PXI-7373", 1},  {45, "PXI-7378", 1},  {46, "PXI-7371", 1},  {47, "PXI-7372", 1},
    {48, "PXI-7375", 1},  {49, "PXI-7390", 1},  {50, "PXI-7393", 1},  {51, "PXI-7398", 1},
    {52, "PXI-7391", 1},  {53, "PXI-7392", 1},  {54, "PXI-7395", 1},  {55, "PXI-7316", 1},
    {56, "PXI-7310", 1},  {57, "PXI-7313", 1},  {58, "PXI-7318", 1},
};

// Both belong to module 43, which has six rows in the table but creates four topologies. They are
// kept out of the checks on the run of numbers from 0 to 157 and are given a check of their own.
const std::set<std::string> kUncreated = {"CVELRAKPXI73001Wire15x1MuxTopology",
                                          "CVELRAKPXI73002Wire11x1InterleavedMuxTopology"};

// Replaces each occurrence from left to right and resumes the search behind the inserted text.
// That matters when the new text contains the old one: turning "Multiplexer" into "Amplified
// Multiplexer" would otherwise find its own result again and not end. The searched text must not
// be empty, for an empty one matches at each position.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Searching backwards from position 0 can match at the very start and nowhere else, so a long text
// is not scanned in vain.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The short display name by the catalogue's five steps.
std::string ShortNameByRule(const std::string& model, const std::string& fullName,
                            const std::string& typeName) {
  // Cuts off the model with its blank in front and the nine characters of " Topology" behind.
  // "MERL-4826R Octal 4x1 Multiplexer Topology" leaves "Octal 4x1 Multiplexer", which ends as
  // "4826R/Octal 4x1 Mux". The full name must therefore begin with the model and end in that word.
  std::string arrangement = fullName.substr(model.size() + 1, fullName.size() - model.size() - 1 - 9);
  arrangement = Replace(arrangement, "Multiplexer", "Mux");
  // Looked up before anything is put in front, so that a matrix which already states its wires
  // does not get a second wire count.
  const bool wireCount = StartsWith(arrangement, "1-Wire ") || StartsWith(arrangement, "2-Wire ") ||
                         StartsWith(arrangement, "4-Wire ");
  const bool matrix = typeName.find("Matrix") != std::string::npos;
  // A matrix whose full name is silent about wires is a two-wire one in the short name: "4x8
  // Matrix" on model MERL-4861 becomes "4861/2-Wire 4x8 Matrix".
  if (matrix && !wireCount) arrangement = "2-Wire " + arrangement;
  const std::set<std::string> dropOneWire = {"PXI-7346", "PXI-7347", "PXI-7344", "MERL-4846"};
  // Seven is the length of "1-Wire " with its blank. Four models leave this prefix out of their
  // short names; the others keep it.
  if (dropOneWire.count(model) && StartsWith(arrangement, "1-Wire ")) arrangement = arrangement.substr(7);
  // The bus word and its hyphen go, and a trailing letter stays, as in "4826R".
  return model.substr(model.find('-') + 1) + "/" + arrangement;
}

TEST(ModuleTopologyRules, NamesFollowFromTheFullNameForAllRows) {
  // An assertion and not an expectation, since the loops below would pass without checking
  // anything if the table came out empty.
  ASSERT_EQ(Rows().size(), 157u);
  // The three that insert a word into their type's display name.
  const std::map<std::string, std::string> inserted = {
      {"CVELRAKPXI73542Wire24x1AmplifiedMultiplexerTopology",
       "PXI-7354 2-Wire 24x1 Amplified Multiplexer Topology"},
      {"CVELRAKPXI73541Wire48x1AmplifiedMultiplexerTopology",
       "PXI-7354 1-Wire 48x1 Amplified Multiplexer Topology"},
      {"CVELRAKPXI73191WireSixteen2x16MatrixTopology", "PXI-7319 1-Wire Sixteen 2x16 Matrix Topology"},
  };
  for (const ModuleRow& row : Rows()) {
    SCOPED_TRACE(row.name);
    // Uses the device number as an index, which holds because kModules is in the order of its
    // numbers.
    const Module& module = kModules[row.device];
    const std::string model = module.model;
    const std::string full = row.fullName;
    // Stops here on a mismatch, because the following steps cut the full name at the model's
    // length and would report misleading differences.
    ASSERT_TRUE(StartsWith(full, model + " "));
    auto it = inserted.find(row.name);
    EXPECT_EQ(full, it != inserted.end() ? it->second : model + " " + TypeOf(row).display);
    // Class name: CVELRAK, bus word and model number, then the rest without blanks and hyphens.
    std::string rest = full.substr(model.size());
    // Blanks and hyphens are legal in a display name but not in an identifier. "PXI-7354 2-Wire
    // 24x1 Multiplexer Topology" leaves "2Wire24x1MultiplexerTopology" after the model, and with
    // "CVELRAK" and "PXI7354" in front it is CVELRAKPXI73542Wire24x1MultiplexerTopology.
    rest.erase(std::remove_if(rest.begin(), rest.end(), [](char c) { return c == ' ' || c == '-'; }),
               rest.end());
    EXPECT_EQ(row.name, "CVELRAK" + Replace(model, "-", "") + rest);
    EXPECT_EQ(row.shortName, ShortNameByRule(model, full, row.type));
  }
}

TEST(ModuleTopologyRules, ModuleAndTopologyNumbers) {
  std::map<int, int> perModule;
  std::set<int> created;
  std::map<std::string, int> childrenPerType;
  for (const ModuleRow& row : Rows()) {
    ++perModule[row.device];
    ++childrenPerType[row.type];
    // The two uncreated rows still count for their module and their type, which is why both
    // counters are raised before this branch leaves the loop body.
    if (kUncreated.count(row.name)) {
      EXPECT_EQ(row.device, 43);
      EXPECT_GT(row.topology, 157) << row.name;
      continue;
    }
    // The insertion reports false when the number is already there, which catches two rows with
    // one topology number.
    EXPECT_TRUE(created.insert(row.topology).second) << "topology number " << row.topology << " twice";
    EXPECT_GE(row.topology, 0);
    EXPECT_LE(row.topology, 157);
  }
  // The range 0 to 157 holds 158 numbers. With the three unused ones below taken away, 155 remain,
  // which is also the 157 rows less the two uncreated ones.
  EXPECT_EQ(created.size(), 155u);
  for (int unused : {27, 125, 133}) EXPECT_EQ(created.count(unused), 0u) << unused;
  for (const Module& m : kModules) EXPECT_EQ(perModule[m.number], m.topologies) << m.model;
  // The two uncreated ones need numbers of their own too.
  std::set<int> uncreated;
  for (const ModuleRow& row : Rows())
    if (kUncreated.count(row.name)) uncreated.insert(row.topology);
  // Two different numbers in the set, each above 157 by the check in the loop, so they collide
  // neither with each other nor with a created topology.
  EXPECT_EQ(uncreated.size(), 2u);
  // Every type has at least one module topology: 78 one, 25 two, 6 three, the independent type eleven.
  std::map<int, int> typesWith;
  // Looking up a type that no row names adds it with a count of 0. Such a type shows as an extra
  // key 0 in typesWith and fails the comparison below.
  for (const TypeRow& t : kTypes) ++typesWith[childrenPerType[t.name]];
  // The counts cover the whole table: 78 + 2 * 25 + 3 * 6 + 11 = 157 rows over 110 types.
  EXPECT_EQ(typesWith, (std::map<int, int>{{1, 78}, {2, 25}, {3, 6}, {11, 1}}));
  EXPECT_EQ(childrenPerType["CVELRAKIndependentTopology"], 11);
}

class ModuleTopologiesTest : public LibraryTest {};

TEST_F(ModuleTopologiesTest, EveryObjectCarriesItsRowOverItsTypeAndTheRoot) {
  for (const ModuleRow& row : Rows()) {
    SCOPED_TRACE(row.name);
    const _tqvDictionaryClass& entry = Entry(row.name);
    const _tqvDictionaryClass& type = Entry(row.type);
    // Compares addresses, not names: the parent must be the very entry of the dictionary. The test
    // stops for this row otherwise, as the comparisons with the type below would have no meaning.
    ASSERT_EQ(entry.parent, &type);
    const CNeoMetaClassBase* meta = hostkit::MetaClassOf(entry.classId);
    EXPECT_STREQ(meta->getDisplayText(), row.fullName);
    EXPECT_STREQ(meta->getMemberList()->getDisplayText(), row.fullName);

    // A fresh object of the type serves as the reference for inherited values, so this test needs
    // no table of what each type holds.
    hostkit::Creation mine = Create(row.name);
    hostkit::Creation ofType = Create(row.type);
    const CNeoPersist& m = *mine.root;
    const CNeoPersist& t = *ofType.root;
    EXPECT_EQ(Int(m, "TQVDeviceID"), row.device);
    EXPECT_EQ(Int(m, "TQVTopologyID"), row.topology);
    EXPECT_EQ(Text(m, "FullName"), row.fullName);
    EXPECT_EQ(Text(m, "TopoDisplayName"), row.shortName);
    EXPECT_EQ(Names(m, "LoadChannels"), velrak::ExpandNameList(row.channels));
    EXPECT_FALSE(Names(m, "LoadChannels").empty());
    // Everything else is the type's, unless the row departs from it.
    std::set<std::string> departed;
    // Collects just the names of the overridden members. Their values are checked in the test of
    // the departures, and here they merely exempt a member from the comparison with the type.
    for (const Departure& d : row.departures) departed.insert(d.member);
    for (const char* member :
         {"ScanningSupported", "WiresPerChannel", "NumberOfRows", "NumberOfColumns", "NumberOfBanks"}) {
      if (!departed.count(member)) {
        EXPECT_EQ(Int(m, member), Int(t, member)) << member;
      }
    }
    for (const char* member :
         {"TopoFileName", "AccessoryAdditionalReservedForRoutingChannels", "AccessoryDestinationChannel",
          "SourceChannels", "ReservedForRoutingChannels"}) {
      // Texts and lists are compared as raw bytes, which also tells a list holding one empty name
      // from a list with nothing in it.
      if (!departed.count(member)) {
        EXPECT_EQ(Bytes(m, member), Bytes(t, member)) << member;
      }
    }
    EXPECT_TRUE(Bytes(m, "SourceChannels").empty());
    EXPECT_TRUE(Bytes(m, "ReservedForRoutingChannels").empty());
    // Three levels of initialisation; the most-derived pair stands.
    EXPECT_TRUE(SameGuid(Guid(m, "ClassGuid"), *entry.classGuid));
    EXPECT_TRUE(SameGuid(Guid(m, "ParentClassGuid"), *type.classGuid));
    EXPECT_TRUE(SameGuid(Guid(m, "ObjectGuid"), GUID{})) << "a module topology never writes its own GUID";
  }
}

// The 34 values by which 19 module topologies depart from their types.
TEST_F(ModuleTopologiesTest, DeparturesReplaceTheTypesValues) {
  // One member that one class overrides. A null text selects the integer comparison with number,
  // and any other text, even an empty one, selects the comparison of text or names.
  struct Case {
    const char* cls;
    const char* member;
    int number;
    const char* text;
  };
  // The expected departures are written out here instead of being taken from the rows, so that a
  // wrong value in the table cannot confirm itself.
  std::vector<Case> cases;
  for (const char* c :
       {"CVELRAKMERL482832SPDTTopology", "CVELRAKMERL4821IndependentTopology",
        "CVELRAKMERL4846IndependentTopology", "CVELRAKPXI732816SPDTTopology",
        "CVELRAKPXI7321IndependentTopology", "CVELRAKPXI7346IndependentTopology",
        "CVELRAKMERL4817IndependentTopology", "CVELRAKPXI7317IndependentTopology",
        "CVELRAKPXI733740SPDTTopology", "CVELRAKPXI732231SPSTTopology", "CVELRAKPXI7361IndependentTopology",
        "CVELRAKPXI7338IndependentTopology", "CVELRAKPXI7300IndependentTopology"})
    cases.push_back({c, "ScanningSupported", 1, nullptr});
  for (const char* c : {"CVELRAKMERL4846IndependentTopology", "CVELRAKMERL48171Wire4x64MatrixTopology",
                        "CVELRAKMERL48171Wire8x32MatrixTopology", "CVELRAKMERL4817IndependentTopology",
                        "CVELRAKPXI7317IndependentTopology", "CVELRAKPXI7338IndependentTopology",
                        "CVELRAKPXI7300IndependentTopology"})
    cases.push_back({c, "AccessoryAdditionalReservedForRoutingChannels", 0, ""});
  for (const char* c : {"CVELRAKMERL4846IndependentTopology", "CVELRAKPXI7346IndependentTopology",
                        "CVELRAKMERL4817IndependentTopology", "CVELRAKPXI7317IndependentTopology",
                        "CVELRAKPXI7300IndependentTopology"})
    cases.push_back({c, "WiresPerChannel", 1, nullptr});
  for (const char* c : {"CVELRAKMERL48614x8MatrixTopology", "CVELRAKMERL4861IndependentTopology",
                        "CVELRAKMERL4846IndependentTopology", "CVELRAKPXI7346IndependentTopology"})
    cases.push_back({c, "AccessoryDestinationChannel", 0, "com0"});
  cases.push_back({"CVELRAKPXI7361IndependentTopology", "AccessoryDestinationChannel", 0, "pcom0"});
  cases.push_back({"CVELRAKPXI73542Wire24x1AmplifiedMultiplexerTopology", "TopoFileName", 0, "2W24x1a"});
  cases.push_back({"CVELRAKPXI73541Wire48x1AmplifiedMultiplexerTopology", "TopoFileName", 0, "1W48x1a"});
  cases.push_back({"CVELRAKMERL48171Wire4x64MatrixTopology", "TopoFileName", 0, "1W4x64"});
  cases.push_back({"CVELRAKMERL48171Wire8x32MatrixTopology", "TopoFileName", 0, "1W8x32"});
  // The groups above give 13 + 7 + 5 + 4 cases and five single ones, 34 together.
  ASSERT_EQ(cases.size(), 34u);

  std::set<std::string> departing;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + c.member);
    departing.insert(c.cls);
    hostkit::Creation mine = Create(c.cls);
    // The reference object is made from the parent that the dictionary names, so the comparison
    // follows the class tree and not the table's type column.
    hostkit::Creation ofType = Create(hostkit::ClassNameOf(Entry(c.cls).parent->classId));
    if (c.text == nullptr) {
      EXPECT_EQ(Int(*mine.root, c.member), c.number);
      // Guards against a needless entry: an override equal to the inherited value would pass the
      // line above without being a departure.
      EXPECT_NE(Int(*ofType.root, c.member), c.number) << "a departure differs from the type's value";
    } else if (std::string(c.member) == "AccessoryAdditionalReservedForRoutingChannels") {
      // An override with an empty text is stored as a list of one empty name, whereas the type's
      // member has no bytes at all. The two look alike as text, so each is checked in its own way.
      EXPECT_EQ(Names(*mine.root, c.member), std::vector<std::string>{""});
      EXPECT_TRUE(Bytes(*ofType.root, c.member).empty());
    } else {
      EXPECT_EQ(Text(*mine.root, c.member), c.text);
      EXPECT_NE(Bytes(*mine.root, c.member), Bytes(*ofType.root, c.member));
    }
  }
  // The 13 classes that change ScanningSupported are joined by six that do not: two matrices and
  // one independent arrangement of the MERL models in the destination and file name groups, one
  // further matrix there, and the two amplified multiplexers.
  EXPECT_EQ(departing.size(), 19u);
  // No other row departs from its type.
  for (const ModuleRow& row : Rows())
    EXPECT_EQ(departing.count(row.name) > 0, !row.departures.empty()) << row.name;
}

TEST_F(ModuleTopologiesTest, ListsAndLengthsTheCatalogueNames) {
  // What is known of one class's channel list. Zero bytes and null names mean that the catalogue
  // gives no such value and the check is left out.
  struct Case {
    const char* cls;
    std::size_t names;
    std::size_t bytes;
    const char* first;
    const char* last;
  };
  // The byte lengths fit two bytes a character with one character more per name. The list ch0, ch2
  // to ch14, com0 has 31 characters in nine names: (31 + 9) * 2 = 80. The list ch0 to ch3 and com
  // has 15 in five: (15 + 5) * 2 = 40.
  const Case cases[] = {
      {"CVELRAKPXI7317IndependentTopology", 144, 1500, "ch0", "com7"},
      {"CVELRAKPXI7346IndependentTopology", 61, 0, "ch0", "d4d5"},
      {"CVELRAKPXI73461Wire8x1TerminatedMultiplexerTopology", 9, 80, "ch0", "com0"},
      {"CVELRAKPXI7365Dual4x16MatrixTopology", 40, 0, "b0r0", "b1c15"},
      {"CVELRAKPXI732231SPSTTopology", 62, 642, "ch0", "com30"},
      {"CVELRAKPXI73542Wire24x1AmplifiedMultiplexerTopology", 28, 260, nullptr, nullptr},
      {"CVELRAKPXI73542Wire4x6MatrixTopology", 12, 76, nullptr, nullptr},
      {"CVELRAKPXI73191WireSixteen2x16MatrixTopology", 288, 3288, nullptr, nullptr},
      {"CVELRAKPXI7361IndependentTopology", 47, 0, nullptr, nullptr},
      {"CVELRAKPXI73331Wire196x1MultiplexerTopology", 197, 2140, "ch0", "com"},
      {"CVELRAKPXI73471Wire4x1MultiplexerTopology", 5, 40, nullptr, "com"},
      {"CVELRAKPXI73131Wire4x136MatrixTopology", 140, 1164, nullptr, nullptr},
      {"CVELRAKPXI73002Wire11x1InterleavedMuxTopology", 12, 98, nullptr, "com"},
      {"CVELRAKPXI73001WireDual6x1MuxTopology", 14, 120, nullptr, nullptr},
      {"CVELRAKMERL48614x8MatrixTopology", 16, 104, nullptr, nullptr},
      {"CVELRAKMERL4861IndependentTopology", 47, 494, nullptr, "ab3"},
      {"CVELRAKMERL4865Quad4x16MatrixTopology", 88, 920, "b1r0", "ab3"},
      {"CVELRAKMERL48611Wire64x1MultiplexerTopology", 67, 652, nullptr, nullptr},
      {"CVELRAKMERL48171WireDual128x1MultiplexerTopology", 258, 2872, nullptr, "com8"},
      {"CVELRAKMERL4846IndependentTopology", 123, 1568, nullptr, "d10d11"},
      {"CVELRAKMERL48171Wire4x64MatrixTopology", 68, 516, nullptr, nullptr},
      {"CVELRAKMERL48461Wire16x1TerminatedMultiplexerTopology", 17, 160, "ch0", "com0"},
      {"CVELRAKMERL4825100SPSTTopology", 200, 2160, "ch0", nullptr},
      {"CVELRAKMERL482550DPSTTopology", 100, 1060, "ch0", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    hostkit::Creation created = Create(c.cls);
    const auto names = Names(*created.root, "LoadChannels");
    EXPECT_EQ(names.size(), c.names);
    if (c.bytes != 0) {
      EXPECT_EQ(Bytes(*created.root, "LoadChannels").size(), c.bytes);
    }
    // The count above is an expectation that lets the test go on, so an empty list can reach this
    // point, and front() and back() need a name to be there.
    if (c.first != nullptr && !names.empty()) {
      EXPECT_EQ(names.front(), c.first);
    }
    if (c.last != nullptr && !names.empty()) {
      EXPECT_EQ(names.back(), c.last);
    }
  }
  // Where a destination channel is named, it is the 17th and the 43rd of the lists.
  hostkit::Creation p7346 = Create("CVELRAKPXI7346IndependentTopology");
  // Positions count from 0, so 16 is the 17th name. The checked access throws on a list that is
  // too short instead of reading beyond its end.
  EXPECT_EQ(Names(*p7346.root, "LoadChannels").at(16), "com0");
  hostkit::Creation p7361 = Create("CVELRAKPXI7361IndependentTopology");
  EXPECT_EQ(Names(*p7361.root, "LoadChannels").at(42), "pcom0");
  EXPECT_EQ(Text(*p7361.root, "AccessoryDestinationChannel"), "pcom0");
  // Text lengths: (characters + 1) * 2.
  hostkit::Creation merl = Create("CVELRAKMERL48171WireDual128x1MultiplexerTopology");
  // The full name has 48 characters, so (48 + 1) * 2 = 98. The short name "4817/1-Wire Dual 128x1
  // Mux" has 26, which gives the 54 below.
  EXPECT_EQ(Bytes(*merl.root, "FullName").size(), 98u);
  EXPECT_EQ(Bytes(*merl.root, "TopoDisplayName").size(), 54u);
  hostkit::Creation r = Create("CVELRAKMERL4826ROctal4x1MultiplexerTopology");
  EXPECT_EQ(Bytes(*r.root, "FullName").size(), 84u);
  EXPECT_EQ(Text(*r.root, "TopoDisplayName"), "4826R/Octal 4x1 Mux");
  hostkit::Creation m4861 = Create("CVELRAKMERL48614x8MatrixTopology");
  EXPECT_EQ(Int(*m4861.root, "TQVDeviceID"), 0);
  // "com0" takes (4 + 1) * 2 = 10 bytes. The sister module's matrix on the same type has no
  // destination, as the last check shows, so the value comes from the row and not from the type.
  EXPECT_EQ(Bytes(*m4861.root, "AccessoryDestinationChannel").size(), 10u);
  hostkit::Creation m4862 = Create("CVELRAKMERL48624x8MatrixTopology");
  EXPECT_TRUE(Bytes(*m4862.root, "AccessoryDestinationChannel").empty());
}

TEST_F(ModuleTopologiesTest, CountAndTagsSkipNothing) {
  // The values serve as opaque tags. What counts is that the object made with them has the same
  // contents as the one made without.
  const std::vector<std::uint32_t> tags = {0xE2C083F0, 0x5AC00007, 0xB8C003E8};
  hostkit::Creation normal = Create("CVELRAKMERL48171WireDual128x1MultiplexerTopology");
  // Runs the creation with a count of -1 and no tags, then with a count of 3 and three tags. Both
  // pairs must have the same type to stand in one braced list, which is why the first one spells
  // out an empty vector of tags.
  for (auto [count, tagList] : {std::pair{-1, std::vector<std::uint32_t>{}}, std::pair{3, tags}}) {
    hostkit::Creation created = Create("CVELRAKMERL48171WireDual128x1MultiplexerTopology", 0, count, tagList);
    for (const char* member :
         {"LoadChannels", "FullName", "TopoDisplayName", "AccessoryAdditionalReservedForRoutingChannels"})
      EXPECT_EQ(Bytes(*created.root, member), Bytes(*normal.root, member)) << member;
    EXPECT_EQ(Int(*created.root, "TQVTopologyID"), 98);
    // The database ends up with the topology object alone, so neither way of calling adds a second
    // object.
    EXPECT_EQ(created.database->objects().size(), 1u);
  }
}

// --- rules over every module topology, read from the objects the library makes ---------------

enum class Arrangement { kMultiplexer, kMatrix, kSpst, kDpst, kSpdt, kDpdt, kIndependent, kDualTransfer };

// The kind of arrangement its type's class name gives.
Arrangement ArrangementOf(const std::string& type) {
  // Type names spell this arrangement both ways, and "Mux" is not a part of "Multiplexer", so both
  // words have to be looked for.
  if (type.find("Mux") != std::string::npos || type.find("Multiplexer") != std::string::npos)
    return Arrangement::kMultiplexer;
  // One matrix type lacks the word in its class name and has to be recognised by its whole name.
  // Left out, it would fall through to the independent arrangement and escape the check of its
  // shape.
  if (type.find("Matrix") != std::string::npos || type == "CVELRAK1WireSixteen2x16Topology")
    return Arrangement::kMatrix;
  if (type.find("SPST") != std::string::npos) return Arrangement::kSpst;
  if (type.find("DPST") != std::string::npos) return Arrangement::kDpst;
  if (type.find("SPDT") != std::string::npos) return Arrangement::kSpdt;
  if (type.find("DPDT") != std::string::npos) return Arrangement::kDpdt;
  if (type == "CVELRAKDualTransferTopology") return Arrangement::kDualTransfer;
  // A type name that matches nothing above lands here too. The shape test expects exactly eleven
  // independent topologies, so a new kind of type shows up there as a wrong count.
  return Arrangement::kIndependent;
}

// One module topology as the library makes it.
struct Made {
  // The values that the shape rules need are read once into plain members, and created keeps the
  // object itself at hand for tests that read further ones.
  std::string name, type, model;
  Arrangement arrangement;
  int wires, rows, columns, banks;
  std::vector<std::string> channels;
  hostkit::Creation created;
};

class ModuleTopologyObjectsTest : public LibraryTest {
 protected:
  // The module topologies of the dictionary: the classes whose parent stands directly on the root.
  static std::vector<std::string> ClassNames() {
    std::vector<std::string> names;
    // Walks two levels of parents up from each entry and compares addresses with the root: a class
    // directly under the root is a type, and one directly under a type is a module topology.
    // Reading the dictionary this way makes these tests independent of the row table.
    const _tqvDictionaryClass& root = Entry("CVELRAKTopoFilePossibility");
    for (const _tqvDictionaryClass* entry : Lib().Entries())
      if (entry->parent != nullptr && entry->parent->parent == &root)
        names.push_back(hostkit::ClassNameOf(entry->classId));
    return names;
  }
  static std::vector<Made> MakeAll() {
    std::vector<Made> all;
    for (const std::string& name : ClassNames()) {
      Made m;
      m.name = name;
      m.type = hostkit::ClassNameOf(Entry(name).parent->classId);
      m.arrangement = ArrangementOf(m.type);
      m.created = Create(name);
      const CNeoPersist& o = *m.created.root;
      const std::string full = Text(o, "FullName");
      // The model is the part of the full name before its first blank, for example "PXI-7354".
      m.model = full.substr(0, full.find(' '));
      m.wires = Int(o, "WiresPerChannel");
      m.rows = Int(o, "NumberOfRows");
      m.columns = Int(o, "NumberOfColumns");
      m.banks = Int(o, "NumberOfBanks");
      m.channels = Names(o, "LoadChannels");
      // Moved and not copied, so the object made by the library passes into the vector together
      // with its values.
      all.push_back(std::move(m));
    }
    return all;
  }
};

// Makes count names whose numbers start at first and grow by step. NamesRun("ch", 0, 8, 2) gives
// ch0, ch2 and on to ch14, and a suffix "A" would make the first one ch0A. A count of 0 gives an
// empty list.
std::vector<std::string> NamesRun(const std::string& prefix, int first, int count, int step = 1,
                                  const std::string& suffix = "") {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(first + i * step) + suffix);
  return names;
}
void Append(std::vector<std::string>& to, const std::vector<std::string>& names) {
  to.insert(to.end(), names.begin(), names.end());
}

TEST_F(ModuleTopologyObjectsTest, EveryModuleTopologyStandsOnOneTypeAndHoldsItsTypesMembers) {
  const std::vector<std::string> names = ClassNames();
  ASSERT_EQ(names.size(), 157u);
  // The two prefixes together account for the full number, 104 + 53 = 157, so no class has another
  // prefix.
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return StartsWith(n, "CVELRAKPXI"); }),
            104);
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const std::string& n) { return StartsWith(n, "CVELRAKMERL"); }),
            53);
  const std::set<std::string> moduleTopologies(names.begin(), names.end());
  // Counted from the dictionary's parents, as a second source beside the row table, and expected
  // to give the same spread of children over types.
  std::map<std::string, int> childrenOfType;
  for (const _tqvDictionaryClass* entry : Lib().Entries())
    if (entry->parent != nullptr && entry->parent->parent == &Entry("CVELRAKTopoFilePossibility"))
      ++childrenOfType[hostkit::ClassNameOf(entry->parent->classId)];
  for (const _tqvDictionaryClass* entry : Lib().Entries())
    EXPECT_EQ(moduleTopologies.count(hostkit::ClassNameOf(entry->parent->classId)), 0u)
        << hostkit::ClassNameOf(entry->classId) << " stands on a module topology";
  // Every one of the 110 types is the parent of one or more: 78 of one, 25 of two, 6 of three, and
  // the independent type of eleven.
  std::map<int, int> typesWith;
  for (const auto& [type, children] : childrenOfType) ++typesWith[children];
  EXPECT_EQ(typesWith, (std::map<int, int>{{1, 78}, {2, 25}, {3, 6}, {11, 1}}));
  EXPECT_EQ(childrenOfType["CVELRAKIndependentTopology"], 11);

  const std::regex modelPattern("(PXI|MERL)-[0-9]{4}[A-Z]?");
  std::set<std::string> lettered;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const _tqvDictionaryClass& entry = Entry(name);
    const CNeoMetaClassBase* meta = hostkit::MetaClassOf(entry.classId);
    const CNeoMetaClassBase* type = hostkit::MetaClassOf(entry.parent->classId);
    ASSERT_TRUE(meta != nullptr && type != nullptr);
    EXPECT_EQ(meta->getParentClassID(), entry.parent->classId);
    EXPECT_EQ(meta->getForm(), CNeoMetaClassBase::Form::kClass) << "it declares no format-versioned member";
    const auto& members = meta->getMemberList()->members();
    const auto& typeMembers = type->getMemberList()->members();
    // Both lists are walked with one index below, so a difference in length has to stop the test
    // first.
    ASSERT_EQ(members.size(), typeMembers.size()) << "no members of its own";
    for (std::size_t i = 0; i < members.size(); ++i) {
      EXPECT_STREQ(members[i]->getName(), typeMembers[i]->getName());
      EXPECT_EQ(members[i]->getTag(), typeMembers[i]->getTag());
      EXPECT_EQ(members[i]->getFormatVersion(), typeMembers[i]->getFormatVersion());
      // Equal names, tags and versions must come from separate member objects: a derived class
      // that pointed at its type's descriptions would pass the three comparisons above and fail
      // here.
      EXPECT_NE(members[i], typeMembers[i]) << "each class has its own descriptions";
    }
    hostkit::Creation created = Create(name);
    const std::string full = Text(*created.root, "FullName");
    EXPECT_STREQ(meta->getDisplayText(), full.c_str());
    // The model: the bus word, a hyphen and four digits, a trailing letter on one MERL model.
    const std::string model = full.substr(0, full.find(' '));
    EXPECT_TRUE(std::regex_match(model, modelPattern)) << model;
    // The model ends in a digit unless it has a letter behind its number. Collecting the lettered
    // ones in a set makes the several topologies of one module count once.
    if (!std::isdigit(static_cast<unsigned char>(model.back()))) lettered.insert(model);
  }
  EXPECT_EQ(lettered, std::set<std::string>{"MERL-4826R"});
}

// Each list names the shape of its type: a multiplexer columns x banks inputs and one common per
// bank, a matrix its rows and columns bank by bank, a relay arrangement each relay's terminals.
TEST_F(ModuleTopologyObjectsTest, EveryListNamesTheShapeOfItsType) {
  // The second group catches the bank letter, and its length decides later whether the whole list
  // is read as lettered banks.
  const std::regex channel("ch([0-9]+)([A-D]?)");
  // Takes "com", "com12" and "comA". The whole name has to match, so "pcom0" does not count as a
  // common here.
  const std::regex common("com([0-9]*|[A-D])");
  const std::regex muxExtra("cjtemp|ab[0-9]*");
  // What some modules add after a matrix's rows and columns.
  std::vector<std::string> merl4865Extras = NamesRun("com", 0, 4);
  Append(merl4865Extras, NamesRun("ab", 0, 4));
  const std::map<std::string, std::vector<std::string>> matrixExtras = {{"MERL-4865", merl4865Extras},
                                                                        {"MERL-4861", NamesRun("ab", 0, 4)},
                                                                        {"MERL-4862", NamesRun("ab", 0, 4)},
                                                                        {"PXI-7354", NamesRun("ab", 0, 2)},
                                                                        {"PXI-7356", NamesRun("ab", 0, 2)}};
  // The two matrices that give the rows of both banks before the columns of both.
  const std::set<std::string> rowsOfAllBanksFirst = {"CVELRAKPXI73191WireDual4x64MatrixTopology",
                                                     "CVELRAKPXI73191WireDual8x32MatrixTopology"};
  std::map<Arrangement, int> checked;
  for (const Made& t : MakeAll()) {
    SCOPED_TRACE(t.name);
    // Counted before the switch, because one multiplexer case goes straight on to the next
    // topology and would otherwise be missing from the total.
    ++checked[t.arrangement];
    std::vector<std::string> expected;
    switch (t.arrangement) {
      case Arrangement::kMultiplexer: {
        // A multiplexer has one row by definition here, and its size lies in columns and banks.
        EXPECT_EQ(t.rows, 1);
        std::vector<std::string> channels, commons;
        bool lettered = false;
        // Sorts the names into inputs and commons while keeping their order, so that each group
        // can be checked for its numbering and the full list for its layout afterwards. One
        // lettered input marks the whole list as lettered.
        for (const std::string& n : t.channels) {
          std::smatch m;
          if (std::regex_match(n, m, channel)) {
            channels.push_back(n);
            lettered = lettered || m[2].length() > 0;
          } else if (std::regex_match(n, common)) {
            commons.push_back(n);
          } else {
            EXPECT_TRUE(std::regex_match(n, muxExtra)) << n << " is neither input, common nor a further name";
          }
        }
        EXPECT_EQ(channels.size(), std::size_t(t.columns * t.banks)) << "columns x banks inputs";
        EXPECT_EQ(commons.size(), std::size_t(t.banks)) << "one common per bank";
        // PXI-7341 and PXI-7348 count their inputs from 1 and put each common first; the terminated
        // multiplexers of PXI-7346 and MERL-4846 list only even inputs.
        const bool fromOne = t.model == "PXI-7341" || t.model == "PXI-7348";
        // With eight columns this gives the inputs ch0, ch2 to ch14. The number of inputs stays
        // columns times banks, and just the numbering skips.
        const bool evenOnly = t.type.find("Terminated") != std::string::npos &&
                              (t.model == "PXI-7346" || t.model == "MERL-4846");
        // With letters, numbering starts anew in each bank and the common stands beside its own
        // inputs: ch0A to ch3A, comA, ch0B to ch3B, comB for a dual 4x1. On the models that count
        // from 1 the common goes to the front of its bank. The rules for numbered lists below do
        // not apply.
        if (lettered) {
          for (int k = 0; k < t.banks; ++k) {
            const std::string letter(1, char('A' + k));
            std::vector<std::string> bank = NamesRun("ch", fromOne ? 1 : 0, t.columns, 1, letter);
            bank.insert(fromOne ? bank.begin() : bank.end(), "com" + letter);
            Append(expected, bank);
          }
          EXPECT_EQ(t.channels, expected) << "each lettered bank's inputs with its common";
          break;
        }
        EXPECT_EQ(channels, NamesRun("ch", fromOne ? 1 : 0, t.columns * t.banks, evenOnly ? 2 : 1))
            << "inputs numbered on across the banks";
        // The commons after the inputs (before them on PXI-7341), and the further names where the
        // modules that have them put them.
        const bool twoWire = t.wires == 2;
        const bool a1 = t.model == "PXI-7354" || t.model == "PXI-7356";
        // The expected list is put together from the groups already found, so this comparison is
        // about positions alone; the names themselves are checked separately.
        std::vector<std::string> layout;
        if (t.model == "PXI-7341") {
          layout = commons;
          Append(layout, channels);
        } else {
          layout = channels;
          // The order of these steps is the order of the list, and here cjtemp comes before the
          // commons, while the two MERL models below have it after them. A two-wire 24x1 on
          // PXI-7354 has 24 inputs, cjtemp, com0, ab0 and ab1, the 28 names of the catalogue test.
          if (t.model == "PXI-7361" || (a1 && twoWire)) layout.push_back("cjtemp");
          Append(layout, commons);
          if (t.model == "MERL-4861" || t.model == "MERL-4862") Append(layout, {"cjtemp", "ab0"});
          if (a1)
            Append(layout,
                   twoWire ? std::vector<std::string>{"ab0", "ab1"} : std::vector<std::string>{"ab0"});
          if (t.model == "MERL-4833" && twoWire) layout.push_back("ab");
        }
        EXPECT_EQ(t.channels, layout);
        // Inside the switch this goes on to the next topology, since a common without a number has
        // no scale to check.
        if (commons == std::vector<std::string>{"com"}) continue;  // the one common of a single bank
        // Bank k's common is numbered on the scale of the module's terminals: com(scale * k / banks).
        int scale = t.banks;
        // On a scale of 16 the two banks of the one-wire dual 128x1 have com0 and com8, from 16 *
        // 0 / 2 and 16 * 1 / 2. Where no special scale applies, it equals the number of banks and
        // the commons simply run com0, com1 and so on.
        if (t.model == "PXI-7338" || (t.model == "MERL-4817" && t.wires == 1)) scale = 16;
        if (t.model == "PXI-7317" && t.wires == 1) scale = 8;
        if (t.model == "MERL-4846" || ((t.model == "PXI-7354" || t.model == "PXI-7356") && t.wires == 2))
          scale = 4;
        // The division is done on whole numbers after the multiplication, so a bank count that
        // does not divide the scale would give rounded, uneven steps.
        std::vector<std::string> numbered;
        for (int k = 0; k < t.banks; ++k) numbered.push_back("com" + std::to_string(scale * k / t.banks));
        EXPECT_EQ(commons, numbered);
        break;
      }
      case Arrangement::kMatrix: {
        const int first = StartsWith(t.model, "MERL-") ? 1 : 0;  // MERL lists count banks from b1
        // A single bank drops the prefix and has r0 and c0, while several banks have names such as
        // b0r0. The bank number is the one the list shows, so callers pass 1 for the first bank of
        // a MERL model.
        auto rowsOf = [&](int b) {
          return t.banks == 1 ? NamesRun("r", 0, t.rows) : NamesRun("b" + std::to_string(b) + "r", 0, t.rows);
        };
        auto columnsOf = [&](int b) {
          return t.banks == 1 ? NamesRun("c", 0, t.columns)
                              : NamesRun("b" + std::to_string(b) + "c", 0, t.columns);
        };
        // The usual list closes one bank before it starts the next. These two classes need two
        // passes over the banks, and the same names in the other order would fail the comparison.
        if (rowsOfAllBanksFirst.count(t.name)) {
          for (int b = first; b < first + t.banks; ++b) Append(expected, rowsOf(b));
          for (int b = first; b < first + t.banks; ++b) Append(expected, columnsOf(b));
        } else {
          for (int b = first; b < first + t.banks; ++b) {
            Append(expected, rowsOf(b));
            Append(expected, columnsOf(b));
          }
        }
        const auto extras = matrixExtras.find(t.model);
        // Added once behind the last bank and chosen by model, so each matrix arrangement of that
        // model has to end in the same names.
        if (extras != matrixExtras.end()) Append(expected, extras->second);
        EXPECT_EQ(t.channels, expected);
        break;
      }
      // Columns stand for relays here. With 31 of them the list is ch0, com0, ch1, com1 and on to
      // com30, 62 names as the catalogue test says.
      case Arrangement::kSpst:
        for (int n = 0; n < t.columns; ++n)
          Append(expected, {"ch" + std::to_string(n), "com" + std::to_string(n)});
        EXPECT_EQ(t.channels, expected) << "each relay's channel and common together";
        break;
      case Arrangement::kDpst:
        // Unlike the single-pole lists, the commons follow in a block of their own: 50 relays give
        // ch0 to ch49 and then com0 to com49, 100 names.
        expected = NamesRun("ch", 0, t.columns);
        Append(expected, NamesRun("com", 0, t.columns));
        EXPECT_EQ(t.channels, expected) << "all channels, then all commons";
        break;
      case Arrangement::kSpdt:
      case Arrangement::kDpdt:
      case Arrangement::kDualTransfer: {
        // The 2-SPDT, terminated 2-SPDT, 4-SPDT and dual transfer arrangements put the common first.
        const bool commonFirst = t.arrangement == Arrangement::kDualTransfer ||
                                 (t.arrangement == Arrangement::kSpdt && (t.columns == 2 || t.columns == 4));
        // A dual transfer arrangement keeps its number of relays in the banks, the others in the
        // columns.
        const int relays = t.arrangement == Arrangement::kDualTransfer ? t.banks : t.columns;
        for (int n = 0; n < relays; ++n) {
          const std::string k = std::to_string(n);
          if (commonFirst) {
            Append(expected, {"com" + k, "nc" + k, "no" + k});
          } else {
            Append(expected, {"nc" + k, "no" + k, "com" + k});
          }
        }
        EXPECT_EQ(t.channels, expected);
        break;
      }
      case Arrangement::kIndependent:
        break;  // the module's own terminal list
    }
  }
  // Adds up the arrangements to prove that the loop saw each topology once, whichever way a case
  // ended.
  int all = 0;
  for (const auto& [arrangement, count] : checked) all += count;
  EXPECT_EQ(all, 157);
  EXPECT_EQ(checked[Arrangement::kIndependent], 11) << "the independent lists follow no shape";
}

// Names are short ASCII texts, lower case but for the bank letters, with no leading zero in a number,
// and each kind of name stands only in the arrangements and on the modules the vocabulary names.
TEST_F(ModuleTopologyObjectsTest, EveryChannelNameBelongsToTheVocabularyWhereItStands) {
  // A capital may stand at the very end and nowhere else, and then just A to D. Blanks, hyphens
  // and other signs are ruled out as well.
  const std::regex allowed("[a-z0-9]*[A-D]?");
  // Searched for anywhere in the name. It finds the 0 of "ch01", which follows a letter and has a
  // digit behind it, but not that of "ch10", which follows a digit, nor the single 0 of "com0".
  const std::regex leadingZero("(^|[^0-9])0[0-9]");
  const std::regex lettered("ch[0-9]+[A-D]|com[A-D]");
  const std::regex numbered("ch[0-9]+|com[0-9]*");
  const std::regex rowOrColumn("[rc][0-9]+");
  const std::regex bankRowOrColumn("b[0-9]+[rc][0-9]+");
  const std::regex throwContact("n[co][0-9]+");
  const std::regex analogBus("ab[0-9]*");
  const std::regex terminal("1wref[0-9]+|pcom[0-9]+|icom[0-9]+|out[0-9]+|1wireloref|[a-z0-9]+(plus|minus)");
  // Two or more pairs of a letter and a number, as in "d4d5" or "d10d11".
  const std::regex composite("([a-d][0-9]+){2,}");
  // Gathers for each kind of name the models on which it was seen. The comparisons after the loop
  // want exactly these models, so a kind missing from a model fails as much as one that turns up
  // on a new model.
  std::map<std::string, std::set<std::string>> modelsWith;
  for (const Made& t : MakeAll()) {
    SCOPED_TRACE(t.name);
    for (const std::string& n : t.channels) {
      SCOPED_TRACE(n);
      EXPECT_FALSE(n.empty());
      EXPECT_TRUE(std::regex_match(n, allowed)) << "lower case but for a bank letter at the end";
      EXPECT_FALSE(std::regex_search(n, leadingZero)) << "a number with a leading zero";
      // The arrangement has to be asked along with the pattern, because a name such as "b0c1" fits
      // both a bank's column and a composite terminal. In a matrix it is the former, in an
      // independent arrangement the latter.
      const bool matrix = t.arrangement == Arrangement::kMatrix;
      const bool independent = t.arrangement == Arrangement::kIndependent;
      if (std::regex_match(n, lettered)) {
        // Only the dual and quad 4x1 and the dual 6x1 multiplexers letter their banks.
        EXPECT_EQ(t.arrangement, Arrangement::kMultiplexer);
        EXPECT_TRUE((t.columns == 4 && (t.banks == 2 || t.banks == 4)) || (t.columns == 6 && t.banks == 2));
      } else if (std::regex_match(n, numbered)) {
        if (n == "com") {
          modelsWith["com"].insert(t.model);
          EXPECT_EQ(t.arrangement, Arrangement::kMultiplexer);
          EXPECT_EQ(t.banks, 1) << "a common without number is a single bank's";
        }
      } else if (std::regex_match(n, rowOrColumn)) {
        EXPECT_TRUE(matrix);
        EXPECT_EQ(t.banks, 1);
      } else if (matrix && std::regex_match(n, bankRowOrColumn)) {
        EXPECT_GT(t.banks, 1);
      } else if (std::regex_match(n, throwContact)) {
        EXPECT_TRUE(t.arrangement == Arrangement::kSpdt || t.arrangement == Arrangement::kDpdt ||
                    t.arrangement == Arrangement::kDualTransfer);
      } else if (std::regex_match(n, analogBus)) {
        // The bus name with and without a number is kept under two keys, since they belong to
        // different models.
        modelsWith[n == "ab" ? "ab" : "abN"].insert(t.model);
      } else if (n == "cjtemp") {
        modelsWith["cjtemp"].insert(t.model);
      } else if (independent && std::regex_match(n, terminal)) {
        modelsWith["terminal"].insert(t.model);
      } else if (independent && std::regex_match(n, composite)) {
        modelsWith["composite"].insert(t.model);
      } else {
        // A name that reaches this point fits no pattern, or fits one that is not allowed in its
        // arrangement, such as a terminal name in a multiplexer. A new kind of name needs a branch
        // above.
        ADD_FAILURE() << "a name of no kind the vocabulary knows";
      }
    }
  }
  EXPECT_EQ(modelsWith["abN"],
            (std::set<std::string>{"MERL-4861", "MERL-4862", "MERL-4865", "PXI-7354", "PXI-7356"}));
  EXPECT_EQ(modelsWith["ab"], std::set<std::string>{"MERL-4833"}) << "\"ab\" without number on one module";
  EXPECT_EQ(modelsWith["cjtemp"],
            (std::set<std::string>{"MERL-4861", "MERL-4862", "PXI-7354", "PXI-7356", "PXI-7361"}));
  EXPECT_EQ(modelsWith["terminal"],
            (std::set<std::string>{"PXI-7317", "PXI-7361", "MERL-4817", "MERL-4861", "MERL-4862"}));
  EXPECT_EQ(modelsWith["composite"], (std::set<std::string>{"PXI-7346", "MERL-4846"}));
  // The modules whose single multiplexers name their common "com": modules 26, 27, 29, 30, 34, 35,
  // 39, 44, 46, 49, 50 and 52, MERL-4833, and the two uncreated multiplexers of module 43.
  EXPECT_EQ(modelsWith["com"],
            (std::set<std::string>{"PXI-7347", "PXI-7344", "PXI-7333", "PXI-7303", "PXI-7340", "PXI-7343",
                                   "PXI-7341", "PXI-7373", "PXI-7371", "PXI-7390", "PXI-7393", "PXI-7391",
                                   "MERL-4833", "PXI-7300"}));
}

// A destination channel is one of the object's own channels but on three matrices, and every
// reserved name is one of them.
TEST_F(ModuleTopologyObjectsTest, AccessoryChannelsAreAmongTheLoadChannels) {
  int withDestination = 0;
  std::set<std::string> destinationElsewhere;
  for (const Made& t : MakeAll()) {
    SCOPED_TRACE(t.name);
    const CNeoPersist& o = *t.created.root;
    const auto has = [&](const std::string& n) {
      return std::find(t.channels.begin(), t.channels.end(), n) != t.channels.end();
    };
    // No bytes means that the topology has no destination at all; such objects are left out of
    // both the count and the lookup.
    if (!Bytes(o, "AccessoryDestinationChannel").empty()) {
      ++withDestination;
      if (!has(Text(o, "AccessoryDestinationChannel"))) destinationElsewhere.insert(t.name);
    }
    // The single empty name that some rows put in place of their type's list is passed over, as it
    // names no channel.
    for (const std::string& reserved : Names(o, "AccessoryAdditionalReservedForRoutingChannels"))
      if (!reserved.empty()) {
        EXPECT_TRUE(has(reserved)) << reserved;
      }
  }
  EXPECT_EQ(withDestination, 46);
  // The exceptions are gathered and compared as a set, so a fourth one fails, and so does one of
  // the three that no longer is an exception.
  EXPECT_EQ(destinationElsewhere,
            (std::set<std::string>{"CVELRAKMERL48614x8MatrixTopology", "CVELRAKPXI73542Wire4x6MatrixTopology",
                                   "CVELRAKPXI73562Wire4x6MatrixTopology"}));
}

// The pairs the catalogue calls alike: the same list, or every value the same but the class, the
// numbers and the names, which differ only by the text that tells the two apart.
TEST_F(ModuleTopologyObjectsTest, ModuleTopologiesTheCatalogueCallsAlikeAreAlike) {
  // A pair of classes with the extent to which they must agree. The comparison goes from a to b,
  // so the replacement texts have to be given in that direction.
  struct Alike {
    std::string a, b;
    bool sameType;
    // Empty: only the lists (and where said, the types) are alike. Otherwise the names of b are
    // those of a with `from` replaced by `to` (full name) and `shortFrom` by `shortTo` (short name),
    // and every other value is the same but those in `alsoDiffering`.
    std::string from, to, shortFrom, shortTo;
    // Members that this pair may differ in, on top of the identity and name members that are
    // excused for each fully compared pair.
    std::set<std::string> alsoDiffering;
  };
  const std::string destination = "AccessoryDestinationChannel";
  std::vector<Alike> cases = {
      // Modules of one type, differing only in class, numbers and the model in their names.
      {"CVELRAKPXI732316SPSTTopology",
       "CVELRAKPXI732016SPSTTopology",
       true,
       "7323",
       "7320",
       "7323",
       "7320",
       {}},
      {"CVELRAKPXI73471Wire4x1MultiplexerTopology",
       "CVELRAKPXI73441Wire4x1MultiplexerTopology",
       true,
       "7347",
       "7344",
       "7347",
       "7344",
       {}},
      {"CVELRAKPXI73404x1MuxTopology",
       "CVELRAKPXI73434x1MuxTopology",
       true,
       "7340",
       "7343",
       "7340",
       "7343",
       {}},
      // Each amplified multiplexer of PXI-7354 and its plain one: class, number, names and file.
      {"CVELRAKPXI73542Wire24x1MultiplexerTopology",
       "CVELRAKPXI73542Wire24x1AmplifiedMultiplexerTopology",
       true,
       "Multiplexer",
       "Amplified Multiplexer",
       "Mux",
       "Amplified Mux",
       {"TopoFileName"}},
      {"CVELRAKPXI73541Wire48x1MultiplexerTopology",
       "CVELRAKPXI73541Wire48x1AmplifiedMultiplexerTopology",
       true,
       "Multiplexer",
       "Amplified Multiplexer",
       "Mux",
       "Amplified Mux",
       {"TopoFileName"}},
      // Only the lists.
      {"CVELRAKPXI7342DualTransferTopology", "CVELRAKPXI73452SPDTTopology", false, "", "", "", "", {}},
      {"CVELRAKMERL482716SPDTTopology", "CVELRAKMERL482816DPDTTopology", false, "", "", "", "", {}},
      {"CVELRAKPXI73001WireDual6x1MuxTopology",
       "CVELRAKPXI7300IndependentTopology",
       false,
       "",
       "",
       "",
       "",
       {}},
      {"CVELRAKPXI73904x1MuxTopology", "CVELRAKPXI73734x1TerminatedMuxTopology", false, "", "", "", "", {}},
      {"CVELRAKPXI73904x1MuxTopology", "CVELRAKPXI73934x1TerminatedMuxTopology", false, "", "", "", "", {}},
  };
  // MERL-4861 and MERL-4862 offer the same five arrangements, row for row, but for the destination.
  for (const char* arrangement :
       {"4x8MatrixTopology", "1Wire64x1MultiplexerTopology", "2Wire32x1MultiplexerTopology",
        "4Wire16x1MultiplexerTopology", "IndependentTopology"})
    cases.push_back({std::string("CVELRAKMERL4861") + arrangement,
                     std::string("CVELRAKMERL4862") + arrangement,
                     true,
                     "4861",
                     "4862",
                     "4861",
                     "4862",
                     {destination}});
  // PXI-7354 and PXI-7356 offer six arrangements on the same types with equal lists.
  for (const char* arrangement :
       {"1Wire48x1MultiplexerTopology", "2Wire24x1MultiplexerTopology", "2WireDual12x1MultiplexerTopology",
        "2WireQuad6x1MultiplexerTopology", "2Wire4x6MatrixTopology", "4Wire12x1MultiplexerTopology"})
    cases.push_back({std::string("CVELRAKPXI7354") + arrangement,
                     std::string("CVELRAKPXI7356") + arrangement,
                     true,
                     "",
                     "",
                     "",
                     "",
                     {}});
  // Three pairs of modules, two amplified ones, five with equal lists, five arrangements of the
  // MERL pair and six of the PXI pair: 3 + 2 + 5 + 5 + 6 = 21.
  ASSERT_EQ(cases.size(), 21u);

  for (const Alike& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    hostkit::Creation a = Create(c.a);
    hostkit::Creation b = Create(c.b);
    EXPECT_EQ(Names(*a.root, "LoadChannels"), Names(*b.root, "LoadChannels"));
    if (c.sameType) {
      // Address comparison of the parent entries: both classes must stand on one and the same
      // type.
      EXPECT_EQ(Entry(c.a).parent, Entry(c.b).parent) << "on the same type";
    }
    // Pairs that are alike in their lists, and perhaps their type, end here. This also keeps an
    // empty search text away from Replace, which cannot handle one.
    if (c.from.empty()) continue;
    // Turning "Multiplexer" into "Amplified Multiplexer" in the plain name must give the amplified
    // one exactly, so any further difference between the two names shows.
    EXPECT_EQ(Text(*b.root, "FullName"), Replace(Text(*a.root, "FullName"), c.from, c.to));
    EXPECT_EQ(Text(*b.root, "TopoDisplayName"),
              Replace(Text(*a.root, "TopoDisplayName"), c.shortFrom, c.shortTo));
    std::set<std::string> differing = {"ClassGuid",     "ObjectGuid", "TQVDeviceID",
                                       "TQVTopologyID", "FullName",   "TopoDisplayName"};
    differing.insert(c.alsoDiffering.begin(), c.alsoDiffering.end());
    // Goes through the member list of a and reads b by the same names. That works because pairs
    // compared this far have the same type and therefore the same members, and a member added to
    // the types later is compared without a change here.
    for (const CNeoMember* member : (*a.root->getMemberList())->members()) {
      if (differing.count(member->getName())) continue;
      const NeoValue x = hostkit::ReadMember(*a.root, member->getName());
      const NeoValue y = hostkit::ReadMember(*b.root, member->getName());
      // The kind is compared along with the contents, so a whole number and a real number do not
      // pass as equal because their unused fields match.
      EXPECT_TRUE(x.kind == y.kind && x.integer == y.integer && x.real == y.real && x.bytes == y.bytes)
          << member->getName();
    }
  }
  // Module 42: the Independent topology lists the same 64 channels and sixteen commons as the
  // sixteen-bank multiplexer.
  std::vector<std::string> independent =
      Names(*Create("CVELRAKPXI7338IndependentTopology").root, "LoadChannels");
  std::vector<std::string> sixteen =
      Names(*Create("CVELRAKPXI73382WireSixteen4x1MuxTopology").root, "LoadChannels");
  // The two lists hold the same names in a different order, so both are sorted before they are
  // compared. Duplicates would still be noticed.
  std::sort(independent.begin(), independent.end());
  std::sort(sixteen.begin(), sixteen.end());
  EXPECT_EQ(independent, sixteen);
}

// The topologies each module's base capabilities create: as many as the module has, in the order of
// their numbers where the catalogue says so, and numbered 143 to 157 on modules 44 to 58.
TEST_F(ModuleTopologyObjectsTest, BaseCapabilitiesCreateTheirModulesTopologiesInTheCataloguesOrder) {
  // The modules whose topologies are expected in rising order. Module 17 is not among them, as its
  // expected list has 97 after 49 and 54 before 53.
  const std::set<int> ascending = {0,  1,  2,  12, 13, 14, 16, 18, 25, 26, 27,
                                   28, 29, 30, 31, 32, 34, 35, 38, 39, 40, 41};
  std::set<int> seen;
  // The generation's root itself, of no module, is left out.
  for (const std::string& name :
       ClassesUnder({"CVELRAKSwitchBaseCapabilities", "CVELRAKPXIA1SwitchBaseCapabilities"})) {
    SCOPED_TRACE(name);
    hostkit::Creation created = Create(name);
    const int device = Int(*created.root, "TQVDeviceID");
    // The device number is an index into kModules further down, so a value outside 0 to 58 has to
    // end the test here.
    ASSERT_TRUE(device >= 0 && device <= 58);
    seen.insert(device);
    // In these objects the array holds the ids of topology objects in the same database, which
    // have to be looked up to get at their topology numbers. The database of created must
    // therefore stay alive during the loop.
    std::vector<int> numbers;
    for (std::int32_t id : Ints(*created.root, "TopoFilePossibilitiesArray"))
      numbers.push_back(Int(*created.database->findObject(id), "TQVTopologyID"));
    // Module 43 has six topologies in the table, two of which are not created, so four remain
    // here.
    EXPECT_EQ(int(numbers.size()), device == 43 ? 4 : kModules[device].topologies);
    if (ascending.count(device)) {
      EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end())) << "in the order of the topology numbers";
    }
    if (device == 17) {
      EXPECT_EQ(numbers, (std::vector<int>{49, 97, 50, 51, 52, 54, 53, 55, 115, 116, 117, 118, 119}));
    }
    if (device == 43) {
      EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()), (std::set<int>{130, 131, 132, 142}));
    }
    if (device >= 44) {
      // Module 44 gives 99 + 44 = 143 and module 58 gives 157. Each of these modules has a single
      // topology, so the list has one element.
      EXPECT_EQ(numbers, std::vector<int>{99 + device}) << "143 to 157 in module order";
    }
  }
  // Modules 0 to 58 make 59, so each module has at least one class of base capabilities.
  EXPECT_EQ(seen.size(), 59u);
}

// Which terminal blocks name which topologies of the PXI modules, range of module numbers by range.
TEST_F(ModuleTopologyObjectsTest, TerminalBlocksNameTheTopologiesTheCatalogueSaysTheyName) {
  // Each created topology's number with its module.
  std::map<int, std::string> modelOf;
  std::map<int, int> deviceOf;
  for (const Made& t : MakeAll()) {
    const int number = Int(*t.created.root, "TQVTopologyID");
    modelOf[number] = t.model;
    deviceOf[number] = Int(*t.created.root, "TQVDeviceID");
  }
  // In a terminal block the array of the same name holds topology numbers themselves, not object
  // ids as in the base capabilities, so they are taken over without a lookup.
  std::map<std::string, std::vector<int>> listed;
  for (const std::string& name : ClassesUnder({"CVELRAKSwitchTerminalBlock"}))
    for (std::int32_t n : Ints(*Create(name).root, "TopoFilePossibilitiesArray")) listed[name].push_back(n);
  // A block gets its entry in the map with its first number. The count of 34 therefore covers just
  // blocks that name at least one topology.
  ASSERT_EQ(listed.size(), 34u);
  // What the blocks list of the PXI modules numbered first to last.
  auto naming = [&](int first, int last) {
    // Numbers without a topology are skipped before the maps are indexed, so the lookup adds no
    // empty entries. The check of the bus word is needed because MERL modules such as 15 and 21
    // lie within the ranges of module numbers asked for.
    std::map<std::string, std::vector<int>> named;
    for (const auto& [block, numbers] : listed)
      for (int n : numbers)
        if (modelOf.count(n) && StartsWith(modelOf[n], "PXI-") && deviceOf[n] >= first && deviceOf[n] <= last)
          named[block].push_back(n);
    return named;
  };
  // Takes a copy and sorts the numbers of each block, for the ranges where it matters which
  // topologies are named but not in what order.
  auto sorted = [](std::map<std::string, std::vector<int>> named) {
    for (auto& [block, numbers] : named) std::sort(numbers.begin(), numbers.end());
    return named;
  };
  // A topology may be named by more than one block, as 47 is here, and a block with no topology in
  // the range must be missing from the map altogether.
  EXPECT_EQ(sorted(naming(12, 18)), (std::map<std::string, std::vector<int>>{
                                        {"CVELRAKTB8128", {29, 137}},
                                        {"CVELRAKTB8113", {46}},
                                        {"CVELRAKTB8110", {47}},
                                        {"CVELRAKTB8118", {47}},
                                        {"CVELRAKTB8117", {49, 50, 51, 115, 116, 117, 118, 119}},
                                        {"CVELRAKTB8114", {52, 54}},
                                        {"CVELRAKTB8119", {53}},
                                    }));
  EXPECT_EQ(sorted(naming(19, 24)), (std::map<std::string, std::vector<int>>{
                                        {"CVELRAKTB8153", {60, 61, 62, 63, 64, 65, 67, 68, 69, 70, 71, 73}},
                                        {"CVELRAKTB8158", {66, 72}},
                                        {"CVELRAKTB8177", {74}},
                                        {"CVELRAKTB8174", {75}},
                                        {"CVELRAKTB8176", {80}},
                                        {"CVELRAKTB8170", {81}},
                                        {"CVELRAKTB8179", {120}},
                                        {"CVELRAKTB8173", {121, 122}},
                                    }));
  // One block names the six of module 32, in this order, and none names another of modules 25 to 41.
  const auto of25to41 = naming(25, 41);
  // Has to hold before the first entry is read below. That entry is compared unsorted, because for
  // this block the order itself is part of the rule.
  ASSERT_EQ(of25to41.size(), 1u);
  EXPECT_EQ(of25to41.begin()->second, (std::vector<int>{93, 113, 94, 114, 95, 96}));
  std::set<int> of42to58;
  for (const auto& [block, numbers] : naming(42, 58)) of42to58.insert(numbers.begin(), numbers.end());
  // The numbers of the blocks are merged here, so it is not checked which block names which. By
  // the rule of 99 plus the module number, 154 and 155 belong to modules 55 and 56.
  EXPECT_EQ(of42to58, (std::set<int>{123, 124, 126, 127, 128, 154, 155}));
}

}  // namespace
}  // namespace velrak_test
