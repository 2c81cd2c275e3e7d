// The catalogue as it was verified: what every class's initialisation makes, for count 0 and for
// count -1, compared with the committed record (tests/catalogue_record.tsv, written and explained by
// scripts/catalogue-record.py). A wrong value, name, order or byte length in any row, or a changed
// class identity, changes a digest here.
#include <fstream>
#include <sstream>

#include "tests/sha256.h"
#include "tests/test_support.h"

namespace velrak_test {
namespace {

constexpr const char* kRecordFile = "tests/catalogue_record.tsv";
constexpr const char* kHeader = "class\tobjects\tcount0_sha256\tobjects_minus1\tcount_minus1_sha256";

// The host program's JSON with every object GUID that is not null masked as "fresh", as the record
// script masks it: children get new ones on every run.
std::string Masked(std::string json) {
  static const std::string kNull = "00000000-0000-0000-0000-000000000000";
  for (const std::string field : {"\"object_guid\": \"", "\"ObjectGuid\": \""}) {
    for (std::size_t at = json.find(field); at != std::string::npos; at = json.find(field, at + 1)) {
      const std::size_t value = at + field.size() - 1;  // the opening quote
      if (json.compare(value + 1, kNull.size(), kNull) != 0)
        json.replace(value, kNull.size() + 2, "\"fresh\"");
    }
  }
  return json;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream cells(line);
  for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
  return fields;
}

std::vector<std::vector<std::string>> ReadRecord() {
  std::ifstream file(SourceFile(kRecordFile));
  std::vector<std::vector<std::string>> rows;
  std::string line;
  bool header = false;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (!header) {
      EXPECT_EQ(line, kHeader);
      header = true;
      continue;
    }
    rows.push_back(Fields(line));
  }
  EXPECT_TRUE(header) << "cannot read " << SourceFile(kRecordFile);
  return rows;
}

class CatalogueRecordTest : public LibraryTest {
 protected:
  // One row of the record as this build makes it.
  static std::vector<std::string> RowOf(const _tqvDictionaryClass& entry) {
    const std::string name = ddhost::ClassNameOf(entry.classId);
    const ddhost::Creation whole = ddhost::CreateAndInitialize(entry, 0, 0, nullptr);
    const ddhost::Creation bare = ddhost::CreateAndInitialize(entry, 0, -1, nullptr);
    const std::string wholeJson = Masked(ddhost::CreationJson(whole));
    const std::string bareJson = Masked(ddhost::CreationJson(bare));
    const std::string objects = std::to_string(whole.database->objects().size());
    if (bareJson == wholeJson) return {name, objects, Sha256Hex(wholeJson), "=", "="};
    return {name, objects, Sha256Hex(wholeJson), std::to_string(bare.database->objects().size()),
            Sha256Hex(bareJson)};
  }
};

TEST(Sha256, KnownDigestsAcrossTheBlockBoundaries) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the block, a second one follows
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& [text, digest] : cases) EXPECT_EQ(Sha256Hex(text), digest) << text.size() << " bytes";
}

TEST(CatalogueRecordMask, OnlyGuidsThatAreNotNullAreMasked) {
  EXPECT_EQ(Masked(R"({"object_guid": "00000000-0000-0000-0000-000000000000", )"
                   R"("members": {"ObjectGuid": "0123abcd-0000-4000-8000-00000000000f", "ClassGuid": )"
                   R"("0123abcd-0000-4000-8000-00000000000f"}})"),
            R"({"object_guid": "00000000-0000-0000-0000-000000000000", )"
            R"("members": {"ObjectGuid": "fresh", "ClassGuid": "0123abcd-0000-4000-8000-00000000000f"}})");
}

TEST_F(CatalogueRecordTest, EveryClassMakesWhatTheRecordHolds) {
  const std::vector<std::vector<std::string>> record = ReadRecord();
  const auto entries = Lib().Entries();
  ASSERT_EQ(record.size(), entries.size()) << "classes in the record and in the dictionary";
  std::vector<std::string> differing;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::vector<std::string> built = RowOf(*entries[i]);
    const std::vector<std::string>& recorded = record[i];
    if (recorded.size() != 5 || recorded[0] != built[0]) {
      differing.push_back(built[0] + ": stands where the record has " +
                          (recorded.empty() ? "" : recorded[0]));
    } else if (recorded != built) {
      std::string what;
      if (recorded[1] != built[1] || recorded[2] != built[2]) what += " count 0 (" + built[1] + " objects)";
      if (recorded[3] != built[3] || recorded[4] != built[4]) what += " count -1 (" + built[3] + " objects)";
      differing.push_back(built[0] + ":" + what);
    }
  }
  std::string list;
  for (const std::string& line : differing) list += "\n  " + line;
  EXPECT_TRUE(differing.empty()) << differing.size() << " classes differ from " << kRecordFile
                                 << " (scripts/catalogue-record.py show CLASS prints what one makes):"
                                 << list;
}

}  // namespace
}  // namespace velrak_test
