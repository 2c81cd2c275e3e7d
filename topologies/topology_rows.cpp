#include "topologies/topology_rows.h"

#include "base/value_encoding.h"
#include "topologies/name_list_notation.h"

namespace velrak {

namespace {

void WriteNotation(ENeoBlob& member, const char* notation) {
  const std::vector<std::string> names = ExpandNameList(notation);
  WriteNameList(member, names);
}

void WriteNumber(std::int32_t& member, const Written<std::int32_t>& value) {
  if (value.written) member = value.value;
}

}  // namespace

void WriteTopologyTypeRow(CVELRAKTopoFilePossibility& t, const TopologyTypeRow& row) {
  WriteWideString(t.TopoFileName, row.topoFileName);
  WriteNumber(t.WiresPerChannel, row.wiresPerChannel);
  WriteNumber(t.ScanningSupported, row.scanningSupported);
  WriteNumber(t.NumberOfRows, row.numberOfRows);
  WriteNumber(t.NumberOfColumns, row.numberOfColumns);
  WriteNumber(t.NumberOfBanks, row.numberOfBanks);
  if (row.accessoryAdditionalReservedForRoutingChannels.written)
    WriteNotation(t.AccessoryAdditionalReservedForRoutingChannels,
                  row.accessoryAdditionalReservedForRoutingChannels.value);
  if (row.accessoryDestinationChannel.written)
    WriteWideString(t.AccessoryDestinationChannel, row.accessoryDestinationChannel.value);
}

void WriteModuleTopologyRow(CVELRAKTopoFilePossibility& t, const ModuleTopologyRow& row) {
  t.TQVDeviceID = row.tqvDeviceID;
  t.TQVTopologyID = row.tqvTopologyID;
  WriteWideString(t.FullName, row.fullName);
  WriteWideString(t.TopoDisplayName, row.topoDisplayName);
  for (int i = 0; i < row.departures.count; ++i) {
    const Departure& d = row.departures.items[i];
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
        WriteNotation(t.AccessoryAdditionalReservedForRoutingChannels, d.text);
        break;
      case Departure::Member::kAccessoryDestination:
        WriteWideString(t.AccessoryDestinationChannel, d.text);
        break;
    }
  }
  WriteNotation(t.LoadChannels, row.loadChannels);
}

}  // namespace velrak
