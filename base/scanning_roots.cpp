/*
 * Describes the persistent members of the switch scanning base and fills them in two stages.
 * List() supplies the member table from which the metadata is built, and InitializeInstance gives
 * each listed member a neutral default or, for the expert class name, a fixed text.
 * WriteGenerationTiming then lays the values of one hardware generation over those defaults. It
 * has to run after InitializeInstance, which would otherwise reset what it wrote.
 */
#include "base/scanning_roots.h"

#include <optional>

#include "base/member_table.h"
#include "base/value_encoding.h"

namespace velrak {

CVELRAKSwitchScanningBase::CVELRAKSwitchScanningBase() = default;
CVELRAKSwitchScanningBase::~CVELRAKSwitchScanningBase() = default;

// Row order is the order in which BuildMemberChain links the members. The last row alone has a
// format version, 3, which is enough to make this class's metaclass a format-versioned one.
std::span<const MemberSpec> SwitchScanningBaseMembers::List() {
  using C = CVELRAKSwitchScanningBase;
  // Static because the returned span only refers to the array, which must outlive the call.
  static const MemberSpec members[] = {
      // member, data type, tag, flag, format version
      VELRAK_MEMBER(C, StandaloneScanningIDeviceExpertClassName, neo_type::kWideString, 0xB8C0041F, 0, 0),
      VELRAK_MEMBER(C, AdvanceCompletePulseWidthMinimumInSeconds, neo_type::kDouble, 0x68C00420, 0, 0),
      VELRAK_MEMBER(C, AdvanceCompletePulseWidthMaximumInSeconds, neo_type::kDouble, 0x68C00421, 0, 0),
      VELRAK_MEMBER(C, AdvanceCompletePulseWidthIntervalInSeconds, neo_type::kDouble, 0x68C00422, 0, 0),
      VELRAK_MEMBER(C, AdvanceCompleteDelayWidthMinimumInSeconds, neo_type::kDouble, 0x68C00423, 0, 0),
      VELRAK_MEMBER(C, AdvanceCompleteDelayWidthMaximumInSeconds, neo_type::kDouble, 0x68C00424, 0, 0),
      VELRAK_MEMBER(C, AdvanceCompleteDelayWidthIntervalInSeconds, neo_type::kDouble, 0x68C00425, 0, 0),
      VELRAK_MEMBER(C, HWDelayTimerRangeValidationType, neo_type::kSigned32, 0x5AC00426, 0, 0),
      VELRAK_MEMBER(C, HWDelayTimerMinimumInSeconds, neo_type::kDouble, 0x68C00427, 0, 0),
      VELRAK_MEMBER(C, HWDelayTimerMaximumInSeconds, neo_type::kDouble, 0x68C00428, 0, 0),
      VELRAK_MEMBER(C, HWDelayTimerIntervalInSeconds, neo_type::kDouble, 0x68C00429, 0, 0),
      VELRAK_MEMBER(C, HWDelayTimerRangeArray, neo_type::kList, 0xE2C0642A, 0, 0),
      VELRAK_MEMBER(C, MaxBusReleaseTime, neo_type::kDouble, 0x68C0042B, 0, 0),
      VELRAK_MEMBER(C, HVABIdentifier, neo_type::kInlineGuid, 0xE0C1042C, 1, 0),
      VELRAK_MEMBER(C, UsesScanCon, neo_type::kInt32, 0x58C0042D, 0, 0),
      VELRAK_MEMBER(C, SingleWFSTime, neo_type::kInt32, 0x58C0042E, 0, 3),
  };
  return members;
}

std::int32_t CVELRAKSwitchScanningBase::InitializeInstance(CNeoPersist* object, std::int32_t flag,
                                                           std::int32_t count, const std::uint32_t* tags) {
  static constexpr GUID kNoIdentifier{};
  // The parent goes first, so that the values written below stand over its own. Flag, count and
  // tags are used only by this call.
  CZORVINHighLevelCapabilities::InitializeInstance(object, flag, count, tags);
  // The cast is unchecked: the object must be a CVELRAKSwitchScanningBase or derived from it.
  auto& self = *static_cast<CVELRAKSwitchScanningBase*>(object);
  WriteWideString(self.StandaloneScanningIDeviceExpertClassName, u"nKARVU100::tStandaloneDeviceExpert");
  self.AdvanceCompletePulseWidthMinimumInSeconds = 0.0;
  self.AdvanceCompletePulseWidthMaximumInSeconds = 0.0;
  self.AdvanceCompletePulseWidthIntervalInSeconds = 0.0;
  self.AdvanceCompleteDelayWidthMinimumInSeconds = 0.0;
  self.AdvanceCompleteDelayWidthMaximumInSeconds = 0.0;
  self.AdvanceCompleteDelayWidthIntervalInSeconds = 0.0;
  self.HWDelayTimerRangeValidationType = 0;
  self.HWDelayTimerMinimumInSeconds = 0.0;
  self.HWDelayTimerMaximumInSeconds = 0.0;
  self.HWDelayTimerIntervalInSeconds = 0.0;
  WriteEmpty(self.HWDelayTimerRangeArray);
  self.MaxBusReleaseTime = 0.0;
  WriteGuid(self.HVABIdentifier, kNoIdentifier);
  self.UsesScanCon = 0;
  self.SingleWFSTime = 0;
  // Comes after the parent's call, so that the pair left on the object names this class and its
  // direct parent.
  WriteClassGuidPair(object, ID, CZORVINHighLevelCapabilities::ID);
  return 0;
}

namespace {

// One member's value in each generation; no value: the generation writes nothing there and the
// root's default stands.
template <class T>
struct GenerationValue {
  // A pointer to member lets one row type serve every field of type T; doubles and 32-bit integers
  // therefore need a table each.
  T CVELRAKSwitchScanningBase::*member;
  std::optional<T> ca1And2;
  std::optional<T> pxiA1;

