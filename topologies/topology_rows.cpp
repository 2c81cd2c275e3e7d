/*
 * Copies constant table rows into the CVELRAKTopoFilePossibility that call.object points to,
 * through an unchecked cast. The type writer fills in the shape, leaving optional values alone
 * where the row has none. The module writer then sets identity, names and load channels, and its
 * departures replace type values, so it has to run after the type writer.
 */
#include "topologies/topology_rows.h"

#include "base/value_encoding.h"
#include "base/name_list_notation.h"

namespace velrak {

void WriteTopologyTypeRow(const TopologyTypeRow& row, const InitializeArguments& call) {
  auto& t = *static_cast<CVELRAKTopoFilePossibility*>(call.object);
  WriteWideString(t.TopoFileName, row.topoFileName);
  WriteIfWritten(t.WiresPerChannel, row.wiresPerChannel);
  WriteIfWritten(t.ScanningSupported, row.scanningSupported);
  WriteIfWritten(t.NumberOfRows, row.numberOfRows);
  WriteIfWritten(t.NumberOfColumns, row.numberOfColumns);
  WriteIfWritten(t.NumberOfBanks, row.numberOfBanks);
  // An unwritten list leaves the object's present value in place.
  if (row.accessoryAdditionalReservedForRoutingChannels.written)
    WriteNotatedNameList(t.AccessoryAdditionalReservedForRoutingChannels,
                  row.accessoryAdditionalReservedForRoutingChannels.value);
  if (row.accessoryDestinationChannel.written)
    WriteWideString(t.AccessoryDestinationChannel, row.accessoryDestinationChannel.value);
}

void WriteModuleTopologyRow(const ModuleTopologyRow& row, const InitializeArguments& call) {
  auto& t = *static_cast<CVELRAKTopoFilePossibility*>(call.object);
  t.TQVDeviceID = row.tqvDeviceID;
  t.TQVTopologyID = row.tqvTopologyID;
  WriteWideString(t.FullName, row.fullName);
  WriteWideString(t.TopoDisplayName, row.topoDisplayName);
  // Stop at count, not five: unused items are zeroed and would read as kScanningSupported with
  // number 0. With two departures, items 2 to 4 would clear ScanningSupported.
  for (int i = 0; i < row.departures.count; ++i) {
    const Departure& d = row.departures.items[i];
    // There is no default case, so a new Member without one here is silently dropped.
    switch (d.member) {
      case Departure::Member::kScanningSupported:
        t.ScanningSupported = d.number;
        break;
      case Departure::Member::kWiresPerChannel:
        t.WiresPerChannel = d.number;
        break;
      case Departure::Member::kTopoFileName:
        WriteWideString(t.TopoFileName, d.text);
        break;
      case Departure::Member::kAccessoryReserved:
        WriteNotatedNameList(t.AccessoryAdditionalReservedForRoutingChannels, d.text);
        break;
      case Departure::Member::kAccessoryDestination:
        WriteWideString(t.AccessoryDestinationChannel, d.text);
        break;
    }
  }
  WriteNotatedNameList(t.LoadChannels, row.loadChannels);
}

}  // namespace velrak
