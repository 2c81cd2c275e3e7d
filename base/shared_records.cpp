#include "base/shared_records.h"

#include "base/member_table.h"

namespace velrak {

std::span<const MemberSpec> SupportsDigitalFilteringMembers::List() {
  static const MemberSpec members[] = {
      // member, data type, tag, flag, format version
      VELRAK_MEMBER(CVELRAKSupportsDigitalFiltering, SupportsDigitalFiltering, neo_type::kInt32, 0x58C0042F,
                    1, 0),
  };
  return members;
}

std::span<const MemberSpec> AutoConnectABMembers::List() {
  static const MemberSpec members[] = {
      // member, data type, tag, flag, format version
      VELRAK_MEMBER(CVELRAKAutoConnectAB, autoConnectAnalogBusWhenScanning, neo_type::kInt32, 0x58C0041A, 1,
                    0),
  };
  return members;
}

}  // namespace velrak
