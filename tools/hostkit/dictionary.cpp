// The dictionary's answers, checked before the host uses them: a wrong answer is the library's fault
// and is named, never taken for a right one.
#include "tools/hostkit/dictionary.h"

#include <algorithm>
#include <set>
#include <stdexcept>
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
    // A class the name might have meant cannot be told from one it did not: the dictionary is wrong.
    const CNeoMetaClassBase& meta = ConfiguredClass(entry->classId, position);
    DictionaryClass found{classes.size(), entry, &meta, meta.getClassName()};
    // Without a factory the database would call a null pointer to create the class's objects.
    if (meta.getFactory() == nullptr)
      throw std::runtime_error(position + " (" + found.name + ") has a metaclass without a factory");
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

const CNeoMetaClassBase& ConfiguredClass(std::int32_t classId, const std::string& what) {
  const CNeoMetaClassBase* meta = MetaClassOf(classId);
  if (meta == nullptr) throw std::runtime_error(what + " (class id " + Hex32(classId) + ") has no metaclass");
  if (meta->getClassName() == nullptr || *meta->getClassName() == '\0')
    throw std::runtime_error(what + " (class id " + Hex32(classId) + ") has a class without a name");
  // Up the parent class ids through the database's metaclasses; a chain longer than there are
  // metaclasses goes round in a loop.
  std::int32_t id = classId;
  const CNeoMetaClassBase* at = meta;
  for (std::size_t steps = 0; id != CTqConfigured::kClassID; ++steps) {
    if (at == nullptr || steps > CNeoMetaClassBase::LiveCount())
      throw std::runtime_error(what + " (" + meta->getClassName() +
                               ") has a class that does not derive from CTqConfigured");
    id = at->getParentClassID();
    at = MetaClassOf(id);
  }
  return *meta;
}

std::string ClassNameOf(std::int32_t classId) {
  const CNeoMetaClassBase* meta = MetaClassOf(classId);
  return meta != nullptr && meta->getClassName() != nullptr ? meta->getClassName() : std::string();
}

}  // namespace hostkit
