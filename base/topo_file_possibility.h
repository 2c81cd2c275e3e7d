// CVELRAKTopoFilePossibility: the root of every topology class. It declares all fifteen members a
// topology has and gives them their defaults; types and module topologies only write values.
#pragma once

#include "base/persistent_class.h"

namespace velrak {

struct TopoFilePossibilityMembers {
  static std::span<const MemberSpec> List();
};

class CVELRAKTopoFilePossibility
    : public PersistentClass<CVELRAKTopoFilePossibility, CTqConfigured,
                             ClassIndex::CVELRAKTopoFilePossibility, TopoFilePossibilityMembers> {
 public:
  static constexpr const char* kDisplayName = "TopoFilePossibility";
  static std::int32_t InitializeInstance(CNeoPersist* object, std::int32_t flag, std::int32_t count,
                                         const std::uint32_t* tags);
  // Out of line, so that the classes below do not each carry the members' construction.
  CVELRAKTopoFilePossibility();
  ~CVELRAKTopoFilePossibility() override;

  std::int32_t TQVDeviceID = 0;
  std::int32_t TQVTopologyID = 0;
  ENeoUnicode FullName{this, 0};
  ENeoUnicode TopoDisplayName{this, 0};
  ENeoUnicode TopoFileName{this, 0};
  std::int32_t ScanningSupported = 0;
  ENeoBlob SourceChannels{this, 0};
  ENeoBlob ReservedForRoutingChannels{this, 0};
  ENeoBlob LoadChannels{this, 0};
  ENeoBlob AccessoryAdditionalReservedForRoutingChannels{this, 0};
  ENeoUnicode AccessoryDestinationChannel{this, 0};
  std::int32_t WiresPerChannel = 0;
  std::int32_t NumberOfRows = 0;
  std::int32_t NumberOfColumns = 0;
  std::int32_t NumberOfBanks = 0;
};

}  // namespace velrak
