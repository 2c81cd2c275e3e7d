#include "tools/hostkit/render.h"

#include <set>
#include <stdexcept>
#include <vector>

#include "tqvdd.h"
#include "tools/hostkit/decode.h"
#include "tools/hostkit/json.h"
#include "tools/hostkit/text.h"

namespace hostkit {

namespace {

// The members of a list the host is about to print; a list that is missing, a member without a
// name, or two members under one name, is the library's fault. Names are compared as JSON prints
// them, the keys of an object's members: two that print alike could not be told apart either.
const std::vector<CNeoMember*>& CheckedMembers(const CNeoRecordMember* list, const std::string& owner) {
  if (list == nullptr) throw std::runtime_error(owner + " has no member list");
  std::set<std::string> names;
  for (const CNeoMember* member : list->members()) {
    if (member == nullptr || member->getName() == nullptr)
      throw std::runtime_error(
          owner + " has a member without a name" +
          (member != nullptr ? " (tag " + Hex32(member->getTag()) + ")" : std::string()));
    if (!names.insert(Quote(member->getName())).second)
      throw std::runtime_error(owner + " has two members named " + member->getName());
  }
  return list->members();
}

// An object as the host prints it: of a class that ConfiguredClass takes, so that it may be read as
// the configured object it is, with its class's name and its checked members.
struct PrintedObject {
  const CTqConfigured* configured = nullptr;
  std::string className;
  const std::vector<CNeoMember*>* members = nullptr;
};

PrintedObject Printed(CNeoPersist& object) {
  const std::string owner = "object " + std::to_string(object.getID());
  PrintedObject printed;
  printed.className = ConfiguredClass(object.getClassID(), owner).getClassName();
  printed.configured = static_cast<const CTqConfigured*>(&object);
  printed.members = &CheckedMembers(MemberListOf(object), owner + " (" + printed.className + ")");
  return printed;
}

std::string TypeName(std::uint16_t dataType, std::uint32_t tag) {
  switch (dataType) {
    case neo_type::kInt32:
      return "int32";
    case neo_type::kSigned32:
      return "signed32";
    case neo_type::kDouble:
      return "double";
    case neo_type::kWideString:
      return "wide string";
    case neo_type::kInlineGuid:
      return "guid";
    case neo_type::kReference:
      return "reference";
    case neo_type::kList:
      switch (tag & neo_list::kKindMask) {
        case neo_list::kNames:
          return "NameList";
        case neo_list::kObjectIds:
          return "ObjectIDList";
        case neo_list::kDoubles:
          return "DoubleList";
        case neo_list::kIntegers:
          return "IntegerList";
        default:
          return "list";
      }
    default:
      return "unknown";
  }
}

// What a class's line names besides its members.
struct ClassIdentity {
  std::string display;
  std::string guid;
  std::string parent;
  std::int32_t parentId = 0;
  const std::vector<CNeoMember*>* members = nullptr;
};

ClassIdentity IdentityOf(const DictionaryClass& dictionaryClass) {
  const CNeoRecordMember* list = dictionaryClass.meta->getMemberList();
  ClassIdentity identity;
  identity.members = &CheckedMembers(list, "class " + dictionaryClass.name);
  identity.display = list->getDisplayText() != nullptr ? list->getDisplayText() : "";
  identity.guid = GuidText(*dictionaryClass.entry->classGuid);
  identity.parentId = dictionaryClass.entry->parent != nullptr ? dictionaryClass.entry->parent->classId : 0;
  identity.parent = ClassNameOf(identity.parentId);
  return identity;
}

std::string FormatVersion(const CNeoMember& member) {
  const std::int32_t version = member.getFormatVersion();
  return version < 0 ? std::string() : std::to_string(version);
}

}  // namespace

std::string ClassText(const DictionaryClass& dictionaryClass) {
  const ClassIdentity identity = IdentityOf(dictionaryClass);
  std::string out = std::to_string(dictionaryClass.index) + ' ' + Printable(dictionaryClass.name) + ' ' +
                    QuotedPrintable(identity.display) + ' ' + identity.guid + ' ' +
                    Hex32(dictionaryClass.entry->classId) + " parent " + Printable(identity.parent) + ' ' +
                    Hex32(identity.parentId) + '\n';
  for (const CNeoMember* member : *identity.members) {
    out += "    " + Hex32(member->getTag()) + ' ' + TypeName(member->getDataType(), member->getTag()) + ' ' +
           Printable(member->getName()) + " flag " + std::to_string(member->fFlag);
    if (const std::string version = FormatVersion(*member); !version.empty())
      out += " from format " + version;
    out += '\n';
  }
  return out;
}

std::string ClassJson(const DictionaryClass& dictionaryClass) {
  const ClassIdentity identity = IdentityOf(dictionaryClass);
  std::string out = "{\"index\": " + std::to_string(dictionaryClass.index) +
                    ", \"name\": " + Quote(dictionaryClass.name) +
                    ", \"display_name\": " + Quote(identity.display) + ", \"guid\": " + Quote(identity.guid) +
                    ", \"class_id\": " + Quote(Hex32(dictionaryClass.entry->classId)) +
                    ", \"parent\": " + Quote(identity.parent) +
                    ", \"parent_class_id\": " + Quote(Hex32(identity.parentId)) + ", \"members\": [";
  bool first = true;
  for (const CNeoMember* member : *identity.members) {
    const std::string version = FormatVersion(*member);
    out += (first ? "" : ", ");
    out += "{\"name\": " + Quote(member->getName()) + ", \"tag\": " + Quote(Hex32(member->getTag())) +
           ", \"type\": " + Quote(TypeName(member->getDataType(), member->getTag())) +
           ", \"flag\": " + std::to_string(member->fFlag) +
           ", \"format_version\": " + (version.empty() ? std::string("null") : version) + "}";
    first = false;
  }
  return out + "]}";
}

std::string CreationText(const Creation& creation) {
  std::string out;
  for (CNeoPersist* object : creation.database->objects()) {
    const PrintedObject printed = Printed(*object);
    const CTqConfigured& configured = *printed.configured;
    out += "object " + std::to_string(object->getID()) + ": " + Printable(printed.className) +
           "\n  class GUID " + GuidText(configured.ClassGuid) + ", parent class GUID " +
           GuidText(configured.ParentClassGuid) + ", object GUID " + GuidText(configured.ObjectGuid) + '\n';
    for (const CNeoMember* member : *printed.members)
      out += "  " + Printable(member->getName()) + " = " +
             ValueJson(*member, NeoReadMember(*object, *member)) + '\n';
  }
  return out;
}

std::string CreationJson(const Creation& creation) {
  std::string out = "{\"root\": " + std::to_string(creation.root->getID()) + ", \"objects\": [";
  bool firstObject = true;
  for (CNeoPersist* object : creation.database->objects()) {
    const PrintedObject printed = Printed(*object);
    const CTqConfigured& configured = *printed.configured;
    out += firstObject ? "\n " : ",\n ";
    out += "{\"id\": " + std::to_string(object->getID()) + ", \"class\": " + Quote(printed.className) +
           ", \"class_guid\": " + Quote(GuidText(configured.ClassGuid)) +
           ", \"parent_class_guid\": " + Quote(GuidText(configured.ParentClassGuid)) +
           ", \"object_guid\": " + Quote(GuidText(configured.ObjectGuid)) + ", \"members\": {";
    firstObject = false;
    bool firstMember = true;
    for (const CNeoMember* member : *printed.members) {
      out += firstMember ? "" : ", ";
      out += Quote(member->getName()) + ": " + ValueJson(*member, NeoReadMember(*object, *member));
      firstMember = false;
    }
    out += "}}";
  }
  return out + "\n]}\n";
}

}  // namespace hostkit
