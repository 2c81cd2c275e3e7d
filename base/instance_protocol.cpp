/*
 * Carries out the steps shared by the InitializeInstance functions: deciding which child groups to
 * make, making children and recording them. ChildOf looks a class up in the entry table that
 * SetEntry fills, and CreateChild turns the result into an initialised object in the parent's
 * database. ChildGroup repeats this for a list and stores the ids, while AssignReference links a
 * single object. Entries must be set before ChildOf asks for them.
 */
#include "base/instance_protocol.h"

#include <stdexcept>
#include <string>

#include "base/value_encoding.h"
#include "base/guid_routine.h"

namespace velrak {

// With count 2, only tags[0] and tags[1] are compared, so the array must hold at least count
// elements. A count of 0, or a negative one other than -1, skips nothing.
bool SkipsGroup(std::int32_t count, const std::uint32_t* tags, std::uint32_t tag) {
  if (count == -1) return true;
  if (count <= 0 || tags == nullptr) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    if (tags[i] == tag) return true;
  }
  return false;
}

void WriteClassGuidPair(CNeoPersist* object, const GUID& classGuid, const GUID& parentClassGuid) {
  auto* configured = static_cast<CTqConfigured*>(object);
  WriteGuid(configured->ClassGuid, classGuid);
  WriteGuid(configured->ParentClassGuid, parentClassGuid);
}

namespace {
// Constant initialisation makes every entry null before any start-up code runs, so entries set
// during load cannot be wiped by a later initialiser.
constinit const _tqvDictionaryClass* gEntries[kClassCount] = {};
}  // namespace

const _tqvDictionaryClass* EntryOf(ClassIndex index) { return gEntries[static_cast<int>(index)]; }
void SetEntry(ClassIndex index, const _tqvDictionaryClass* entry) {
  gEntries[static_cast<int>(index)] = entry;
}

ChildClass ChildOf(ClassIndex index) {
  const _tqvDictionaryClass* entry = EntryOf(index);
  if (entry == nullptr || entry->initializeInstance == nullptr) {
    throw CNeoError(std::string("no class ") + IdentityOf(index).name + " in the dictionary");
  }
  return {entry->classId, entry->initializeInstance};
}

void CreateChild(CNeoPersist& parent, ChildClass childClass, std::int32_t flag, CNeoSwizzler& child) {
  CNeoPersistBase::GetByClassID(child, childClass.classId, nullptr);
  auto* object = static_cast<CNeoPersist*>(child.getObject());
  if (object == nullptr) throw CNeoError("the database gave no object for a child class id");
  object->setBool2(flag != 0);
  CNeoDatabase* database = parent.getDatabase();
  if (database == nullptr) throw CNeoError("the parent object belongs to no database");
  // Must precede initialize: an initialiser that makes children of its own calls getDatabase on
  // this object, and CreateChild throws if that gives null.
  database->addObject(object, 1, 0);
  // Count 0 makes SkipsGroup answer false for every tag, so the child leaves out none of the
  // groups it asks about.
  childClass.initialize(object, flag, 0, nullptr);
  // A child without a fresh GUID is still a valid child; the status is not looked at.
  CreateGuid(&static_cast<CTqConfigured*>(object)->ObjectGuid);
}

std::unique_ptr<CNeoSwizzler> CreateChild(CNeoPersist& parent, ChildClass childClass, std::int32_t flag) {
  auto child = std::make_unique<CNeoSwizzler>();
  CreateChild(parent, childClass, flag, *child);
  return child;
}

ChildGroup::ChildGroup(CNeoPersist& parent, std::int32_t flag, std::size_t count)
    : parent_(parent), flag_(flag), count_(count), children_(std::make_unique<CNeoSwizzler[]>(count)) {}

CNeoPersist& ChildGroup::Add(ChildClass child) {
  if (made_ == count_) throw std::logic_error("more children than the group was made for");
  // made_ advances before the child is created, so if CreateChild throws, Release still reaches
  // the half-made one.
  CNeoSwizzler& reference = children_[made_++];
  CreateChild(parent_, child, flag_, reference);
  return *reference.getObject();
}

// Up to 128 ids fit in the stack buffer; 129 or more take a heap block. An exception before the
// final Release leaves the references to the destructor.
void ChildGroup::Store(ENeoBlob& list) {
  constexpr std::size_t kOnStack = 128;
  std::int32_t onStack[kOnStack];
  std::unique_ptr<std::int32_t[]> onHeap;
  std::int32_t* ids = onStack;
  if (made_ > kOnStack) {
    onHeap = std::make_unique<std::int32_t[]>(made_);
    ids = onHeap.get();
  }
  for (std::size_t i = 0; i < made_; ++i) ids[i] = children_[i].getObject()->getID();
  WriteObjectIDList(list, std::span<const std::int32_t>(ids, made_));
  Release();
}

// Newest first, one by one: not left to the order in which an array's elements are destroyed.
void ChildGroup::Release() {
  while (made_ > 0) children_[--made_].assign(nullptr);
}

// Without a member description the reference is set directly, null included. With one, a non-null
// object is adopted, and null orphans the current target, which has to be fetched first.
CNeoIDSwizzler& AssignReference(CNeoIDSwizzler& member, CNeoPersist* object) {
  CNeoMember* description = member.getMember();
  CNeoPersist* holder = member.getOwner();
  if (description == nullptr) {
    member.assignIDSwizzler(kReferenceMode, object);
  } else if (object != nullptr) {
    description->adopt(holder, holder, object);
  } else {
    CNeoPersist* current = FetchReference(member);
    description->orphan(holder, holder, current, 0);
  }
  return member;
}

CNeoPersist* FetchReference(CNeoIDSwizzler& member) {
  try {
    return member.getIDSwizzlerObject(kReferenceMode);
  } catch (std::int32_t signal) {
    // The database reports by throwing an integer; only "not found" becomes null, and other
    // signals go on to the caller.
    if (signal != kNeoNotFound) throw;
    return nullptr;
  }
}

}  // namespace velrak
