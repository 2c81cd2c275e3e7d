// The dictionary's answers, checked before the host uses them: a wrong answer is the library's fault
// and is named, never taken for a right one.
#include "tools/hostkit/dictionary.h"

#include <set>
#include <stdexcept>
#include <vector>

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

std::vector<const _tqvDictionaryClass*> Library::Entries() const {
  std::vector<const _tqvDictionaryClass*> entries;
  std::set<const _tqvDictionaryClass*> seen;
  for (const _tqvDictionaryClass* const* at = Dictionary().classTable; *at != nullptr; ++at) {
    const _tqvDictionaryClass& entry = **at;
    const std::string position = "dictionary entry " + std::to_string(entries.size());
    if (entry.classGuid == nullptr || entry.initMetadata == nullptr || entry.initializeInstance == nullptr)
      throw std::runtime_error(position + " is incomplete");
    if (!seen.insert(*at).second) throw std::runtime_error(position + " stands in the class table twice");
    entries.push_back(*at);
  }
  return entries;
}

std::vector<DictionaryClass> Library::Classes() const {
  std::vector<DictionaryClass> classes;
  std::set<std::string> names;
  std::set<std::int32_t> ids;
  std::set<std::string> guids;
  for (const _tqvDictionaryClass* entry : Entries()) {
    const std::string position = "dictionary entry " + std::to_string(classes.size());
    const CNeoMetaClassBase* meta = MetaClassOf(entry->classId);
    // A class the name might have meant cannot be told from one it did not: the dictionary is wrong.
    if (meta == nullptr) throw std::runtime_error("no metaclass for class id " + Hex32(entry->classId));
    if (meta->getClassName() == nullptr)
      throw std::runtime_error(position + " (class id " + Hex32(entry->classId) +
                               ") has a class without a name");
    DictionaryClass found{classes.size(), entry, meta, meta->getClassName()};
    // Two classes under one name, id or GUID: which one the host would take is the dictionary's
    // mistake, not a choice.
    if (!ids.insert(entry->classId).second)
      throw std::runtime_error(position + ": two classes have the class id " + Hex32(entry->classId));
    if (!guids.insert(GuidText(*entry->classGuid)).second)
      throw std::runtime_error(position + ": two classes have the class GUID " + GuidText(*entry->classGuid));
    if (!names.insert(found.name).second)
      throw std::runtime_error(position + ": two classes are named " + found.name);
    classes.push_back(std::move(found));
  }
  return classes;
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

std::string ClassNameOf(std::int32_t classId) {
  const CNeoMetaClassBase* meta = MetaClassOf(classId);
  return meta != nullptr && meta->getClassName() != nullptr ? meta->getClassName() : std::string();
}

}  // namespace hostkit
