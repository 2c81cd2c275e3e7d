// Object database (tqvdb): persistent objects, metaclasses, member descriptions, values and
// references, with an in-memory database. This is the host's library; the switch dictionary only
// uses it. The stand-in here keeps what the dictionary relies on and what the host program needs
// to look at the objects it creates.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <guiddef.h>
#if defined(TQVDB_BUILD)
#define TQVDB_API __declspec(dllexport)
#else
#define TQVDB_API __declspec(dllimport)
#endif
#else
#define TQVDB_API __attribute__((visibility("default")))
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
#endif

class CNeoDatabase;
class CNeoMember;
class CNeoRecordMember;
class CNeoSwizzler;
class CNeoPersist;
class CNeoMetaClassBase;

// The database signals a reference whose target does not exist by throwing this 32-bit value
// ("notf" read as a big-endian number).
inline constexpr std::int32_t kNeoNotFound = 0x6E6F7466;

// Every other failure of the database arrives as this exception.
class TQVDB_API CNeoError : public std::runtime_error {
 public:
  explicit CNeoError(const std::string& what);
};

// Data type codes of member descriptions.
namespace neo_type {
inline constexpr std::uint16_t kInt32 = 0x58C0;
inline constexpr std::uint16_t kSigned32 = 0x5AC0;
inline constexpr std::uint16_t kDouble = 0x68C0;
inline constexpr std::uint16_t kWideString = 0xB8C0;
inline constexpr std::uint16_t kList = 0xE2C0;
inline constexpr std::uint16_t kInlineGuid = 0xE0C1;
inline constexpr std::uint16_t kReference = 0x20C0;
}  // namespace neo_type

// Element kind of a list member, from bits 15-13 of its tag's index.
namespace neo_list {
inline constexpr std::uint32_t kKindMask = 0xE000;
inline constexpr std::uint32_t kNames = 0x8000;
inline constexpr std::uint32_t kObjectIds = 0xC000;
inline constexpr std::uint32_t kDoubles = 0x6000;
inline constexpr std::uint32_t kIntegers = 0x2000;
}  // namespace neo_list

// ---------------------------------------------------------------------------------------------
// Reference counting. Slot order of the virtual operations is fixed: the deleting destructor,
// getClassID, then the operations inherited from the database's classes, then getMemberList.
// The database's own operations that the dictionary inherits unchanged and never calls are kept
// only to hold their slots.

class TQVDB_API CNeoRefCntBase {
 public:
  CNeoRefCntBase() = default;
  CNeoRefCntBase(const CNeoRefCntBase&) = delete;
  CNeoRefCntBase& operator=(const CNeoRefCntBase&) = delete;
  virtual ~CNeoRefCntBase();
  virtual std::int32_t getClassID() const = 0;
  virtual void destruct();
  virtual void purge();

  void refer() { ++fRefCnt; }
  // Drops one reference; at none left the object's destruct decides what becomes of it.
  void unrefer();
  std::int32_t getRefCount() const { return fRefCnt; }

 protected:
  std::int32_t fRefCnt = 0;
};

class TQVDB_API CNeoRefCnt : public CNeoRefCntBase {};

class TQVDB_API CNeoRefCntID : public CNeoRefCnt {
 public:
  virtual void setID(std::int32_t id);
  std::int32_t getID() const { return fID; }

 protected:
  std::int32_t fID = 0;
};

