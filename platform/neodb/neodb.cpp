/*
 * Keeps persistent objects in memory, numbers them, and creates them by class id through
 * registered metaclasses. Constructing a metaclass enters it in a process-wide registry;
 * GetByClassID looks it up there and lets its factory fill a counted reference. Member
 * descriptions go into one global store that owns them, and their byte locations are what adopt,
 * orphan and NeoReadMember use to reach a value inside an object. Counted references keep an
 * object alive only until a database takes it over; from then on the database alone deletes it.
 * Failure counters sit in front of the operations and allocations, so a test can make a chosen one
 * fail.
 */
#include "neodb.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <new>

namespace {

// Allocation failures on demand: allocations counted, the one that fails (0: none), and whether
// every later one fails too.
std::atomic<std::int64_t> gAllocationsCounted{0};
std::atomic<std::int64_t> gFailingAllocation{0};
std::atomic<bool> gLaterAllocationsFail{false};
std::atomic<bool> gOnlyPersistentObjects{false};

// Failure on demand: operations counted since FailOperation, and the one that fails (0: none).
std::atomic<std::int64_t> gOperationsCounted{0};
// Falls back to 0 by itself once the chosen operation has failed, whereas gFailingAllocation keeps
// its number until FailAllocation is called again.
std::atomic<std::int64_t> gFailingOperation{0};
// The observer and its context are plain variables, so they may be changed only while no other
// thread assigns references.
NeoTestHooks::ReferenceObserver gReferenceObserver = nullptr;
void* gReferenceContext = nullptr;

// Every operation that can fail on demand passes here first.
void CountOperation(const char* what) {
  if (gFailingOperation.load() == 0) return;
  const std::int64_t n = ++gOperationsCounted;
  std::int64_t failing = n;
  // The exchange succeeds only for the operation whose number was armed, and disarms in the same
  // step so that just one thread throws. After FailOperation(3), operations 1 and 2 pass, the
  // third finds 3, writes 0 and throws, and the fourth returns at the first test, leaving the
  // count at 3.
  if (gFailingOperation.compare_exchange_strong(failing, 0)) {
    throw CNeoError(std::string("operation ") + std::to_string(n) + " failed on demand: " + what);
  }
}

// Metaclasses by class id, for GetByClassID; read from any thread, written while libraries load and
// unload.
std::unordered_map<std::int32_t, CNeoMetaClassBase*>& MetaRegistry() {
  // Built on the first call rather than at a fixed point of static initialization, so a metaclass
  // constructed by another library's initializers finds the registry ready.
  static std::unordered_map<std::int32_t, CNeoMetaClassBase*> registry;
  return registry;
}
std::shared_mutex& MetaRegistryLock() {
  static std::shared_mutex lock;
  return lock;
}

}  // namespace

// Every member description made through the database; freed when the database is unloaded. Classes
// of unrelated libraries build their member lists from any thread: a description joins the store
// by one atomic exchange, newest first, published whole with it. Every description a load makes
// joins it, so that exchange is all it costs: the store is counted by a walk, when asked.
struct NeoMemberStore {
  std::atomic<CNeoMember*> newest{nullptr};
  ~NeoMemberStore() { FreeDownTo(nullptr); }
  void Add(CNeoMember* member) {
    member->fStored = newest.load(std::memory_order_relaxed);
    // A failed exchange writes the current newest description into fStored, so the link is already
    // right for the next attempt and the loop needs no body.
    while (!newest.compare_exchange_weak(member->fStored, member, std::memory_order_release,
                                         std::memory_order_relaxed)) {
    }
  }
  // The descriptions held, by a walk from the newest; nothing may be freed meanwhile.
  std::size_t Count() const {
    std::size_t count = 0;
    for (const CNeoMember* member = newest.load(std::memory_order_acquire); member != nullptr;
         member = member->fStored)
      ++count;
    return count;
  }
  // Frees the descriptions newer than `mark`, newest first; nothing may be added meanwhile.
  void FreeDownTo(CNeoMember* mark) {
    // `mark` becomes the head and stays in the store itself; null empties the store. With A, B, C,
    // D added in that order and B as the mark, D and then C are freed. The mark must still be in
    // the store, because the walk otherwise ends only at null.
    CNeoMember* member = newest.exchange(mark);
    while (member != nullptr && member != mark) {
      // The link lies inside the description, so it has to be read before the delete.
      CNeoMember* older = member->fStored;
      delete member;
      member = older;
    }
  }
};

