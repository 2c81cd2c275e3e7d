// How base capabilities and scanning capabilities are declared: one row each, in tables that read
// like the catalogue's, and one shared InitializeInstance per family that writes a row over the
// parents' values.
#pragma once

#include <cstdint>

#include "base/capabilities_roots.h"
#include "base/catalogue_row.h"
#include "base/instance_protocol.h"
#include "base/scanning_roots.h"

namespace velrak {

// Tag of the base capabilities' TopoFilePossibilitiesArray: the group of module topologies.
inline constexpr std::uint32_t kTopoFilePossibilitiesArrayTag = 0xE2C0C401;

// A module topology that a base capabilities object creates, with the topology number it carries.
struct TopologyChild {
  ClassIndex topology;
  std::int32_t tqvTopologyID;
};

// BandwidthInHZ, CharacteristicImpedance, then the ten maxima, in the members' order.
struct LimitValues {
  Written<double> values[12];
};
constexpr LimitValues Limits(Written<double> bandwidthInHZ, Written<double> characteristicImpedance,
                             Written<double> maxACCarryCurrent, Written<double> maxACCarryPower,
                             Written<double> maxACSwitchingCurrent, Written<double> maxACSwitchingPower,
                             Written<double> maxACVoltage, Written<double> maxDCCarryCurrent,
                             Written<double> maxDCCarryPower, Written<double> maxDCSwitchingCurrent,
                             Written<double> maxDCSwitchingPower, Written<double> maxDCVoltage) {
  return {{bandwidthInHZ, characteristicImpedance, maxACCarryCurrent, maxACCarryPower, maxACSwitchingCurrent,
           maxACSwitchingPower, maxACVoltage, maxDCCarryCurrent, maxDCCarryPower, maxDCSwitchingCurrent,
           maxDCSwitchingPower, maxDCVoltage}};
}

// How the allowed settling times are described: a range (validation type 0, the parents' value)
// or a list of allowed values (validation type 1, the range left as the parents set it).
struct SettlingForm {
  static constexpr int kMaxValues = 4;
  Written<std::int32_t> validationType;
  Written<double> minimum;
  Written<double> maximum;
  Written<double> interval;
  double values[kMaxValues]{};
  int valueCount = 0;  // 0: SettlingTimeRangeArray is not written
};
constexpr SettlingForm Range(Written<double> minimum, Written<double> maximum, Written<double> interval) {
  return {NW, minimum, maximum, interval};
}
template <class... Values>
constexpr SettlingForm List(Values... values) {
  static_assert(sizeof...(Values) >= 1 && sizeof...(Values) <= SettlingForm::kMaxValues,
                "a settling list holds one to four values");
  return {1, NW, NW, NW, {static_cast<double>(values)...}, static_cast<int>(sizeof...(Values))};
}

struct BaseCapabilitiesRow {
  const char* productDescription;
  Written<const char*> iCommandClassName;
  Written<const char*> iCommandTimingClassName;
  Written<std::int32_t> defaultTopoFilePossibilityIndex;
  const TopologyChild* topologies;
  std::int32_t topologyCount;
  const char* topoSwitchDevice;
  std::int32_t tqvDeviceID;
  LimitValues limits;
  double defaultSettlingTime;
  SettlingForm settling;
  Written<std::int32_t> hasFrontTriggerLines;
  Written<std::int32_t> performHardFPGAResetOnCreateRegisters;
  Written<std::int32_t> hasOverTempSensor;
  Written<double> defaultOpenSettlingTimeInSeconds;
  const char* relayNames;  // list notation
};

// The values and module topologies of a base capabilities row.
void WriteBaseCapabilitiesRow(const BaseCapabilitiesRow& row, const InitializeArguments& call);

template <class Self, class Parent, ClassIndex Index>
using BaseCapabilities = CatalogueClass<Self, Parent, Index, BaseCapabilitiesRow, &WriteBaseCapabilitiesRow>;

// What a scanning capabilities class writes over its parent's values.
struct ScanningRow {
  enum class Own { kNothing, kMaxBusReleaseTime, kMERLA2Set };
  Own own;
  double maxBusReleaseTime;
};
inline constexpr ScanningRow None{ScanningRow::Own::kNothing, 0.0};
constexpr ScanningRow MaxBusReleaseTime(double seconds) {
  return {ScanningRow::Own::kMaxBusReleaseTime, seconds};
}
// The MERL A2 modules' scan timing: fixed pulse widths, the hardware delay timer as a list of
// allowed delays, scan connection and single wait-for-settling; then the module's bus release time.
constexpr ScanningRow MERLA2Set(double maxBusReleaseTime) {
  return {ScanningRow::Own::kMERLA2Set, maxBusReleaseTime};
}

// The values of a scanning capabilities row.
void WriteScanningRow(const ScanningRow& row, const InitializeArguments& call);

template <class Self, class Parent, ClassIndex Index>
using ScanningCapabilities = CatalogueClass<Self, Parent, Index, ScanningRow, &WriteScanningRow>;

}  // namespace velrak
