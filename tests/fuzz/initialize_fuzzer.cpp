// InitializeInstance of every class with a fuzzed count, tags and flag. Besides running without a
// fault, the objects made must be those of count 0 less exactly the groups the skip rules remove:
// a group is what one member of the object records (a reference or a list of ids), left out by
// count -1 or by its member's tag among the first count tags.
//
// Input: two bytes choose the class, one byte the flag, four bytes the count, the rest the tags
// (four bytes each, at most 16); no tags bytes at all passes no tag array.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/hostkit/hostkit.h"

namespace {

struct Group {
  std::uint32_t tag;
  std::int32_t first;  // the ids of the group's objects, first to last
  std::int32_t last;
};

struct FullGraph {
  std::vector<std::string> classes;  // by id - 1
  std::vector<Group> groups;
};

std::vector<std::string> ClassesOf(const hostkit::Creation& created) {
  std::vector<std::string> classes;
  for (CNeoPersist* object : created.database->objects())
    classes.push_back(hostkit::ClassNameOf(object->getClassID()));
  return classes;
}

FullGraph Full(const _tqvDictionaryClass& entry) {
  const hostkit::Creation created = hostkit::CreateAndInitialize(entry, 0, 0, nullptr);
  FullGraph graph{ClassesOf(created), {}};
  const std::int32_t objects = static_cast<std::int32_t>(graph.classes.size());
  for (const CNeoMember* member : (*created.root->getMemberList())->members()) {
    const NeoValue value = NeoReadMember(*created.root, *member);
    std::int32_t first = 0;
    if (value.kind == NeoValue::Kind::kReference) {
      first = value.integer;
    } else if (value.kind == NeoValue::Kind::kBytes &&
               (member->getTag() & neo_list::kKindMask) == neo_list::kObjectIds &&
               member->getTarget()->getDataType() == neo_type::kList && value.bytes.size() >= 4) {
      std::memcpy(&first, value.bytes.data(), 4);
    }
    if (first > 1) graph.groups.push_back({member->getTag(), first, objects});
  }
  // The groups are made one after the other: each ends where the next begins.
  std::sort(graph.groups.begin(), graph.groups.end(),
            [](const Group& a, const Group& b) { return a.first < b.first; });
  for (std::size_t i = 0; i + 1 < graph.groups.size(); ++i)
    graph.groups[i].last = graph.groups[i + 1].first - 1;
  return graph;
}

bool Skipped(std::uint32_t tag, std::int32_t count, const std::uint32_t* tags) {
  if (count == -1) return true;
  if (count <= 0 || tags == nullptr) return false;
  return std::find(tags, tags + count, tag) != tags + count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static hostkit::Library library(hostkit::DefaultLibraryPath());
  static const std::vector<const _tqvDictionaryClass*> entries = library.Entries();
  static std::map<const _tqvDictionaryClass*, FullGraph> fullGraphs;
  if (size < 7) return 0;
  const _tqvDictionaryClass& entry = *entries[(data[0] | (data[1] << 8)) % entries.size()];
  const std::int32_t flag = data[2] & 1;
  std::int32_t count = 0;
  std::memcpy(&count, data + 3, 4);
  std::vector<std::uint32_t> tags((std::min<std::size_t>(size - 7, 64)) / 4);
  if (!tags.empty()) std::memcpy(tags.data(), data + 7, tags.size() * 4);
  // A caller's count never exceeds the tags it hands over.
  if (!tags.empty() && count > static_cast<std::int32_t>(tags.size()))
    count = static_cast<std::int32_t>(tags.size());
  const std::uint32_t* tagArray = tags.empty() ? nullptr : tags.data();

  const hostkit::Creation created = hostkit::CreateAndInitialize(entry, flag, count, tagArray);
  auto [it, made] = fullGraphs.try_emplace(&entry);
  if (made) it->second = Full(entry);
  const FullGraph& full = it->second;

  std::vector<std::string> expected;
  for (std::int32_t id = 1; id <= static_cast<std::int32_t>(full.classes.size()); ++id) {
    const bool removed = std::any_of(full.groups.begin(), full.groups.end(), [&](const Group& g) {
      return id >= g.first && id <= g.last && Skipped(g.tag, count, tagArray);
    });
    if (!removed) expected.push_back(full.classes[static_cast<std::size_t>(id) - 1]);
  }
  if (ClassesOf(created) != expected) {
    std::fprintf(stderr, "%s with count %d made %zu objects, not the %zu that the skip rules leave\n",
                 hostkit::ClassNameOf(entry.classId).c_str(), count, created.database->objects().size(),
                 expected.size());
    std::abort();
  }
  return 0;
}