namespace {
NeoMemberStore& Store() {
  static NeoMemberStore store;
  return store;
}

}  // namespace

CNeoError::CNeoError(const std::string& what) : std::runtime_error(what) {}

// --- reference counting ------------------------------------------------------------------------

CNeoRefCntBase::~CNeoRefCntBase() = default;
void CNeoRefCntBase::destruct() { delete this; }
void CNeoRefCntBase::purge() {}
// The object may be gone when this returns. The count is a plain integer, so two threads must not
// change the references to one object at the same time.
void CNeoRefCntBase::unrefer() {
  if (--fRefCnt <= 0) destruct();
}
void CNeoRefCntID::setID(std::int32_t id) { fID = id; }
CNeoDatabase* CNeoParent::getDatabase() const { return nullptr; }

// --- persistent objects ------------------------------------------------------------------------

void* CNeoPersistBase::operator new(std::size_t size) noexcept {
  // Because this operator new is noexcept, a new expression that gets null here skips the
  // constructor and yields null, which the creator has to test for.
  if (NeoTestHooks::AllocationFails(true)) return nullptr;
  return std::malloc(size);
}
void CNeoPersistBase::operator delete(void* object, std::size_t) noexcept { std::free(object); }

void CNeoPersistBase::GetByClassID(CNeoSwizzler& out, std::int32_t classId, CNeoDatabase*) {
  // Counted before the lookup, so a failure on demand leaves `out` as it was.
  CountOperation("create by class id");
  CNeoMetaClassBase* meta = CNeoMetaClassBase::FindByClassID(classId);
  if (meta == nullptr) {
    char text[64];
    std::snprintf(text, sizeof text, "no class with class id 0x%08X", static_cast<unsigned>(classId));
    throw CNeoError(text);
  }
  // A metaclass may be registered without a factory: it describes a class, but nothing can make one.
  const NeoFactory factory = meta->getFactory();
  if (factory == nullptr) {
    char text[96];
    std::snprintf(text, sizeof text, "the metaclass of class id 0x%08X has no factory to create its objects",
                  static_cast<unsigned>(classId));
    throw CNeoError(text);
  }
  factory(out);
}

void CNeoPersistBase::KeyManager() {}

void CNeoPersistBase::destruct() {
  // An object owned by a database stays at a count of zero and can be referred to again later; the
  // database's destructor is what deletes it.
  if (fDatabase == nullptr) delete this;
}

void CNeoPersistBase::setBool2(bool value) {
  fFlags = static_cast<std::uint16_t>(value ? (fFlags | kBool2) : (fFlags & ~kBool2));
}

// --- database ----------------------------------------------------------------------------------

CNeoDatabase::CNeoDatabase() = default;

// Objects are deleted whatever their reference counts, so counted references to them must end
// before the database does: a CNeoSwizzler still holding one would call unrefer on a freed object.
CNeoDatabase::~CNeoDatabase() {
  // Newest first, so that no object outlives one it was made before.
  for (auto it = fObjects.rbegin(); it != fObjects.rend(); ++it) delete *it;
}

