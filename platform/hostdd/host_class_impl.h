// How the host dictionaries implement their classes: each class lists its members once; the
// operations, the metaclass made at load and the starting values follow from that list.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "tqvdd.h"

namespace hostdd {

// One host member. Starting values: integers -1 (so that any value a dictionary writes shows),
// strings and lists the empty value, references none.
struct HostMember {
  std::uint16_t dataType;
  std::ptrdiff_t location;
  std::uint32_t tag;
  const char* name;
};

template <class T>
struct Members {
  static std::span<const HostMember> List() { return {}; }
};

// The bottom of every chain: the database's persistent object, which has no members.
struct PersistRoot {
  static constexpr GUID ID{};
  static CNeoRecordMember* CreateMetadata(CNeoRecordMember* given, std::int32_t) {
    return given != nullptr ? given : CNeoRecordMember::JoinMembers(nullptr, nullptr);
  }
  static std::int32_t InitializeInstance(CNeoPersist*, std::int32_t, std::int32_t, const std::uint32_t*) {
    return 0;
  }
};

template <class Parent>
const _tqvDictionaryClass* ParentEntry() {
  if constexpr (std::is_same_v<Parent, PersistRoot>) {
    return nullptr;
  } else {
    return &Parent::ClassData;
  }
}

template <class Self, class Parent>
struct HostOps {
  static CNeoRecordMember* CreateMetadata(CNeoRecordMember* given, std::int32_t classId) {
    CNeoMember* chain = nullptr;
    CNeoMember* last = nullptr;
    for (const HostMember& m : Members<Self>::List()) {
      CNeoMember* description = CNeoMember::GetByDataType(m.dataType, m.location, m.tag, m.name);
      description->fFlag = 1;
      if (chain == nullptr) {
        chain = description;
      } else {
        last->setNext(description);
      }
      last = description;
    }
    CNeoRecordMember* joined = CNeoRecordMember::JoinMembers(chain, given);
    CNeoRecordMember* result = Parent::CreateMetadata(joined, classId);
    if (classId == Self::kClassID) result->setDisplayText(Self::kName);
    return result;
  }

  static std::int32_t InitializeInstance(CNeoPersist* object, std::int32_t flag, std::int32_t count,
                                         const std::uint32_t* tags) {
    Parent::InitializeInstance(object, flag, count, tags);
    char* base = reinterpret_cast<char*>(object);
    for (const HostMember& m : Members<Self>::List()) {
      char* at = base + m.location;
      switch (m.dataType) {
        case neo_type::kInt32:
        case neo_type::kSigned32: {
          const std::int32_t start = -1;
          std::memcpy(at, &start, sizeof start);
          break;
        }
        case neo_type::kWideString:
        case neo_type::kList:
          reinterpret_cast<ENeoBlob*>(at)->setBlob(nullptr, 0);
          break;
        case neo_type::kReference:
          reinterpret_cast<CNeoIDSwizzler*>(at)->assignIDSwizzler(0x80000000u, nullptr);
          break;
        default:
          break;
      }
    }
    auto* configured = static_cast<CTqConfigured*>(object);
    configured->ClassGuid = Self::ID;
    configured->ParentClassGuid = Parent::ID;
    return 0;
  }

  static std::int32_t InitMetadata() {
    NeoPublishMemberList(&Self::MemberList, CreateMetadata(nullptr, Self::kClassID));
    return 0;
  }

  static void NewInstance(CNeoSwizzler& out) {
    Self* object = new Self();
    if (object != out.getObject()) out.assign(object);
  }
};

// The metaclasses of one host library, made when it is loaded and destroyed when it is unloaded.
class HostMetaClasses {
 public:
  template <class Self>
  void Add() {
    Self::InitMetadata();
    auto meta =
        std::make_unique<CNeoMetaClass>(Self::kClassID, Self::kParentClassID, Self::kName, &Self::MemberList,
                                        &Self::NewInstance, &CNeoPersistBase::KeyManager, nullptr, 0);
    meta->setDisplayText(Self::kName);
    metas_.push_back(std::move(meta));
  }

 private:
  std::vector<std::unique_ptr<CNeoMetaClass>> metas_;
};

}  // namespace hostdd

// Defines a host class's statics and operations. The class must declare kName and
// kParentClassID as well; Members<Class> lists its members.
#define TQV_DEFINE_HOST_CLASS(Name, Parent, ...)                                                    \
  const GUID Name::ID = __VA_ARGS__;                                                                \
  _tqvDictionaryClass Name::ClassData = {&Name::ID, Name::kClassID, hostdd::ParentEntry<Parent>(),  \
                                         &Name::InitMetadata, &Name::InitializeInstance};           \
  CNeoRecordMember* Name::MemberList = nullptr;                                                     \
  CNeoRecordMember* Name::CreateMetadata(CNeoRecordMember* given, std::int32_t classId) {           \
    return hostdd::HostOps<Name, Parent>::CreateMetadata(given, classId);                           \
  }                                                                                                 \
  std::int32_t Name::InitializeInstance(CNeoPersist* object, std::int32_t flag, std::int32_t count, \
                                        const std::uint32_t* tags) {                                \
    return hostdd::HostOps<Name, Parent>::InitializeInstance(object, flag, count, tags);            \
  }                                                                                                 \
  std::int32_t Name::InitMetadata() { return hostdd::HostOps<Name, Parent>::InitMetadata(); }       \
  void Name::NewInstance(CNeoSwizzler& out) { hostdd::HostOps<Name, Parent>::NewInstance(out); }    \
  Name::Name() = default;                                                                           \
  Name::~Name() = default;
