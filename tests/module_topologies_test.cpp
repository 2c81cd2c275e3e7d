// The 157 module topologies: the naming rules and numbers over all of them, the values by which
// some depart from their types, and the lists and byte lengths the catalogue names.
#include <algorithm>
#include <map>
#include <set>

#include "tests/test_support.h"
#include "base/name_list_notation.h"

namespace velrak_test {
namespace {

// The tables as they are written, read with the test's own row macros.
struct TypeRow {
  const char* name;
  const char* display;
};
const TypeRow kTypes[] = {
#define TOPOLOGY_TYPE(Class, Display, ...) {#Class, Display},
#include "topologies/topology_types.def"
#undef TOPOLOGY_TYPE
};

struct Departure {
  const char* member;
  int number;
  const char* text;
};
constexpr Departure ScanningSupported(int v) { return {"ScanningSupported", v, nullptr}; }
constexpr Departure WiresPerChannel(int v) { return {"WiresPerChannel", v, nullptr}; }
constexpr Departure TopoFileName(const char* v) { return {"TopoFileName", 0, v}; }
constexpr Departure AccessoryAdditionalReservedForRoutingChannels(const char* v) {
  return {"AccessoryAdditionalReservedForRoutingChannels", 0, v};
}
constexpr Departure AccessoryDestinationChannel(const char* v) {
  return {"AccessoryDestinationChannel", 0, v};
}

struct ModuleRow {
  const char* name;
  const char* type;
  int device;
  int topology;
  const char* fullName;
  const char* shortName;
  const char* channels;
  std::vector<Departure> departures;
};
const std::vector<ModuleRow>& Rows() {
  static const std::vector<ModuleRow> rows = {
#define MODULE_TOPOLOGY(Class, Type, Device, Topology, Full, Short, Channels, ...) \
  {#Class, #Type, Device, Topology, Full, Short, Channels, {__VA_ARGS__}},
#include "topologies/module_topologies.inc"
#undef MODULE_TOPOLOGY
  };
  return rows;
}

const TypeRow& TypeOf(const ModuleRow& row) {
  for (const TypeRow& t : kTypes)
    if (std::string(t.name) == row.type) return t;
  throw std::runtime_error(std::string("no type ") + row.type);
}

// Module numbers, models and how many module topologies each model has.
struct Module {
  int number;
  const char* model;
  int topologies;
};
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

const std::set<std::string> kUncreated = {"CVELRAKPXI73001Wire15x1MuxTopology",
                                          "CVELRAKPXI73002Wire11x1InterleavedMuxTopology"};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The short display name by the catalogue's five steps.
std::string ShortNameByRule(const std::string& model, const std::string& fullName,
                            const std::string& typeName) {
  std::string arrangement = fullName.substr(model.size() + 1, fullName.size() - model.size() - 1 - 9);
  arrangement = Replace(arrangement, "Multiplexer", "Mux");
  const bool wireCount = StartsWith(arrangement, "1-Wire ") || StartsWith(arrangement, "2-Wire ") ||
                         StartsWith(arrangement, "4-Wire ");
  const bool matrix = typeName.find("Matrix") != std::string::npos;
  if (matrix && !wireCount) arrangement = "2-Wire " + arrangement;
  const std::set<std::string> dropOneWire = {"PXI-7346", "PXI-7347", "PXI-7344", "MERL-4846"};
  if (dropOneWire.count(model) && StartsWith(arrangement, "1-Wire ")) arrangement = arrangement.substr(7);
  return model.substr(model.find('-') + 1) + "/" + arrangement;
}

TEST(ModuleTopologyRules, NamesFollowFromTheFullNameForAllRows) {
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
    const Module& module = kModules[row.device];
    const std::string model = module.model;
    const std::string full = row.fullName;
    ASSERT_TRUE(StartsWith(full, model + " "));
    auto it = inserted.find(row.name);
    EXPECT_EQ(full, it != inserted.end() ? it->second : model + " " + TypeOf(row).display);
    // Class name: CVELRAK, bus word and model number, then the rest without blanks and hyphens.
    std::string rest = full.substr(model.size());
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
    if (kUncreated.count(row.name)) {
      EXPECT_EQ(row.device, 43);
      EXPECT_GT(row.topology, 157) << row.name;
      continue;
    }
    EXPECT_TRUE(created.insert(row.topology).second) << "topology number " << row.topology << " twice";
    EXPECT_GE(row.topology, 0);
    EXPECT_LE(row.topology, 157);
  }
  EXPECT_EQ(created.size(), 155u);
  for (int unused : {27, 125, 133}) EXPECT_EQ(created.count(unused), 0u) << unused;
  for (const Module& m : kModules) EXPECT_EQ(perModule[m.number], m.topologies) << m.model;
  // The two uncreated ones need numbers of their own too.
  std::set<int> uncreated;
  for (const ModuleRow& row : Rows())
    if (kUncreated.count(row.name)) uncreated.insert(row.topology);
  EXPECT_EQ(uncreated.size(), 2u);
  // Every type has at least one module topology: 78 one, 25 two, 6 three, the independent type eleven.
  std::map<int, int> typesWith;
  for (const TypeRow& t : kTypes) ++typesWith[childrenPerType[t.name]];
  EXPECT_EQ(typesWith, (std::map<int, int>{{1, 78}, {2, 25}, {3, 6}, {11, 1}}));
  EXPECT_EQ(childrenPerType["CVELRAKIndependentTopology"], 11);
}

class ModuleTopologiesTest : public LibraryTest {};

TEST_F(ModuleTopologiesTest, EveryObjectCarriesItsRowOverItsTypeAndTheRoot) {
  for (const ModuleRow& row : Rows()) {
    SCOPED_TRACE(row.name);
    const _tqvDictionaryClass& entry = Entry(row.name);
    const _tqvDictionaryClass& type = Entry(row.type);
    ASSERT_EQ(entry.parent, &type);
    const CNeoMetaClassBase* meta = ddhost::MetaClassOf(entry.classId);
    EXPECT_STREQ(meta->getDisplayText(), row.fullName);
    EXPECT_STREQ(meta->getMemberList()->getDisplayText(), row.fullName);

    ddhost::Creation mine = Create(row.name);
    ddhost::Creation ofType = Create(row.type);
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
  struct Case {
    const char* cls;
    const char* member;
    int number;
    const char* text;
  };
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
  ASSERT_EQ(cases.size(), 34u);

  std::set<std::string> departing;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + c.member);
    departing.insert(c.cls);
    ddhost::Creation mine = Create(c.cls);
    ddhost::Creation ofType = Create(ddhost::ClassNameOf(Entry(c.cls).parent->classId));
    if (c.text == nullptr) {
      EXPECT_EQ(Int(*mine.root, c.member), c.number);
      EXPECT_NE(Int(*ofType.root, c.member), c.number) << "a departure differs from the type's value";
    } else if (std::string(c.member) == "AccessoryAdditionalReservedForRoutingChannels") {
      EXPECT_EQ(Names(*mine.root, c.member), std::vector<std::string>{""});
      EXPECT_TRUE(Bytes(*ofType.root, c.member).empty());
    } else {
      EXPECT_EQ(Text(*mine.root, c.member), c.text);
      EXPECT_NE(Bytes(*mine.root, c.member), Bytes(*ofType.root, c.member));
    }
  }
  EXPECT_EQ(departing.size(), 19u);
  // No other row departs from its type.
  for (const ModuleRow& row : Rows())
    EXPECT_EQ(departing.count(row.name) > 0, !row.departures.empty()) << row.name;
}

TEST_F(ModuleTopologiesTest, ListsAndLengthsTheCatalogueNames) {
  struct Case {
    const char* cls;
    std::size_t names;
    std::size_t bytes;
    const char* first;
    const char* last;
  };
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
    ddhost::Creation created = Create(c.cls);
    const auto names = Names(*created.root, "LoadChannels");
    EXPECT_EQ(names.size(), c.names);
    if (c.bytes != 0) {
      EXPECT_EQ(Bytes(*created.root, "LoadChannels").size(), c.bytes);
    }
    if (c.first != nullptr && !names.empty()) {
      EXPECT_EQ(names.front(), c.first);
    }
    if (c.last != nullptr && !names.empty()) {
      EXPECT_EQ(names.back(), c.last);
    }
  }
  // Where a destination channel is named, it is the 17th and the 43rd of the lists.
  ddhost::Creation p7346 = Create("CVELRAKPXI7346IndependentTopology");
  EXPECT_EQ(Names(*p7346.root, "LoadChannels").at(16), "com0");
  ddhost::Creation p7361 = Create("CVELRAKPXI7361IndependentTopology");
  EXPECT_EQ(Names(*p7361.root, "LoadChannels").at(42), "pcom0");
  EXPECT_EQ(Text(*p7361.root, "AccessoryDestinationChannel"), "pcom0");
  // Text lengths: (characters + 1) * 2.
  ddhost::Creation merl = Create("CVELRAKMERL48171WireDual128x1MultiplexerTopology");
  EXPECT_EQ(Bytes(*merl.root, "FullName").size(), 98u);
  EXPECT_EQ(Bytes(*merl.root, "TopoDisplayName").size(), 54u);
  ddhost::Creation r = Create("CVELRAKMERL4826ROctal4x1MultiplexerTopology");
  EXPECT_EQ(Bytes(*r.root, "FullName").size(), 84u);
  EXPECT_EQ(Text(*r.root, "TopoDisplayName"), "4826R/Octal 4x1 Mux");
  ddhost::Creation m4861 = Create("CVELRAKMERL48614x8MatrixTopology");
  EXPECT_EQ(Int(*m4861.root, "TQVDeviceID"), 0);
  EXPECT_EQ(Bytes(*m4861.root, "AccessoryDestinationChannel").size(), 10u);
  ddhost::Creation m4862 = Create("CVELRAKMERL48624x8MatrixTopology");
  EXPECT_TRUE(Bytes(*m4862.root, "AccessoryDestinationChannel").empty());
}

TEST_F(ModuleTopologiesTest, CountAndTagsSkipNothing) {
  const std::vector<std::uint32_t> tags = {0xE2C083F0, 0x5AC00007, 0xB8C003E8};
  ddhost::Creation normal = Create("CVELRAKMERL48171WireDual128x1MultiplexerTopology");
  for (auto [count, tagList] : {std::pair{-1, std::vector<std::uint32_t>{}}, std::pair{3, tags}}) {
    ddhost::Creation created = Create("CVELRAKMERL48171WireDual128x1MultiplexerTopology", 0, count, tagList);
    for (const char* member :
         {"LoadChannels", "FullName", "TopoDisplayName", "AccessoryAdditionalReservedForRoutingChannels"})
      EXPECT_EQ(Bytes(*created.root, member), Bytes(*normal.root, member)) << member;
    EXPECT_EQ(Int(*created.root, "TQVTopologyID"), 98);
    EXPECT_EQ(created.database->objects().size(), 1u);
  }
}

}  // namespace
}  // namespace velrak_test