void CNeoDatabase::addObject(CNeoPersist* object, std::int32_t, std::int32_t) {
  CountOperation("add an object");
  if (object == nullptr) throw CNeoError("addObject: no object");
  if (object->fDatabase != nullptr) throw CNeoError("addObject: the object already belongs to a database");
  // Everything that can refuse the object comes before its fields change, so after an exception it
  // still has no database and remains the caller's.
  fObjects.push_back(object);
  object->fDatabase = this;
  // The size after the insertion is the id: the first object gets 1, which findObject turns back
  // into index 0. Id 0 stays free to mean no object.
  object->setID(static_cast<std::int32_t>(fObjects.size()));
}

CNeoPersist* CNeoDatabase::findObject(std::int32_t id) const {
  if (id < 1 || static_cast<std::size_t>(id) > fObjects.size()) return nullptr;
  return fObjects[static_cast<std::size_t>(id) - 1];
}

// --- references --------------------------------------------------------------------------------

CNeoSwizzler::~CNeoSwizzler() { assign(nullptr); }

// Taking the new object before dropping the old one keeps the new one alive if only the old one
// was holding it. The member is switched before unrefer, since that call can run a destructor,
// which then finds this reference already pointing at its new target.
void CNeoSwizzler::assign(CNeoPersist* object) {
  if (object == fObject) return;
  if (object != nullptr) {
    object->refer();
    if (gReferenceObserver != nullptr) gReferenceObserver(*object, true, gReferenceContext);
  }
  CNeoPersist* old = fObject;
  fObject = object;
  if (old != nullptr) {
    // Reported while the object still exists, as the unrefer that follows may delete it.
    if (gReferenceObserver != nullptr) gReferenceObserver(*old, false, gReferenceContext);
    old->unrefer();
  }
}

CNeoIDSwizzler::CNeoIDSwizzler(CNeoPersist* owner, std::int32_t) : fOwner(owner) {}

// The target is not counted, so this reference does not keep it alive. The id is copied at this
// moment: an object no database has numbered yet gives 0, although the pointer still leads to it.
void CNeoIDSwizzler::assignIDSwizzler(std::uint32_t, CNeoPersist* object) {
  fTarget = object;
  fTargetID = object != nullptr ? object->getID() : 0;
}

CNeoPersist* CNeoIDSwizzler::getIDSwizzlerObject(std::uint32_t) {
  // A target already linked or loaded is returned without a lookup, even when its id is 0; without
  // a target, id 0 means an empty reference and gives null.
  if (fTarget != nullptr || fTargetID == 0) return fTarget;
  CNeoDatabase* database = fOwner != nullptr ? fOwner->getDatabase() : nullptr;
  CNeoPersist* target = database != nullptr ? database->findObject(fTargetID) : nullptr;
  // Also reached when the owner is null or belongs to no database. The thrown value is a plain
  // 32-bit integer, so a handler for CNeoError does not catch it.
  if (target == nullptr) throw kNeoNotFound;
  fTarget = target;
  return fTarget;
}

// --- metaclasses -------------------------------------------------------------------------------

namespace {
std::atomic<std::size_t> gLiveMetaClasses{0};
}

CNeoMetaClassBase::CNeoMetaClassBase(std::int32_t classId, std::int32_t parentClassId, const char* className,
                                     CNeoRecordMember** memberList, NeoFactory factory,
                                     NeoKeyManager keyManager, CNeoDatabase*, std::int32_t)
    : fClassID(classId),
      fParentClassID(parentClassId),
      fClassName(className),
      fMemberList(memberList),
      fFactory(factory),
      fKeyManager(keyManager) {
  if (NeoTestHooks::AllocationFails()) throw std::bad_alloc();
  std::unique_lock<std::shared_mutex> hold(MetaRegistryLock());
  // emplace leaves an existing entry alone, so the first metaclass for an id stays registered and
  // the second one's constructor throws. No destructor of this class runs for the rejected object,
  // which is why the live count is raised only at the end.
  auto [it, inserted] = MetaRegistry().emplace(classId, this);
  if (!inserted) {
    char text[80];
    std::snprintf(text, sizeof text, "a metaclass for class id 0x%08X exists already",
                  static_cast<unsigned>(classId));
    throw CNeoError(text);
  }
  // The class that made the metaclass holds the first reference.
  fRefCnt = 1;
  ++gLiveMetaClasses;
}

