// CVELRAKSwitchScanningBase: the root of every module's scanning capabilities. It declares the 16
// members scanning capabilities have and gives every one its default. Two intermediates below it
// carry the scan timing of a hardware generation and declare nothing: the CA1And2 generation's and
// the PXI A1 generation's. Modules of either generation derive their scanning capabilities from
// its intermediate; the two that fit neither derive from the root.
#pragma once

#include "base/instance_protocol.h"
#include "base/persistent_class.h"
#include "zorvindd.h"

namespace velrak {

struct SwitchScanningBaseMembers {
  static std::span<const MemberSpec> List();
};

class CVELRAKSwitchScanningBase
    : public PersistentClass<CVELRAKSwitchScanningBase, CZORVINHighLevelCapabilities,
                             ClassIndex::CVELRAKSwitchScanningBase, SwitchScanningBaseMembers> {
 public:
  static constexpr const char* kDisplayName = "SwitchScanningBase";
  static std::int32_t InitializeInstance(CNeoPersist* object, std::int32_t flag, std::int32_t count,
                                         const std::uint32_t* tags);
  // Out of line, so that the classes below do not each carry the members' construction.
  CVELRAKSwitchScanningBase();
  ~CVELRAKSwitchScanningBase() override;

  ENeoUnicode StandaloneScanningIDeviceExpertClassName{this, 0};
  double AdvanceCompletePulseWidthMinimumInSeconds = 0;
  double AdvanceCompletePulseWidthMaximumInSeconds = 0;
  double AdvanceCompletePulseWidthIntervalInSeconds = 0;
  double AdvanceCompleteDelayWidthMinimumInSeconds = 0;
  double AdvanceCompleteDelayWidthMaximumInSeconds = 0;
  double AdvanceCompleteDelayWidthIntervalInSeconds = 0;
  std::int32_t HWDelayTimerRangeValidationType = 0;
  double HWDelayTimerMinimumInSeconds = 0;
  double HWDelayTimerMaximumInSeconds = 0;
  double HWDelayTimerIntervalInSeconds = 0;
  ENeoBlob HWDelayTimerRangeArray{this, 0};
  double MaxBusReleaseTime = 0;
  GUID HVABIdentifier{};  // held in the object; sixteen zero bytes from construction on
  std::int32_t UsesScanCon = 0;
  std::int32_t SingleWFSTime = 0;
};

// The hardware generations whose scan timing an intermediate class writes over the root's.
enum class ScanningGeneration { kCA1And2, kPXIA1 };

void WriteGenerationTiming(CVELRAKSwitchScanningBase& scanning, ScanningGeneration generation);

// An intermediate: the root's defaults, then its generation's timing.
template <class Self, ClassIndex Index, ScanningGeneration Generation>
class GenerationScanningCapabilities : public PersistentClass<Self, CVELRAKSwitchScanningBase, Index> {
 public:
  static std::int32_t InitializeInstance(CNeoPersist* object, std::int32_t flag, std::int32_t count,
                                         const std::uint32_t* tags) {
    CVELRAKSwitchScanningBase::InitializeInstance(object, flag, count, tags);
    WriteGenerationTiming(*static_cast<CVELRAKSwitchScanningBase*>(object), Generation);
    WriteClassGuidPair(object, Self::ID, CVELRAKSwitchScanningBase::ID);
    return 0;
  }
};

class CVELRAKCA1And2ScanningCapabilities
    : public GenerationScanningCapabilities<CVELRAKCA1And2ScanningCapabilities,
                                            ClassIndex::CVELRAKCA1And2ScanningCapabilities,
                                            ScanningGeneration::kCA1And2> {
 public:
  static constexpr const char* kDisplayName = "CA1And2 Scanning Capabilities";
};

class CVELRAKPXIA1ScanningCapabilities
    : public GenerationScanningCapabilities<CVELRAKPXIA1ScanningCapabilities,
                                            ClassIndex::CVELRAKPXIA1ScanningCapabilities,
                                            ScanningGeneration::kPXIA1> {
 public:
  static constexpr const char* kDisplayName = "PXIA1 Scanning Capabilities";
};

}  // namespace velrak
