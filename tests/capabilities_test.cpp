// Base and scanning capabilities: the worked example PXI-7317 whole, the skip rule, one model of
// each settling form and parent, the rules that hold over every row, and what a failure of the
// database leaves.
#include <algorithm>
#include <map>
#include <set>

#include "base/class_identity.h"
#include "tests/test_support.h"

namespace velrak_test {
namespace {

// The tag that makes a base capabilities class create no topologies when it stands among the first
// count tags passed to its creation. The skip test puts it in different positions to show where it
// is looked for.
constexpr std::uint32_t kTopologiesTag = 0xE2C0C401;

// The tables as they are written, read with the test's own row macros: class, parent, display
// name, default topology index (-1 for none) and the topologies with their numbers.
struct TopologyRef {
  const char* name;
  int number;
};
// Rows are built by position in BASE_CAPABILITIES below, so the fields must stay in the order of
// that initialiser: class, parent, display, index, topologies, device. The names are stringised
// macro arguments, so the pointers stay valid for the whole run.
struct BaseRow {
  const char* name;
  const char* parent;
  const char* display;
  int defaultIndex;
  std::vector<TopologyRef> topologies;
  int device;
};
// An empty type that lets a table's index column hold either a number or a marker. Overload
// resolution picks the conversion: NW gives -1, while an index such as 2 is returned unchanged.
struct NotWrittenTag {};
constexpr int DefaultIndex(NotWrittenTag) { return -1; }
constexpr int DefaultIndex(int index) { return index; }

// The table is built once, on the first call, and every later call returns the same vector.
const std::vector<BaseRow>& BaseRows() {
  static const std::vector<BaseRow> rows = [] {
    // The rows are expanded inside this lambda, so a marker written in a row as NW resolves to
    // this local name.
    constexpr NotWrittenTag NW{};
    // Each included row expands to one element ending in a comma, so the three includes together
    // form a single initialiser list. The topologies arrive as one parenthesised argument, which
    // keeps their commas from splitting the macro call. UNPARENTHESISE then strips the parentheses
    // so that the T entries become the elements of the inner vector.
    return std::vector<BaseRow>{
#define T(Class, Number) \
  TopologyRef { #Class, Number }
#define UNPARENTHESISE(...) __VA_ARGS__
#define BASE_CAPABILITIES(Class, Parent, Display, Description, Command, Timing, Index, Topologies, Device, \
                          DeviceID, ...)                                                                   \
  BaseRow{#Class, #Parent, Display, DefaultIndex(Index), {UNPARENTHESISE Topologies}, DeviceID},
#include "capabilities/a1_base_capabilities.def"
#include "capabilities/merl_base_capabilities.def"
#include "capabilities/pxi_base_capabilities.def"
#undef BASE_CAPABILITIES
#undef UNPARENTHESISE
#undef T
    };
  }();
  return rows;
}

struct ScanningRow {
  const char* name;
  const char* parent;
  const char* display;
};
// The Own column is taken by the macro but dropped: the scanning tests check names, parents and
// display texts against this table, and values by reading created objects.
const ScanningRow kScanningRows[] = {
#define SCANNING_CAPABILITIES(Class, Parent, Display, Own) {#Class, #Parent, Display},
#include "capabilities/scanning_capabilities.def"
#undef SCANNING_CAPABILITIES
};

// The model a base or scanning capabilities class belongs to: "PXI-7317" of
// CVELRAKPXI7317BaseCapabilities.
std::string ModelOf(const std::string& className, const std::string& role) {
  // The prefix and the role are cut off by length alone, without a comparison. The caller must
  // therefore pass a name that really starts with CVELRAK and ends with the given role.
  std::string model = className.substr(std::string("CVELRAK").size());
  model.resize(model.size() - role.size());
  // The hyphen goes before the first digit, and whatever follows the digits is kept:
  // CVELRAKMERL4826RBaseCapabilities is cut to MERL4826R and becomes MERL-4826R. A name without a
  // digit would make the second substr throw.
  const std::size_t digits = model.find_first_of("0123456789");
  return model.substr(0, digits) + "-" + model.substr(digits);
}

class CapabilitiesTest : public LibraryTest {
 protected:
  // The objects a creation made besides the root, in creation order.
  static std::vector<CNeoPersist*> Children(const hostkit::Creation& created) {
    std::vector<CNeoPersist*> children(created.database->objects().begin(),
                                       created.database->objects().end());
    children.erase(children.begin());
    return children;
  }
  static const GUID& GuidOf(const std::string& className) { return *Entry(className).classGuid; }
};

TEST_F(CapabilitiesTest, Pxi7317IsTheWorkedExample) {
  hostkit::Creation created = Create("CVELRAKPXI7317BaseCapabilities", 1);
  const CNeoPersist& caps = *created.root;

  EXPECT_EQ(Text(caps, "ProductDescription"), "QV PXI-7317 128-Channel Reed Relay Multiplexer/Matrix");
  EXPECT_EQ(Bytes(caps, "ProductDescription").size(), 108u);
  EXPECT_EQ(Text(caps, "iCommand Class Name"), "nKARVO100::nCA2CommandSeeds::tXX17Command");
  EXPECT_EQ(Bytes(caps, "iCommand Class Name").size(), 84u);
  EXPECT_EQ(Text(caps, "iCommandTiming Class Name"),
            "nKARVO100::nCA1And2CommandTimingSeeds::tXX17CommandTiming");
  EXPECT_EQ(Bytes(caps, "iCommandTiming Class Name").size(), 116u);

  const std::vector<std::pair<std::string, int>> expected = {
      {"CVELRAKPXI73171Wire128x1MultiplexerTopology", 49},
      {"CVELRAKPXI73171WireDual64x1MultiplexerTopology", 97},
      {"CVELRAKPXI73172Wire64x1MultiplexerTopology", 50},
      {"CVELRAKPXI73174Wire32x1MultiplexerTopology", 51},
      {"CVELRAKPXI73171Wire4x32MatrixTopology", 52},
      {"CVELRAKPXI73172Wire4x16MatrixTopology", 54},
      {"CVELRAKPXI73171Wire8x16MatrixTopology", 53},
      {"CVELRAKPXI7317IndependentTopology", 55},
      {"CVELRAKPXI73171WireQuad32x1MuxTopology", 115},
      {"CVELRAKPXI73171WireOctal16x1MuxTopology", 116},
      {"CVELRAKPXI73172WireDual32x1MuxTopology", 117},
      {"CVELRAKPXI73172WireQuad16x1MuxTopology", 118},
      {"CVELRAKPXI73174WireDual16x1MuxTopology", 119},
  };
  const std::vector<CNeoPersist*> children = Children(created);
  ASSERT_EQ(children.size(), expected.size());
  std::vector<std::int32_t> ids;
  std::set<std::string> objectGuids;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const CNeoPersist& topology = *children[i];
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(hostkit::ClassNameOf(topology.getClassID()), expected[i].first);
    EXPECT_EQ(Int(topology, "TQVTopologyID"), expected[i].second);
    EXPECT_EQ(Int(topology, "TQVDeviceID"), 17);
    EXPECT_TRUE(topology.getBool2()) << "the flag passes on";
    EXPECT_EQ(topology.getDatabase(), created.database.get());
    EXPECT_EQ(topology.getRefCount(), 0) << "released";
    objectGuids.insert(hostkit::GuidText(Guid(topology, "ObjectGuid")));
    ids.push_back(topology.getID());
  }
  EXPECT_EQ(objectGuids.size(), children.size()) << "every topology has a GUID of its own";
  EXPECT_EQ(objectGuids.count("00000000-0000-0000-0000-000000000000"), 0u);
  EXPECT_EQ(Ints(caps, "TopoFilePossibilitiesArray"), ids);
  EXPECT_EQ(Bytes(caps, "TopoFilePossibilitiesArray").size(), 52u);
  EXPECT_EQ(Int(caps, "DefaultTopoFilePossibilityIndex"), 0);

  EXPECT_EQ(Text(caps, "TopoSwitchDevice"), "7317");
  EXPECT_EQ(Int(caps, "TQVDeviceID"), 17);
  const std::pair<const char*, double> values[] = {
      {"BandwidthInHZ", 3000000.0},
      {"CharacteristicImpedance", 2.0},
      {"MaxACCarryCurrent", 0.4},
      {"MaxACCarryPower", 10.0},
      {"MaxACSwitchingCurrent", 0.4},
      {"MaxACSwitchingPower", 10.0},
      {"MaxACVoltage", 30.0},
      {"MaxDCCarryCurrent", 0.4},
      {"MaxDCCarryPower", 10.0},
      {"MaxDCSwitchingCurrent", 0.4},
      {"MaxDCSwitchingPower", 10.0},
      {"MaxDCVoltage", 60.0},
      {"DefaultSettlingTime", 0.0005},
      {"SettlingTimeMinimumInSeconds", 0.0005},
      {"SettlingTimeMaximumInSeconds", 16.777615},
      {"SettlingTimeIntervalInSeconds", 1e-6},
      // Left as the parents set them.
      {"DefaultOpenSettlingTimeInSeconds", -1.0},
  };
  for (const auto& [member, value] : values) EXPECT_EQ(Real(caps, member), value) << member;
  EXPECT_EQ(Int(caps, "SettlingTimeRangeValidationType"), 0);
  EXPECT_TRUE(Bytes(caps, "SettlingTimeRangeArray").empty());
  EXPECT_EQ(Int(caps, "HasFrontTriggerLines"), 1);
  EXPECT_EQ(Int(caps, "PerformHardFPGAResetOnCreateRegisters"), 0);
  EXPECT_EQ(Int(caps, "HasOverTempSensor"), 0);
  EXPECT_EQ(Int(caps, "CurrentTopoFilePossibilityIndex"), 0);

  const std::vector<std::string> relays = Names(caps, "RelayNames");
  EXPECT_EQ(Bytes(caps, "RelayNames").size(), 1284u);
  ASSERT_EQ(relays.size(), 146u);
  EXPECT_EQ(relays[0], "k0");
  EXPECT_EQ(relays[127], "k127");
  EXPECT_EQ(relays[128], "kbc01");
  EXPECT_EQ(relays[145], "kref67");

  EXPECT_TRUE(SameGuid(Guid(caps, "ClassGuid"), GuidOf("CVELRAKPXI7317BaseCapabilities")));
  EXPECT_TRUE(SameGuid(Guid(caps, "ParentClassGuid"), GuidOf("CVELRAKSwitchBaseCapabilities")));
}

TEST_F(CapabilitiesTest, TheTopologiesAreSkippedByCountMinusOneOrTheirTagAmongTheFirstCountTags) {
  const std::uint32_t other = 0x5AC00006;
  struct Case {
    const char* what;
    std::int32_t count;
    std::vector<std::uint32_t> tags;
    bool created;
  };
  const Case cases[] = {
      {"count -1", -1, {}, false},
      {"the tag first", 2, {kTopologiesTag, other}, false},
      {"the tag last", 2, {other, kTopologiesTag}, false},
      {"the tag beyond count", 1, {other, kTopologiesTag}, true},
      {"count 0", 0, {kTopologiesTag}, true},
      {"count -5", -5, {kTopologiesTag}, true},
      {"other tags", 2, {other, 0xE2C0C014}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // PXI-7346 writes a default topology index: it stands whether or not the topologies are made.
    hostkit::Creation created = Create("CVELRAKPXI7346BaseCapabilities", 0, c.count, c.tags);
    const CNeoPersist& caps = *created.root;
    EXPECT_EQ(Children(created).size(), c.created ? 5u : 0u);
    EXPECT_EQ(Bytes(caps, "TopoFilePossibilitiesArray").size(), c.created ? 20u : 0u);
    EXPECT_EQ(Int(caps, "DefaultTopoFilePossibilityIndex"), 1);
    EXPECT_EQ(Text(caps, "TopoSwitchDevice"), "7346");
    EXPECT_EQ(Real(caps, "MaxDCVoltage"), 150.0);
    EXPECT_EQ(Names(caps, "RelayNames").size(), 46u);
    EXPECT_TRUE(SameGuid(Guid(caps, "ClassGuid"), GuidOf("CVELRAKPXI7346BaseCapabilities")));
  }
}

TEST_F(CapabilitiesTest, AMerlListFormModelStoresOneAllowedSettlingTime) {
  hostkit::Creation created = Create("CVELRAKMERL4862BaseCapabilities");
  const CNeoPersist& caps = *created.root;
  EXPECT_EQ(Int(caps, "SettlingTimeRangeValidationType"), 1);
  EXPECT_EQ(Reals(caps, "SettlingTimeRangeArray"), std::vector<double>{0.0004});
  EXPECT_EQ(Bytes(caps, "SettlingTimeRangeArray").size(), 8u);
  EXPECT_EQ(Real(caps, "DefaultSettlingTime"), 0.0004);
  for (const char* range :
       {"SettlingTimeMinimumInSeconds", "SettlingTimeMaximumInSeconds", "SettlingTimeIntervalInSeconds"})
    EXPECT_EQ(Real(caps, range), 0.0) << range;
  EXPECT_EQ(Int(caps, "TQVDeviceID"), 1);
  EXPECT_EQ(Int(caps, "DefaultTopoFilePossibilityIndex"), 2);
  EXPECT_EQ(Real(caps, "CharacteristicImpedance"), 1200.0);
  EXPECT_EQ(Bytes(caps, "RelayNames").size(), 406u);

  // A model without a timing type keeps the empty value, not a lone NUL.
  hostkit::Creation untimed = Create("CVELRAKMERL4827BaseCapabilities");
  EXPECT_TRUE(Bytes(*untimed.root, "iCommandTiming Class Name").empty());
  EXPECT_EQ(Text(*untimed.root, "iCommand Class Name"), "nKARVO100::t482XCommand");
}

TEST_F(CapabilitiesTest, AnA1ModelNarrowsItsGenerationsRangeAndKeepsItsCommandTypes) {
  hostkit::Creation created = Create("CVELRAKPXI7354BaseCapabilities");
  const CNeoPersist& caps = *created.root;
  EXPECT_EQ(Text(caps, "iCommand Class Name"), "nKARVO100::tPXIA1Command");
  EXPECT_EQ(Text(caps, "iCommandTiming Class Name"), "nKARVO100::tPXIA1CommandTiming");
  EXPECT_EQ(Real(caps, "DefaultSettlingTime"), 3.2e-5);
  EXPECT_EQ(Real(caps, "SettlingTimeMinimumInSeconds"), 3.2e-5);
  EXPECT_EQ(Real(caps, "SettlingTimeMaximumInSeconds"), 1.048512);
  EXPECT_EQ(Real(caps, "SettlingTimeIntervalInSeconds"), 1e-6);
  EXPECT_EQ(Int(caps, "SettlingTimeRangeValidationType"), 0);
  EXPECT_EQ(Int(caps, "HasFrontTriggerLines"), 1);
  EXPECT_EQ(Int(caps, "DefaultTopoFilePossibilityIndex"), 2);
  const std::vector<CNeoPersist*> children = Children(created);
  ASSERT_EQ(children.size(), 8u);
  for (std::size_t i = 0; i < children.size(); ++i)
    EXPECT_EQ(Int(*children[i], "TQVTopologyID"), 60 + int(i));
  EXPECT_EQ(hostkit::ClassNameOf(children[2]->getClassID()), "CVELRAKPXI73542Wire24x1MultiplexerTopology");
  EXPECT_EQ(Bytes(caps, "RelayNames").size(), 330u);
  EXPECT_TRUE(SameGuid(Guid(caps, "ParentClassGuid"), GuidOf("CVELRAKPXIA1SwitchBaseCapabilities")));

  hostkit::Creation narrow = Create("CVELRAKPXI7323BaseCapabilities");
  EXPECT_EQ(Int(*narrow.root, "HasFrontTriggerLines"), 0);
}

TEST_F(CapabilitiesTest, RelayNameListsOfUnusualShapeHaveTheirStoredLengthAndOrder) {
  struct Case {
    const char* className;
    std::size_t names;
    std::size_t bytes;
    std::size_t at;
    const char* name;
  };
  const Case cases[] = {
      {"CVELRAKPXI7319BaseCapabilities", 512, 8960, 16, "kb0r1c0"},
      {"CVELRAKPXI7318BaseCapabilities", 544, 7456, 68, "kr4c0"},
      {"CVELRAKPXI7365BaseCapabilities", 128, 1888, 8, "b0r1c0"},
      {"CVELRAKMERL4865BaseCapabilities", 276, 4032, 256, "b1com0"},
      {"CVELRAKMERL4817BaseCapabilities", 300, 2926, 256, "kab8"},
      {"CVELRAKMERL4847BaseCapabilities", 16, 160, 4, "sw0B"},
      {"CVELRAKPXI7390BaseCapabilities", 3, 18, 2, "k4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.className);
    hostkit::Creation created = Create(c.className, 0, -1);
    const std::vector<std::string> names = Names(*created.root, "RelayNames");
    EXPECT_EQ(names.size(), c.names);
    EXPECT_EQ(Bytes(*created.root, "RelayNames").size(), c.bytes);
    ASSERT_GT(names.size(), c.at);
    EXPECT_EQ(names[c.at], c.name);
  }
}

TEST_F(CapabilitiesTest, ScanningCapabilitiesOfEachParentCarryTheirParentsTimingAndTheirOwn) {
  hostkit::Creation pxi = Create("CVELRAKPXI7317ScanningCapabilities", 0, -1, {0x68C0042B});
  EXPECT_EQ(Real(*pxi.root, "HWDelayTimerMaximumInSeconds"), 16.777615);
  EXPECT_EQ(Real(*pxi.root, "AdvanceCompleteDelayWidthMaximumInSeconds"), 16.777215);
  EXPECT_EQ(Real(*pxi.root, "AdvanceCompleteDelayWidthMinimumInSeconds"), 0.0);
  EXPECT_EQ(Real(*pxi.root, "MaxBusReleaseTime"), 0.0);
  EXPECT_TRUE(SameGuid(Guid(*pxi.root, "ParentClassGuid"), GuidOf("CVELRAKCA1And2ScanningCapabilities")));

  hostkit::Creation a1 = Create("CVELRAKPXI7354ScanningCapabilities");
  EXPECT_EQ(Real(*a1.root, "MaxBusReleaseTime"), 3.0);
  EXPECT_EQ(Int(*a1.root, "SingleWFSTime"), 1);
  EXPECT_EQ(Real(*a1.root, "HWDelayTimerMaximumInSeconds"), 1.05);

  hostkit::Creation merl = Create("CVELRAKMERL4861ScanningCapabilities");
  const CNeoPersist& m = *merl.root;
  const std::vector<double> delays = Reals(m, "HWDelayTimerRangeArray");
  EXPECT_EQ(Bytes(m, "HWDelayTimerRangeArray").size(), 120u);
  ASSERT_EQ(delays.size(), 15u);
  EXPECT_EQ(delays.front(), 1e-6);
  EXPECT_EQ(delays[5], 0.000205);
  EXPECT_EQ(delays.back(), 1.6);
  EXPECT_EQ(Int(m, "HWDelayTimerRangeValidationType"), 1);
  for (const char* zero :
       {"HWDelayTimerMinimumInSeconds", "HWDelayTimerMaximumInSeconds", "HWDelayTimerIntervalInSeconds",
        "AdvanceCompleteDelayWidthMinimumInSeconds", "AdvanceCompleteDelayWidthMaximumInSeconds"})
    EXPECT_EQ(Real(m, zero), 0.0) << zero;
  EXPECT_EQ(Real(m, "AdvanceCompletePulseWidthMinimumInSeconds"), 3e-6);
  EXPECT_EQ(Real(m, "AdvanceCompletePulseWidthMaximumInSeconds"), 3e-6);
  EXPECT_EQ(Int(m, "UsesScanCon"), 1);
  EXPECT_EQ(Int(m, "SingleWFSTime"), 1);
  EXPECT_EQ(Real(m, "MaxBusReleaseTime"), 0.00244);
  EXPECT_EQ(Text(m, "StandaloneScanningIDeviceExpertClassName"), "nKARVU100::tStandaloneDeviceExpert");
  EXPECT_TRUE(SameGuid(Guid(m, "ParentClassGuid"), GuidOf("CVELRAKSwitchScanningBase")));
  EXPECT_EQ(Real(*Create("CVELRAKMERL4862ScanningCapabilities").root, "MaxBusReleaseTime"), 0.0002);
}

TEST_F(CapabilitiesTest, EveryBaseCapabilitiesClassCreatesItsOwnModulesTopologiesOnly) {
  ASSERT_EQ(BaseRows().size(), 59u);
  std::map<std::string, std::string> creatorOf;
  std::set<int> numbers;
  for (const BaseRow& row : BaseRows()) {
    SCOPED_TRACE(row.name);
    const _tqvDictionaryClass& entry = Entry(row.name);
    EXPECT_EQ(hostkit::ClassNameOf(entry.parent->classId), row.parent);
    EXPECT_EQ(row.display, ModelOf(row.name, "BaseCapabilities") + " Base Capabilities");
    EXPECT_STREQ(hostkit::MetaClassOf(entry.classId)->getDisplayText(), row.display);

    hostkit::Creation created = Create(row.name);
    const std::vector<CNeoPersist*> children = Children(created);
    ASSERT_EQ(children.size(), row.topologies.size());
    EXPECT_EQ(Int(*created.root, "TQVDeviceID"), row.device);
    EXPECT_LT(Int(*created.root, "DefaultTopoFilePossibilityIndex"), int(children.size()));
    EXPECT_EQ(Ints(*created.root, "TopoFilePossibilitiesArray").size(), children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
      const std::string topology = hostkit::ClassNameOf(children[i]->getClassID());
      EXPECT_EQ(topology, row.topologies[i].name);
      EXPECT_EQ(Int(*children[i], "TQVTopologyID"), row.topologies[i].number);
      EXPECT_EQ(Int(*children[i], "TQVDeviceID"), row.device) << topology;
      EXPECT_EQ(Text(*children[i], "FullName").rfind(ModelOf(row.name, "BaseCapabilities") + " ", 0), 0u)
          << topology << " belongs to another model";
      EXPECT_TRUE(creatorOf.emplace(topology, row.name).second) << topology << " is created twice";
      EXPECT_TRUE(numbers.insert(row.topologies[i].number).second)
          << "topology number " << row.topologies[i].number;
    }
  }
  EXPECT_EQ(creatorOf.size(), 155u);
  // The other module topologies of the dictionary are module 43's two, which nothing creates.
  std::vector<int> uncreated;
  for (const _tqvDictionaryClass* entry : Lib().Entries()) {
    const _tqvDictionaryClass* type = entry->parent;
    if (type == nullptr || type->parent == nullptr ||
        hostkit::ClassNameOf(type->parent->classId) != "CVELRAKTopoFilePossibility")
      continue;
    const std::string name = hostkit::ClassNameOf(entry->classId);
    if (creatorOf.count(name) == 0) uncreated.push_back(Int(*Create(name).root, "TQVDeviceID"));
  }
  EXPECT_EQ(uncreated, (std::vector<int>{43, 43}));
}

TEST_F(CapabilitiesTest, ScanningClassesFollowTheNamingRulesAndReadNoTags) {
  ASSERT_EQ(std::size(kScanningRows), 53u);
  std::map<std::string, int> perParent;
  for (const ScanningRow& row : kScanningRows) {
    SCOPED_TRACE(row.name);
    const _tqvDictionaryClass& entry = Entry(row.name);
    EXPECT_EQ(hostkit::ClassNameOf(entry.parent->classId), row.parent);
    EXPECT_EQ(row.display, ModelOf(row.name, "ScanningCapabilities") + " Scanning Capabilities");
    EXPECT_STREQ(hostkit::MetaClassOf(entry.classId)->getDisplayText(), row.display);
    ++perParent[row.parent];
    // Count and tags only pass on: the object is the same whatever they are.
    hostkit::Creation plain = Create(row.name);
    hostkit::Creation tagged = Create(row.name, 0, 2, {0x68C0042B, 0xE2C0642A});
    hostkit::Creation none = Create(row.name, 0, -1);
    EXPECT_EQ(plain.database->objects().size(), 1u);
    for (const CNeoMember* member : (*plain.root->getMemberList())->members()) {
      const NeoValue expected = hostkit::ReadMember(*plain.root, member->getName());
      for (const hostkit::Creation* other : {&tagged, &none}) {
        const NeoValue value = hostkit::ReadMember(*other->root, member->getName());
        EXPECT_TRUE(value.integer == expected.integer && value.real == expected.real &&
                    value.bytes == expected.bytes)
            << member->getName();
      }
    }
  }
  EXPECT_EQ(perParent["CVELRAKCA1And2ScanningCapabilities"], 46);
  EXPECT_EQ(perParent["CVELRAKPXIA1ScanningCapabilities"], 5);
  EXPECT_EQ(perParent["CVELRAKSwitchScanningBase"], 2);
}

TEST_F(CapabilitiesTest, AFailingDatabaseLeavesTheListAndTheLaterValuesUnwritten) {
  // The callback gets the object left behind by a run in which one database operation failed. The
  // operation count that comes back is checked below, so the test cannot pass on a sweep that
  // hardly touched the database.
  const std::int64_t operations =
      SweepFailures(Entry("CVELRAKPXI7317BaseCapabilities"), [](const FailedRun& run) {
        const CNeoPersist& caps = *run.created.root;
        // The list shows how far the creation got: it is written after the topologies are made and
        // before the text, relay names, module number and class GUID checked below.
        const std::vector<std::int32_t> list = Ints(caps, "TopoFilePossibilitiesArray");
        if (list.empty()) {
          // Failed before the list was written: nothing after it either.
          EXPECT_TRUE(Bytes(caps, "TopoSwitchDevice").empty()) << "operation " << run.failedOperation;
          EXPECT_TRUE(Bytes(caps, "RelayNames").empty()) << "operation " << run.failedOperation;
          // The module number is compared with 17 rather than with zero, since a value set by a
          // parent class may still stand here.
          EXPECT_NE(Int(caps, "TQVDeviceID"), 17);
          EXPECT_FALSE(SameGuid(Guid(caps, "ClassGuid"), GuidOf("CVELRAKPXI7317BaseCapabilities")));
        } else {
          // Thirteen is the full number of topologies of PXI-7317. A shorter list would mean that
          // ids were stored before all of them had been made.
          EXPECT_EQ(list.size(), 13u) << "the list is written whole or not at all";
        }
      });
  EXPECT_GT(operations, 13 * 3) << "each topology is created, added and written";
  // Without a failure the same class gives the whole graph.
  EXPECT_EQ(Create("CVELRAKPXI7317BaseCapabilities").database->objects().size(), 14u);
}

std::vector<std::string> BaseCapabilitiesClasses() {
  return ClassesUnder({"CVELRAKSwitchBaseCapabilities", "CVELRAKPXIA1SwitchBaseCapabilities"});
}
bool IsA1(const std::string& className) {
  const _tqvDictionaryClass* entry = LibraryTest::Lib().FindEntry(className);
  return entry != nullptr &&
         hostkit::ClassNameOf(entry->parent->classId) == "CVELRAKPXIA1SwitchBaseCapabilities";
}
// "PXI-7317" -> "7317", "MERL-4826R" -> "4826R".
std::string ModelNumber(const std::string& model) { return model.substr(model.find('-') + 1); }
// The class name's model part: "PXI-7317" -> "PXI7317".
std::string ClassModel(const std::string& model) {
  std::string joined = model;
  joined.erase(joined.find('-'), 1);
  return joined;
}
TEST_F(CapabilitiesTest, EveryBaseCapabilitiesObjectCarriesItsModelsNumbersAndItsOwnTopologies) {
  const std::vector<std::string> classes = BaseCapabilitiesClasses();
  ASSERT_EQ(classes.size(), 59u);
  std::set<int> devices;
  std::map<std::string, std::set<int>> devicesOf;  // family -> module numbers
  std::set<int> topologyNumbers;
  for (const std::string& name : classes) {
    SCOPED_TRACE(name);
    const std::string model = ModelOf(name, "BaseCapabilities");
    hostkit::Creation created = Create(name);
    const CNeoPersist& caps = *created.root;
    EXPECT_EQ(Text(caps, "TopoSwitchDevice"), ModelNumber(model)) << "the model number as text";
    EXPECT_EQ(Text(caps, "ProductDescription").rfind("QV " + model + " ", 0), 0u)
        << Text(caps, "ProductDescription");

    // Always written, never the parents' value.
    const int device = Int(caps, "TQVDeviceID");
    EXPECT_TRUE(device >= 0 && device <= 58) << device;
    EXPECT_TRUE(devices.insert(device).second) << "module number " << device << " twice";
    devicesOf[model.starts_with("MERL-") ? "MERL" : IsA1(name) ? "A1" : "PXI"].insert(device);
    EXPECT_NE(Real(caps, "DefaultSettlingTime"), 0.0);
    EXPECT_FALSE(Names(caps, "RelayNames").empty());
    EXPECT_EQ(Int(caps, "CurrentTopoFilePossibilityIndex"), 0) << "no model writes it";

    // The list holds the topologies' ids in creation order, and the default is a position in it.
    const std::vector<CNeoPersist*> children = Children(created);
    std::vector<std::int32_t> ids;
    for (const CNeoPersist* topology : children) ids.push_back(topology->getID());
    EXPECT_EQ(Ints(caps, "TopoFilePossibilitiesArray"), ids);
    const int index = Int(caps, "DefaultTopoFilePossibilityIndex");
    EXPECT_TRUE(index >= 0 && index < int(children.size())) << index;

    for (const CNeoPersist* topology : children) {
      const std::string topologyClass = hostkit::ClassNameOf(topology->getClassID());
      SCOPED_TRACE(topologyClass);
      EXPECT_EQ(topologyClass.rfind("CVELRAK" + ClassModel(model), 0), 0u) << "the model in its name";
      const std::string fullName = Text(*topology, "FullName");
      EXPECT_EQ(fullName.rfind(model + " ", 0), 0u) << fullName;
      EXPECT_TRUE(fullName.ends_with(" Topology")) << fullName;
      EXPECT_EQ(Int(*topology, "TQVDeviceID"), device);
      topologyNumbers.insert(Int(*topology, "TQVTopologyID"));
    }
  }
  std::set<int> allDevices;
  for (int n = 0; n <= 58; ++n) allDevices.insert(n);
  EXPECT_EQ(devices, allDevices) << "one module number per model, 0 to 58";
  EXPECT_EQ(devicesOf["MERL"], (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 21, 33, 36, 37}));
  EXPECT_EQ(devicesOf["A1"], (std::set<int>{22, 23, 25, 26, 27}));
  EXPECT_EQ(devicesOf["PXI"].size(), 37u);
  // The created topologies use every number from 0 to 157 but three.
  std::set<int> expectedNumbers;
  for (int n = 0; n <= 157; ++n)
    if (n != 27 && n != 125 && n != 133) expectedNumbers.insert(n);
  EXPECT_EQ(topologyNumbers, expectedNumbers);
}

TEST_F(CapabilitiesTest, EverySettlingTimeTakesTheRangeFormOrTheListForm) {
  std::set<std::string> listForm;
  for (const std::string& name : BaseCapabilitiesClasses()) {
    SCOPED_TRACE(name);
    const std::string model = ModelOf(name, "BaseCapabilities");
    hostkit::Creation created = Create(name, 0, -1);
    const CNeoPersist& caps = *created.root;
    const double settling = Real(caps, "DefaultSettlingTime");
    const double minimum = Real(caps, "SettlingTimeMinimumInSeconds");
    const double maximum = Real(caps, "SettlingTimeMaximumInSeconds");
    const double interval = Real(caps, "SettlingTimeIntervalInSeconds");
    const std::vector<double> allowed = Reals(caps, "SettlingTimeRangeArray");
    switch (Int(caps, "SettlingTimeRangeValidationType")) {
      case 0:
        EXPECT_TRUE(allowed.empty());
        EXPECT_EQ(minimum, settling) << "the range starts at the default";
        EXPECT_EQ(maximum, IsA1(name) ? 1.048512 : 16.777615);
        EXPECT_EQ(interval, 1e-6);
        EXPECT_LT(minimum, maximum);
        break;
      case 1:
        listForm.insert(model);
        EXPECT_EQ(allowed, std::vector<double>{settling}) << "one allowed value, the default";
        EXPECT_EQ(minimum, 0.0);
        EXPECT_EQ(maximum, 0.0);
        EXPECT_EQ(interval, 0.0);
        break;
      default:
        ADD_FAILURE() << "validation type " << Int(caps, "SettlingTimeRangeValidationType");
    }
  }
  EXPECT_EQ(listForm, (std::set<std::string>{"MERL-4861", "MERL-4862", "MERL-4827", "MERL-4824", "MERL-4826R",
                                             "MERL-4847", "MERL-4844", "MERL-4849"}));
}

TEST_F(CapabilitiesTest, FlagsLimitsAndOpenSettlingTimesAreWrittenByExactlyTheModelsNamed) {
  const char* const limits[] = {"BandwidthInHZ",         "CharacteristicImpedance", "MaxACCarryCurrent",
                                "MaxACCarryPower",       "MaxACSwitchingCurrent",   "MaxACSwitchingPower",
                                "MaxACVoltage",          "MaxDCCarryCurrent",       "MaxDCCarryPower",
                                "MaxDCSwitchingCurrent", "MaxDCSwitchingPower",     "MaxDCVoltage"};
  const std::set<std::string> onlySix = {"BandwidthInHZ",     "CharacteristicImpedance",
                                         "MaxACCarryCurrent", "MaxACCarryPower",
                                         "MaxACVoltage",      "MaxDCVoltage"};
  std::map<std::string, std::set<std::string>> modelsWith;
  for (const std::string& name : BaseCapabilitiesClasses()) {
    SCOPED_TRACE(name);
    const std::string model = ModelOf(name, "BaseCapabilities");
    hostkit::Creation created = Create(name, 0, -1);
    const CNeoPersist& caps = *created.root;
    if (Int(caps, "HasFrontTriggerLines") == 0) modelsWith["no front trigger lines"].insert(model);
    EXPECT_TRUE(Int(caps, "HasFrontTriggerLines") == 0 || Int(caps, "HasFrontTriggerLines") == 1);
    if (Int(caps, "PerformHardFPGAResetOnCreateRegisters") != 0) modelsWith["FPGA reset"].insert(model);
    if (Int(caps, "HasOverTempSensor") != 0) modelsWith["over-temperature sensor"].insert(model);
    if (Real(caps, "DefaultOpenSettlingTimeInSeconds") != -1.0)
      modelsWith["open settling time"].insert(model);
    std::set<std::string> written;
    for (const char* limit : limits)
      if (Real(caps, limit) != 0.0) written.insert(limit);
    if (written.empty()) modelsWith["no limits"].insert(model);
    if (written == onlySix) modelsWith["six limits only"].insert(model);
  }
  const std::map<std::string, std::set<std::string>> expected = {
      {"no front trigger lines",
       {// PXI: all but 7328, 7321, 7346, 7365 and 7317; A1: 7323, 7347, 7344; MERL: four.
        "PXI-7337", "PXI-7322", "PXI-7325", "PXI-7319",  "PXI-7320",  "PXI-7333",  "PXI-7303", "PXI-7308",
        "PXI-7361", "PXI-7340", "PXI-7343", "PXI-7348",  "PXI-7341",  "PXI-7342",  "PXI-7345", "PXI-7338",
        "PXI-7300", "PXI-7373", "PXI-7378", "PXI-7371",  "PXI-7372",  "PXI-7375",  "PXI-7390", "PXI-7393",
        "PXI-7398", "PXI-7391", "PXI-7392", "PXI-7395",  "PXI-7316",  "PXI-7310",  "PXI-7313", "PXI-7318",
        "PXI-7323", "PXI-7347", "PXI-7344", "MERL-4825", "MERL-4833", "MERL-4840", "MERL-4843"}},
      {"FPGA reset", {"PXI-7303", "PXI-7308", "PXI-7320"}},
      {"over-temperature sensor", {"PXI-7320"}},
      {"open settling time", {"PXI-7316", "PXI-7310", "PXI-7313", "PXI-7318"}},
      {"no limits", {"PXI-7321", "MERL-4821"}},
      {"six limits only", {"PXI-7348", "PXI-7341", "PXI-7342", "PXI-7345"}},
  };
  EXPECT_EQ(modelsWith, expected);
}

TEST_F(CapabilitiesTest, CommandTypeNamesFollowTheirFamilysRule) {
  const std::string commandSeeds = "nKARVO100::nCA2CommandSeeds::t";
  const std::string timingSeeds = "nKARVO100::nCA1And2CommandTimingSeeds::t";
  // The three PXI models whose command type stands outside the command seeds.
  const std::map<std::string, std::string> outside = {{"PXI-7342", "nKARVO100::tXX42Command"},
                                                      {"PXI-7345", "nKARVO100::tXX45Command"},
                                                      {"PXI-7346", "nKARVO100::tCA27346Command"}};
  std::map<std::string, std::set<std::string>> modelsOfToken;
  std::set<std::string> untimedMerl;
  for (const std::string& name : BaseCapabilitiesClasses()) {
    SCOPED_TRACE(name);
    const std::string model = ModelOf(name, "BaseCapabilities");
    hostkit::Creation created = Create(name, 0, -1);
    const std::string command = Text(*created.root, "iCommand Class Name");
    // The empty value is no text at all.
    const bool timed = !Bytes(*created.root, "iCommandTiming Class Name").empty();
    const std::string timing = timed ? Text(*created.root, "iCommandTiming Class Name") : "";
    if (IsA1(name)) {
      EXPECT_EQ(command, "nKARVO100::tPXIA1Command");
      EXPECT_EQ(timing, "nKARVO100::tPXIA1CommandTiming");
    } else if (model.starts_with("MERL-")) {
      EXPECT_FALSE(command.empty());
      if (!timed) untimedMerl.insert(model);
    } else {
      // One token names both types.
      ASSERT_TRUE(timing.starts_with(timingSeeds) && timing.ends_with("CommandTiming")) << timing;
      const std::string token = timing.substr(
          timingSeeds.size(), timing.size() - timingSeeds.size() - std::string("CommandTiming").size());
      modelsOfToken[token].insert(model);
      const auto exception = outside.find(model);
      EXPECT_EQ(command, exception != outside.end() ? exception->second : commandSeeds + token + "Command");
    }
  }
  EXPECT_EQ(untimedMerl, (std::set<std::string>{"MERL-4827", "MERL-4824", "MERL-4826R", "MERL-4847",
                                                "MERL-4844", "MERL-4849"}));
  std::size_t tokens = 0;
  for (const auto& [token, models] : modelsOfToken) {
    tokens += models.size();
    if (token == "Yak") {
      EXPECT_EQ(models.size(), 11u);
    } else if (token == "7316And0") {
      EXPECT_EQ(models, (std::set<std::string>{"PXI-7316", "PXI-7310"}));
    } else if (token == "7313And8") {
      EXPECT_EQ(models, (std::set<std::string>{"PXI-7313", "PXI-7318"}));
    } else {
      EXPECT_EQ(models.size(), 1u) << token << " is shared";
    }
  }
  EXPECT_EQ(tokens, 37u);
}

TEST_F(CapabilitiesTest, EachCatalogueLeavesTheMembersItNeverWritesAsItsParentsSetThem) {
  for (const std::string& name : BaseCapabilitiesClasses()) {
    SCOPED_TRACE(name);
    hostkit::Creation created = Create(name, 0, -1);
    const CNeoPersist& caps = *created.root;
    const bool merl = name.starts_with("CVELRAKMERL");
    if (!merl) {
      // Neither the PXI catalogue nor the A1 generation writes the list form.
      EXPECT_EQ(Int(caps, "SettlingTimeRangeValidationType"), 0);
      EXPECT_TRUE(Bytes(caps, "SettlingTimeRangeArray").empty());
    }
    if (merl || IsA1(name)) {
      EXPECT_EQ(Int(caps, "PerformHardFPGAResetOnCreateRegisters"), 0);
      EXPECT_EQ(Int(caps, "HasOverTempSensor"), 0);
      EXPECT_EQ(Real(caps, "DefaultOpenSettlingTimeInSeconds"), -1.0);
    }
    EXPECT_TRUE(SameGuid(Guid(caps, "ClassGuid"), GuidOf(name)));
    EXPECT_TRUE(SameGuid(Guid(caps, "ParentClassGuid"), *Entry(name).parent->classGuid));
  }
}

TEST_F(CapabilitiesTest, ScanningClassesDescribeTheDelayTimerOneWayAndKeepTheirParentsValuesButOne) {
  const std::vector<std::string> classes =
      ClassesUnder({"CVELRAKSwitchScanningBase", "CVELRAKCA1And2ScanningCapabilities",
                    "CVELRAKPXIA1ScanningCapabilities"});
  ASSERT_EQ(classes.size(), 53u);
  std::map<std::string, int> ownValues;  // parent -> classes that write MaxBusReleaseTime
  std::size_t nothingOwn = 0;
  for (const std::string& name : classes) {
    SCOPED_TRACE(name);
    hostkit::Creation created = Create(name);
    const std::string parent = hostkit::ClassNameOf(Entry(name).parent->classId);
    EXPECT_TRUE(SameGuid(Guid(*created.root, "ParentClassGuid"), GuidOf(parent)));
    EXPECT_EQ(Text(*created.root, "StandaloneScanningIDeviceExpertClassName"),
              "nKARVU100::tStandaloneDeviceExpert");
    EXPECT_TRUE(SameGuid(Guid(*created.root, "HVABIdentifier"), GUID{})) << "all zero";

    const std::vector<double> delays = Reals(*created.root, "HWDelayTimerRangeArray");
    const double minimum = Real(*created.root, "HWDelayTimerMinimumInSeconds");
    const double maximum = Real(*created.root, "HWDelayTimerMaximumInSeconds");
    const double step = Real(*created.root, "HWDelayTimerIntervalInSeconds");
    switch (Int(*created.root, "HWDelayTimerRangeValidationType")) {
      case 0:
        EXPECT_TRUE(delays.empty());
        EXPECT_GT(minimum, 0.0);
        EXPECT_LT(minimum, maximum);
        EXPECT_GT(step, 0.0);
        break;
      case 1:
        EXPECT_FALSE(delays.empty());
        EXPECT_TRUE(std::is_sorted(delays.begin(), delays.end())) << "in ascending order";
        EXPECT_EQ(std::adjacent_find(delays.begin(), delays.end()), delays.end());
        EXPECT_EQ(minimum, 0.0);
        EXPECT_EQ(maximum, 0.0);
        EXPECT_EQ(step, 0.0);
        break;
      default:
        ADD_FAILURE() << "validation type " << Int(*created.root, "HWDelayTimerRangeValidationType");
    }

    // Against a new object of its parent: every value the same but MaxBusReleaseTime, where a class
    // writes one.
    if (parent == "CVELRAKSwitchScanningBase") continue;
    hostkit::Creation base = Create(parent);
    bool ownBusRelease = false;
    for (const CNeoMember* member : (*created.root->getMemberList())->members()) {
      const std::string memberName = member->getName();
      if (memberName == "ClassGuid" || memberName == "ParentClassGuid" || memberName == "ObjectGuid")
        continue;
      const bool same = SameValue(hostkit::ReadMember(*created.root, memberName),
                                  hostkit::ReadMember(*base.root, memberName));
      if (memberName == "MaxBusReleaseTime") {
        ownBusRelease = !same;
      } else {
        EXPECT_TRUE(same) << memberName << " departs from " << parent;
      }
    }
    if (ownBusRelease) {
      ++ownValues[parent];
    } else {
      ++nothingOwn;
    }
  }
  EXPECT_EQ(nothingOwn, 42u);
  EXPECT_EQ(ownValues, (std::map<std::string, int>{{"CVELRAKCA1And2ScanningCapabilities", 4},
                                                   {"CVELRAKPXIA1ScanningCapabilities", 5}}));
}

}  // namespace
}  // namespace velrak_test
