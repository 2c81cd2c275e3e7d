/*
 * Describes the members of a topology and gives each a starting value. Construction and
 * initialisation are separate steps: the constructor leaves the numbers at zero, and
 * InitializeInstance then runs the host's part, writes the defaults and ends with the class GUID
 * pair. A derived topology has to run it before its own writes, because it assigns every member
 * declared here.
 */
#include "base/topo_file_possibility.h"

#include "base/instance_protocol.h"
#include "base/member_table.h"
#include "base/value_encoding.h"

namespace velrak {

CVELRAKTopoFilePossibility::CVELRAKTopoFilePossibility() = default;
CVELRAKTopoFilePossibility::~CVELRAKTopoFilePossibility() = default;

std::span<const MemberSpec> TopoFilePossibilityMembers::List() {
  using C = CVELRAKTopoFilePossibility;
  // Static storage keeps the returned span valid after the call. NumberOfBanks alone carries
  // format version 7; the other rows carry 0.
  static const MemberSpec members[] = {
      // member, data type, tag, flag, format version
      VELRAK_MEMBER(C, TQVDeviceID, neo_type::kSigned32, 0x5AC00006, 1, 0),
      VELRAK_MEMBER(C, TQVTopologyID, neo_type::kSigned32, 0x5AC00007, 1, 0),
      VELRAK_MEMBER(C, FullName, neo_type::kWideString, 0xB8C003E8, 1, 0),
      VELRAK_MEMBER(C, TopoDisplayName, neo_type::kWideString, 0xB8C003E9, 1, 0),
      VELRAK_MEMBER(C, TopoFileName, neo_type::kWideString, 0xB8C003EA, 1, 0),
      VELRAK_MEMBER(C, ScanningSupported, neo_type::kInt32, 0x58C003ED, 1, 0),
      VELRAK_MEMBER(C, SourceChannels, neo_type::kList, 0xE2C083EE, 1, 0),
      VELRAK_MEMBER(C, ReservedForRoutingChannels, neo_type::kList, 0xE2C083EF, 1, 0),
      VELRAK_MEMBER(C, LoadChannels, neo_type::kList, 0xE2C083F0, 1, 0),
      VELRAK_MEMBER(C, AccessoryAdditionalReservedForRoutingChannels, neo_type::kList, 0xE2C083F1, 1, 0),
      VELRAK_MEMBER(C, AccessoryDestinationChannel, neo_type::kWideString, 0xB8C003F2, 1, 0),
      VELRAK_MEMBER(C, WiresPerChannel, neo_type::kInt32, 0x58C003F3, 1, 0),
      VELRAK_MEMBER(C, NumberOfRows, neo_type::kInt32, 0x58C003F4, 1, 0),
      VELRAK_MEMBER(C, NumberOfColumns, neo_type::kInt32, 0x58C003F5, 1, 0),
      VELRAK_MEMBER(C, NumberOfBanks, neo_type::kInt32, 0x58C003F6, 1, 7),
  };
  return members;
}

std::int32_t CVELRAKTopoFilePossibility::InitializeInstance(CNeoPersist* object, std::int32_t flag,
                                                            std::int32_t count, const std::uint32_t* tags) {
  // The host's result is dropped, and flag, count and tags have no other use here.
  CTqConfigured::InitializeInstance(object, flag, count, tags);
  auto& self = *static_cast<CVELRAKTopoFilePossibility*>(object);
  // Both ids move from the constructor's 0 to -1, so an initialised topology that sets neither
  // differs from one merely constructed.
  self.TQVDeviceID = -1;
  self.TQVTopologyID = -1;
  WriteEmpty(self.FullName);
  WriteEmpty(self.TopoDisplayName);
  WriteEmpty(self.TopoFileName);
  self.ScanningSupported = 0;
  WriteEmpty(self.SourceChannels);
  WriteEmpty(self.ReservedForRoutingChannels);
  WriteEmpty(self.LoadChannels);
  WriteEmpty(self.AccessoryAdditionalReservedForRoutingChannels);
  WriteEmpty(self.AccessoryDestinationChannel);
  self.WiresPerChannel = 0;
  self.NumberOfRows = 0;
  self.NumberOfColumns = 0;
  // Unlike the row and column counts, this defaults to 1, which a topology writing no bank count
  // keeps.
  self.NumberOfBanks = 1;
  WriteClassGuidPair(object, ID, CTqConfigured::ID);
  return 0;
}

}  // namespace velrak
