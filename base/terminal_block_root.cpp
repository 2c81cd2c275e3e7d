/*
 * Describes the terminal block root's single list member and initialises it: the host accessory's
 * values first, then an empty list, then the class GUID pair.
 */
#include "base/terminal_block_root.h"

#include "base/instance_protocol.h"
#include "base/member_table.h"
#include "base/value_encoding.h"

namespace velrak {

CVELRAKSwitchTerminalBlock::CVELRAKSwitchTerminalBlock() = default;
CVELRAKSwitchTerminalBlock::~CVELRAKSwitchTerminalBlock() = default;

std::span<const MemberSpec> SwitchTerminalBlockMembers::List() {
  using C = CVELRAKSwitchTerminalBlock;
  static const MemberSpec members[] = {
      // member, data type, tag, flag, format version
      VELRAK_MEMBER(C, TopoFilePossibilitiesArray, neo_type::kList, 0xE2C02013, 1, 0),
  };
  return members;
}

std::int32_t CVELRAKSwitchTerminalBlock::InitializeInstance(CNeoPersist* object, std::int32_t flag,
                                                            std::int32_t count, const std::uint32_t* tags) {
  CZORVINHWDBAccessory::InitializeInstance(object, flag, count, tags);
  // The cast is unchecked, so the object must be of this class or one below it. A derived block
  // writes its list after this call, which would otherwise clear it.
  WriteEmpty(static_cast<CVELRAKSwitchTerminalBlock*>(object)->TopoFilePossibilitiesArray);
  WriteClassGuidPair(object, ID, CZORVINHWDBAccessory::ID);
  return 0;
}

}  // namespace velrak
