// Switch modules, their digital I/O capabilities and digital output channels: three graphs whole,
// the rules that hold over every module's row, the skip rules as one table, the digital classes
// alone, and what a failure of the database leaves.
#include <map>
#include <regex>
#include <set>

#include "tests/test_support.h"

namespace velrak_test {
namespace {

// Tags handed to Create to leave out one group of a module's children: the bus object, the
// capabilities or the physical channels. The cases below show them working with a positive count
// and having no effect with a count of 0 or -4.
constexpr std::uint32_t kBusTag = 0x20C00012;
constexpr std::uint32_t kCapabilitiesTag = 0xE2C0C014;
constexpr std::uint32_t kChannelsTag = 0xE2C0C033;
// The six ids that end the PropertyIDs of a module with digital lines, in stored order. The checks
// below step back a literal 6 from the end of a list, so a change in length here must be carried
// into them.
const std::vector<std::int32_t> kDigitalLineProperties = {6438, 6271, 4403, 8569, 6389, 4935};

// The module tables as written, read with the test's own macros: the children and the digital
// lines are taken as the table spells them.
struct ModuleRow {
  std::string name;
  std::string display;
  // Set by which table macro produced the row, not by a column. It selects the offline
  // capabilities class and the rule for panel templates.
  bool merl;
  std::vector<char> children;  // the codes, in order
  std::vector<int> portLines;  // empty: no digital lines
  std::vector<std::string> accessories;
  bool writesAccessories;
  // False only when the panels column is spelled NW. A true value means exactly two entries are
  // expected in DevicePanelTemplates, a false one means none.
  bool panelTemplates;
};

// Keeps the capital letters of a stringized column and drops brackets, commas, spaces and anything
// else, so (B, S, W) gives B, S, W. The order is kept because the codes are later compared one by
// one with the Capabilities list.
std::vector<char> Codes(const std::string& spelled) {
  std::vector<char> codes;
  for (char c : spelled)
    if (c >= 'A' && c <= 'Z') codes.push_back(c);
  return codes;
}
// Turns a stringized digital column into the line count of each port. Digital(X1, 32, 4) gives 32
// and 4: the first argument is passed over, even if it holds digits. A column without that opening
// word, or without a comma, gives an empty list, which the tests take as a module with no digital
// lines.
std::vector<int> PortLines(const std::string& spelled) {
  std::vector<int> lines;
  const std::size_t comma = spelled.find(',');
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test.
  if (spelled.rfind("Digital(", 0) != 0 || comma == std::string::npos) return lines;
  const std::string numbers = spelled.substr(comma);
  const std::regex number("[0-9]+");
  // The iterator refers to both the string and the regex without copying them, so both must be
  // named locals that outlive the loop. A default-constructed iterator marks the end.
  for (auto it = std::sregex_iterator(numbers.begin(), numbers.end(), number); it != std::sregex_iterator();
       ++it)
    lines.push_back(std::stoi(it->str()));
  return lines;
}
// Collects the text between each pair of double quotes, without the quotes. A column holding no
// quoted text, such as NW, gives an empty list, which is also what SupportedAccessories is
// expected to read as in that case.
std::vector<std::string> Quoted(const std::string& spelled) {
  std::vector<std::string> names;
  const std::regex quoted("\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(spelled.begin(), spelled.end(), quoted); it != std::sregex_iterator();
       ++it)
    names.push_back((*it)[1]);
  return names;
}

// Builds the rows once, on the first call, by including the two module tables with macros that
// turn each entry into a call of add. Later calls return the same vector, so references to its
// rows stay valid throughout the run. MERL rows come first because their table is included first.
const std::vector<ModuleRow>& ModuleRows() {
  static const std::vector<ModuleRow> rows = [] {
    std::vector<ModuleRow> all;
    auto add = [&](const char* name, const char* display, bool merl, const char* children,
                   const char* digital, const char* accessories, const char* panels) {
      // Wrapping the literal in a std::string makes this compare characters; comparing the two
      // const char pointers would compare addresses instead.
      all.push_back({name, display, merl, Codes(children), PortLines(digital), Quoted(accessories),
                     std::string(accessories) != "NW", std::string(panels) != "NW"});
    };
// The # operator takes an argument as spelled and does not expand it, so the row holds the table's
// own text rather than values computed from it. A bracketed list counts as one argument in spite
// of its commas. The macro must be defined before the tables are included and takes its parameters
// in the order of the table's columns.
#define PXI_MODULE(Class, Display, ProductID, Children, Driver, Accessories, Panels, Properties, Digital) \
  add(#Class, Display, false, #Children, #Digital, #Accessories, #Panels);
// The same for MERL entries, whose columns stand in another order and include a type code and
// flags. Only the columns that a ModuleRow keeps are passed on.
#define MERL_MODULE(Class, Display, ProductID, TypeCode, Flags, Properties, Children, Driver, Client, \
                    Accessories, Panels, Digital)                                                     \
  add(#Class, Display, true, #Children, #Digital, #Accessories, #Panels);
#include "modules/merl_modules.def"
#include "modules/pxi_modules.def"
#undef MERL_MODULE
#undef PXI_MODULE
    return all;
  }();
  return rows;
}

// What a module creates for one code of its children.
std::string ChildClass(const ModuleRow& row, char code) {
  // The codes B, S and D name classes that belong to the one module and are built from its name;
  // the others name classes shared between modules.
  switch (code) {
    case 'B':
      return row.name + "BaseCapabilities";
    case 'S':
      return row.name + "ScanningCapabilities";
    case 'D':
      return row.name + "DIOCapabilities";
    case 'G':
      return "CVELRAKSupportsPXIGAVOCapabilities";
    case 'F':
      return "CVELRAKSupportsDigitalFiltering";
    case 'A':
      return "CVELRAKAutoConnectAB";
    case 'O':
      // The offline record is the one shared class that depends on the family, so the code alone
      // does not settle it.
      return row.merl ? "CVELRAKMERLSwitchHWDBOfflineDeviceCapabilities"
                      : "CVELRAKSwitchHWDBOfflineDeviceCapabilities";
    case 'W':
      return "CZORVINHWDBWDMCapabilities";
  }
  // No class bears this name, so an unknown code in a table shows up as a failed comparison.
  return "?";
}

using Expected = ExpectedObject;

class ModulesTest : public LibraryTest {
 protected:
  static const GUID& GuidOf(const std::string& className) { return ClassGuidOf(className); }
};

// Written in the form the graph comparison uses for a list of texts, brackets and quotes included,
// so it can stand directly as an expected value.
const char* const kPanelTemplates = R"(["deviceResourceView.pgt", "Meta Routes for KEV.pgt"])";
const char* const kDriverFile = R"("karvokw.sys")";

// The values every digital output channel class writes, then the module's.
std::vector<std::pair<const char*, std::string>> Channel(const std::string& name,
                                                         const std::string& lineNames,
                                                         const std::string& isPort, const std::string& port,
                                                         const std::string& line) {
  return {{"ChannelName", hostkit::Quote(name)},
          {"LineNames", lineNames},
          {"IsPortChannel", isPort},
          {"PortNumber", port},
          {"LineNumber", line},
          {"DigitalChannelListA", "[10078]"},
          {"DigitalChannelListB", "[1300010421]"},
          {"DeviceExpertClassName", R"("nKARVU100::tDigDeviceExpertImpl")"},
          {"DigitalChannelFlag", "1"}};
}

TEST_F(ModulesTest, Pxi7372GraphWithDigitalLinesThird) {
  hostkit::Creation created = Create("CVELRAKPXI7372", 1);
  ExpectGraph(
      created,
      {
          {"CVELRAKPXI7372",
           {{"ProductID", "29554"},
            {"BusObject", "2"},
            {"Capabilities", "[3, 5, 6, 10, 11, 12, 13]"},
            {"ProductName", R"("PXI-7372")"},
            {"DriverClassName", R"("nKARVO100::tCA2AndCA3DriverLoader")"},
            {"DriverInitializerClassName", R"("nKARVO100::tDriverInitializer")"},
            {"DriverClientClassName", R"("nKARVO100::tDriverClient")"},
            {"MeasurementDeviceFlag", "1"},
            {"PhysicalChannels", "[14, 15, 16, 17, 18]"},
            {"SupportedAccessories", "[]"},
            {"PanelProgram", R"("Trellvane.exe")"},
            {"PanelTemplates", R"(["TerminalBlockandTopology.pgt", "Channels.pgt"])"},
            {"DevicePanelTemplates", kPanelTemplates}}},
          {"CZORVINHWDBPXIBus", {}},
          {"CVELRAKPXI7372BaseCapabilities", {{"TQVDeviceID", "47"}, {"TopoFilePossibilitiesArray", "[4]"}}},
          {"CVELRAKPXI73724SPDTTopology", {{"TQVTopologyID", "146"}}},
          {"CVELRAKPXI7372ScanningCapabilities", {}},
          {"CVELRAKPXI7372DIOCapabilities",
           {{"TriggeringCapabilitiesA", "7"},
            {"TriggeringCapabilitiesB", "8"},
            {"SubdeviceCapabilities", "[9]"},
            {"ChannelExpertClassName", R"("nKARVU100::nGeneric::tChanARI")"}}},
          {"CZORVINHWDBTriggeringCapabilities", {}},
          {"CZORVINHWDBTriggeringCapabilities", {}},
          {"CZORVINBQNDigitalSubdeviceCapabilities",
           {{"PortNumber", "-1"}, {"LineCount", "4"}, {"SubdeviceFlag", "1"}}},
          {"CVELRAKSupportsPXIGAVOCapabilities", {{"GAVOCapabilityCode", "2"}}},
          {"CVELRAKSupportsDigitalFiltering", {{"SupportsDigitalFiltering", "1"}}},
          {"CVELRAKSwitchHWDBOfflineDeviceCapabilities",
           {{"OfflineFlagA", "1"}, {"OfflineFlagB", "1"}, {"OfflineCode", "9"}}},
          {"CZORVINHWDBWDMCapabilities", {{"DriverFileName", kDriverFile}}},
          {"CVELRAKPXI7372DOPhysicalChannel",
           Channel("port0", R"(["port0/line0", "port0/line1", "port0/line2", "port0/line3"])", "1", "-1",
                   "-1")},
          {"CVELRAKPXI7372DOPhysicalChannel", Channel("port0/line0", "[]", "-1", "-1", "-1")},
          {"CVELRAKPXI7372DOPhysicalChannel", Channel("port0/line1", "[]", "-1", "-1", "1")},
          {"CVELRAKPXI7372DOPhysicalChannel", Channel("port0/line2", "[]", "-1", "-1", "2")},
          {"CVELRAKPXI7372DOPhysicalChannel", Channel("port0/line3", "[]", "-1", "-1", "3")},
      });
  const CNeoPersist& module = *created.root;
  EXPECT_EQ(Bytes(*created.database->objects()[13], "LineNames").size(), 96u);
  const std::vector<std::int32_t> properties = Ints(module, "PropertyIDs");
  ASSERT_EQ(properties.size(), 48u);
  EXPECT_EQ(std::vector<std::int32_t>(properties.end() - 6, properties.end()), kDigitalLineProperties);
  EXPECT_TRUE(SameGuid(Guid(module, "ParentClassGuid"), GuidOf("CVELRAKPXISwitch")));
  for (const CNeoPersist* object : created.database->objects()) EXPECT_TRUE(object->getBool2()) << "the flag";
}

TEST_F(ModulesTest, Pxi7354GraphOfTheA1Generation) {
  hostkit::Creation created = Create("CVELRAKPXI7354");
  std::vector<Expected> expected = {
      {"CVELRAKPXI7354",
       {{"ProductID", "29524"},
        {"BusObject", "2"},
        {"Capabilities", "[3, 12, 13, 14, 15]"},
        {"ProductName", R"("PXI-7354")"},
        {"DriverClassName", R"("nKARVO100::tPXIA1Driver")"},
        {"PhysicalChannels", "[]"},
        {"SupportedAccessories", R"(["TB-8153", "TB-8158"])"},
        {"DevicePanelTemplates", kPanelTemplates}}},
      {"CZORVINHWDBPXIBus", {}},
      {"CVELRAKPXI7354BaseCapabilities", {{"TopoFilePossibilitiesArray", "[4, 5, 6, 7, 8, 9, 10, 11]"}}},
  };
  for (int topology = 60; topology <= 67; ++topology)
    expected.push_back({"", {{"TQVTopologyID", std::to_string(topology)}}});
  const char* topologies[] = {
      "CVELRAKPXI73541Wire48x1MultiplexerTopology",     "CVELRAKPXI73541Wire48x1AmplifiedMultiplexerTopology",
      "CVELRAKPXI73542Wire24x1MultiplexerTopology",     "CVELRAKPXI73542Wire24x1AmplifiedMultiplexerTopology",
      "CVELRAKPXI73542WireDual12x1MultiplexerTopology", "CVELRAKPXI73542WireQuad6x1MultiplexerTopology",
      "CVELRAKPXI73542Wire4x6MatrixTopology",           "CVELRAKPXI73544Wire12x1MultiplexerTopology"};
  for (int i = 0; i < 8; ++i) expected[3 + i].className = topologies[i];
  expected.push_back({"CVELRAKPXI7354ScanningCapabilities", {{"MaxBusReleaseTime", "3"}}});
  expected.push_back({"CVELRAKSupportsPXIGAVOCapabilities", {}});
  expected.push_back({"CVELRAKSwitchHWDBOfflineDeviceCapabilities", {}});
  expected.push_back({"CZORVINHWDBWDMCapabilities", {{"DriverFileName", kDriverFile}}});
  ExpectGraph(created, expected);
  EXPECT_EQ(Ints(*created.root, "PropertyIDs").size(), 42u);
  EXPECT_EQ(Ints(*created.root, "PropertyIDs").back(), 6105);
}

TEST_F(ModulesTest, Merl4824GraphWithDigitalLinesAndNoScanning) {
  hostkit::Creation created = Create("CVELRAKMERL4824");
  std::vector<Expected> expected = {
      {"CVELRAKMERL4824",
       {{"ProductID", "18468"},
        {"BusObject", "2"},
        {"Capabilities", "[3, 5, 9, 10]"},
        {"ProductName", R"("MERL-4824")"},
        {"DriverClassName", R"("nKARVO100::t4824Driver")"},
        {"DriverClientClassName", R"("nKARVO100::tDriverClient")"},
        {"PhysicalChannels", "[11, 12, 13, 14, 15, 16, 17, 18, 19]"},
        {"SupportedAccessories", "[]"},
        {"DevicePanelTemplates", "[]"},
        {"ModuleTypeCode", "14"},
        {"ModuleFlagA", "-1"},
        {"ModuleFlagB", "-1"},
        {"ModuleFlagC", "-1"},
        {"ModuleFlagD", "-1"}}},
      {"CZORVINHWDBMERLBus", {}},
      {"CVELRAKMERL4824BaseCapabilities", {{"TQVDeviceID", "4"}}},
      {"CVELRAKMERL48248SPDTTopology", {{"TQVDeviceID", "4"}}},
      {"CVELRAKMERL4824DIOCapabilities", {{"SubdeviceCapabilities", "[8]"}}},
      {"CZORVINHWDBTriggeringCapabilities", {}},
      {"CZORVINHWDBTriggeringCapabilities", {}},
      {"CZORVINBQNDigitalSubdeviceCapabilities", {{"LineCount", "8"}}},
      {"CVELRAKMERLSwitchHWDBOfflineDeviceCapabilities",
       {{"OfflineFlagA", "-1"}, {"OfflineFlagB", "0"}, {"OfflineCode", "9"}}},
      {"CZORVINHWDBWDMCapabilities", {{"DriverFileName", kDriverFile}}},
      {"CVELRAKMERL4824DOPhysicalChannel",
       Channel(
           "port0",
           R"(["port0/line0", "port0/line1", "port0/line2", "port0/line3", "port0/line4", "port0/line5", )"
           R"("port0/line6", "port0/line7"])",
           "1", "-1", "-1")},
  };
  for (int line = 0; line < 8; ++line)
    expected.push_back(
        {"CVELRAKMERL4824DOPhysicalChannel", Channel("port0/line" + std::to_string(line), "[]", "-1", "-1",
                                                     line == 0 ? "-1" : std::to_string(line))});
  ExpectGraph(created, expected);
  const std::vector<std::int32_t> properties = Ints(*created.root, "PropertyIDs");
  ASSERT_EQ(properties.size(), 32u);
  EXPECT_EQ(std::vector<std::int32_t>(properties.end() - 6, properties.end()), kDigitalLineProperties);
  EXPECT_TRUE(SameGuid(Guid(*created.root, "ParentClassGuid"), GuidOf("CVELRAKMERLSwitch")));
}

TEST_F(ModulesTest, EveryModuleBuildsTheChildrenAndChannelsOfItsRow) {
  ASSERT_EQ(ModuleRows().size(), 59u);
  std::set<std::int32_t> productIDs;
  for (const ModuleRow& row : ModuleRows()) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(hostkit::MetaClassOf(Entry(row.name).classId)->getDisplayText(), row.display.c_str());
    hostkit::Creation created = Create(row.name);
    const CNeoPersist& module = *created.root;
    EXPECT_EQ(Text(module, "ProductName"), row.display);
    const std::int32_t productID = Int(module, "ProductID");
    EXPECT_TRUE(productID > 0 && productID <= 0xFFFF) << productID;
    EXPECT_TRUE(productIDs.insert(productID).second) << "product id " << productID << " twice";

    const std::vector<std::int32_t> capabilities = Ints(module, "Capabilities");
    ASSERT_EQ(capabilities.size(), row.children.size());
    for (std::size_t i = 0; i < capabilities.size(); ++i)
      EXPECT_EQ(hostkit::ClassNameOf(created.database->findObject(capabilities[i])->getClassID()),
                ChildClass(row, row.children[i]));
    EXPECT_EQ(row.children.front(), 'B');
    EXPECT_EQ(row.children.back(), 'W');

    const std::vector<std::int32_t> channels = Ints(module, "PhysicalChannels");
    std::size_t expectedChannels = 0;
    for (int lines : row.portLines) expectedChannels += 1 + static_cast<std::size_t>(lines);
    EXPECT_EQ(channels.size(), expectedChannels);
    const bool digital = !row.portLines.empty();
    EXPECT_EQ(std::count(row.children.begin(), row.children.end(), 'D'), digital ? 1 : 0);
    if (digital) {
      // The module's channels and its digital I/O capabilities' subdevices describe the same ports.
      const CNeoPersist& dio = *created.database->findObject(
          capabilities[std::find(row.children.begin(), row.children.end(), 'D') - row.children.begin()]);
      const std::vector<std::int32_t> subdevices = Ints(dio, "SubdeviceCapabilities");
      ASSERT_EQ(subdevices.size(), row.portLines.size());
      for (std::size_t p = 0; p < subdevices.size(); ++p)
        EXPECT_EQ(Int(*created.database->findObject(subdevices[p]), "LineCount"), row.portLines[p]);
      const CNeoPersist& lastChannel = *created.database->findObject(channels.back());
      const int lastPort = int(row.portLines.size()) - 1;
      EXPECT_EQ(Text(lastChannel, "ChannelName"),
                "port" + std::to_string(lastPort) + "/line" + std::to_string(row.portLines.back() - 1));
    }
    const std::vector<std::int32_t> properties = Ints(module, "PropertyIDs");
    ASSERT_GE(properties.size(), 26u);
    const bool endsWithDigital =
        std::equal(kDigitalLineProperties.begin(), kDigitalLineProperties.end(), properties.end() - 6);
    EXPECT_EQ(endsWithDigital, digital);
    EXPECT_EQ(Names(module, "SupportedAccessories"), row.accessories);
    EXPECT_EQ(Names(module, "DevicePanelTemplates").size(), row.panelTemplates ? 2u : 0u);
    const bool scanning = std::count(row.children.begin(), row.children.end(), 'S') == 1;
    EXPECT_EQ(row.panelTemplates, !row.merl || scanning)
        << "panel templates go with scanning on MERL modules";
  }
}

TEST_F(ModulesTest, ObjectCountsOfTheLargestGraphs) {
  const std::pair<const char*, std::size_t> graphs[] = {
      {"CVELRAKPXI7317", 20}, {"CVELRAKPXI7325", 120}, {"CVELRAKMERL4825", 118}};
  for (const auto& [className, besides] : graphs)
    EXPECT_EQ(Create(className).database->objects().size(), besides + 1) << className;
  hostkit::Creation pxi7325 = Create("CVELRAKPXI7325");
  const std::vector<std::int32_t> channels = Ints(*pxi7325.root, "PhysicalChannels");
  ASSERT_EQ(channels.size(), 104u);
  const CNeoPersist& last = *pxi7325.database->findObject(channels.back());
  EXPECT_EQ(Text(last, "ChannelName"), "port3/line3");
  EXPECT_EQ(Int(last, "PortNumber"), 3);
  EXPECT_EQ(Int(last, "LineNumber"), 3);
  const CNeoPersist& port1 = *pxi7325.database->findObject(channels[33]);
  EXPECT_EQ(Text(port1, "ChannelName"), "port1");
  EXPECT_EQ(Int(port1, "IsPortChannel"), 1);
  EXPECT_EQ(Int(port1, "PortNumber"), -1) << "port channels carry no port number";
  EXPECT_EQ(Bytes(port1, "LineNames").size(), 812u);
}

TEST_F(ModulesTest, CountAndTagsDecideWhichGroupsAreMade) {
  struct Case {
    const char* what;
    std::int32_t count;
    std::vector<std::uint32_t> tags;
    bool bus, capabilities, channels;
  };
  const Case cases[] = {
      {"count -1", -1, {}, false, false, false},
      {"the bus tag", 1, {kBusTag}, false, true, true},
      {"the capabilities tag", 1, {kCapabilitiesTag}, true, false, true},
      {"the channels tag", 1, {kChannelsTag}, true, true, false},
      {"count 0", 0, {kBusTag}, true, true, true},
      {"count -4", -4, {kBusTag, kCapabilitiesTag}, true, true, true},
      {"other tags, the base capabilities' among them", 2, {0x58C00011, 0xE2C0C401}, true, true, true},
      {"all three", 3, {kChannelsTag, kBusTag, kCapabilitiesTag}, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hostkit::Creation created = Create("CVELRAKPXI7321", 0, c.count, c.tags);
    const CNeoPersist& module = *created.root;
    EXPECT_EQ(Show(module, "BusObject") != "null", c.bus);
    EXPECT_EQ(Ints(module, "Capabilities").size(), c.capabilities ? 7u : 0u);
    EXPECT_EQ(Ints(module, "PhysicalChannels").size(), c.channels ? 66u : 0u);
    const std::size_t children =
        (c.bus ? 1 : 0) + (c.capabilities ? 7 + 1 + 2 + 2 : 0) + (c.channels ? 66 : 0);
    EXPECT_EQ(created.database->objects().size(), 1 + children);
    EXPECT_EQ(Int(module, "ProductID"), 0x7321);
    EXPECT_EQ(Text(module, "ProductName"), "PXI-7321");
    EXPECT_EQ(Ints(module, "PropertyIDs").size(), 48u);
    EXPECT_TRUE(SameGuid(Guid(module, "ClassGuid"), GuidOf("CVELRAKPXI7321")));
  }
}

TEST_F(ModulesTest, DigitalIOCapabilitiesAloneSkipEachGroupByItsOwnTag) {
  struct Case {
    const char* what;
    std::int32_t count;
    std::vector<std::uint32_t> tags;
    bool a, b, subdevices;
  };
  const Case cases[] = {
      {"count 0", 0, {}, true, true, true},
      {"count -1", -1, {}, false, false, false},
      {"count -3", -3, {0xE2C0C01E}, true, true, true},
      {"the subdevices' tag", 1, {0xE2C0C01E}, true, true, false},
      {"both triggering tags", 2, {0x20C00018, 0x20C00019}, false, false, true},
      {"the second triggering tag", 1, {0x20C00019}, true, false, true},
      // The same tag names another member in the communicator records; here it is the second
      // triggering child's.
      {"the first triggering tag", 1, {0x20C00018}, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hostkit::Creation created = Create("CVELRAKPXI7325DIOCapabilities", 0, c.count, c.tags);
    const CNeoPersist& dio = *created.root;
    EXPECT_EQ(Show(dio, "TriggeringCapabilitiesA") != "null", c.a);
    EXPECT_EQ(Show(dio, "TriggeringCapabilitiesB") != "null", c.b);
    const std::vector<std::int32_t> subdevices = Ints(dio, "SubdeviceCapabilities");
    EXPECT_EQ(subdevices.size(), c.subdevices ? 4u : 0u);
    EXPECT_EQ(created.database->objects().size(), 1u + c.a + c.b + (c.subdevices ? 4 : 0));
    EXPECT_EQ(Text(dio, "ChannelExpertClassName"), "nKARVU100::nGeneric::tChanARI");
    EXPECT_EQ(Bytes(dio, "ChannelExpertClassName").size(), 60u);
    EXPECT_TRUE(SameGuid(Guid(dio, "ParentClassGuid"), GuidOf("CZORVINHWDBDIOCapabilities")));
    if (!c.subdevices) continue;
    const int lines[] = {32, 32, 32, 4};
    for (int p = 0; p < 4; ++p) {
      const CNeoPersist& subdevice = *created.database->findObject(subdevices[p]);
      EXPECT_EQ(Int(subdevice, "PortNumber"), p == 0 ? -1 : p) << "port 0 gets no number";
      EXPECT_EQ(Int(subdevice, "LineCount"), lines[p]);
      EXPECT_EQ(Int(subdevice, "SubdeviceFlag"), 1);
    }
  }
}

TEST_F(ModulesTest, ADigitalOutputChannelAloneHasItsClassesValuesOnly) {
  for (std::int32_t count : {0, -1, 2}) {
    hostkit::Creation created =
        Create("CVELRAKMERL4849DOPhysicalChannel", 1, count, {kChannelsTag, 0xB8C00060});
    const CNeoPersist& channel = *created.root;
    EXPECT_EQ(created.database->objects().size(), 1u);
    EXPECT_EQ(Bytes(channel, "DigitalChannelListB"), (std::vector<std::uint8_t>{0xB5, 0x95, 0x7C, 0x4D}));
    EXPECT_EQ(Ints(channel, "DigitalChannelListA"), std::vector<std::int32_t>{10078});
    EXPECT_EQ(Bytes(channel, "DeviceExpertClassName").size(), 64u);
    EXPECT_EQ(Int(channel, "DigitalChannelFlag"), 1);
    EXPECT_EQ(Show(channel, "ChannelName"), "null") << "only a module names its channels";
    EXPECT_EQ(Int(channel, "PortNumber"), -1);
    EXPECT_TRUE(SameGuid(Guid(channel, "ParentClassGuid"), GuidOf("CZORVINBQNDigitalChannel")));
  }
}

TEST_F(ModulesTest, AFailingDatabaseLeavesNothingWrittenAfterTheFailure) {
  for (const char* className : {"CVELRAKPXI7372", "CVELRAKMERL4824"}) {
    SCOPED_TRACE(className);
    const std::string model = Text(*Create(className).root, "ProductName");
    const std::int64_t operations = SweepFailures(Entry(className), [&](const FailedRun& run) {
      const CNeoPersist& module = *run.created.root;
      SCOPED_TRACE("operation " + std::to_string(run.failedOperation));
      // The module's writes in their order: once one is missing, so is every later one.
      const bool written[] = {
          Show(module, "BusObject") != "null",
          !Bytes(module, "Capabilities").empty(),
          Show(module, "ProductName") == hostkit::Quote(model),
          !Bytes(module, "DriverClassName").empty(),
          !Bytes(module, "PhysicalChannels").empty(),
          !Bytes(module, "PropertyIDs").empty(),
      };
      for (std::size_t i = 1; i < std::size(written); ++i) EXPECT_TRUE(written[i - 1] || !written[i]) << i;
      EXPECT_FALSE(SameGuid(Guid(module, "ClassGuid"), GuidOf(className)))
          << "the class GUID pair comes last";
      const std::size_t capabilities = Ints(module, "Capabilities").size();
      EXPECT_TRUE(capabilities == 0 || capabilities == 4 || capabilities == 7)
          << "written whole or not at all";
    });
    EXPECT_GT(operations, 40);
  }
}

std::string ParentOf(const std::string& className) {
  return hostkit::ClassNameOf(LibraryTest::Lib().FindEntry(className)->parent->classId);
}
bool InDictionary(const std::string& className) { return LibraryTest::Lib().FindEntry(className) != nullptr; }
// "CVELRAKPXI7317" -> "PXI-7317", "CVELRAKMERL4826R" -> "MERL-4826R".
std::string ModelOfModule(const std::string& className) {
  const std::string rest = className.substr(std::string("CVELRAK").size());
  const std::size_t digits = rest.find_first_of("0123456789");
  return rest.substr(0, digits) + "-" + rest.substr(digits);
}

// What a module creates among its capabilities, as one letter per child: its own base (B),
// scanning (S) and digital I/O (D) capabilities, the shared records (G, F, A, O) and the driver
// capabilities (W); '?' for anything else.
std::string CapabilityShape(const std::string& module, const hostkit::Creation& created) {
  const bool merl = module.starts_with("CVELRAKMERL");
  const std::map<std::string, char> codes = {
      {module + "BaseCapabilities", 'B'},
      {module + "ScanningCapabilities", 'S'},
      {module + "DIOCapabilities", 'D'},
      {"CVELRAKSupportsPXIGAVOCapabilities", 'G'},
      {"CVELRAKSupportsDigitalFiltering", 'F'},
      {"CVELRAKAutoConnectAB", 'A'},
      {merl ? "CVELRAKMERLSwitchHWDBOfflineDeviceCapabilities" : "CVELRAKSwitchHWDBOfflineDeviceCapabilities",
       'O'},
      {"CZORVINHWDBWDMCapabilities", 'W'},
  };
  std::string shape;
  for (std::int32_t id : Ints(*created.root, "Capabilities")) {
    const auto code = codes.find(hostkit::ClassNameOf(created.database->findObject(id)->getClassID()));
    shape += code != codes.end() ? code->second : '?';
  }
  return shape;
}

// What the test host's digital channel and subdevice bases leave in a number that nothing writes.
constexpr std::int32_t kUnwritten = -1;

TEST_F(ModulesTest, EveryModuleMakesItsCapabilitiesInItsFamilysOrder) {
  const std::vector<std::string> modules = ClassesUnder({"CVELRAKPXISwitch", "CVELRAKMERLSwitch"});
  ASSERT_EQ(modules.size(), 59u);
  std::map<std::string, int> pxiGroups;  // shape, driver, number of property ids
  std::map<char, std::set<std::string>> merlWith;
  std::map<std::string, int> made;  // capability class -> modules that make one
  std::set<std::int32_t> typeCodes;
  std::size_t merlAccessories = 0;
  for (const std::string& module : modules) {
    SCOPED_TRACE(module);
    const bool merl = ParentOf(module) == "CVELRAKMERLSwitch";
    EXPECT_EQ(merl, module.starts_with("CVELRAKMERL"));
    const std::string model = ModelOfModule(module);
    EXPECT_STREQ(hostkit::MetaClassOf(Entry(module).classId)->getDisplayText(), model.c_str());
    hostkit::Creation graph = Create(module);
    const CNeoPersist& root = *graph.root;
    EXPECT_EQ(Text(root, "ProductName"), model);

    const std::string shape = CapabilityShape(module, graph);
    const std::vector<std::int32_t> capabilities = Ints(root, "Capabilities");
    ASSERT_FALSE(capabilities.empty());
    for (std::int32_t id : capabilities)
      ++made[hostkit::ClassNameOf(graph.database->findObject(id)->getClassID())];
    EXPECT_EQ(Show(*graph.database->findObject(capabilities.back()), "DriverFileName"), kDriverFile);
    const bool scanning = InDictionary(module + "ScanningCapabilities");
    const bool digital = InDictionary(module + "DIOCapabilities");
    EXPECT_EQ(shape.find('S') != std::string::npos, scanning) << shape;
    EXPECT_EQ(shape.find('D') != std::string::npos, digital) << shape;
    EXPECT_EQ(Ints(root, "PhysicalChannels").empty(), !digital);
    EXPECT_EQ(Names(root, "DevicePanelTemplates").size(), !merl || scanning ? 2u : 0u);

    // What the roots write and the models keep.
    EXPECT_EQ(Text(root, "DriverInitializerClassName"), "nKARVO100::tDriverInitializer");
    EXPECT_EQ(Text(root, "DriverClientClassName"), model == "MERL-4847" || model == "MERL-4844"
                                                       ? "nKARVO100::tMERL48474844DriverClient"
                                                       : "nKARVO100::tDriverClient");
    EXPECT_EQ(Int(root, "MeasurementDeviceFlag"), 1);
    EXPECT_EQ(Text(root, "PanelProgram"), "Trellvane.exe");
    EXPECT_EQ(Names(root, "PanelTemplates"),
              (std::vector<std::string>{"TerminalBlockandTopology.pgt", "Channels.pgt"}));

    if (merl) {
      EXPECT_TRUE(std::regex_match(shape, std::regex("BS?D?A?OW"))) << shape;
      EXPECT_TRUE(shape.size() >= 3 && shape.size() <= 5) << shape;
      for (char code : shape) merlWith[code].insert(model);
      const std::int32_t typeCode = Int(root, "ModuleTypeCode");
      EXPECT_TRUE(typeCode >= 3 && typeCode <= 135) << typeCode;
      EXPECT_TRUE(typeCodes.insert(typeCode).second) << "module code " << typeCode << " twice";
      merlAccessories += !Names(root, "SupportedAccessories").empty();
      continue;
    }
    // PXI: B S G F O W, without F in the A1 generation, with D third or right after F.
    const bool a1 = ParentOf(module + "BaseCapabilities") == "CVELRAKPXIA1SwitchBaseCapabilities";
    EXPECT_EQ(ParentOf(module + "ScanningCapabilities") == "CVELRAKPXIA1ScanningCapabilities", a1);
    std::string withoutD = shape;
    const std::size_t d = shape.find('D');
    if (d != std::string::npos) {
      withoutD.erase(d, 1);
      EXPECT_TRUE(d == 2 || (d == 4 && shape[3] == 'F')) << shape;
    }
    EXPECT_EQ(withoutD, a1 ? "BSGOW" : "BSGFOW");
    const std::string driver = Text(root, "DriverClassName");
    EXPECT_EQ(driver, a1 ? "nKARVO100::tPXIA1Driver" : "nKARVO100::tCA2AndCA3DriverLoader");
    ++pxiGroups[shape + (a1 ? " A " : " C ") + std::to_string(Ints(root, "PropertyIDs").size())];
  }
  EXPECT_EQ(pxiGroups, (std::map<std::string, int>{{"BSGFOW C 42", 26},
                                                   {"BSGOW A 42", 4},
                                                   {"BSDGFOW C 48", 6},
                                                   {"BSGFDOW C 48", 5},
                                                   {"BSDGOW A 48", 1}}));
  EXPECT_EQ(merlWith['B'].size(), 17u);
  EXPECT_EQ(merlWith['S'].size(), 11u);
  EXPECT_EQ(merlWith['D'].size(), 7u);
  EXPECT_EQ(merlWith['A'], (std::set<std::string>{"MERL-4861", "MERL-4862"}));
  std::set<std::string> unscanned = merlWith['B'];
  for (const std::string& model : merlWith['S']) unscanned.erase(model);
  EXPECT_EQ(unscanned, (std::set<std::string>{"MERL-4827", "MERL-4824", "MERL-4826R", "MERL-4847",
                                              "MERL-4844", "MERL-4849"}));
  EXPECT_EQ(merlAccessories, 7u);
  // Every base, scanning and digital I/O capabilities class of the dictionary is one module's.
  for (const auto& [parents, count] :
       {std::pair{
            std::set<std::string>{"CVELRAKSwitchBaseCapabilities", "CVELRAKPXIA1SwitchBaseCapabilities"}, 59},
        std::pair{std::set<std::string>{"CVELRAKSwitchScanningBase", "CVELRAKCA1And2ScanningCapabilities",
                                        "CVELRAKPXIA1ScanningCapabilities"},
                  53},
        std::pair{std::set<std::string>{"CZORVINHWDBDIOCapabilities"}, 19}}) {
    int family = 0;
    for (const std::string& name : ClassesUnder(parents)) {
      ++family;
      EXPECT_EQ(made[name], 1) << name << " is made by one module";
    }
    EXPECT_EQ(family, count);
  }
}

TEST_F(ModulesTest, EveryModuleStoresOneOfTheFivePropertyListsWithTheirCommonHead) {
  const std::vector<std::int32_t> head = {6371, 6372, 1608, 1606, 1602, 1604, 1607, 1605, 1603,
                                          1609, 1617, 1616, 6373, 1600, 1601, 6249, 4676, 4675,
                                          6461, 6108, 6374, 6375, 6376, 6377, 6378, 8923};
  const std::vector<std::int32_t> tail = {5011, 4965, 4962, 4960, 6426, 5713, 5975, 5714,
                                          5716, 8760, 8578, 8579, 8580, 4679, 4680, 6105};
  auto join = [](std::vector<std::int32_t> a, const std::vector<std::int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::map<std::string, std::vector<std::int32_t>> lists = {
      {"26", head},
      {"32", join(head, kDigitalLineProperties)},
      {"42", join(head, tail)},
      {"43", join(join(head, {6106}), tail)},
      {"48", join(join(head, tail), kDigitalLineProperties)},
  };
  std::map<std::string, std::set<std::string>> modelsOf;
  for (const std::string& module : ClassesUnder({"CVELRAKPXISwitch", "CVELRAKMERLSwitch"})) {
    SCOPED_TRACE(module);
    hostkit::Creation created = Create(module);
    const std::vector<std::int32_t> properties = Ints(*created.root, "PropertyIDs");
    std::string which = "none";
    for (const auto& [name, list] : lists)
      if (properties == list) which = name;
    const bool merl = module.starts_with("CVELRAKMERL");
    const bool digital = !Ints(*created.root, "PhysicalChannels").empty();
    modelsOf[which + (merl ? " MERL" : " PXI") + (digital ? " digital" : "")].insert(ModelOfModule(module));
  }
  const std::map<std::string, std::set<std::string>> expected = {
      {"26 MERL", {"MERL-4847", "MERL-4844", "MERL-4817"}},
      {"32 MERL digital",
       {"MERL-4827", "MERL-4824", "MERL-4826R", "MERL-4828", "MERL-4821", "MERL-4849", "MERL-4825"}},
      {"42 MERL", {"MERL-4865", "MERL-4846", "MERL-4833", "MERL-4840", "MERL-4843"}},
      {"43 MERL", {"MERL-4861", "MERL-4862"}},
  };
  for (const auto& [group, models] : expected) EXPECT_EQ(modelsOf[group], models) << group;
  // PXI: the digital models store 48 values, all others 42.
  EXPECT_EQ(modelsOf["48 PXI digital"].size(), 12u);
  EXPECT_EQ(modelsOf["42 PXI"].size(), 30u);
  EXPECT_EQ(modelsOf.size(), 6u) << "no module stores another list";
}

TEST_F(ModulesTest, EveryDigitalModuleMakesOneChannelPerPortAndLineAsItsSubdevicesSay) {
  std::size_t digitalModules = 0;
  for (const std::string& module : ClassesUnder({"CVELRAKPXISwitch", "CVELRAKMERLSwitch"})) {
    if (!InDictionary(module + "DIOCapabilities")) continue;
    SCOPED_TRACE(module);
    ++digitalModules;
    hostkit::Creation created = Create(module);
    const auto object = [&](std::int32_t id) -> const CNeoPersist& {
      return *created.database->findObject(id);
    };

    // The port layout, from the digital I/O capabilities child: two triggering children, then one
    // subdevice per port, numbered from 0 without gaps.
    const std::vector<std::int32_t> capabilities = Ints(*created.root, "Capabilities");
    const CNeoPersist* dio = nullptr;
    for (std::int32_t id : capabilities)
      if (hostkit::ClassNameOf(object(id).getClassID()) == module + "DIOCapabilities") dio = &object(id);
    ASSERT_NE(dio, nullptr);
    for (const char* triggering : {"TriggeringCapabilitiesA", "TriggeringCapabilitiesB"}) {
      const std::int32_t id = hostkit::ReadMember(*dio, triggering).integer;
      ASSERT_NE(id, 0) << triggering;
      EXPECT_EQ(hostkit::ClassNameOf(object(id).getClassID()), "CZORVINHWDBTriggeringCapabilities");
    }
    EXPECT_EQ(Text(*dio, "ChannelExpertClassName"), "nKARVU100::nGeneric::tChanARI");
    std::vector<int> layout;
    for (std::int32_t id : Ints(*dio, "SubdeviceCapabilities")) {
      const CNeoPersist& subdevice = object(id);
      const int port = int(layout.size());
      EXPECT_EQ(hostkit::ClassNameOf(subdevice.getClassID()), "CZORVINBQNDigitalSubdeviceCapabilities");
      EXPECT_EQ(Int(subdevice, "PortNumber"), port == 0 ? kUnwritten : port);
      EXPECT_EQ(Int(subdevice, "SubdeviceFlag"), 1);
      layout.push_back(Int(subdevice, "LineCount"));
      EXPECT_GT(layout.back(), 0);
    }
    ASSERT_FALSE(layout.empty());

    // The channels: each port's channel, then its lines, port after port.
    const std::vector<std::int32_t> channels = Ints(*created.root, "PhysicalChannels");
    std::size_t expectedCount = 0;
    for (int lines : layout) expectedCount += 1 + std::size_t(lines);
    ASSERT_EQ(channels.size(), expectedCount);
    std::size_t next = 0;
    for (int port = 0; port < int(layout.size()); ++port) {
      const std::string portName = "port" + std::to_string(port);
      std::vector<std::string> lineNames;
      for (int line = 0; line < layout[port]; ++line)
        lineNames.push_back(portName + "/line" + std::to_string(line));
      const CNeoPersist& portChannel = object(channels[next++]);
      SCOPED_TRACE(portName);
      EXPECT_EQ(hostkit::ClassNameOf(portChannel.getClassID()), module + "DOPhysicalChannel");
      EXPECT_EQ(Text(portChannel, "ChannelName"), portName);
      EXPECT_EQ(Names(portChannel, "LineNames"), lineNames);
      const std::size_t lines = std::size_t(layout[port]);
      EXPECT_EQ(Bytes(portChannel, "LineNames").size(),
                24 * std::min<std::size_t>(lines, 10) + 26 * (lines > 10 ? lines - 10 : 0));
      EXPECT_EQ(Int(portChannel, "IsPortChannel"), 1);
      EXPECT_EQ(Int(portChannel, "PortNumber"), kUnwritten) << "no port channel carries its number";
      EXPECT_EQ(Int(portChannel, "LineNumber"), kUnwritten);
      for (int line = 0; line < layout[port]; ++line) {
        const CNeoPersist& lineChannel = object(channels[next++]);
        SCOPED_TRACE(lineNames[line]);
        EXPECT_EQ(hostkit::ClassNameOf(lineChannel.getClassID()), module + "DOPhysicalChannel");
        EXPECT_EQ(Text(lineChannel, "ChannelName"), lineNames[line]);
        EXPECT_EQ(Int(lineChannel, "PortNumber"), port == 0 ? kUnwritten : port);
        EXPECT_EQ(Int(lineChannel, "LineNumber"), line == 0 ? kUnwritten : line);
        EXPECT_EQ(Int(lineChannel, "IsPortChannel"), kUnwritten);
        EXPECT_TRUE(Bytes(lineChannel, "LineNames").empty());
      }
    }
    // The module's writes leave the channel class's own values standing.
    for (std::int32_t id : channels) {
      EXPECT_EQ(Ints(object(id), "DigitalChannelListA"), std::vector<std::int32_t>{10078});
      EXPECT_EQ(Int(object(id), "DigitalChannelFlag"), 1);
    }
  }
  EXPECT_EQ(digitalModules, 19u);
}

TEST_F(ModulesTest, TheNineteenDigitalClassPairsBelongToOneModelEachAndShareTheirValues) {
  const std::vector<std::string> dioClasses = ClassesUnder({"CZORVINHWDBDIOCapabilities"});
  const std::vector<std::string> channelClasses = ClassesUnder({"CZORVINBQNDigitalChannel"});
  ASSERT_EQ(dioClasses.size(), 19u);
  ASSERT_EQ(channelClasses.size(), 19u);
  for (const std::string& dio : dioClasses) {
    SCOPED_TRACE(dio);
    ASSERT_TRUE(dio.ends_with("DIOCapabilities"));
    const std::string module = dio.substr(0, dio.size() - std::string("DIOCapabilities").size());
    ASSERT_TRUE(InDictionary(module)) << "no module of the same model";
    EXPECT_EQ(Entry(dio).parent->classId, std::int32_t(0x47DACD3E));
    EXPECT_STREQ(hostkit::MetaClassOf(Entry(dio).classId)->getDisplayText(),
                 (ModelOfModule(module) + " DIO Capabilities").c_str());
    EXPECT_EQ(std::count(channelClasses.begin(), channelClasses.end(), module + "DOPhysicalChannel"), 1);
  }
  // Every channel class writes the same values as every other; only its class GUID is its own.
  hostkit::Creation first = Create(channelClasses.front());
  for (const std::string& channel : channelClasses) {
    SCOPED_TRACE(channel);
    const std::string module = channel.substr(0, channel.size() - std::string("DOPhysicalChannel").size());
    EXPECT_EQ(Entry(channel).parent->classId, std::int32_t(0x76222DC0));
    EXPECT_STREQ(hostkit::MetaClassOf(Entry(channel).classId)->getDisplayText(),
                 (ModelOfModule(module) + " DO Physical Channel").c_str());
    hostkit::Creation created = Create(channel);
    EXPECT_TRUE(SameGuid(Guid(*created.root, "ClassGuid"), GuidOf(channel)));
    for (const CNeoMember* member : (*created.root->getMemberList())->members()) {
      const std::string name = member->getName();
      if (name == "ClassGuid" || name == "ObjectGuid") continue;
      EXPECT_EQ(Show(*created.root, name), Show(*first.root, name)) << name;
    }
  }
}

}  // namespace
}  // namespace velrak_test
