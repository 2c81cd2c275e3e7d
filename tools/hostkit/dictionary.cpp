// The dictionary's answers, checked before the host uses them: a wrong answer is the library's fault
// and is named, never taken for a right one.
#include "tools/hostkit/dictionary.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "tqvdd.h"
#include "tools/hostkit/decode.h"
#include "tools/hostkit/library.h"

namespace hostkit {

const DictionaryRecord& Library::Dictionary() const {
  const DictionaryRecord* record = nullptr;
  std::int32_t result;
  {
    Step asking("in tqvGetDictionary");
    result = getDictionary(&record);
  }
  if (result != 0)
    throw std::runtime_error("tqvGetDictionary failed with " + Hex32(static_cast<std::uint32_t>(result)));
  if (record == nullptr) throw std::runtime_error("tqvGetDictionary handed out no dictionary");
  if (record->componentGuid == nullptr) throw std::runtime_error("the dictionary has no component GUID");
  if (record->classTable == nullptr) throw std::runtime_error("the dictionary has no class table");
  return *record;
}

ComponentInfo Library::FirstComponent() const {
  ComponentInfo component;
  if (const std::int32_t result = getComponentInfoCount(&component.count); result != 0)
    throw std::runtime_error("tqvGetComponentInfoCount failed with " +
                             Hex32(static_cast<std::uint32_t>(result)));
  // The host reads component 0 only where the library counts one.
  if (component.count <= 0)
    throw std::runtime_error("tqvGetComponentInfoCount answered " + std::to_string(component.count) +
                             " components");
  char16_t name[64] = {};
  if (const std::int32_t result = getComponentInfo(0, &component.guid, &component.version, name); result != 0)
    throw std::runtime_error("tqvGetComponentInfo failed with " + Hex32(static_cast<std::uint32_t>(result)));
  component.name.assign(name, static_cast<std::size_t>(std::find(name, name + 63, u'\0') - name));
  if (const std::int32_t result = getAsComponent(component.record); result != 0)
    throw std::runtime_error("tqvGetAsComponent failed with " + Hex32(static_cast<std::uint32_t>(result)));
  return component;
}

namespace {

// Whether no value stands twice among `values`.
template <class T>
bool AllDifferent(std::vector<T> values) {
  std::sort(values.begin(), values.end(), std::less<>());
  return std::adjacent_find(values.begin(), values.end()) == values.end();
}
// Names are sorted by their hashes first: most share a long first part, which every comparison of
// the names themselves would read.
bool AllDifferent(const std::vector<std::string_view>& names) {
  std::vector<std::pair<std::size_t, std::string_view>> hashed;
  hashed.reserve(names.size());
  for (std::string_view name : names) hashed.emplace_back(std::hash<std::string_view>()(name), name);
  return AllDifferent(std::move(hashed));
}

// A GUID as its sixteen bytes in two words, which two GUIDs share exactly when they are the same.
using GuidWords = std::pair<std::uint64_t, std::uint64_t>;
GuidWords WordsOf(const GUID& guid) {
  static_assert(sizeof(GUID) == sizeof(GuidWords), "a GUID is its sixteen bytes");
  GuidWords words;
  std::memcpy(&words.first, &guid, sizeof words.first);
  std::memcpy(&words.second, reinterpret_cast<const unsigned char*>(&guid) + sizeof words.first,
              sizeof words.second);
  return words;
}

// What keeps the metaclass of a class id from making configured objects.
enum class ClassFault { kNone, kNoMetaclass, kNoName, kNotConfigured };

// The fault of the class's metaclass, which `meta` is set to (null when there is none). The walk up
// the parent class ids ends early at a class of `configured`, the ids known to reach CTqConfigured.
ClassFault FaultOf(std::int32_t classId, const CNeoMetaClassBase*& meta,
                   const std::unordered_set<std::int32_t>* configured = nullptr) {
  meta = MetaClassOf(classId);
  if (meta == nullptr) return ClassFault::kNoMetaclass;
  if (meta->getClassName() == nullptr || *meta->getClassName() == '\0') return ClassFault::kNoName;
  // Up the parent class ids through the database's metaclasses; a chain longer than there are
  // metaclasses goes round in a loop.
  std::int32_t id = classId;
  const CNeoMetaClassBase* at = meta;
  for (std::size_t steps = 0; id != CTqConfigured::kClassID; ++steps) {
    if (at == nullptr || steps > CNeoMetaClassBase::LiveCount()) return ClassFault::kNotConfigured;
    id = at->getParentClassID();
    if (configured != nullptr && configured->count(id) != 0) break;
    at = MetaClassOf(id);
  }
  return ClassFault::kNone;
}

// The class id of the entry's parent entry; 0, the persistent root's, where it names none.
std::int32_t ParentEntryId(const _tqvDictionaryClass& entry) {
  return entry.parent != nullptr ? entry.parent->classId : 0;
}

}  // namespace

// Each check first runs over the whole table without a word of text or a set: a table that passes is
// the answer. Only one that fails is walked again entry by entry, which names the first entry that
// shows the fault.
std::vector<const _tqvDictionaryClass*> Library::Entries() const {
  std::vector<const _tqvDictionaryClass*> entries;
  bool complete = true;
  for (const _tqvDictionaryClass* const* at = Dictionary().classTable; *at != nullptr; ++at) {
    const _tqvDictionaryClass& entry = **at;
    complete = complete && entry.classGuid != nullptr && entry.initMetadata != nullptr &&
               entry.initializeInstance != nullptr;
    entries.push_back(*at);
  }
  if (complete && AllDifferent(entries)) return entries;
  std::vector<const _tqvDictionaryClass*> checked;
  std::set<const _tqvDictionaryClass*> seen;
  for (const _tqvDictionaryClass* entry : entries) {
    const std::string position = "dictionary entry " + std::to_string(checked.size());
    if (entry->classGuid == nullptr || entry->initMetadata == nullptr || entry->initializeInstance == nullptr)
      throw std::runtime_error(position + " is incomplete");
    if (!seen.insert(entry).second) throw std::runtime_error(position + " stands in the class table twice");
    checked.push_back(entry);
  }
  return checked;
}

std::vector<DictionaryClass> Library::Classes() const {
  const std::vector<const _tqvDictionaryClass*> entries = Entries();
  std::vector<DictionaryClass> classes;
  classes.reserve(entries.size());
  std::vector<std::int32_t> ids;
  std::vector<GuidWords> guids;
  std::vector<std::string_view> names;
  // Classes share their ancestors: a walk up the parent ids ends at the first class seen to reach
  // CTqConfigured.
  std::unordered_set<std::int32_t> configured(entries.size());
  for (const _tqvDictionaryClass* entry : entries) {
    const CNeoMetaClassBase* meta = nullptr;
    if (FaultOf(entry->classId, meta, &configured) != ClassFault::kNone || meta->getFactory() == nullptr ||
        ParentEntryId(*entry) != meta->getParentClassID())
      break;
    configured.insert(entry->classId);
    classes.push_back({classes.size(), entry, meta, meta->getClassName()});
    ids.push_back(entry->classId);
    guids.push_back(WordsOf(*entry->classGuid));
    names.push_back(meta->getClassName());
  }
  if (classes.size() == entries.size() && AllDifferent(ids) && AllDifferent(guids) && AllDifferent(names))
    return classes;
  std::vector<DictionaryClass> checked;
  std::set<std::string> namesSeen;
  std::set<std::int32_t> idsSeen;
  std::set<std::string> guidsSeen;
  for (const _tqvDictionaryClass* entry : entries) {
    const std::string position = "dictionary entry " + std::to_string(checked.size());
    // A class the name might have meant cannot be told from one it did not: the dictionary is wrong.
    const CNeoMetaClassBase& meta = ConfiguredClass(entry->classId, position);
    DictionaryClass found{checked.size(), entry, &meta, meta.getClassName()};
    // Without a factory the database would call a null pointer to create the class's objects.
    if (meta.getFactory() == nullptr)
      throw std::runtime_error(position + " (" + found.name + ") has a metaclass without a factory");
    // The entry and the metaclass each name the parent: the host prints the one and follows the
    // other, so they must be the same class.
    if (const std::int32_t named = ParentEntryId(*entry); named != meta.getParentClassID())
      throw std::runtime_error(position + " (" + found.name + ") names " +
                               (entry->parent != nullptr ? "a parent entry of class id " + Hex32(named)
                                                         : std::string("no parent entry")) +
                               ", but its metaclass's parent class id is " + Hex32(meta.getParentClassID()));
    // Two classes under one name, id or GUID: which one the host would take is the dictionary's
    // mistake, not a choice.
    if (!idsSeen.insert(entry->classId).second)
      throw std::runtime_error(position + ": two classes have the class id " + Hex32(entry->classId));
    if (!guidsSeen.insert(GuidText(*entry->classGuid)).second)
      throw std::runtime_error(position + ": two classes have the class GUID " + GuidText(*entry->classGuid));
    if (!namesSeen.insert(found.name).second)
      throw std::runtime_error(position + ": two classes are named " + found.name);
    checked.push_back(std::move(found));
  }
  return checked;
}

const _tqvDictionaryClass* Library::FindEntry(std::string_view className) const {
  for (const DictionaryClass& found : Classes()) {
    if (found.name == className) return found.entry;
  }
  return nullptr;
}

const CNeoMetaClassBase* MetaClassOf(std::int32_t classId) {
  return CNeoMetaClassBase::FindByClassID(classId);
}

const CNeoMetaClassBase& ConfiguredClass(std::int32_t classId, const std::string& what) {
  const CNeoMetaClassBase* meta = nullptr;
  switch (FaultOf(classId, meta)) {
    case ClassFault::kNoMetaclass:
      throw std::runtime_error(what + " (class id " + Hex32(classId) + ") has no metaclass");
    case ClassFault::kNoName:
      throw std::runtime_error(what + " (class id " + Hex32(classId) + ") has a class without a name");
    case ClassFault::kNotConfigured:
      throw std::runtime_error(what + " (" + meta->getClassName() +
                               ") has a class that does not derive from CTqConfigured");
    case ClassFault::kNone:
      break;
  }
  return *meta;
}

std::string ClassNameOf(std::int32_t classId) {
  const CNeoMetaClassBase* meta = MetaClassOf(classId);
  return meta != nullptr && meta->getClassName() != nullptr ? meta->getClassName() : std::string();
}

}  // namespace hostkit