class TQVDB_API CNeoParent : public CNeoRefCntID {
 public:
  virtual CNeoDatabase* getDatabase() const;
  virtual void* getMultiSemaphore() const { return nullptr; }
  virtual bool isPermanent() const { return false; }
  virtual void setDirty(bool) {}
  virtual bool isPersistObject() const { return true; }
  virtual std::int32_t getChildOffset() const { return 0; }
  virtual std::int32_t getValue() { return 0; }
  virtual std::int32_t setValue() { return 0; }
  virtual std::int32_t adopt() { return 0; }
  virtual void* getRelative() { return nullptr; }
  virtual std::int32_t getRelativeCount() { return 0; }
  virtual std::int32_t getTagDataType() { return 0; }
  virtual const char* getTagName() { return nullptr; }
  virtual std::int32_t getTagType() { return 0; }
  virtual void* getMemberInfoByTag() { return nullptr; }
  virtual std::int32_t getTag() { return 0; }
  virtual std::int32_t getUniqueKey() { return 0; }
  virtual std::int32_t getValueInfo() { return 0; }
  virtual void* getValuePtr() { return nullptr; }
  virtual void commit() {}
  virtual void readObject() {}
  virtual void writeObject() {}
  virtual void forgetChildren() {}
  virtual void add() {}
  virtual void invert() {}
  virtual bool isDifferentValue() { return false; }
  virtual void remove() {}
  virtual void revert() {}
  virtual void update() {}
  virtual bool doUntil() { return false; }
  virtual void convert() {}
  virtual void decrementUseCnt() {}
  virtual std::int32_t getUseCnt() { return 0; }
  virtual void incrementUseCnt() {}
};

using NeoFactory = void (*)(CNeoSwizzler& out);
using NeoKeyManager = void (*)();

class TQVDB_API CNeoPersistBase : public CNeoParent {
 public:
  // The database's allocator: null when it has no memory for the object.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* object, std::size_t size) noexcept;

  // Creates an object of the class with that id through its metaclass's factory and makes `out`
  // refer to it. Throws CNeoError when no metaclass carries the id or its metaclass has no factory.
  static void GetByClassID(CNeoSwizzler& out, std::int32_t classId, CNeoDatabase* database);
  // Handed to every metaclass; the dictionary never calls it.
  static void KeyManager();

  CNeoDatabase* getDatabase() const override { return fDatabase; }
  // An object that nothing refers to any more is destroyed unless a database owns it.
  void destruct() override;
  void setBool2(bool value);
  bool getBool2() const { return (fFlags & kBool2) != 0; }

 private:
  friend class CNeoDatabase;
  static constexpr std::uint16_t kBool2 = 0x80;
  std::uint16_t fFlags = 0;
  CNeoDatabase* fDatabase = nullptr;
};

class TQVDB_API CNeoPersist : public CNeoPersistBase {
 public:
  // The address of the class's member-list pointer; read the pointer with NeoLoadMemberList.
  virtual CNeoRecordMember** getMemberList() = 0;
};

