/*
 * Builds each class's member list and metaclass at load and takes its metaclass references down at
 * unload. RegisterAtLoad prepares a class's state, then calls its createMetadata, which passes
 * through JoinOwnMembers, the parent's CreateMetadata and FinishMetadata before the list is
 * published. The routines share the per-class ClassState, the storage of the meta references and a
 * stack of unload routines. A library parent has to be registered before its derived classes,
 * because building a derived list also runs JoinOwnMembers for the parent.
 */
#include "base/persistent_class.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

namespace velrak {

CNeoMember* BuildMemberChain(std::span<const MemberSpec> members) {
  CNeoMember* head = nullptr;
  CNeoMember* tail = nullptr;
  for (const MemberSpec& spec : members) {
    CNeoMember* element = CNeoMember::GetByDataType(spec.dataType, spec.location, spec.tag, spec.name);
    element->fFlag = spec.flag;
    element->fWord1 = 0;
    element->fWord2 = 0;
    // The wrapper takes the element's place in the chain. SingleWFSTime, with format version 3,
    // gets the settings 0x600, -1, 3, -1, 0; a member with version 0 is linked bare.
    if (spec.formatVersion != 0) {
      auto* wrapper = new CNeoFormatMember(element);
      wrapper->fSettings[0] = 0x600;
      wrapper->fSettings[1] = -1;
      wrapper->fSettings[2] = spec.formatVersion;
      wrapper->fSettings[3] = -1;
      wrapper->fSettings[4] = 0;
      wrapper->fFlag = spec.flag;
      wrapper->fWord1 = 0;
      wrapper->fWord2 = 0;
      element = wrapper;
    }
    if (head == nullptr) {
      head = element;
    } else {
      // The tail is the wrapper where there is one, so the link is set on the wrapper and not on
      // the member inside it.
      tail->setNext(element);
    }
    tail = element;
  }
  return head;
}

namespace {

std::span<const MemberSpec> OwnMembers(const ClassTraits& traits) {
  return traits.ownMembers != nullptr ? traits.ownMembers() : std::span<const MemberSpec>{};
}

CNeoMetaClass2* NewMetaClass(const ClassTraits& traits) {
  void* block = CoTaskMemAlloc(sizeof(CNeoMetaClass2));
  if (block == nullptr) throw std::bad_alloc();
  const std::span<const MemberSpec> own = OwnMembers(traits);
  // One versioned member of the class's own is enough to choose the other constructor; inherited
  // members are not looked at.
  const bool formatVersioned =
      std::ranges::any_of(own, [](const MemberSpec& m) { return m.formatVersion != 0; });
  try {
    if (formatVersioned) {
      return new (block)
          CNeoMetaClass2(CNeoMetaClass2::FormatVersionedTag{}, traits.classId, traits.parentClassId,
                         traits.className, &traits.state->memberList, traits.factory);
    }
    // Passes the address of the list pointer, not its value: the list is published only after
    // CreateMetadata returns.
    return new (block) CNeoMetaClass2(traits.classId, traits.parentClassId, traits.className,
                                      &traits.state->memberList, traits.factory);
  } catch (...) {
    // Placement new does not free its block when the constructor throws, so it is freed here.
    CoTaskMemFree(block);
    throw;
  }
}

}  // namespace

namespace {
// Storage only: each reference is made by its class's PrepareMetaSwizzler and destroyed by its
// unload routine, so that nothing of it runs at the language's initialisation or exit.
struct MetaSwizzlerStorage {
  alignas(CNeoMetaSwizzler) unsigned char bytes[sizeof(CNeoMetaSwizzler)];
};
constinit MetaSwizzlerStorage gMetaSwizzlers[kClassCount] = {};
}  // namespace

CNeoMetaSwizzler& MetaSwizzlerOf(const ClassState& state) {
  // The slot holds an object only between PrepareMetaSwizzler and the unload routine that destroys
  // it.
  return *std::launder(
      reinterpret_cast<CNeoMetaSwizzler*>(gMetaSwizzlers[static_cast<int>(state.index)].bytes));
}

CNeoRecordMember* JoinOwnMembers(const ClassTraits& traits, CNeoRecordMember* given) {
  ClassState& state = *traits.state;
  if (state.metaClassCreated == 0) {
    CNeoMetaClass2* meta = NewMetaClass(traits);
    meta->refer();
    MetaSwizzlerOf(state).setObject(meta);
    if (state.metaClassHolder != nullptr) delete state.metaClassHolder;
    state.metaClassHolder = meta;
    // Set last, so that a throw from NewMetaClass leaves the next call to try again.
    state.metaClassCreated = 1;
  }
  CNeoMetaClassBase* meta = MetaSwizzlerOf(state).getObject();
  if (meta != nullptr) meta->setDisplayText(traits.displayName);
  // The parent receives this result as its own `given`, so a library parent's members end up ahead
  // of the derived class's.
  return CNeoRecordMember::JoinMembers(BuildMemberChain(OwnMembers(traits)), given);
}

CNeoRecordMember* FinishMetadata(const ClassTraits& traits, CNeoRecordMember* list, std::int32_t classId) {
  CNeoMetaClassBase* meta = MetaSwizzlerOf(*traits.state).getObject();
  // The id travels unchanged up the parent chain, so a parent's call fails this test and does not
  // put its name on a derived class's list.
  if (classId == traits.classId && meta != nullptr) list->setDisplayText(meta->getDisplayText());
  return list;
}

void HandOut(CNeoSwizzler& out, CNeoPersist* object) {
  if (object != out.getObject()) out.assign(object);
}

namespace {

struct UnloadRoutine {
  void (*run)(ClassState&);
  ClassState* state;
};

// Two unload routines per class.
constexpr int kMaxUnloadRoutines = 2 * kClassCount;
constinit UnloadRoutine gUnloadRoutines[kMaxUnloadRoutines] = {};
constinit int gUnloadRoutineCount = 0;

void RegisterUnloadRoutine(void (*run)(ClassState&), ClassState& state) {
  // The registration registers exactly two per class; more is a fault of the registration.
  if (gUnloadRoutineCount == kMaxUnloadRoutines) std::abort();
  gUnloadRoutines[gUnloadRoutineCount++] = {run, &state};
}

void ReleaseHolderAtUnload(ClassState& state) {
  if ((state.unloadGuard & 1u) != 0) return;
  // Marked before the release, so a repeated or nested call returns at once.
  state.unloadGuard |= 1u;
  ReleaseMetaClassHolder(state.metaClassHolder);
}

void DestroyMetaSwizzlerAtUnload(ClassState& state) {
  if ((state.unloadGuard & 2u) != 0) return;
  state.unloadGuard |= 2u;
  std::destroy_at(&MetaSwizzlerOf(state));
}

}  // namespace

void PrepareMetaClassHolder(ClassState& state) {
  state.metaClassHolder = nullptr;
  RegisterUnloadRoutine(&ReleaseHolderAtUnload, state);
}

void PrepareMetaSwizzler(ClassState& state) {
  new (gMetaSwizzlers[static_cast<int>(state.index)].bytes) CNeoMetaSwizzler();
  RegisterUnloadRoutine(&DestroyMetaSwizzlerAtUnload, state);
}

// Each class registers its holder first and its meta reference second. With A loaded before B, the
// order is B's reference, B's holder, A's reference, A's holder.
void RunUnloadRoutines() {
  while (gUnloadRoutineCount > 0) {
    const UnloadRoutine& routine = gUnloadRoutines[--gUnloadRoutineCount];
    routine.run(*routine.state);
  }
}

// Both preparations must precede createMetadata: JoinOwnMembers tests the holder and stores the
// metaclass in the meta reference.
void RegisterAtLoad(const ClassRegistration& registration) {
  PrepareMetaClassHolder(*registration.state);
  PrepareMetaSwizzler(*registration.state);
  NeoPublishMemberList(&registration.state->memberList,
                       registration.createMetadata(nullptr, registration.entry->classId));
  if (registration.registerClassData != nullptr) registration.registerClassData();
}

}  // namespace velrak
