/*
 * Writes constant rows over the values that an object already holds from its parents. Both writers
 * take the object from call.object, cast it to the base of its family and assign the members that
 * the row supplies; a field marked as not written leaves its member alone. The caller's count and
 * tags matter only to the module topologies, which are child objects; plain values are stored
 * whatever they say.
 */
#include "capabilities/capability_rows.h"

#include "base/name_list_notation.h"
#include "base/value_encoding.h"

namespace velrak {

namespace {

// The limits in the order LimitValues holds them.
constexpr double CVELRAKSwitchBaseCapabilities::*kLimitMembers[12] = {
    &CVELRAKSwitchBaseCapabilities::BandwidthInHZ,
    &CVELRAKSwitchBaseCapabilities::CharacteristicImpedance,
    &CVELRAKSwitchBaseCapabilities::MaxACCarryCurrent,
    &CVELRAKSwitchBaseCapabilities::MaxACCarryPower,
    &CVELRAKSwitchBaseCapabilities::MaxACSwitchingCurrent,
    &CVELRAKSwitchBaseCapabilities::MaxACSwitchingPower,
    &CVELRAKSwitchBaseCapabilities::MaxACVoltage,
    &CVELRAKSwitchBaseCapabilities::MaxDCCarryCurrent,
    &CVELRAKSwitchBaseCapabilities::MaxDCCarryPower,
    &CVELRAKSwitchBaseCapabilities::MaxDCSwitchingCurrent,
    &CVELRAKSwitchBaseCapabilities::MaxDCSwitchingPower,
    &CVELRAKSwitchBaseCapabilities::MaxDCVoltage,
};

}  // namespace

// The cast is unchecked, so call.object must be a CVELRAKSwitchBaseCapabilities or derive from it.
void WriteBaseCapabilitiesRow(const BaseCapabilitiesRow& row, const InitializeArguments& call) {
  auto& self = *static_cast<CVELRAKSwitchBaseCapabilities*>(call.object);

  WriteWideString(self.ProductDescription, row.productDescription);
  // An optional name needs its test first: without it the value of an unwritten field would
  // replace the parents' string.
  if (row.iCommandClassName.written) WriteWideString(self.iCommandClassName, row.iCommandClassName.value);
  if (row.iCommandTimingClassName.written) {
    WriteWideString(self.iCommandTimingClassName, row.iCommandTimingClassName.value);
  }
  // Before the skip test: a caller that fills the topologies itself still gets the default.
  WriteIfWritten(self.DefaultTopoFilePossibilityIndex, row.defaultTopoFilePossibilityIndex);

  // A skipped group leaves TopoFilePossibilitiesArray as it is, and the writing goes on with the
  // fields below.
  if (!SkipsGroup(call.count, call.tags, kTopoFilePossibilitiesArrayTag)) {
    ChildGroup topologies(*call.object, call.flag, row.topologyCount);
    for (std::int32_t i = 0; i < row.topologyCount; ++i) topologies.Add(ChildOf(row.topologies[i].topology));
    topologies.Store(self.TopoFilePossibilitiesArray);
  }

  WriteWideString(self.TopoSwitchDevice, row.topoSwitchDevice);
  self.TQVDeviceID = row.tqvDeviceID;
  // Position alone pairs a value with its member: values[0] goes to BandwidthInHZ, values[2] to
  // MaxACCarryCurrent, values[11] to MaxDCVoltage. All are doubles, so the compiler would accept a
  // reordering of only one side.
  for (int i = 0; i < 12; ++i) WriteIfWritten(self.*kLimitMembers[i], row.limits.values[i]);
  self.DefaultSettlingTime = row.defaultSettlingTime;
  // A Range row leaves the type unwritten and gives the bounds; a List row writes type 1 and
  // leaves the bounds alone.
  WriteIfWritten(self.SettlingTimeRangeValidationType, row.settling.validationType);
  WriteIfWritten(self.SettlingTimeMinimumInSeconds, row.settling.minimum);
  WriteIfWritten(self.SettlingTimeMaximumInSeconds, row.settling.maximum);
  WriteIfWritten(self.SettlingTimeIntervalInSeconds, row.settling.interval);
  // Only the filled slots are stored. List(0.001, 0.002) has valueCount 2, so the two zeros that
  // pad the four slots stay out of the array.
  if (row.settling.valueCount > 0) {
    WriteDoubleList(self.SettlingTimeRangeArray,
                    std::span<const double>(row.settling.values, row.settling.valueCount));
  }
  WriteIfWritten(self.HasFrontTriggerLines, row.hasFrontTriggerLines);
  WriteIfWritten(self.PerformHardFPGAResetOnCreateRegisters, row.performHardFPGAResetOnCreateRegisters);
  WriteNotatedNameList(self.RelayNames, row.relayNames);
  WriteIfWritten(self.HasOverTempSensor, row.hasOverTempSensor);
  WriteIfWritten(self.DefaultOpenSettlingTimeInSeconds, row.defaultOpenSettlingTimeInSeconds);
}

namespace {

// The hardware delays the MERL A2 modules' timer allows, in seconds, ascending.
constexpr double kMERLA2DelayTimerRange[] = {1e-06,    3e-06,   4e-06,   1.3e-05, 2.6e-05,
                                             0.000205, 0.00082, 0.00164, 0.00328, 0.00655,
                                             0.0131,   0.0262,  0.21,    0.84,    1.6};

void WriteMERLA2Set(CVELRAKSwitchScanningBase& scanning) {
  scanning.AdvanceCompletePulseWidthMinimumInSeconds = 3e-06;
  scanning.AdvanceCompletePulseWidthMaximumInSeconds = 3e-06;
  scanning.AdvanceCompletePulseWidthIntervalInSeconds = 1e-06;
  scanning.AdvanceCompleteDelayWidthIntervalInSeconds = 1e-06;
  // Type 1 goes with the list of allowed delays stored next; the two must change together.
  scanning.HWDelayTimerRangeValidationType = 1;
  WriteDoubleList(scanning.HWDelayTimerRangeArray, kMERLA2DelayTimerRange);
  scanning.UsesScanCon = 1;
  scanning.SingleWFSTime = 1;
}

}  // namespace

void WriteScanningRow(const ScanningRow& row, const InitializeArguments& call) {
  auto& self = *static_cast<CVELRAKSwitchScanningBase*>(call.object);
  switch (row.own) {
    case ScanningRow::Own::kNothing:
      break;
    case ScanningRow::Own::kMERLA2Set:
      WriteMERLA2Set(self);
      // The MERL A2 set carries a bus release time too, so it goes on into the next case. A
      // kNothing row breaks out earlier, and its 0.0 placeholder is never stored.
      [[fallthrough]];
    case ScanningRow::Own::kMaxBusReleaseTime:
      self.MaxBusReleaseTime = row.maxBusReleaseTime;
      break;
  }
}

}  // namespace velrak