// A class's member-list pointer. A class may rebuild its list (InitMetadata) in one thread while
// other threads read the list of objects of that class: the rebuilt list is published whole by a
// release store of the pointer, and readers load the pointer with acquire, so that they see either
// the old list (lists are never freed while the database is loaded) or all of the new one.
inline CNeoRecordMember* NeoLoadMemberList(CNeoRecordMember* const* at) {
  return std::atomic_ref<CNeoRecordMember*>(*const_cast<CNeoRecordMember**>(at))
      .load(std::memory_order_acquire);
}
inline void NeoPublishMemberList(CNeoRecordMember** at, CNeoRecordMember* list) {
  std::atomic_ref<CNeoRecordMember*>(*at).store(list, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// The in-memory database: owns the objects added to it and numbers them in the order they were
// added, from 1.

class TQVDB_API CNeoDatabase {
 public:
  CNeoDatabase();
  CNeoDatabase(const CNeoDatabase&) = delete;
  CNeoDatabase& operator=(const CNeoDatabase&) = delete;
  ~CNeoDatabase();

  void addObject(CNeoPersist* object, std::int32_t, std::int32_t);
  CNeoPersist* findObject(std::int32_t id) const;
  const std::vector<CNeoPersist*>& objects() const { return fObjects; }

 private:
  std::vector<CNeoPersist*> fObjects;
};

// ---------------------------------------------------------------------------------------------
// References.

// A counted reference to a persistent object.
class TQVDB_API CNeoSwizzler {
 public:
  CNeoSwizzler() = default;
  CNeoSwizzler(const CNeoSwizzler&) = delete;
  CNeoSwizzler& operator=(const CNeoSwizzler&) = delete;
  ~CNeoSwizzler();
  void assign(CNeoPersist* object);
  CNeoPersist* getObject() const { return fObject; }

 private:
  CNeoPersist* fObject = nullptr;
};

// A reference member inside a persistent object: the target's id, and the target once loaded.
class TQVDB_API CNeoIDSwizzler {
 public:
  CNeoIDSwizzler(CNeoPersist* owner, std::int32_t);
  CNeoIDSwizzler(const CNeoIDSwizzler&) = delete;
  CNeoIDSwizzler& operator=(const CNeoIDSwizzler&) = delete;

  // The member description of this reference, where the owner's class gave it one.
  CNeoMember* getMember() const { return fMember; }
  void setMember(CNeoMember* member) { fMember = member; }
  CNeoPersist* getOwner() const { return fOwner; }
  void assignIDSwizzler(std::uint32_t mode, CNeoPersist* object);
  // Loads the target from the owner's database; null when the reference is empty. Throws
  // kNeoNotFound when the id names no object.
  CNeoPersist* getIDSwizzlerObject(std::uint32_t mode);
  std::int32_t getTargetID() const { return fTargetID; }
  // Sets the id alone, as a reference read from storage would be before loading.
  void setTargetID(std::int32_t id) {
    fTargetID = id;
    fTarget = nullptr;
  }

 private:
  CNeoPersist* fOwner;
  CNeoMember* fMember = nullptr;
  std::int32_t fTargetID = 0;
  CNeoPersist* fTarget = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Metaclasses. One per class: class id, parent class id, name, the address of the class's member
// list pointer and its factory. The database finds classes by id through them.

class TQVDB_API CNeoMetaClassBase : public CNeoRefCntID {
 public:
  // Which of the two constructors built the metaclass.
  enum class Form { kBase, kClass };

  CNeoMetaClassBase(std::int32_t classId, std::int32_t parentClassId, const char* className,
                    CNeoRecordMember** memberList, NeoFactory factory, NeoKeyManager keyManager,
                    CNeoDatabase* database, std::int32_t);
  ~CNeoMetaClassBase() override;
  std::int32_t getClassID() const override { return fClassID; }
  // A metaclass belongs to its class, which destroys it; running out of references changes nothing.
  void destruct() override {}

  std::int32_t getParentClassID() const { return fParentClassID; }
  const char* getClassName() const { return fClassName; }
  CNeoRecordMember* getMemberList() const { return fMemberList ? NeoLoadMemberList(fMemberList) : nullptr; }
  NeoFactory getFactory() const { return fFactory; }
  NeoKeyManager getKeyManager() const { return fKeyManager; }
  // Written again by every CreateMetadata of the class, from whichever thread rebuilds its list.
  const char* getDisplayText() const {
    return std::atomic_ref<const char*>(const_cast<const char*&>(fDisplayText))
        .load(std::memory_order_acquire);
  }
  void setDisplayText(const char* text) {
    std::atomic_ref<const char*>(fDisplayText).store(text, std::memory_order_release);
  }
  Form getForm() const { return fForm; }

  static CNeoMetaClassBase* FindByClassID(std::int32_t classId);
  static std::size_t LiveCount();

 protected:
  Form fForm = Form::kBase;

 private:
  std::int32_t fClassID;
  std::int32_t fParentClassID;
  const char* fClassName;
  CNeoRecordMember** fMemberList;
  NeoFactory fFactory;
  NeoKeyManager fKeyManager;
  const char* fDisplayText = nullptr;
};

class TQVDB_API CNeoMetaClass : public CNeoMetaClassBase {
 public:
  CNeoMetaClass(std::int32_t classId, std::int32_t parentClassId, const char* className,
                CNeoRecordMember** memberList, NeoFactory factory, NeoKeyManager keyManager,
                CNeoDatabase* database, std::int32_t);
  virtual CNeoMetaClass* clone() const { return nullptr; }

 protected:
  // Runs only the base constructor's work, for classes whose members are format-versioned.
  struct BaseConstructorTag {};
  CNeoMetaClass(BaseConstructorTag, std::int32_t classId, std::int32_t parentClassId, const char* className,
                CNeoRecordMember** memberList, NeoFactory factory, NeoKeyManager keyManager,
                CNeoDatabase* database, std::int32_t);
};

// The database's reference to a metaclass; ending it drops one count.
class TQVDB_API CNeoMetaSwizzler {
 public:
  constexpr CNeoMetaSwizzler() = default;
  CNeoMetaSwizzler(const CNeoMetaSwizzler&) = delete;
  CNeoMetaSwizzler& operator=(const CNeoMetaSwizzler&) = delete;
  ~CNeoMetaSwizzler();
  void setObject(CNeoMetaClassBase* meta);
  CNeoMetaClassBase* getObject() const { return fMeta; }

 private:
  CNeoMetaClassBase* fMeta = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Member descriptions. The database owns every description made through it and frees them all
// when it is unloaded.

class TQVDB_API CNeoMember {
 public:
  static CNeoMember* GetByDataType(std::uint16_t dataType, std::ptrdiff_t location, std::uint32_t tag,
                                   const char* name);
  CNeoMember(const CNeoMember&) = delete;
  CNeoMember& operator=(const CNeoMember&) = delete;
  virtual ~CNeoMember();

  virtual std::uint16_t getDataType() const { return fDataType; }
  // The stored format from which on the member exists; -1 for a member of every format.
  virtual std::int32_t getFormatVersion() const { return -1; }
  // The description that says where the value lives (itself, or the one a wrapper wraps).
  virtual const CNeoMember* getTarget() const { return this; }
  // Links `object` into the reference member this description gives in `holder`.
  virtual void adopt(CNeoPersist* holder, CNeoPersist* holder2, CNeoPersist* object);
  // Unlinks `target` from the reference member this description gives in `holder`.
  virtual void orphan(CNeoPersist* holder, CNeoPersist* holder2, CNeoPersist* target, std::int32_t);

  CNeoMember* getLast();
  void setNext(CNeoMember* next) { fNext = next; }
  CNeoMember* getNext() const { return fNext; }

  std::ptrdiff_t getLocation() const { return fLocation; }
  std::uint32_t getTag() const { return fTag; }
  const char* getName() const { return fName; }

  // Three settings that the class adds after making the description.
  std::int32_t fFlag = 0;
  std::int32_t fWord1 = 0;
  std::int32_t fWord2 = 0;

  static std::size_t LiveCount();

 protected:
  CNeoMember(std::uint16_t dataType, std::ptrdiff_t location, std::uint32_t tag, const char* name);

 private:
  std::uint16_t fDataType;
  std::ptrdiff_t fLocation;
  std::uint32_t fTag;
  const char* fName;
  CNeoMember* fNext = nullptr;
  friend struct NeoMemberStore;
  CNeoMember* fStored = nullptr;  // the description the store holds before this one
};

// A description that stands for another one.
class TQVDB_API CNeoDelegateMember : public CNeoMember {
 public:
  explicit CNeoDelegateMember(CNeoMember* inner);
  std::uint16_t getDataType() const override { return fInner->getDataType(); }
  const CNeoMember* getTarget() const override { return fInner->getTarget(); }
  const CNeoMember* getInner() const { return fInner; }

 private:
  CNeoMember* fInner;
};

// A member that exists in stored data only from a given format version on.
class TQVDB_API CNeoFormatMember : public CNeoDelegateMember {
 public:
  explicit CNeoFormatMember(CNeoMember* inner);
  std::int32_t getFormatVersion() const override { return fSettings[2]; }
  // In field order: 0x600, -1, the format version, -1, 0.
  std::int32_t fSettings[5] = {};
};

// A class's member list: descriptions in order, and the display text of the class it serves.
class TQVDB_API CNeoRecordMember : public CNeoMember {
 public:
  // A new record holding the chain's descriptions in front of the record's.
  static CNeoRecordMember* JoinMembers(CNeoMember* chain, CNeoRecordMember* record);
  const std::vector<CNeoMember*>& members() const { return fMembers; }
  const char* getDisplayText() const { return fDisplayText; }
  void setDisplayText(const char* text) { fDisplayText = text; }

 private:
  CNeoRecordMember();
  std::vector<CNeoMember*> fMembers;
  const char* fDisplayText = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Values kept outside the object's fixed part.

class TQVDB_API ENeoBlob {
 public:
  ENeoBlob(CNeoPersist* owner, std::int32_t);
  ENeoBlob(const ENeoBlob&) = delete;
  ENeoBlob& operator=(const ENeoBlob&) = delete;
  ~ENeoBlob();
  // Stores a copy of the bytes.
  void createBlob(const void* bytes, std::size_t length, std::int32_t);
  // With no bytes: stores the empty value.
  void setBlob(const void* bytes, std::size_t length);
  const std::vector<std::uint8_t>& bytes() const { return fBytes; }
  CNeoPersist* getOwner() const { return fOwner; }

 private:
  CNeoPersist* fOwner;
  std::vector<std::uint8_t> fBytes;
};

// The wide-string kind of blob.
class TQVDB_API ENeoUnicode : public ENeoBlob {
 public:
  using ENeoBlob::ENeoBlob;
};

// ---------------------------------------------------------------------------------------------
// What tests use to look inside the stand-in: failures on demand and the references dropped.

class TQVDB_API NeoTestHooks {
 public:
  // Counts the database's operations from now on (creating an object by class id, adding an
  // object, writing a string or list member) and makes the nth of them, counted from 1, throw
  // CNeoError instead; the operations after it succeed again. 0 stops counting and failing.
  static void FailOperation(std::int64_t n);
  // Operations counted since the last FailOperation.
  static std::int64_t OperationsCounted();

  // Counts allocations from now on (of persistent objects, member descriptions and member lists,
  // the metaclass registry's, COM task memory on the Linux build, and whatever else asks
  // AllocationFails) and makes the nth of them, counted from 1, fail: those that can report it
  // return null, the others throw std::bad_alloc. With `andLater` every later one fails too, until
  // FailAllocation(0). `only` narrows what is counted to one kind of allocation.
  enum class Only { kEveryAllocation, kPersistentObjects };
  static void FailAllocation(std::int64_t n, bool andLater = false, Only only = Only::kEveryAllocation);
  static std::int64_t AllocationsCounted();
  // Counts one allocation and says whether it is to fail.
  static bool AllocationFails(bool persistentObject = false);

  // A mark in the member descriptions the database holds, and the freeing of those made since, as
  // if the database had been unloaded and loaded again: for tests that load and unload a
  // dictionary thousands of times in one process, where the database's memory would otherwise only
  // grow. Nothing may make descriptions meanwhile.
  static const void* MemberStoreMark();
  static void FreeMembersFrom(const void* mark);

  // Called whenever a reference (CNeoSwizzler) takes a persistent object and whenever it drops
  // one, before the object may go; null stops it.
  using ReferenceObserver = void (*)(const CNeoPersist& object, bool taken, void* context);
  static void ObserveReferences(ReferenceObserver observer, void* context);
};

// ---------------------------------------------------------------------------------------------
// Reading any member of any object through its description, for the host and for tests.

struct NeoValue {
  enum class Kind { kInt32, kDouble, kBytes, kGuid, kReference };
  Kind kind = Kind::kInt32;
  std::int32_t integer = 0;         // kInt32; kReference: the target's id, 0 for none
  double real = 0;                  // kDouble
  std::vector<std::uint8_t> bytes;  // kBytes: the stored bytes of a string or list; kGuid: 16 bytes
};

TQVDB_API NeoValue NeoReadMember(const CNeoPersist& object, const CNeoMember& member);
