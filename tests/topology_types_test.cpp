// The 110 topology types: the pattern they share, their rows over the root's defaults, and the
// catalogue's own counts over all of them.
#include <map>
#include <set>

#include "tests/test_support.h"
#include "base/name_list_notation.h"

namespace velrak_test {
namespace {

constexpr const char* kRoot = "CVELRAKTopoFilePossibility";

// The rows as the table spells them, read here with a definition of the row macro of the test's
// own: "not written" stays distinguishable from every value.
struct Unset {};
constexpr Unset NW{};
struct Num {
  constexpr Num(Unset) {}
  constexpr Num(int v) : set(true), value(v) {}
  bool set = false;
  int value = 0;
};
struct Str {
  constexpr Str(Unset) {}
  constexpr Str(const char* v) : value(v) {}
  const char* value = nullptr;
};
struct TypeRow {
  const char* name;
  const char* display;
  const char* file;
  Num wires, scanning, rows, columns, banks;
  Str reserved, destination;
};
const TypeRow kTypes[] = {
#define TOPOLOGY_TYPE(Class, Display, File, Wires, Scanning, Rows, Columns, Banks, Reserved, Destination) \
  {#Class, Display, File, Wires, Scanning, Rows, Columns, Banks, Reserved, Destination},
#include "topologies/topology_types.def"
#undef TOPOLOGY_TYPE
};

class TopologyTypesTest : public LibraryTest {
 protected:
  static std::vector<std::string> TypeNames() {
    std::vector<std::string> names;
    const _tqvDictionaryClass& root = Entry(kRoot);
    for (const _tqvDictionaryClass* entry : Lib().Entries())
      if (entry->parent == &root) names.push_back(ddhost::ClassNameOf(entry->classId));
    return names;
  }
};

TEST_F(TopologyTypesTest, EveryTypeStandsOnTheRootWithTheRootsMembersAndItsOwnDisplayName) {
  const auto names = TypeNames();
  EXPECT_EQ(names.size(), 110u);
  const CNeoRecordMember* rootList = ddhost::MetaClassOf(Entry(kRoot).classId)->getMemberList();
  for (const TypeRow& row : kTypes) {
    SCOPED_TRACE(row.name);
    const CNeoMetaClassBase* meta = ddhost::MetaClassOf(Entry(row.name).classId);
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
    ddhost::Creation created = Create(row.name);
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
    ddhost::Creation created = Create(name);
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
    ddhost::Creation created = Create(c.type);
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
    ddhost::Creation created = Create(c.type);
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
    ddhost::Creation created = Create(c.type);
    EXPECT_EQ(Bytes(*created.root, "AccessoryAdditionalReservedForRoutingChannels").size(), c.bytes)
        << c.type;
    EXPECT_EQ(Names(*created.root, "AccessoryAdditionalReservedForRoutingChannels").size(), c.names)
        << c.type;
  }
}

TEST_F(TopologyTypesTest, CountAndTagsChangeNothingForATypeWhichMakesNoChildren) {
  const std::vector<std::uint32_t> tags = {0xE2C083F1, 0x58C003F6};
  for (auto [count, tagList] : {std::pair{-1, std::vector<std::uint32_t>{}}, std::pair{2, tags}}) {
    ddhost::Creation created = Create("CVELRAKQuad4x16MatrixTopology", 0, count, tagList);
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
  EXPECT_STREQ(ddhost::MetaClassOf(type.classId)->getDisplayText(), "1-Wire Dual 6x1 Mux Topology");
  EXPECT_STREQ(ddhost::MetaClassOf(type.classId)->getMemberList()->getDisplayText(),
               "1-Wire Dual 6x1 Mux Topology");
  EXPECT_STREQ(ddhost::MetaClassOf(module.classId)->getMemberList()->getDisplayText(),
               "PXI-7300 1-Wire Dual 6x1 Mux Topology");
  EXPECT_STREQ(ddhost::MetaClassOf(Entry(kRoot).classId)->getDisplayText(), "TopoFilePossibility");
}

}  // namespace
}  // namespace velrak_test
