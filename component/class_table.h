#pragma once

#include "component/velrakdd.h"

namespace velrak {
// The component GUID and the entries of every class the library defines, in dictionary order,
// then a null.
extern const DictionaryRecord kDictionaryRecord;

// What the load came to: kSOk, or the failure that left the library unusable (kEOutOfMemory when
// memory ran out, kEFail otherwise). A library whose load failed holds no class and registers
// nothing; every export answers with this.
std::int32_t LoadResult();
}  // namespace velrak
