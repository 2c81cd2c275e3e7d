// The skeleton every persistent class of the dictionary stands on: its statics, factory, member
// list, metaclass, registration at load and release at unload. A class is
//
//   struct CVELRAKSomething : PersistentClass<CVELRAKSomething, Parent, ClassIndex::CVELRAKSomething> {
//     static constexpr const char* kDisplayName = "...";
//     static std::int32_t InitializeInstance(CNeoPersist*, std::int32_t, std::int32_t, const std::uint32_t*);
//   };
//
// with its identity taken from the class identity table by its index. Classes that declare
// persistent members name a fourth argument whose List() gives them in declaration order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>

#include "base/class_identity.h"
#include "base/metaclass.h"
#include "tqvdd.h"

namespace velrak {

// One persistent member a class declares.
struct MemberSpec {
  std::uint16_t dataType;
  std::ptrdiff_t location;
  std::uint32_t tag;
  const char* name;
  std::int32_t flag;
  std::int32_t formatVersion;  // 0: the member exists in every stored format
};

struct NoOwnMembers {
  static std::span<const MemberSpec> List() { return {}; }
};

// The chain of member descriptions for `members`, in order, each format-versioned member wrapped;
// null for none. Built anew on every call.
CNeoMember* BuildMemberChain(std::span<const MemberSpec> members);

// A static that is constant-initialised and destroyed only when its owner says so, never by the
// language's exit-time order.
template <class T>
class ExplicitlyDestroyed {
 public:
  constexpr ExplicitlyDestroyed() : value_() {}
  ~ExplicitlyDestroyed() {}
  T& get() { return value_; }
  void destroy() { std::destroy_at(&value_); }

 private:
  union {
    T value_;
  };
};

// Classes of this library, as against the host's.
template <class C>
concept DictionaryClass = requires {
  C::kIndex;
};

template <class Self, class Parent, ClassIndex Index, class OwnMembers = NoOwnMembers>
class PersistentClass : public Parent {
 public:
  using ParentClass = Parent;
  static constexpr ClassIndex kIndex = Index;
  static constexpr std::int32_t kClassID = IdentityOf(Index).classId;
  static constexpr bool kImportedParent = !DictionaryClass<Parent>;

  static constexpr GUID ID = IdentityOf(Index).guid;
  static constinit inline CNeoRecordMember* MemberList = nullptr;
  static constinit inline CNeoMetaClass2* MetaClassHolder = nullptr;
  static constinit inline ExplicitlyDestroyed<CNeoMetaSwizzler> MetaSwizzler{};
  static constinit inline std::int32_t MetaClassCreated = 0;
  // Bit 0: the holder has been released; bit 1: MetaSwizzler has been destroyed.
  static constinit inline std::uint32_t UnloadGuard = 0;

  std::int32_t getClassID() const override { return kClassID; }
  CNeoRecordMember** getMemberList() override { return &MemberList; }

  // The factory: an object from the database's allocator, or none when it has no memory.
  static void NewInstance(CNeoSwizzler& out) {
    Self* object = new Self();
    if (object != out.getObject()) out.assign(object);
  }

  static CNeoRecordMember* CreateMetadata(CNeoRecordMember* given, std::int32_t classId) {
    if (MetaClassCreated == 0) {
      void* block = CoTaskMemAlloc(sizeof(CNeoMetaClass2));
      if (block == nullptr) throw std::bad_alloc();
      CNeoMetaClass2* meta = nullptr;
      try {
        if (DeclaresFormatVersionedMembers()) {
          meta = new (block) CNeoMetaClass2(CNeoMetaClass2::FormatVersionedTag{}, kClassID, Parent::kClassID,
                                            IdentityOf(Index).name, &MemberList, &NewInstance);
        } else {
          meta = new (block)
              CNeoMetaClass2(kClassID, Parent::kClassID, IdentityOf(Index).name, &MemberList, &NewInstance);
        }
      } catch (...) {
        CoTaskMemFree(block);
        throw;
      }
      meta->refer();
      MetaSwizzler.get().setObject(meta);
      if (MetaClassHolder != nullptr) delete MetaClassHolder;
      MetaClassHolder = meta;
      MetaClassCreated = 1;
    }
    CNeoMetaClassBase* meta = MetaSwizzler.get().getObject();
    if (meta != nullptr) meta->setDisplayText(Self::kDisplayName);
    CNeoRecordMember* joined = CNeoRecordMember::JoinMembers(BuildMemberChain(OwnMembers::List()), given);
    CNeoRecordMember* result = Parent::CreateMetadata(joined, classId);
    if (classId == kClassID && meta != nullptr) result->setDisplayText(meta->getDisplayText());
    return result;
  }

  static void BuildMetadataAtLoad() { MemberList = CreateMetadata(nullptr, kClassID); }

  static std::int32_t InitMetadata() {
    BuildMetadataAtLoad();
    return 0;
  }

  // Completes the dictionary entry of a class whose parent lives in a host library.
  static void RegisterClassData() {
    ClassData.parent = &Parent::ClassData;
    ClassData.initMetadata = &InitMetadata;
    ClassData.initializeInstance = &Self::InitializeInstance;
  }

  // Load-time routines, run by the registration table in dictionary order.
  static void PrepareMetaClassHolder() {
    MetaClassHolder = nullptr;
    RegisterUnloadRoutine(&ReleaseHolderAtUnload);
  }
  static void PrepareMetaSwizzler() { RegisterUnloadRoutine(&DestroyMetaSwizzlerAtUnload); }

 private:
  static constexpr const _tqvDictionaryClass* ParentEntry() {
    if constexpr (kImportedParent) {
      return nullptr;
    } else {
      return &Parent::ClassData;
    }
  }

 public:
  // The dictionary entry: constant where the parent is a class of this library; completed at load
  // by RegisterClassData where it is a host class.
  static constinit inline _tqvDictionaryClass ClassData = {
      &ID, kClassID, kImportedParent ? nullptr : ParentEntry(), kImportedParent ? nullptr : &InitMetadata,
      kImportedParent ? nullptr : &Self::InitializeInstance};

 private:
  static bool DeclaresFormatVersionedMembers() {
    return std::ranges::any_of(OwnMembers::List(), [](const MemberSpec& m) { return m.formatVersion != 0; });
  }

  static void ReleaseHolderAtUnload() {
    if ((UnloadGuard & 1u) != 0) return;
    UnloadGuard |= 1u;
    ReleaseMetaClassHolder(MetaClassHolder);
  }
  static void DestroyMetaSwizzlerAtUnload() {
    if ((UnloadGuard & 2u) != 0) return;
    UnloadGuard |= 2u;
    MetaSwizzler.destroy();
  }
};

}  // namespace velrak
