// The communicator devices and their capability records: each device's graph, the skip rules, the
// PCI device's run of the PXI device without its bus, the records alone, and the USB bus settings.
#include <set>

#include "tests/test_support.h"

namespace velrak_test {
namespace {

// Tags name what a creation is to leave out, and they act only within the count passed beside
// them. In the cases below kBusTag leaves BusObject null and kCapabilitiesTag leaves Capabilities
// empty.
constexpr std::uint32_t kBusTag = 0x20C00012;
constexpr std::uint32_t kCapabilitiesTag = 0xE2C0C014;
// These two act one level down, on a MERL record created by itself: each leaves out one of its two
// communication children.
constexpr std::uint32_t kFirstCommunicationTag = 0x20C00019;
constexpr std::uint32_t kSecondCommunicationTag = 0x20C0001A;

using Values = std::vector<std::pair<const char*, std::string>>;

// What a MERL record writes into both communication children; setting 4 keeps the host's value.
Values Communication(int last) {
  // Only settings 7 to 10 differ between devices: last is 1 for the PXI and PCI devices and 2 for
  // the USB device.
  const std::string l = std::to_string(last);
  return {{"CommunicationSetting1", "1"},  {"CommunicationSetting2", "1"}, {"CommunicationSetting3", "1"},
          {"CommunicationSetting4", "-1"}, {"CommunicationSetting5", "2"}, {"CommunicationSetting6", "3"},
          {"CommunicationSetting7", l},    {"CommunicationSetting8", l},   {"CommunicationSetting9", l},
          {"CommunicationSetting10", l}};
}

Values Device(const std::string& product, const std::string& driver, int productID, const std::string& bus,
              const std::string& capabilities) {
  return {{"ProductID", std::to_string(productID)},
          {"BusObject", bus},
          {"Capabilities", capabilities},
          {"ProductName", hostkit::Quote(product)},
          {"DriverClassName", hostkit::Quote("nKARVO100::t" + driver + "Driver")},
          {"DriverInitializerClassName", hostkit::Quote("nKARVO100::t" + driver + "DriverInitializer")},
          {"DriverClientClassName", hostkit::Quote("nKARVO100::t" + driver + "DriverClient")},
          {"MeasurementDeviceFlag", "1"},
          {"PhysicalChannels", "[]"},
          {"SupportedAccessories", "[]"},
          {"PanelProgram", "null"},
          {"PropertyIDs", "[]"}};
}

// All three devices end their capability run with this object followed by kDriver, so the order of
// the two fixes their ids.
const ExpectedObject kOffline{"CVELRAKSwitchCommunicatorHWDBOfflineDeviceCapabilities",
                              {{"OfflineFlagA", "1"}, {"OfflineFlagB", "1"}, {"OfflineCode", "9"}}};
const ExpectedObject kDriver{"CZORVINHWDBWDMCapabilities", {{"DriverFileName", R"("karvokw.sys")"}}};

// The PXI device's capability children, from the first id on.
std::vector<ExpectedObject> PxiCapabilities(int first) {
  // The MERL record takes the id first and its communication children the next two, which puts the
  // TEDS record at first + 3. With first = 3 the ids run from 3 to 8, and the device lists [3, 6,
  // 7, 8]: 4 and 5 belong to the MERL record and are not in the device's own list.
  return {{"CVELRAKPXI9264MERLCapabilities",
           {{"MERLCapabilityFlag", "1"},
            {"CommunicationCapabilitiesA", std::to_string(first + 1)},
            {"CommunicationCapabilitiesB", std::to_string(first + 2)}}},
          {"CZORVINMERLCommunicationCapabilities", Communication(1)},
          {"CZORVINMERLCommunicationCapabilities", Communication(1)},
          {"CVELRAKPXI9264TEDSCapabilities", {{"TEDSCapabilityFlag", "1"}}},
          kOffline,
          kDriver};
}

class CommunicatorsTest : public LibraryTest {};

TEST_F(CommunicatorsTest, PxiDeviceGraph) {
  std::vector<ExpectedObject> expected = {
      {"CVELRAKPXI9264", Device("PXI-9264", "9264", 0x9264, "2", "[3, 6, 7, 8]")},
      {"CZORVINHWDBPXIBus", {{"BusFlag", "0"}}},
  };
  for (const ExpectedObject& child : PxiCapabilities(3)) expected.push_back(child);
  hostkit::Creation created = Create("CVELRAKPXI9264", 1);
  ExpectGraph(created, expected);
  EXPECT_TRUE(SameGuid(Guid(*created.root, "ParentClassGuid"), ClassGuidOf("CZORVINHWDBMeasurementDevice")));
  EXPECT_EQ(Bytes(*created.root, "DriverClassName").size(), 46u);
  EXPECT_EQ(Bytes(*created.root, "DriverInitializerClassName").size(), 68u);
  EXPECT_EQ(Bytes(*created.root, "DriverClientClassName").size(), 58u);
}

TEST_F(CommunicatorsTest, PciDeviceGraphHasNoPxiBusAnywhere) {
  std::vector<ExpectedObject> expected = {
      {"CVELRAKPCI9264", Device("PCI-9264", "9264", 0xC264, "8", "[2, 5, 6, 7]")}};
  for (const ExpectedObject& child : PxiCapabilities(2)) expected.push_back(child);
  expected.push_back({"CZORVINHWDBPCIBus", {{"BusFlag", "0"}}});
  const std::vector<std::uint32_t> noTags;
  // Negative counts other than -1 read no tags: the graph of count 0.
  for (std::int32_t count : {0, -2, -7}) {
    SCOPED_TRACE("count " + std::to_string(count));
    hostkit::Creation created = Create("CVELRAKPCI9264", 0, count, {0x58C00011});
    ExpectGraph(created, expected);
    EXPECT_TRUE(SameGuid(Guid(*created.root, "ParentClassGuid"), ClassGuidOf("CVELRAKPXI9264")));
  }
  // A positive count with no tags array is no tags.
  ExpectGraph(hostkit::CreateAndInitialize(Entry("CVELRAKPCI9264"), 0, 3, nullptr), expected);
}

TEST_F(CommunicatorsTest, UsbDeviceGraphAndItsBusSettings) {
  hostkit::Creation created = Create("CVELRAKUSB6495");
  ExpectGraph(created, {
                           {"CVELRAKUSB6495", Device("USB-6495", "6495", 0x6495, "2", "[3, 4, 7, 8]")},
                           {"CZORVINHWDBUSBBus",
                            {{"BusFlag", "-1"},
                             {"USBBusSetting1", "32"},
                             {"USBBusSetting3", "1"},
                             {"USBBusSetting4", "[2048]"},
                             {"USBBusSetting5", "[0]"},
                             {"USBBusSetting6", "[28]"},
                             {"USBBusSetting7", "[4, 4096, 1]"},
                             {"USBBusSetting8", "[4, 8192, 1]"},
                             {"USBBusSetting9", "[0]"},
                             {"USBBusSetting10", "[4, 10, 6, 12, 8]"},
                             {"USBBusSetting11", "255"},
                             {"USBBusSetting12", "1"}}},
                           {"CZORVINMERLInternalCapabilities", {}},
                           {"CVELRAKUSB6495MERLCapabilities",
                            {{"MERLCapabilityFlag", "1"},
                             {"CommunicationCapabilitiesA", "5"},
                             {"CommunicationCapabilitiesB", "6"}}},
                           {"CZORVINMERLCommunicationCapabilities", Communication(2)},
                           {"CZORVINMERLCommunicationCapabilities", Communication(2)},
                           kOffline,
                           kDriver,
                       });
  const CNeoPersist& bus = *created.database->objects()[1];
  const std::vector<std::int32_t> setting2 = Ints(bus, "USBBusSetting2");
  EXPECT_EQ(Bytes(bus, "USBBusSetting2").size(), 132u);
  ASSERT_EQ(setting2.size(), 33u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(setting2[i], i % 2 == 0 ? 16 : 8) << i;
  EXPECT_EQ(std::vector<std::int32_t>(setting2.begin() + 20, setting2.end()),
            (std::vector<std::int32_t>{0, 8, 16, 8, 16, 0, 16, 0, 16, 0, 16, 0, 8}));
  EXPECT_EQ(Bytes(bus, "USBBusSetting5").size(), 4u) << "one element, not empty";
}

TEST_F(CommunicatorsTest, CountAndTagsDecideWhichGroupsEachDeviceMakes) {
  struct Case {
    const char* what;
    std::int32_t count;
    std::vector<std::uint32_t> tags;
    bool bus, capabilities;
  };
  const Case cases[] = {
      {"count -1", -1, {}, false, false},
      {"the bus tag", 1, {kBusTag}, false, true},
      {"the capabilities tag", 1, {kCapabilitiesTag}, true, false},
      {"both, the second beyond count", 1, {kCapabilitiesTag, kBusTag}, true, false},
      {"count -3", -3, {kBusTag}, true, true},
  };
  for (const char* device : {"CVELRAKPXI9264", "CVELRAKPCI9264", "CVELRAKUSB6495"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(device) + ", " + c.what);
      hostkit::Creation created = Create(device, 0, c.count, c.tags);
      const CNeoPersist& root = *created.root;
      EXPECT_EQ(Show(root, "BusObject") != "null", c.bus);
      EXPECT_EQ(Ints(root, "Capabilities").size(), c.capabilities ? 4u : 0u);
      EXPECT_EQ(created.database->objects().size(), 1u + (c.bus ? 1 : 0) + (c.capabilities ? 6 : 0));
      std::size_t pxiBuses = 0;
      for (const CNeoPersist* object : created.database->objects())
        pxiBuses += hostkit::ClassNameOf(object->getClassID()) == "CZORVINHWDBPXIBus";
      EXPECT_EQ(pxiBuses, std::string(device) == "CVELRAKPXI9264" && c.bus ? 1u : 0u);
      EXPECT_NE(Int(root, "ProductID"), -1);
      const std::string model = std::string(device).substr(std::string(device).size() - 4);
      EXPECT_EQ(Text(root, "ProductName").substr(4), model);
      EXPECT_EQ(Int(root, "MeasurementDeviceFlag"), 1);
      EXPECT_FALSE(Bytes(root, "DriverClientClassName").empty());
      EXPECT_TRUE(SameGuid(Guid(root, "ClassGuid"), ClassGuidOf(device)));
    }
  }
}

TEST_F(CommunicatorsTest, EachMerlRecordSkipsEachChildByItsOwnTag) {
  struct Case {
    const char* what;
    std::int32_t count;
    std::vector<std::uint32_t> tags;
    bool a, b;
  };
  const Case cases[] = {
      {"count 0", 0, {}, true, true},
      {"count -1", -1, {}, false, false},
      {"the first child's tag", 1, {kFirstCommunicationTag}, false, true},
      {"the second child's tag", 1, {kSecondCommunicationTag}, true, false},
      {"both", 2, {kSecondCommunicationTag, kFirstCommunicationTag}, false, false},
      {"a triggering child's tag means nothing here", 1, {0x20C00018}, true, true},
  };
  for (const char* record : {"CVELRAKPXI9264MERLCapabilities", "CVELRAKUSB6495MERLCapabilities"}) {
    const int last = std::string(record).find("USB") != std::string::npos ? 2 : 1;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(record) + ", " + c.what);
      hostkit::Creation created = Create(record, 1, c.count, c.tags);
      const CNeoPersist& root = *created.root;
      EXPECT_EQ(Int(root, "MERLCapabilityFlag"), 1);
      EXPECT_EQ(Show(root, "CommunicationCapabilitiesA") != "null", c.a);
      EXPECT_EQ(Show(root, "CommunicationCapabilitiesB") != "null", c.b);
      ASSERT_EQ(created.database->objects().size(), 1u + c.a + c.b);
      for (std::size_t i = 1; i < created.database->objects().size(); ++i) {
        const CNeoPersist& child = *created.database->objects()[i];
        EXPECT_TRUE(child.getBool2());
        for (const auto& [member, value] : Communication(last))
          EXPECT_EQ(Show(child, member), value) << member;
      }
      EXPECT_TRUE(SameGuid(Guid(root, "ParentClassGuid"), ClassGuidOf("CZORVINMERLCapabilities")));
    }
  }
  for (std::int32_t count : {-1, 0, 2}) {
    hostkit::Creation teds =
        Create("CVELRAKPXI9264TEDSCapabilities", 0, count, {kFirstCommunicationTag, kBusTag});
    EXPECT_EQ(Int(*teds.root, "TEDSCapabilityFlag"), 1);
    EXPECT_EQ(teds.database->objects().size(), 1u);
    EXPECT_TRUE(SameGuid(Guid(*teds.root, "ParentClassGuid"), ClassGuidOf("CZORVINTEDSCapabilities")));
  }
}

