// The dictionary's classes as the host finds them: each entry of the class table with its metaclass,
// found by class id through the database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "component/velrakdd.h"
#include "neodb.h"

namespace hostkit {

// A class of the dictionary, as Library::Classes() found it.
struct DictionaryClass {
  std::size_t index = 0;
  const _tqvDictionaryClass* entry = nullptr;
  const CNeoMetaClassBase* meta = nullptr;
  std::string name;
};

// The metaclass of the class with that id, as the host needs it to take the class's objects for
// configured objects: it has a name, and its chain of parent class ids, followed through the
// database's metaclasses, reaches CTqConfigured. Throws std::runtime_error, the message beginning
// with `what`, where it is missing or is not such a metaclass.
const CNeoMetaClassBase& ConfiguredClass(std::int32_t classId, const std::string& what);

// A class's metaclass, found through the database by class id; null when there is none.
const CNeoMetaClassBase* MetaClassOf(std::int32_t classId);
std::string ClassNameOf(std::int32_t classId);

}  // namespace hostkit
