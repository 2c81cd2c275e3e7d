// Objects as the host makes them: created by class id in a fresh database, added, and initialised
// through their dictionary entry; and their members, read by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "component/velrakdd.h"
#include "neodb.h"

namespace hostkit {

// One object created by class id in a fresh database, added, and initialised through its entry.
// Objects of the library's classes run the library's code: a creation is destroyed before the
// library is unloaded.
struct Creation {
  std::unique_ptr<CNeoDatabase> database;
  CNeoPersist* root = nullptr;
};
// InitializeInstance answers 0; any other answer throws std::runtime_error naming the class and the
// value.
Creation CreateAndInitialize(const _tqvDictionaryClass& entry, std::int32_t flag, std::int32_t count,
                             const std::uint32_t* tags);
// The same object, created and added but not initialised. Throws std::runtime_error where the
// class has no metaclass with a factory, or its factory makes no object or one of another class.
Creation CreateUninitialized(const _tqvDictionaryClass& entry, std::int32_t flag);

// The object's member list: null where there is none, whether its class hands out no address of
// a list pointer (getMemberList() answers null) or a null list.
CNeoRecordMember* MemberListOf(CNeoPersist& object);
// The description of the member with that name in the object's member list, or null.
const CNeoMember* FindMember(const CNeoPersist& object, std::string_view name);
// Reads a member by name; throws std::out_of_range when the object has none of that name.
NeoValue ReadMember(const CNeoPersist& object, std::string_view name);

}  // namespace hostkit
