// The library's boundary: the four exported functions and the records they hand out, as the host
// sees them.
#pragma once

#include <cstdint>

#include "tqvdd.h"

#if defined(_WIN32)
#define VELRAK_EXPORT
#else
#define VELRAK_EXPORT __attribute__((visibility("default")))
#endif

// What tqvGetDictionary hands out: the component GUID and the class table, the entries of every
// class in dictionary order followed by a null.
struct DictionaryRecord {
  const GUID* componentGuid;
  const _tqvDictionaryClass* const* classTable;
};

// The ComponentRecord the host passes to tqvGetAsComponent is at least this long.
inline constexpr std::size_t kComponentRecordSize = 68;

extern "C" {
VELRAK_EXPORT std::int32_t tqvGetComponentInfoCount(std::int32_t* count);
VELRAK_EXPORT std::int32_t tqvGetComponentInfo(std::int32_t index, GUID* guid, std::uint32_t* version,
                                               char16_t* name);
VELRAK_EXPORT std::int32_t tqvGetAsComponent(void* record);
VELRAK_EXPORT std::int32_t tqvGetDictionary(const DictionaryRecord** out);
}

using TqvGetComponentInfoCountFn = decltype(&tqvGetComponentInfoCount);
using TqvGetComponentInfoFn = decltype(&tqvGetComponentInfo);
using TqvGetAsComponentFn = decltype(&tqvGetAsComponent);
using TqvGetDictionaryFn = decltype(&tqvGetDictionary);

#if defined(_WIN32) || INTPTR_MAX == INT32_MAX
static_assert(sizeof(_tqvDictionaryClass) == 20, "a dictionary entry is five 32-bit fields");
static_assert(sizeof(DictionaryRecord) == 8, "the dictionary record is two 32-bit fields");
#endif
