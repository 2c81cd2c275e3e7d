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

// A class's metaclass, found through the database by class id; null when there is none.
const CNeoMetaClassBase* MetaClassOf(std::int32_t classId);
std::string ClassNameOf(std::int32_t classId);

}  // namespace hostkit
