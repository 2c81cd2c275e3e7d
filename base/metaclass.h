// The dictionary's metaclass: the database's metaclass, returning its memory to the COM task
// allocator when destroyed.
#pragma once

#include "base/win.h"
#include "neodb.h"

namespace velrak {

class CNeoMetaClass2 final : public CNeoMetaClass {
 public:
  // Built by the CNeoMetaClassBase constructor, for classes that declare format-versioned members.
  struct FormatVersionedTag {};

  CNeoMetaClass2(std::int32_t classId, std::int32_t parentClassId, const char* className,
                 CNeoRecordMember** memberList, NeoFactory factory)
      : CNeoMetaClass(classId, parentClassId, className, memberList, factory, &CNeoPersistBase::KeyManager,
                      nullptr, 0) {}
  CNeoMetaClass2(FormatVersionedTag, std::int32_t classId, std::int32_t parentClassId, const char* className,
                 CNeoRecordMember** memberList, NeoFactory factory)
      : CNeoMetaClass(BaseConstructorTag{}, classId, parentClassId, className, memberList, factory,
                      &CNeoPersistBase::KeyManager, nullptr, 0) {}

  static void operator delete(void* block) { CoTaskMemFree(block); }
};

// At unload: destroys the held metaclass when its reference count is 2 or more, and always clears
// the holder.
void ReleaseMetaClassHolder(CNeoMetaClass2*& holder);

}  // namespace velrak
