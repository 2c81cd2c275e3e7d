// Host base dictionary (tqvdd): the dictionary entry layout every component shares, and
// CTqConfigured, the base of every configured object.
#pragma once

#include <cstdint>

#include "neodb.h"

#if defined(_WIN32)
#if defined(TQVDD_BUILD)
// Defined while this library itself is built, so that its classes, static data included, go into
// the DLL's export table.
#define TQVDD_API __declspec(dllexport)
#else
// Code using the library reaches statics such as ClassData and MemberList through the import
// table; for data, unlike functions, MSVC needs the import declaration.
#define TQVDD_API __declspec(dllimport)
#endif
#else
// Keeps the classes exported even where the library is compiled with -fvisibility=hidden.
#define TQVDD_API __attribute__((visibility("default")))
#endif

using TqInitMetadataFn = std::int32_t (*)();
using TqInitializeInstanceFn = std::int32_t (*)(CNeoPersist* object, std::int32_t flag, std::int32_t count,
                                                const std::uint32_t* tags);

// One class's dictionary entry, read by the host: five 32-bit fields on the 32-bit target.
struct _tqvDictionaryClass {
  const GUID* classGuid;
  // The only field that is not a pointer. Five fields of 4 bytes make 20 on a 32-bit target; a
  // 64-bit build pads this one to 8 and reaches 40.
  std::int32_t classId;
  // Links straight to the parent's entry, so a reader can climb the ancestry without looking up
  // ids.
  const _tqvDictionaryClass* parent;
  TqInitMetadataFn initMetadata;
  // Same signature as the static InitializeInstance that TQV_HOST_CLASS declares, so a class's own
  // function fits without a cast.
  TqInitializeInstanceFn initializeInstance;
};

// The statics and operations every host class offers its derived classes.
#define TQV_HOST_CLASS(Name, ClassIdValue, ParentClassIdValue)                                       \
 public:                                                                                             \
  static constexpr std::int32_t kClassID = ClassIdValue;                                             \
  static constexpr std::int32_t kParentClassID = ParentClassIdValue;                                 \
  static constexpr const char* kName = #Name;                                                        \
  static _tqvDictionaryClass ClassData;                                                              \
  static const GUID ID;                                                                              \
  static CNeoRecordMember* MemberList;                                                               \
  static CNeoRecordMember* CreateMetadata(CNeoRecordMember* given, std::int32_t classId);            \
  static std::int32_t InitializeInstance(CNeoPersist* object, std::int32_t flag, std::int32_t count, \
                                         const std::uint32_t* tags);                                 \
  static std::int32_t InitMetadata();                                                                \
  static void NewInstance(CNeoSwizzler& out);                                                        \
  Name();                                                                                            \
  ~Name() override;                                                                                  \
  std::int32_t getClassID() const override { return kClassID; }                                      \
  CNeoRecordMember** getMemberList() override { return &MemberList; }

class TQVDD_API CTqConfigured : public CNeoPersist {
  // The parent id is 0 since no configured class stands above this one; tqvdd.cpp names
  // hostdd::PersistRoot as its parent.
  TQV_HOST_CLASS(CTqConfigured, 0x14, 0)

  GUID ObjectGuid{};
  GUID ClassGuid{};
  // Held inside the object as 16 bytes, zero until filled, and described as kInlineGuid in
  // tqvdd.cpp; a change of type or name must be made in both places.
  GUID ParentClassGuid{};
};
