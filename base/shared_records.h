// The six shared capability records: small records with fixed values and no children, which
// modules and communicator devices create as capability children, each its own objects. One
// template initialises them all from one table of the values each record stores.
#pragma once

#include <algorithm>

#include "base/instance_protocol.h"
#include "base/persistent_class.h"
#include "zorvindd.h"

namespace velrak {

// The host parent's values, the record's stores from the table below, the class GUID pair; no
// children, and count and tags only pass on.
template <class Self, class HostParent, ClassIndex Index, class OwnMembers = NoOwnMembers>
class SharedRecord : public PersistentClass<Self, HostParent, Index, OwnMembers> {
 public:
  static std::int32_t InitializeInstance(CNeoPersist* object, std::int32_t flag, std::int32_t count,
                                         const std::uint32_t* tags);
};

struct SupportsDigitalFilteringMembers {
  static std::span<const MemberSpec> List();
};
struct AutoConnectABMembers {
  static std::span<const MemberSpec> List();
};

class CVELRAKSupportsDigitalFiltering
    : public SharedRecord<CVELRAKSupportsDigitalFiltering, CZORVINHighLevelCapabilities,
                          ClassIndex::CVELRAKSupportsDigitalFiltering, SupportsDigitalFilteringMembers> {
 public:
  static constexpr const char* kDisplayName = "Supports Digital Filtering";
  std::int32_t SupportsDigitalFiltering = 0;
};

class CVELRAKAutoConnectAB : public SharedRecord<CVELRAKAutoConnectAB, CZORVINHighLevelCapabilities,
                                                 ClassIndex::CVELRAKAutoConnectAB, AutoConnectABMembers> {
 public:
  static constexpr const char* kDisplayName = "AutoConnectAB";
  std::int32_t autoConnectAnalogBusWhenScanning = 0;
};

class CVELRAKSupportsPXIGAVOCapabilities
    : public SharedRecord<CVELRAKSupportsPXIGAVOCapabilities, CZORVINHWDBGAVOCapabilities,
                          ClassIndex::CVELRAKSupportsPXIGAVOCapabilities> {
 public:
  static constexpr const char* kDisplayName = "Supports PXI GAVO Capabilities";
};

class CVELRAKSwitchHWDBOfflineDeviceCapabilities
    : public SharedRecord<CVELRAKSwitchHWDBOfflineDeviceCapabilities, CZORVINHWDBOfflineDeviceCapabilities,
                          ClassIndex::CVELRAKSwitchHWDBOfflineDeviceCapabilities> {
 public:
  static constexpr const char* kDisplayName = "Switch HWDB Offline Device Capabilities";
};

class CVELRAKMERLSwitchHWDBOfflineDeviceCapabilities
    : public SharedRecord<CVELRAKMERLSwitchHWDBOfflineDeviceCapabilities,
                          CZORVINHWDBOfflineDeviceCapabilities,
                          ClassIndex::CVELRAKMERLSwitchHWDBOfflineDeviceCapabilities> {
 public:
  static constexpr const char* kDisplayName = "MERL Switch HWDB Offline Device Capabilities";
};

class CVELRAKSwitchCommunicatorHWDBOfflineDeviceCapabilities
    : public SharedRecord<CVELRAKSwitchCommunicatorHWDBOfflineDeviceCapabilities,
                          CZORVINHWDBOfflineDeviceCapabilities,
                          ClassIndex::CVELRAKSwitchCommunicatorHWDBOfflineDeviceCapabilities> {
 public:
  static constexpr const char* kDisplayName = "Switch Communicator HWDB Offline Device Capabilities";
};

// One plain 32-bit store of a record, into its own member or into one of its host base.
struct RecordValue {
  ClassIndex record;
  std::int32_t CTqConfigured::*member;
  std::int32_t value;
};

template <class Holder>
constexpr std::int32_t CTqConfigured::*Member(std::int32_t Holder::*member) {
  return static_cast<std::int32_t CTqConfigured::*>(member);
}

namespace shared_record_values {
using R = ClassIndex;
using DigitalFiltering = CVELRAKSupportsDigitalFiltering;
using AutoConnect = CVELRAKAutoConnectAB;
using GAVO = CZORVINHWDBGAVOCapabilities;
using Offline = CZORVINHWDBOfflineDeviceCapabilities;

// What each record stores; a member a record does not store keeps the host base's value.
// clang-format off
inline constexpr RecordValue kTable[] = {
    // record                                                   member                                                  value
    {R::CVELRAKSupportsDigitalFiltering,                        Member(&DigitalFiltering::SupportsDigitalFiltering),    1},
    {R::CVELRAKAutoConnectAB,                                   Member(&AutoConnect::autoConnectAnalogBusWhenScanning), 1},
    {R::CVELRAKSupportsPXIGAVOCapabilities,                     Member(&GAVO::GAVOCapabilityCode),                      2},
    {R::CVELRAKSwitchHWDBOfflineDeviceCapabilities,             Member(&Offline::OfflineFlagA),                         1},
    {R::CVELRAKSwitchHWDBOfflineDeviceCapabilities,             Member(&Offline::OfflineFlagB),                         1},
    {R::CVELRAKSwitchHWDBOfflineDeviceCapabilities,             Member(&Offline::OfflineCode),                          9},
    // The MERL record leaves OfflineFlagA to the host.
    {R::CVELRAKMERLSwitchHWDBOfflineDeviceCapabilities,         Member(&Offline::OfflineFlagB),                         0},
    {R::CVELRAKMERLSwitchHWDBOfflineDeviceCapabilities,         Member(&Offline::OfflineCode),                          9},
    {R::CVELRAKSwitchCommunicatorHWDBOfflineDeviceCapabilities, Member(&Offline::OfflineFlagA),                         1},
    {R::CVELRAKSwitchCommunicatorHWDBOfflineDeviceCapabilities, Member(&Offline::OfflineFlagB),                         1},
    {R::CVELRAKSwitchCommunicatorHWDBOfflineDeviceCapabilities, Member(&Offline::OfflineCode),                          9},
};
// clang-format on
}  // namespace shared_record_values

template <class Self, class HostParent, ClassIndex Index, class OwnMembers>
std::int32_t SharedRecord<Self, HostParent, Index, OwnMembers>::InitializeInstance(
    CNeoPersist* object, std::int32_t flag, std::int32_t count, const std::uint32_t* tags) {
  static_assert(std::ranges::any_of(shared_record_values::kTable,
                                    [](const RecordValue& v) { return v.record == Index; }),
                "every shared record stores values");
  HostParent::InitializeInstance(object, flag, count, tags);
  auto& self = *static_cast<CTqConfigured*>(static_cast<Self*>(object));
  for (const RecordValue& store : shared_record_values::kTable) {
    if (store.record == Index) self.*store.member = store.value;
  }
  WriteClassGuidPair(object, Self::ID, HostParent::ID);
  return 0;
}

}  // namespace velrak