  void WriteInto(CVELRAKSwitchScanningBase& scanning, ScanningGeneration generation) const {
    // Every generation other than kCA1And2 reads the second column, so a further enumerator needs
    // a column and a case of its own here.
    const std::optional<T>& value = generation == ScanningGeneration::kCA1And2 ? ca1And2 : pxiA1;
    // Tests for presence, not for a non-zero value, so a row could also write an explicit 0.
    if (value.has_value()) scanning.*member = *value;
  }
};

constexpr std::nullopt_t kStays = std::nullopt;

using C = CVELRAKSwitchScanningBase;
// clang-format off
constexpr GenerationValue<double> kTiming[] = {
    // member                                         CA1And2    PXIA1
    {&C::AdvanceCompletePulseWidthMinimumInSeconds,   1e-06,     1e-06},
    {&C::AdvanceCompletePulseWidthMaximumInSeconds,   6.2e-05,   1e-06},
    {&C::AdvanceCompletePulseWidthIntervalInSeconds,  1e-06,     1e-06},
    {&C::AdvanceCompleteDelayWidthMinimumInSeconds,   kStays,    1.28e-07},
    {&C::AdvanceCompleteDelayWidthMaximumInSeconds,   16.777215, 1.05},
    {&C::AdvanceCompleteDelayWidthIntervalInSeconds,  1e-06,     1e-06},
    {&C::HWDelayTimerMinimumInSeconds,                1e-06,     1.28e-07},
    {&C::HWDelayTimerMaximumInSeconds,                16.777615, 1.05},
    {&C::HWDelayTimerIntervalInSeconds,               1e-06,     1e-06},
};
constexpr GenerationValue<std::int32_t> kFlags[] = {
    // member                                         CA1And2    PXIA1
    {&C::SingleWFSTime,                               kStays,    1},
};
// clang-format on

}  // namespace

// Fields without a row, such as MaxBusReleaseTime and UsesScanCon, keep their defaults in both
// generations. After InitializeInstance, kCA1And2 leaves the minimum delay width at 0.0 and
// SingleWFSTime at 0, while the other generation sets them to 1.28e-07 and 1. A second call with
// kCA1And2 on the same object would not undo those two, since a kStays entry writes nothing.
void WriteGenerationTiming(CVELRAKSwitchScanningBase& scanning, ScanningGeneration generation) {
  // No field appears in both tables, so their order does not matter.
  for (const auto& row : kTiming) row.WriteInto(scanning, generation);
  for (const auto& row : kFlags) row.WriteInto(scanning, generation);
}

}  // namespace velrak