TEST_F(CommunicatorsTest, AFailingDatabaseInThePxiRunLeavesNothingHeldOrLeaked) {
  for (const char* device : {"CVELRAKPCI9264", "CVELRAKUSB6495"}) {
    SCOPED_TRACE(device);
    const std::int64_t operations = SweepFailures(Entry(device), [&](const FailedRun& run) {
      // A failed run must not end with the device's own ClassGuid on the root, which would make it
      // look like a finished device.
      EXPECT_FALSE(SameGuid(Guid(*run.created.root, "ClassGuid"), ClassGuidOf(device)));
      const std::size_t capabilities = Ints(*run.created.root, "Capabilities").size();
      // The list is either complete or still empty; a length from 1 to 3 would mean that a partly
      // built list had been stored.
      EXPECT_TRUE(capabilities == 0 || capabilities == 4) << "operation " << run.failedOperation;
    });
    // The checks above run only for failures that the sweep produces, so this lower bound keeps a
    // sweep that stops early from passing.
    EXPECT_GT(operations, 20);
  }
}

TEST_F(CommunicatorsTest, EveryDeviceStoresItsNamesAtTheirLengthsAndAProductIdOfItsOwn) {
  std::set<std::int32_t> productIDs;
  for (const char* device : {"CVELRAKPXI9264", "CVELRAKPCI9264", "CVELRAKUSB6495"}) {
    SCOPED_TRACE(device);
    hostkit::Creation created = Create(device);
    const CNeoPersist& root = *created.root;
    EXPECT_EQ(Text(root, "ProductName"), hostkit::MetaClassOf(Entry(device).classId)->getDisplayText());
    const std::pair<const char*, std::size_t> lengths[] = {{"ProductName", 18},
                                                           {"DriverClassName", 46},
                                                           {"DriverInitializerClassName", 68},
                                                           {"DriverClientClassName", 58}};
    for (const auto& [member, bytes] : lengths) EXPECT_EQ(Bytes(root, member).size(), bytes) << member;
    const std::int32_t productID = Int(root, "ProductID");
    EXPECT_TRUE(productID > 0 && productID <= 0xFFFF) << "a 16-bit number: " << productID;
    EXPECT_TRUE(productIDs.insert(productID).second) << productID;
  }
}

}  // namespace
}  // namespace velrak_test
