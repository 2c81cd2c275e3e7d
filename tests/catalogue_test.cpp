// The whole dictionary at once: all 531 classes, each at the position its identity gives it and in
// the order the dictionary's rule makes of the GUIDs, with the positions the catalogue states.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/class_identity.h"
#include "tests/test_support.h"

namespace velrak_test {
namespace {

class CatalogueTest : public LibraryTest {};

TEST_F(CatalogueTest, The531ClassesStandWhereTheirIdentitiesPutThem) {
  const auto entries = Lib().Entries();
  ASSERT_EQ(entries.size(), 531u);
  ASSERT_EQ(velrak::kClassCount, 531);
  std::size_t hostParents = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const velrak::ClassIdentity& identity = velrak::kClassIdentities[i];
    SCOPED_TRACE(identity.name);
    EXPECT_EQ(hostkit::ClassNameOf(entries[i]->classId), identity.name);
    EXPECT_EQ(entries[i]->classId, identity.classId);
    EXPECT_TRUE(SameGuid(*entries[i]->classGuid, identity.guid));
    EXPECT_EQ(hostkit::ClassNameOf(entries[i]->parent->classId), identity.parent);
    if (!std::string(identity.parent).starts_with("CVELRAK")) ++hostParents;
  }
  EXPECT_EQ(hostParents, 55u);
  EXPECT_EQ(hostkit::ClassNameOf(entries[0]->classId), "CVELRAKTopoFilePossibility");
  EXPECT_EQ(hostkit::ClassNameOf(entries[1]->classId), "CVELRAK1WireDual6x1MuxTopology");
  EXPECT_EQ(hostkit::ClassNameOf(entries[2]->classId), "CVELRAKPXI73001WireDual6x1MuxTopology");
}

TEST_F(CatalogueTest, TheOrderIsTheGuidOrderWithAncestorsPulledInFirst) {
  const auto entries = Lib().Entries();
  // The rule, applied here on its own: classes in ascending order of their GUIDs' text, each
  // preceded by those of its ancestors in the library not yet placed, outermost first.
  std::map<std::string, const _tqvDictionaryClass*> byGuid;
  std::set<const _tqvDictionaryClass*> inLibrary(entries.begin(), entries.end());
  for (const _tqvDictionaryClass* entry : entries) byGuid[hostkit::GuidText(*entry->classGuid)] = entry;
  std::vector<const _tqvDictionaryClass*> order;
  std::set<const _tqvDictionaryClass*> placed;
  for (const auto& [guid, entry] : byGuid) {
    std::vector<const _tqvDictionaryClass*> chain;
    for (const _tqvDictionaryClass* c = entry;
         c != nullptr && inLibrary.count(c) != 0 && placed.count(c) == 0; c = c->parent)
      chain.push_back(c);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      order.push_back(*it);
      placed.insert(*it);
    }
  }
  EXPECT_EQ(order, entries);
}

TEST_F(CatalogueTest, EveryPositionTheCatalogueStatesHolds) {
  std::size_t stated = 0;
  for (const char* facts : {"tools/identity/facts_core.tsv", "tools/identity/facts_catalogue.tsv"}) {
    std::ifstream file(SourceFile(facts));
    ASSERT_TRUE(file) << SourceFile(facts);
    std::string line;
    std::getline(file, line);  // the header: class, parent, guid, class_id, position
    while (std::getline(file, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> fields;
      std::stringstream cells(line);
      for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
      ASSERT_GE(fields.size(), 5u) << line;
      if (fields[4] == "-") continue;
      const int position = std::stoi(fields[4]);
      ASSERT_LT(position, 531);
      EXPECT_EQ(hostkit::ClassNameOf(Lib().Entries()[position]->classId), fields[0])
          << "position " << position;
      ++stated;
    }
  }
  EXPECT_GT(stated, 0u) << "the stated positions were read";
}

}  // namespace
}  // namespace velrak_test