CNeoMetaClassBase::~CNeoMetaClassBase() {
  std::unique_lock<std::shared_mutex> hold(MetaRegistryLock());
  auto it = MetaRegistry().find(fClassID);
  // Erases the entry only if it is this metaclass's own, never one that another metaclass holds
  // under the same id.
  if (it != MetaRegistry().end() && it->second == this) MetaRegistry().erase(it);
  --gLiveMetaClasses;
}

CNeoMetaClassBase* CNeoMetaClassBase::FindByClassID(std::int32_t classId) {
  // The shared lock lets lookups run side by side, but it covers the lookup alone: the metaclass
  // has to outlive the caller's use of the pointer.
  std::shared_lock<std::shared_mutex> hold(MetaRegistryLock());
  auto it = MetaRegistry().find(classId);
  return it == MetaRegistry().end() ? nullptr : it->second;
}

std::size_t CNeoMetaClassBase::LiveCount() { return gLiveMetaClasses; }

CNeoMetaClass::CNeoMetaClass(std::int32_t classId, std::int32_t parentClassId, const char* className,
                             CNeoRecordMember** memberList, NeoFactory factory, NeoKeyManager keyManager,
                             CNeoDatabase* database, std::int32_t word)
    : CNeoMetaClassBase(classId, parentClassId, className, memberList, factory, keyManager, database, word) {
  fForm = Form::kClass;
}

// Leaves fForm at kBase, which is how getForm tells this construction from the public one.
CNeoMetaClass::CNeoMetaClass(BaseConstructorTag, std::int32_t classId, std::int32_t parentClassId,
                             const char* className, CNeoRecordMember** memberList, NeoFactory factory,
                             NeoKeyManager keyManager, CNeoDatabase* database, std::int32_t word)
    : CNeoMetaClassBase(classId, parentClassId, className, memberList, factory, keyManager, database, word) {}

CNeoMetaSwizzler::~CNeoMetaSwizzler() {
  if (fMeta != nullptr) fMeta->unrefer();
}

void CNeoMetaSwizzler::setObject(CNeoMetaClassBase* meta) {
  if (meta == fMeta) return;
  // Counts the new metaclass before releasing the old one. Reaching zero destroys neither, because
  // a metaclass's destruct does nothing.
  if (meta != nullptr) meta->refer();
  if (fMeta != nullptr) fMeta->unrefer();
  fMeta = meta;
}

// --- member descriptions -----------------------------------------------------------------------

CNeoMember::CNeoMember(std::uint16_t dataType, std::ptrdiff_t location, std::uint32_t tag, const char* name)
    : fDataType(dataType), fLocation(location), fTag(tag), fName(name) {
  // Wrappers and records pass through here too, so each description has the store as its owner
  // from construction on and must not be deleted by anyone else.
  Store().Add(this);
}

// Descriptions belong to the store, which alone frees them.
CNeoMember::~CNeoMember() = default;

CNeoMember* CNeoMember::GetByDataType(std::uint16_t dataType, std::ptrdiff_t location, std::uint32_t tag,
                                      const char* name) {
  if (NeoTestHooks::AllocationFails()) throw std::bad_alloc();
  return new CNeoMember(dataType, location, tag, name);
}

std::size_t CNeoMember::LiveCount() { return Store().Count(); }

// Walks the fNext chain, which is separate from the fStored links of the store; a description with
// no successor returns itself. The chain must not form a ring.
CNeoMember* CNeoMember::getLast() {
  CNeoMember* last = this;
  while (last->fNext != nullptr) last = last->fNext;
  return last;
}

