#pragma once

#include "component/velrakdd.h"

namespace velrak {
// The component GUID and the entries of every class the library defines, in dictionary order,
// then a null.
extern const DictionaryRecord kDictionaryRecord;
}  // namespace velrak
