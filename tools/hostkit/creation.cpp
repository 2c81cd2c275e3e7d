#include "tools/hostkit/creation.h"

#include <stdexcept>
#include <string>

#include "tools/hostkit/decode.h"
#include "tools/hostkit/dictionary.h"

namespace hostkit {

Creation CreateAndInitialize(const _tqvDictionaryClass& entry, std::int32_t flag, std::int32_t count,
                             const std::uint32_t* tags) {
  Creation creation = CreateUninitialized(entry, flag);
  const std::int32_t answer = entry.initializeInstance(creation.root, flag, count, tags);
  if (answer != 0)
    throw std::runtime_error("InitializeInstance of " + ClassNameOf(entry.classId) + " answered " +
                             Hex32(static_cast<std::uint32_t>(answer)));
  return creation;
}

Creation CreateUninitialized(const _tqvDictionaryClass& entry, std::int32_t flag) {
  Creation creation;
  creation.database = std::make_unique<CNeoDatabase>();
  {
    CNeoSwizzler reference;
    CNeoPersistBase::GetByClassID(reference, entry.classId, creation.database.get());
    creation.root = reference.getObject();
    if (creation.root == nullptr)
      throw std::runtime_error("the database gave no object for " + Hex32(entry.classId));
    creation.root->setBool2(flag != 0);
    creation.database->addObject(creation.root, 1, 0);
  }
  return creation;
}

const CNeoMember* FindMember(const CNeoPersist& object, std::string_view name) {
  CNeoRecordMember* record = NeoLoadMemberList(const_cast<CNeoPersist&>(object).getMemberList());
  if (record == nullptr) return nullptr;
  for (const CNeoMember* member : record->members()) {
    if (member->getName() != nullptr && name == member->getName()) return member;
  }
  return nullptr;
}

NeoValue ReadMember(const CNeoPersist& object, std::string_view name) {
  const CNeoMember* member = FindMember(object, name);
  if (member == nullptr) throw std::out_of_range("no member " + std::string(name));
  return NeoReadMember(object, *member);
}

}  // namespace hostkit
