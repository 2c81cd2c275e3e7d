// The terminal blocks over all their rows, and the catalogue's rule that joins them to the modules:
// a block is named by exactly the modules whose topologies it lists.
#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "tests/test_support.h"

namespace velrak_test {
namespace {

// One table row as the macro in BlockRows fills it. The table's product number is not kept, so the
// tests check the product numbers only for range and for being distinct.
struct BlockRow {
  std::string name;
  std::string productName;
  std::string display;
  std::vector<std::int32_t> topologies;
};

// Collects each run of digits from the stringized topology argument, whatever brackets or commas
// surround it: "(18, 47)" gives 18 and 47. Order and repeats are kept, because the tests compare
// the result with the stored list element by element. A minus sign would be dropped.
std::vector<std::int32_t> Numbers(const std::string& spelled) {
  std::vector<std::int32_t> numbers;
  const std::regex number("[0-9]+");
  for (auto it = std::sregex_iterator(spelled.begin(), spelled.end(), number); it != std::sregex_iterator();
       ++it)
    numbers.push_back(std::stoi(it->str()));
  return numbers;
}

// The table is expanded once, on the first call. The row macro has to be defined before the
// include and undefined after it, so that another reading of the table can give it a different
// meaning.
const std::vector<BlockRow>& BlockRows() {
  static const std::vector<BlockRow> rows = {
#define TERMINAL_BLOCK(Class, ProductName, Display, ProductNumber, Topologies) \
  {#Class, ProductName, Display, Numbers(#Topologies)},
#include "terminal_blocks/terminal_blocks.def"
#undef TERMINAL_BLOCK
  };
  return rows;
}

class TerminalBlocksTest : public LibraryTest {};

TEST_F(TerminalBlocksTest, EveryBlockWritesItsRowWhateverCountAndTags) {
  ASSERT_EQ(BlockRows().size(), 34u);
  std::set<std::int32_t> productIDs;
  for (const BlockRow& row : BlockRows()) {
    SCOPED_TRACE(row.name);
    const bool forSwitches = row.name.ends_with("ForSwitches");
    EXPECT_EQ(row.display, forSwitches ? row.productName + "-For-Switches" : row.productName);
    EXPECT_STREQ(hostkit::MetaClassOf(Entry(row.name).classId)->getDisplayText(), row.display.c_str());

    hostkit::Creation created = Create(row.name, 1);
    const CNeoPersist& block = *created.root;
    EXPECT_EQ(created.database->objects().size(), 1u) << "a block makes nothing";
    EXPECT_EQ(Text(block, "ProductName"), row.productName);
    EXPECT_EQ(Bytes(block, "ProductName"), Bytes(block, "AccessoryName"));
    const std::size_t nameBytes = row.productName.starts_with("MERL-") ? 20u
                                  : row.productName.starts_with("TB-") ? 16u
                                                                       : 18u;
    EXPECT_EQ(Bytes(block, "ProductName").size(), nameBytes);
    const std::int32_t productID = Int(block, "ProductID");
    EXPECT_EQ(Int(block, "AccessoryProductID"), productID);
    EXPECT_TRUE(productID > 0 && productID <= 0xFFFF) << productID;
    EXPECT_TRUE(productIDs.insert(productID).second) << "product number " << productID << " twice";
    EXPECT_EQ(Ints(block, "TopoFilePossibilitiesArray"), row.topologies) << "in stored order, not sorted";
    EXPECT_EQ(Bytes(block, "TopoFilePossibilitiesArray").size(), 4 * row.topologies.size());
    EXPECT_TRUE(SameGuid(Guid(block, "ParentClassGuid"), ClassGuidOf("CVELRAKSwitchTerminalBlock")));

    // Count -1 and any tags give the same object.
    for (const auto& [count, tags] : {std::pair{-1, std::vector<std::uint32_t>{}},
                                      std::pair{2, std::vector<std::uint32_t>{0xE2C02013, 0xB8C00015}}}) {
      hostkit::Creation other = Create(row.name, 1, count, tags);
      for (const CNeoMember* member : (*created.root->getMemberList())->members())
        EXPECT_EQ(Show(*other.root, member->getName()), Show(block, member->getName())) << member->getName();
    }
  }
  // The product numbers stand apart from the modules' and communicator devices' too.
  std::vector<std::string> devices = DeviceClassNames(true);
  for (const char* communicator : {"CVELRAKPXI9264", "CVELRAKPCI9264", "CVELRAKUSB6495"})
    devices.push_back(communicator);
  for (const std::string& device : devices)
    EXPECT_TRUE(productIDs.insert(Int(*Create(device, 0, -1).root, "ProductID")).second) << device;
}

TEST_F(TerminalBlocksTest, BlocksAreNamedByExactlyTheModulesWhoseTopologiesTheyList) {
  // Which module each created topology number belongs to, from the graphs the modules build.
  std::map<std::int32_t, std::string> moduleOf;
  std::map<std::string, std::set<std::string>> accessoriesOf;
  for (const std::string& module : DeviceClassNames(true)) {
    hostkit::Creation created = Create(module);
    for (const CNeoPersist* object : created.database->objects()) {
      if (hostkit::FindMember(*object, "TQVTopologyID") == nullptr) continue;
      EXPECT_TRUE(moduleOf.emplace(Int(*object, "TQVTopologyID"), module).second);
    }
    for (const std::string& name : Names(*created.root, "SupportedAccessories"))
      accessoriesOf[module].insert(name);
  }
  EXPECT_EQ(moduleOf.size(), 155u);

  std::map<std::string, std::set<std::string>> servedBy;  // block name -> modules of its topologies
  for (const BlockRow& row : BlockRows()) {
    SCOPED_TRACE(row.name);
    for (std::int32_t topology : row.topologies) {
      ASSERT_EQ(moduleOf.count(topology), 1u) << "topology " << topology << " is created by no module";
      servedBy[row.productName].insert(moduleOf[topology]);
    }
  }
  for (const auto& [block, modules] : servedBy) {
    SCOPED_TRACE(block);
    std::set<std::string> naming;
    for (const auto& [module, names] : accessoriesOf)
      if (names.count(block) != 0) naming.insert(module);
    EXPECT_EQ(naming, modules);
  }
  // And no module names a block that does not exist.
  for (const auto& [module, names] : accessoriesOf)
    for (const std::string& name : names) EXPECT_EQ(servedBy.count(name), 1u) << module << " names " << name;
}

// The terminal block classes as the dictionary holds them, each with its topology numbers as a new
// object stores them.
std::map<std::string, std::vector<std::int32_t>> BlockLists() {
  std::map<std::string, std::vector<std::int32_t>> lists;
  for (const _tqvDictionaryClass* entry : LibraryTest::Lib().Entries()) {
    if (entry->parent == nullptr ||
        hostkit::ClassNameOf(entry->parent->classId) != "CVELRAKSwitchTerminalBlock")
      continue;
    EXPECT_EQ(entry->parent->classId, std::int32_t(0x6B018174));
    hostkit::Creation created = hostkit::CreateAndInitialize(*entry, 0, 0, nullptr);
    lists[hostkit::ClassNameOf(entry->classId)] = Ints(*created.root, "TopoFilePossibilitiesArray");
  }
  return lists;
}

TEST_F(TerminalBlocksTest, TheListsShareOnlyTwoNumbersAndAllButFourAscend) {
  const auto lists = BlockLists();
  ASSERT_EQ(lists.size(), 34u);
  std::size_t entries = 0;
  // Turns the lists round, from number to the blocks holding it, so that a number held by two
  // blocks shows as a set of two.
  std::map<std::int32_t, std::set<std::string>> blocksOf;
  std::set<std::string> unsorted;
  for (const auto& [block, numbers] : lists) {
    EXPECT_FALSE(numbers.empty()) << block;
    entries += numbers.size();
    for (std::int32_t number : numbers) blocksOf[number].insert(block);
    // Looks for a neighbouring pair whose left number is greater than or equal to the right one,
    // so a repeated number would count as unsorted just like a falling one.
    if (std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<>()) != numbers.end())
      unsorted.insert(block);
  }
  EXPECT_EQ(entries, 84u);
  // 84 entries over 82 numbers leave two extra, which the two shared numbers below account for, so
  // no list repeats a number within itself.
  EXPECT_EQ(blocksOf.size(), 82u);
  std::map<std::int32_t, std::set<std::string>> shared;
  for (const auto& [number, blocks] : blocksOf)
    if (blocks.size() > 1) shared[number] = blocks;
  EXPECT_EQ(shared, (std::map<std::int32_t, std::set<std::string>>{
                        {18, {"CVELRAKKMW6468ForSwitches", "CVELRAKMERL6468ForSwitches"}},
                        {47, {"CVELRAKTB8110", "CVELRAKTB8118"}}}));
  EXPECT_EQ(unsorted,
            (std::set<std::string>{"CVELRAKMERL6414", "CVELRAKMERL6431", "CVELRAKTB8161", "CVELRAKTB8173"}));
}

TEST_F(TerminalBlocksTest, FourBlocksServeTwoModulesAndEveryOtherBlockOne) {
  std::map<std::int32_t, std::string> moduleOf;
  for (const std::string& module : DeviceClassNames(true)) {
    hostkit::Creation created = Create(module);
    for (const CNeoPersist* object : created.database->objects())
      if (hostkit::FindMember(*object, "TQVTopologyID") != nullptr)
        moduleOf[Int(*object, "TQVTopologyID")] = module;
  }
  std::set<std::string> servingTwo;
  for (const auto& [block, numbers] : BlockLists()) {
    std::set<std::string> modules;
    for (std::int32_t number : numbers) {
      ASSERT_EQ(moduleOf.count(number), 1u) << block << ": topology " << number;
      modules.insert(moduleOf[number]);
    }
    EXPECT_TRUE(modules.size() == 1 || modules.size() == 2) << block;
    if (modules.size() == 2) servingTwo.insert(block);
  }
  EXPECT_EQ(servingTwo,
            (std::set<std::string>{"CVELRAKMERL6414", "CVELRAKMERL6419", "CVELRAKTB8153", "CVELRAKTB8158"}));
}

}  // namespace
}  // namespace velrak_test
