// CVELRAKSwitchBaseCapabilities: the root of every module's base capabilities. It declares the 31
// members base capabilities have and gives all of them but TopoFilePossibilitiesArray their
// defaults; the module classes below it declare nothing, write their values and create their
// topologies. CVELRAKPXIA1SwitchBaseCapabilities stands between the root and the five modules of
// the A1 hardware generation and gives them that generation's command types and settling range.
#pragma once

#include "base/persistent_class.h"
#include "zorvindd.h"

namespace velrak {

struct SwitchBaseCapabilitiesMembers {
  static std::span<const MemberSpec> List();
};

class CVELRAKSwitchBaseCapabilities
    : public PersistentClass<CVELRAKSwitchBaseCapabilities, CZORVINHighLevelCapabilities,
                             ClassIndex::CVELRAKSwitchBaseCapabilities, SwitchBaseCapabilitiesMembers> {
 public:
  static constexpr const char* kDisplayName = "SwitchBaseCapabilities";
  static std::int32_t InitializeInstance(CNeoPersist* object, std::int32_t flag, std::int32_t count,
                                         const std::uint32_t* tags);
  // Out of line, so that the classes below do not each carry the members' construction.
  CVELRAKSwitchBaseCapabilities();
  ~CVELRAKSwitchBaseCapabilities() override;

  ENeoUnicode ProductDescription{this, 0};
  ENeoUnicode iCommandClassName{this, 0};        // stored as "iCommand Class Name"
  ENeoUnicode iCommandTimingClassName{this, 0};  // stored as "iCommandTiming Class Name"
  std::int32_t DefaultTopoFilePossibilityIndex = 0;
  // Ids of the module topologies, written only by each module's base capabilities.
  ENeoBlob TopoFilePossibilitiesArray{this, 0};
  ENeoUnicode TopoSwitchDevice{this, 0};
  std::int32_t TQVDeviceID = 0;
  double BandwidthInHZ = 0;
  double CharacteristicImpedance = 0;
  double MaxACCarryCurrent = 0;
  double MaxACCarryPower = 0;
  double MaxACSwitchingCurrent = 0;
  double MaxACSwitchingPower = 0;
  double MaxACVoltage = 0;
  double MaxDCCarryCurrent = 0;
  double MaxDCCarryPower = 0;
  double MaxDCSwitchingCurrent = 0;
  double MaxDCSwitchingPower = 0;
  double MaxDCVoltage = 0;
  double DefaultSettlingTime = 0;
  std::int32_t SettlingTimeRangeValidationType = 0;
  double SettlingTimeMinimumInSeconds = 0;
  double SettlingTimeMaximumInSeconds = 0;
  double SettlingTimeIntervalInSeconds = 0;
  ENeoBlob SettlingTimeRangeArray{this, 0};
  std::int32_t HasFrontTriggerLines = 0;
  std::int32_t PerformHardFPGAResetOnCreateRegisters = 0;
  ENeoBlob RelayNames{this, 0};
  std::int32_t HasOverTempSensor = 0;
  std::int32_t CurrentTopoFilePossibilityIndex = 0;
  double DefaultOpenSettlingTimeInSeconds = 0;
};

class CVELRAKPXIA1SwitchBaseCapabilities
    : public PersistentClass<CVELRAKPXIA1SwitchBaseCapabilities, CVELRAKSwitchBaseCapabilities,
                             ClassIndex::CVELRAKPXIA1SwitchBaseCapabilities> {
 public:
  static constexpr const char* kDisplayName = "PXIA1SwitchBaseCapabilities";
  static std::int32_t InitializeInstance(CNeoPersist* object, std::int32_t flag, std::int32_t count,
                                         const std::uint32_t* tags);
};

}  // namespace velrak