namespace {
CNeoIDSwizzler& ReferenceAt(CNeoPersist* holder, const CNeoMember& member) {
  // Type and location are taken from getTarget, so a wrapper such as CNeoFormatMember leads to the
  // reference it wraps.
  if (holder == nullptr || member.getTarget()->getDataType() != neo_type::kReference)
    throw CNeoError(std::string("not a reference member: ") + (member.getName() ? member.getName() : "?"));
  // The location is a byte offset from the holder's CNeoPersist address, hence the arithmetic on
  // char pointers.
  return *reinterpret_cast<CNeoIDSwizzler*>(reinterpret_cast<char*>(holder) +
                                            member.getTarget()->getLocation());
}
}  // namespace

void CNeoMember::adopt(CNeoPersist* holder, CNeoPersist*, CNeoPersist* object) {
  ReferenceAt(holder, *this).assignIDSwizzler(0x80000000u, object);
}

void CNeoMember::orphan(CNeoPersist* holder, CNeoPersist*, CNeoPersist* target, std::int32_t) {
  CNeoIDSwizzler& reference = ReferenceAt(holder, *this);
  // A reference to some other object is left unchanged. The comparison loads the target first, so
  // a reference whose id names no object throws kNeoNotFound here instead of being cleared.
  if (reference.getIDSwizzlerObject(0x80000000u) == target) reference.assignIDSwizzler(0x80000000u, nullptr);
}

// `inner` must not be null, as its values are read at once. It stays the store's property; being
// older than its wrapper, it is also freed after it.
CNeoDelegateMember::CNeoDelegateMember(CNeoMember* inner)
    : CNeoMember(inner->getDataType(), inner->getLocation(), inner->getTag(), inner->getName()),
      fInner(inner) {}

// The settings start as zeros, so getFormatVersion answers 0 until the class fills them in.
CNeoFormatMember::CNeoFormatMember(CNeoMember* inner) : CNeoDelegateMember(inner) {}

CNeoRecordMember::CNeoRecordMember() : CNeoMember(0, 0, 0, nullptr) {}

// The new record shares the descriptions and copies only the pointers, leaving `record` untouched
// for threads still reading it. A chain of two and a record of three give five entries, the
// chain's first. With a null record the result holds the chain alone and has no display text.
CNeoRecordMember* CNeoRecordMember::JoinMembers(CNeoMember* chain, CNeoRecordMember* record) {
  if (NeoTestHooks::AllocationFails()) throw std::bad_alloc();
  auto* joined = new CNeoRecordMember();
  std::size_t length = record != nullptr ? record->fMembers.size() : 0;
  for (CNeoMember* m = chain; m != nullptr; m = m->getNext()) ++length;
  joined->fMembers.reserve(length);
  for (CNeoMember* m = chain; m != nullptr; m = m->getNext()) joined->fMembers.push_back(m);
  if (record != nullptr) {
    joined->fMembers.insert(joined->fMembers.end(), record->fMembers.begin(), record->fMembers.end());
    joined->fDisplayText = record->fDisplayText;
  }
  return joined;
}

// --- values ------------------------------------------------------------------------------------

ENeoBlob::ENeoBlob(CNeoPersist* owner, std::int32_t) : fOwner(owner) {}
ENeoBlob::~ENeoBlob() = default;

void ENeoBlob::createBlob(const void* bytes, std::size_t length, std::int32_t) {
  CountOperation("write a member");
  // Null bytes are accepted with length 0 and store the empty value. Both checks precede the
  // assignment, so a refused write keeps the old bytes.
  if (length != 0 && bytes == nullptr) throw CNeoError("createBlob: no bytes");
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  // The source must not lie inside this blob's own bytes, since assign replaces them while
  // reading.
  fBytes.assign(first, first + length);
}

void ENeoBlob::setBlob(const void* bytes, std::size_t length) {
  // Null clears the value whatever `length` says, where createBlob would throw for a nonzero
  // length. Either path counts exactly one operation.
  if (bytes == nullptr) {
    CountOperation("write a member");
    fBytes.clear();
    return;
  }
  createBlob(bytes, length, 0);
}

