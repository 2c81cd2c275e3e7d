// How topology types and module topologies are declared: one row each, in tables that read like the
// catalogue's, and one template per family that writes a row over the root's defaults.
#pragma once

#include <cstdint>

#include "base/catalogue_row.h"
#include "base/instance_protocol.h"
#include "base/topo_file_possibility.h"

namespace velrak {

// Name lists are spelled in the catalogue's list notation and expanded when written.
struct TopologyTypeRow {
  const char* topoFileName;
  Written<std::int32_t> wiresPerChannel;
  Written<std::int32_t> scanningSupported;
  Written<std::int32_t> numberOfRows;
  Written<std::int32_t> numberOfColumns;
  Written<std::int32_t> numberOfBanks;
  Written<const char*> accessoryAdditionalReservedForRoutingChannels;
  Written<const char*> accessoryDestinationChannel;
};

// A value by which a module topology departs from its type.
struct Departure {
  enum class Member {
    kScanningSupported,
    kWiresPerChannel,
    kTopoFileName,
    kAccessoryReserved,
    kAccessoryDestination
  };
  Member member;
  std::int32_t number = 0;
  const char* text = nullptr;
};

// The names the module topology tables use for their departing values.
namespace departure {
constexpr Departure ScanningSupported(std::int32_t v) { return {Departure::Member::kScanningSupported, v}; }
constexpr Departure WiresPerChannel(std::int32_t v) { return {Departure::Member::kWiresPerChannel, v}; }
constexpr Departure TopoFileName(const char* v) { return {Departure::Member::kTopoFileName, 0, v}; }
constexpr Departure AccessoryAdditionalReservedForRoutingChannels(const char* notation) {
  return {Departure::Member::kAccessoryReserved, 0, notation};
}
constexpr Departure AccessoryDestinationChannel(const char* v) {
  return {Departure::Member::kAccessoryDestination, 0, v};
}
}  // namespace departure

struct Departures {
  Departure items[5]{};
  int count = 0;
};
template <class... D>
constexpr Departures MakeDepartures(D... departures) {
  static_assert(sizeof...(D) <= 5, "a module topology departs from its type in at most five values");
  return Departures{{departures...}, static_cast<int>(sizeof...(D))};
}

struct ModuleTopologyRow {
  std::int32_t tqvDeviceID;
  std::int32_t tqvTopologyID;
  const char* fullName;
  const char* topoDisplayName;
  const char* loadChannels;
  Departures departures;
};

// The values of a topology type's row, and of a module topology's row, over the parents' values.
void WriteTopologyTypeRow(const TopologyTypeRow& row, const InitializeArguments& call);
void WriteModuleTopologyRow(const ModuleTopologyRow& row, const InitializeArguments& call);

// A topology type: the root's defaults, then the type's shape.
template <class Self, ClassIndex Index>
using TopologyType = CatalogueClass<Self, CVELRAKTopoFilePossibility, Index, TopologyTypeRow, &WriteTopologyTypeRow>;

// A module topology: its type's values, then the module's numbers, names, channels and departures.
template <class Self, class Type, ClassIndex Index>
using ModuleTopology = CatalogueClass<Self, Type, Index, ModuleTopologyRow, &WriteModuleTopologyRow>;

}  // namespace velrak
