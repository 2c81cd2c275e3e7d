#include <cstring>

#include "component/class_table.h"
#include "component/component_identity.h"
#include "base/result_codes.h"
#include "component/velrakdd.h"
#include "base/win.h"

using namespace velrak;

namespace {

void StoreWord(void* record, std::size_t offset, std::uint32_t value) {
  std::memcpy(static_cast<char*>(record) + offset, &value, sizeof value);
}

}  // namespace

extern "C" {

std::int32_t tqvGetComponentInfoCount(std::int32_t* count) {
  if (LoadResult() != kSOk) return LoadResult();
  if (count == nullptr) return kEFail;
  *count = kComponentCount;
  return kSOk;
}

std::int32_t tqvGetComponentInfo(std::int32_t index, GUID* guid, std::uint32_t* version, char16_t* name) {
  if (LoadResult() != kSOk) return LoadResult();
  if (index != 0 || guid == nullptr || version == nullptr) return kEFail;
  *guid = kComponentGuid;
  *version = kComponentVersion;
  // The component's name is empty: only the first character of the caller's buffer is written.
  if (name != nullptr) name[0] = u'\0';
  return kSOk;
}

std::int32_t tqvGetAsComponent(void* record) {
  if (LoadResult() != kSOk) return LoadResult();
  if (record == nullptr) return kEPointer;
  // The words at offsets 28 and 40 are the caller's and stay as they are.
  StoreWord(record, 0, 2);
  StoreWord(record, 4, 0);
  std::memcpy(static_cast<char*>(record) + 8, &kComponentGuid, sizeof kComponentGuid);
  StoreWord(record, 24, 0);
  StoreWord(record, 32, 0);
  StoreWord(record, 36, 0);
  StoreWord(record, 44, kComponentVersion);
  for (std::size_t offset : {48u, 52u, 56u, 60u}) StoreWord(record, offset, 0);
  StoreWord(record, 64, 0xFFFFFFFFu);
  return kSOk;
}

std::int32_t tqvGetDictionary(const DictionaryRecord** out) {
  // The other exports refuse null pointers; this one does too, rather than writing through it.
  if (out == nullptr) return kEPointer;
  // A library whose load failed hands out no dictionary.
  if (LoadResult() != kSOk) {
    *out = nullptr;
    return LoadResult();
  }
  *out = &kDictionaryRecord;
  return kSOk;
}

}  // extern "C"

// The library's entry point. Registration has run before attach; unload runs after detach.
// A load that failed fails the attach, so that the system loader refuses the library.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    if (LoadResult() != kSOk) return 0;
    DisableThreadLibraryCalls(static_cast<HMODULE>(instance));
  }
  return 1;
}
