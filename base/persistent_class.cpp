#include "base/persistent_class.h"

namespace velrak {

CNeoMember* BuildMemberChain(std::span<const MemberSpec> members) {
  CNeoMember* head = nullptr;
  for (const MemberSpec& spec : members) {
    CNeoMember* element = CNeoMember::GetByDataType(spec.dataType, spec.location, spec.tag, spec.name);
    element->fFlag = spec.flag;
    element->fWord1 = 0;
    element->fWord2 = 0;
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
      head->getLast()->setNext(element);
    }
  }
  return head;
}

}  // namespace velrak