// --- test hooks --------------------------------------------------------------------------------

void NeoTestHooks::FailOperation(std::int64_t n) {
  // Cleared before the new number is armed, so that a count left over from earlier cannot match
  // it.
  gOperationsCounted = 0;
  gFailingOperation = n;
}
std::int64_t NeoTestHooks::OperationsCounted() { return gOperationsCounted.load(); }

// The mark is the newest description at this moment, or null for an empty store, in which case
// FreeMembersFrom later frees everything.
const void* NeoTestHooks::MemberStoreMark() { return Store().newest.load(); }
void NeoTestHooks::FreeMembersFrom(const void* mark) {
  Store().FreeDownTo(static_cast<CNeoMember*>(const_cast<void*>(mark)));
}

void NeoTestHooks::FailAllocation(std::int64_t n, bool andLater, Only only) {
  gAllocationsCounted = 0;
  gLaterAllocationsFail = andLater;
  gOnlyPersistentObjects = only == Only::kPersistentObjects;
  gFailingAllocation = n;
}
std::int64_t NeoTestHooks::AllocationsCounted() { return gAllocationsCounted.load(); }
bool NeoTestHooks::AllocationFails(bool persistentObject) {
  const std::int64_t failing = gFailingAllocation.load(std::memory_order_relaxed);
  if (failing == 0) return false;
  // Allocations outside the chosen kind are not even counted, so the nth failure is the nth
  // persistent object.
  if (gOnlyPersistentObjects.load() && !persistentObject) return false;
  const std::int64_t n = ++gAllocationsCounted;
  // With n = 2, the first allocation succeeds and the second fails; the third fails only if
  // `andLater` was set. Counting goes on after the failure.
  return n == failing || (n > failing && gLaterAllocationsFail.load());
}
void NeoTestHooks::ObserveReferences(ReferenceObserver observer, void* context) {
  gReferenceObserver = observer;
  gReferenceContext = context;
}

// --- reading members ---------------------------------------------------------------------------

NeoValue NeoReadMember(const CNeoPersist& object, const CNeoMember& member) {
  // A wrapper is resolved to the description it stands for before its type and location are used.
  const CNeoMember& target = *member.getTarget();
  const char* at = reinterpret_cast<const char*>(&object) + target.getLocation();
  NeoValue value;
  switch (target.getDataType()) {
    case neo_type::kInt32:
    case neo_type::kSigned32:
      value.kind = NeoValue::Kind::kInt32;
      // Copied bytewise, which asks nothing of the alignment or declared type of the field at that
      // offset.
      std::memcpy(&value.integer, at, sizeof value.integer);
      break;
    case neo_type::kDouble:
      value.kind = NeoValue::Kind::kDouble;
      std::memcpy(&value.real, at, sizeof value.real);
      break;
    case neo_type::kWideString:
    case neo_type::kList:
      value.kind = NeoValue::Kind::kBytes;
      value.bytes = reinterpret_cast<const ENeoBlob*>(at)->bytes();
      break;
    case neo_type::kInlineGuid:
      value.kind = NeoValue::Kind::kGuid;
      // The 16 bytes keep their layout in memory, so the GUID's integer fields appear in the
      // machine's byte order.
      value.bytes.assign(at, at + sizeof(GUID));
      break;
    case neo_type::kReference:
      value.kind = NeoValue::Kind::kReference;
      // Reports the id without loading the target, so a reference to a missing object can be read
      // without kNeoNotFound being thrown.
      value.integer = reinterpret_cast<const CNeoIDSwizzler*>(at)->getTargetID();
      break;
    default:
      // A record ends up here as well, since its data type is 0 and it describes no single value.
      throw CNeoError(std::string("member of unknown data type: ") +
                      (target.getName() ? target.getName() : "?"));
  }
  return value;
}
