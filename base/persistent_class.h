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
//
// The per-class operations are one-line shims over the routines below, which take the class's
// constant traits and its state by reference: what is written once per class is multiplied by
// every class of the catalogue, so it stays as small as the calling convention allows.
#pragma once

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

struct NoOwnMembers {};

template <class OwnMembers>
constexpr std::span<const MemberSpec> (*OwnMemberList())() {
  if constexpr (std::is_same_v<OwnMembers, NoOwnMembers>) {
    return nullptr;
  } else {
    return &OwnMembers::List;
  }
}

// The chain of member descriptions for `members`, in order, each format-versioned member wrapped;
// null for none. Built anew on every call.
CNeoMember* BuildMemberChain(std::span<const MemberSpec> members);

// What a class keeps between load and unload; constant-initialised and trivially destroyed, so
// that no class registers anything with the language's exit-time destruction.
struct ClassState {
  ClassIndex index;
  CNeoRecordMember* memberList = nullptr;
  CNeoMetaClass2* metaClassHolder = nullptr;
  std::int32_t metaClassCreated = 0;
  // Bit 0: the holder has been released; bit 1: the meta reference has been destroyed.
  std::uint32_t unloadGuard = 0;
};

// The class's meta reference, the database's reference to its metaclass. The references of all
// classes are kept together, by dictionary position, and destroyed only by the unload routines.
CNeoMetaSwizzler& MetaSwizzlerOf(const ClassState& state);

using CreateMetadataFn = CNeoRecordMember* (*)(CNeoRecordMember* given, std::int32_t classId);

// What the shared routines need to know of a class.
struct ClassTraits {
  std::int32_t classId;
  std::int32_t parentClassId;
  const char* className;
  const char* displayName;
  NeoFactory factory;
  std::span<const MemberSpec> (*ownMembers)();  // null: the class declares no members
  ClassState* state;
};

// CreateMetadata before the parent's: the metaclass on the first call, the display name on every
// call, the class's own members joined in front of `given`.
CNeoRecordMember* JoinOwnMembers(const ClassTraits& traits, CNeoRecordMember* given);
// CreateMetadata after the parent's: the display name on the list when it is the class's own.
CNeoRecordMember* FinishMetadata(const ClassTraits& traits, CNeoRecordMember* list, std::int32_t classId);
// The factory's last step: hands `object` to `out` unless it holds it already.
void HandOut(CNeoSwizzler& out, CNeoPersist* object);

// Load-time routines of every class: the holder and the meta reference get their unload routines.
void PrepareMetaClassHolder(ClassState& state);
void PrepareMetaSwizzler(ClassState& state);
// Unload: every routine the load registered, in reverse order, each at most once.
void RunUnloadRoutines();

// One class as the load-time registration sees it.
struct ClassRegistration {
  ClassIndex index;
  _tqvDictionaryClass* entry;
  ClassState* state;
  CreateMetadataFn createMetadata;
  void (*registerClassData)();  // null where the parent is a class of this library
};

// Load time for one class: PrepareMetaClassHolder, PrepareMetaSwizzler, BuildMetadataAtLoad and,
// where the parent is a host class, RegisterClassData.
void RegisterAtLoad(const ClassRegistration& registration);

// Classes of this library, as against the host's.
template <class C>
concept DictionaryClass = requires {
  C::kIndex;
};

// A class's name as the identity table spells it: a class of this library by its identity, a host
// class by its own name.
template <class C>
constexpr std::string_view IdentityNameOf() {
  if constexpr (DictionaryClass<C>) {
    return IdentityOf(C::kIndex).name;
  } else {
    return C::kName;
  }
}

template <class Self, class Parent, ClassIndex Index, class OwnMembers = NoOwnMembers>
class PersistentClass : public Parent {
  static_assert(IdentityNameOf<Parent>() == IdentityOf(Index).parent,
                "a class derives from the parent its row of component/class_identity.tsv names");

 public:
  using ParentClass = Parent;
  static constexpr ClassIndex kIndex = Index;
  static constexpr std::int32_t kClassID = IdentityOf(Index).classId;
  static constexpr bool kImportedParent = !DictionaryClass<Parent>;

  static constexpr GUID ID = IdentityOf(Index).guid;
  static constinit inline ClassState State{Index};
  static constexpr CNeoRecordMember*& MemberList = State.memberList;
  static constexpr CNeoMetaClass2*& MetaClassHolder = State.metaClassHolder;
  static constexpr std::int32_t& MetaClassCreated = State.metaClassCreated;
  static constexpr std::uint32_t& UnloadGuard = State.unloadGuard;

  std::int32_t getClassID() const override { return kClassID; }
  CNeoRecordMember** getMemberList() override { return &State.memberList; }

  // The factory: an object from the database's allocator, or none when it has no memory.
  static void NewInstance(CNeoSwizzler& out) { HandOut(out, new Self()); }

  static constexpr ClassTraits kTraits{kClassID,
                                       Parent::kClassID,
                                       IdentityOf(Index).name,
                                       Self::kDisplayName,
                                       &NewInstance,
                                       OwnMemberList<OwnMembers>(),
                                       &State};

  [[gnu::noinline]] static CNeoRecordMember* CreateMetadata(CNeoRecordMember* given, std::int32_t classId) {
    return FinishMetadata(kTraits, Parent::CreateMetadata(JoinOwnMembers(kTraits, given), classId), classId);
  }

  // The rebuilt list is published whole: a host may read the old one meanwhile from another thread.
  static void BuildMetadataAtLoad() {
    NeoPublishMemberList(&State.memberList, CreateMetadata(nullptr, kClassID));
  }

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

  static void PrepareMetaClassHolder() { velrak::PrepareMetaClassHolder(State); }
  static void PrepareMetaSwizzler() { velrak::PrepareMetaSwizzler(State); }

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

  static constexpr ClassRegistration kRegistration{Index, &ClassData, &State, &CreateMetadata,
                                                   kImportedParent ? &RegisterClassData : nullptr};
};

}  // namespace velrak
