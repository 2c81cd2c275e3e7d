// CVELRAKSwitchTerminalBlock: the root of the terminal blocks, accessories mounted on a switch
// module. It declares the one member they have, the topology numbers of the module topologies a
// block supports; the blocks below it write their product identity and that list.
#pragma once

#include "base/persistent_class.h"
#include "zorvindd.h"

namespace velrak {

struct SwitchTerminalBlockMembers {
  static std::span<const MemberSpec> List();
};

class CVELRAKSwitchTerminalBlock
    : public PersistentClass<CVELRAKSwitchTerminalBlock, CZORVINHWDBAccessory,
                             ClassIndex::CVELRAKSwitchTerminalBlock, SwitchTerminalBlockMembers> {
 public:
  static constexpr const char* kDisplayName = "SwitchTerminalBlock";
  static std::int32_t InitializeInstance(CNeoPersist* object, std::int32_t flag, std::int32_t count,
                                         const std::uint32_t* tags);
  // Out of line, so that the classes below do not each carry the members' construction.
  CVELRAKSwitchTerminalBlock();
  ~CVELRAKSwitchTerminalBlock() override;

  // Topology numbers, not object ids: a block is linked to no topology object.
  ENeoBlob TopoFilePossibilitiesArray{this, 0};
};

}  // namespace velrak
