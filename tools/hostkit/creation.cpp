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
  // The database creates by class id through the metaclass's factory, which must be there to call.
  const CNeoMetaClassBase* meta = MetaClassOf(entry.classId);
  if (meta == nullptr || meta->getFactory() == nullptr)
    throw std::runtime_error("class id " + Hex32(entry.classId) +
                             " has no metaclass with a factory to create its objects");
  Creation creation;
  creation.database = std::make_unique<CNeoDatabase>();
  {
    CNeoSwizzler reference;
    CNeoPersistBase::GetByClassID(reference, entry.classId, creation.database.get());
    creation.root = reference.getObject();
    if (creation.root == nullptr)
      throw std::runtime_error("the database gave no object for " + Hex32(entry.classId));
    // The entry initialises an object of its own class only; one of another class is not what was
    // asked for (the reference frees it).
    if (creation.root->getClassID() != entry.classId)
      throw std::runtime_error("the factory of " + ClassNameOf(entry.classId) + " (class id " +
                               Hex32(entry.classId) + ") made an object of class id " +
                               Hex32(creation.root->getClassID()));
    creation.root->setBool2(flag != 0);
    creation.database->addObject(creation.root, 1, 0);
  }
  return creation;
}

CNeoRecordMember* MemberListOf(CNeoPersist& object) {
  CNeoRecordMember* const* at = object.getMemberList();
  return at != nullptr ? NeoLoadMemberList(at) : nullptr;
}

const CNeoMember* FindMember(const CNeoPersist& object, std::string_view name) {
  const CNeoRecordMember* record = MemberListOf(const_cast<CNeoPersist&>(object));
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
