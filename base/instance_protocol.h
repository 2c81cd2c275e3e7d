// What every InitializeInstance keeps to: the skip rule for child groups, the one sequence by which
// a parent makes a child, the two ways a parent records children, and the class GUID pair.
#pragma once

#include <cstdint>
#include <memory>

#include "base/class_identity.h"
#include "tqvdd.h"

namespace velrak {

// The InitializeInstance of a class: object, flag, count, tags; returns 0.
using InitializeInstanceFn = TqInitializeInstanceFn;

// The mode the database's reference calls take.
inline constexpr std::uint32_t kReferenceMode = 0x80000000u;

// Whether a child group that fills the member with `tag` is left out: count -1 leaves out every
// group; a count above 0 leaves out the groups whose tags stand among the first count tags. A null
// tags array matches no tag.
bool SkipsGroup(std::int32_t count, const std::uint32_t* tags, std::uint32_t tag);

// ClassGuid and ParentClassGuid: the last thing every InitializeInstance writes.
void WriteClassGuidPair(CNeoPersist* object, const GUID& classGuid, const GUID& parentClassGuid);

// The class of a child: its class id and its InitializeInstance.
struct ChildClass {
  std::int32_t classId;
  InitializeInstanceFn initialize;
};

// A class of this library as a child, through its dictionary entry; throws the database's
// exception for a class the library does not hold.
ChildClass ChildOf(ClassIndex index);

// The dictionary entries of this library's classes by dictionary position, filled at load; null
// for a position no class of the library holds.
const _tqvDictionaryClass* EntryOf(ClassIndex index);
void SetEntry(ClassIndex index, const _tqvDictionaryClass* entry);

// Makes one child of `parent` into `child`, an empty reference: created by class id, given the
// parent's flag, added to the parent's database, initialised with count 0 and no tags, and given a
// fresh ObjectGuid. The reference holds it until the caller records it; while an exception passes,
// the reference holds what was made so far, for its owner to release. Throws the database's
// exception when the class id gives no object.
void CreateChild(CNeoPersist& parent, ChildClass childClass, std::int32_t flag, CNeoSwizzler& child);
// The same, with a reference of its own.
std::unique_ptr<CNeoSwizzler> CreateChild(CNeoPersist& parent, ChildClass childClass, std::int32_t flag);

// A group of a known number of children recorded by id in one ObjectIDList member. The references
// are held until Store has written the list, then released newest first; if the group is
// abandoned by an exception they are released the same way and nothing is written.
class ChildGroup {
 public:
  ChildGroup(CNeoPersist& parent, std::int32_t flag, std::size_t count);
  ChildGroup(const ChildGroup&) = delete;
  ChildGroup& operator=(const ChildGroup&) = delete;
  ~ChildGroup() { Release(); }

  // Creates the next child; the returned object stays valid while the group holds it.
  CNeoPersist& Add(ChildClass child);
  // Writes the children's ids, in creation order, into `list`, then releases the references.
  void Store(ENeoBlob& list);

 private:
  void Release();
  CNeoPersist& parent_;
  std::int32_t flag_;
  std::size_t count_;
  std::size_t made_ = 0;
  std::unique_ptr<CNeoSwizzler[]> children_;
};

// Links `object` into the reference member `member` of the object that holds it.
CNeoIDSwizzler& AssignReference(CNeoIDSwizzler& member, CNeoPersist* object);
// The target of a reference member, loaded if need be; null when there is none or it is missing.
CNeoPersist* FetchReference(CNeoIDSwizzler& member);

}  // namespace velrak
