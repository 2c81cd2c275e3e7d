// How switch modules, their digital I/O capabilities and their digital output channels are
// declared: one row each, in tables that read like the catalogue's, and one writer per family.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/catalogue_row.h"
#include "base/module_roots.h"
#include "zorvindd.h"

namespace velrak {

// Tags of the child groups of a module and of its digital I/O capabilities.
inline constexpr std::uint32_t kBusObjectTag = 0x20C00012;
inline constexpr std::uint32_t kCapabilitiesTag = 0xE2C0C014;
inline constexpr std::uint32_t kPhysicalChannelsTag = 0xE2C0C033;
inline constexpr std::uint32_t kTriggeringCapabilitiesATag = 0x20C00018;
inline constexpr std::uint32_t kTriggeringCapabilitiesBTag = 0x20C00019;
inline constexpr std::uint32_t kSubdeviceCapabilitiesTag = 0xE2C0C01E;
// In the MERL capability records the tag 0x20C00019 names the first communication child, not a
// triggering child: each class tests its own tags.
inline constexpr std::uint32_t kCommunicationCapabilitiesATag = 0x20C00019;
inline constexpr std::uint32_t kCommunicationCapabilitiesBTag = 0x20C0001A;

// The class of this library whose name is `prefix` followed by `suffix`; no such class does not
// compile.
consteval ClassIndex IndexOfClass(std::string_view prefix, std::string_view suffix) {
  for (int i = 0; i < kClassCount; ++i) {
    const std::string_view name = kClassIdentities[i].name;
    if (name.size() == prefix.size() + suffix.size() && name.starts_with(prefix) && name.ends_with(suffix)) {
      return static_cast<ClassIndex>(i);
    }
  }
  throw "no class of that name";
}

// A capability child of a module or communicator device: a class of this library, or one of the
// two host records: the driver capabilities, which always come last and get the driver's file
// name, and the MERL internal capabilities.
struct CapabilityChild {
  enum class Host { kNone, kDriverCapabilities, kMERLInternalCapabilities };
  constexpr CapabilityChild() = default;
  constexpr CapabilityChild(ClassIndex library) : index(library) {}
  constexpr explicit CapabilityChild(Host record) : host(record) {}
  Host host = Host::kNone;
  ClassIndex index{};
};
inline constexpr CapabilityChild DriverCapabilities{CapabilityChild::Host::kDriverCapabilities};
inline constexpr CapabilityChild MERLInternalCapabilities{CapabilityChild::Host::kMERLInternalCapabilities};

// The codes by which the catalogue lists a module's capability children.
enum class PxiChild { B, S, D, G, F, O, W };
enum class MerlChild { B, S, D, A, O, W };

template <class Code, std::size_t N>
consteval std::array<CapabilityChild, N> CapabilityChildren(std::string_view module, const Code (&codes)[N]) {
  std::array<CapabilityChild, N> children{};
  for (std::size_t i = 0; i < N; ++i) {
    const Code code = codes[i];
    if (code == Code::B) {
      children[i] = IndexOfClass(module, "BaseCapabilities");
    } else if (code == Code::S) {
      children[i] = IndexOfClass(module, "ScanningCapabilities");
    } else if (code == Code::D) {
      children[i] = IndexOfClass(module, "DIOCapabilities");
    } else if (code == Code::W) {
      children[i] = DriverCapabilities;
    } else if constexpr (std::is_same_v<Code, PxiChild>) {
      children[i] = code == PxiChild::G   ? ClassIndex::CVELRAKSupportsPXIGAVOCapabilities
                    : code == PxiChild::F ? ClassIndex::CVELRAKSupportsDigitalFiltering
                                          : ClassIndex::CVELRAKSwitchHWDBOfflineDeviceCapabilities;
    } else {
      children[i] = code == MerlChild::A ? ClassIndex::CVELRAKAutoConnectAB
                                         : ClassIndex::CVELRAKMERLSwitchHWDBOfflineDeviceCapabilities;
    }
  }
  if (N == 0 || children[N - 1].host != CapabilityChild::Host::kDriverCapabilities) {
    throw "the driver capabilities come last";
  }
  return children;
}

// A list of names a row writes whole, or does not write at all.
template <std::size_t N>
struct NameSet {
  bool written;
  std::array<const char*, N> names;
};
template <class... Names>
constexpr NameSet<sizeof...(Names)> Accessories(Names... names) {
  return {true, {names...}};
}
constexpr NameSet<0> AccessoriesOf(NotWritten) { return {false, {}}; }
template <std::size_t N>
constexpr NameSet<N> AccessoriesOf(NameSet<N> names) {
  return names;
}

struct PanelTemplatesWritten {};
inline constexpr PanelTemplatesWritten DevicePanelTemplates{};
constexpr bool WritesPanelTemplates(PanelTemplatesWritten) { return true; }
constexpr bool WritesPanelTemplates(NotWritten) { return false; }

// The digital output lines of a module: its channel class and the lines of each port, port 0
// first.
template <std::size_t Ports>
struct DigitalLayout {
  ClassIndex channelClass;
  std::array<std::int32_t, Ports> lines;
};
template <class... Lines>
constexpr DigitalLayout<sizeof...(Lines)> Digital(ClassIndex channelClass, Lines... lines) {
  return {channelClass, {lines...}};
}
inline constexpr DigitalLayout<0> NoDigitalLines{ClassIndex{}, {}};

// The module flags of a MERL module, A to D.
inline constexpr std::uint32_t FlagA = 1, FlagB = 2, FlagC = 4, FlagD = 8;
inline constexpr std::uint32_t NoFlags = 0;
template <class... F>
constexpr std::uint32_t Flags(F... flags) {
  return (flags | ...);
}

// The bus object a module or communicator device makes.
enum class BusClass { kPXI, kMERL, kPCI, kUSB };

struct SwitchModuleRow {
  BusClass bus;
  std::int32_t productID;
  std::span<const CapabilityChild> capabilities;
  const char* productName;
  const char* driverClassName;
  Written<const char*> driverClientClassName;
  ClassIndex channelClass;
  std::span<const std::int32_t> portLines;  // empty: no digital lines
  bool writesAccessories;
  std::span<const char* const> accessories;
  bool writesPanelTemplates;
  std::span<const std::int32_t> propertyIDs;
  Written<std::int32_t> moduleTypeCode;  // MERL modules only, with their flags
  std::uint32_t moduleFlags;
};

// The values and children of a switch module's row.
void WriteSwitchModuleRow(const SwitchModuleRow& row, const InitializeArguments& call);

template <class Self, class Root, ClassIndex Index>
using SwitchModule = CatalogueClass<Self, Root, Index, SwitchModuleRow, &WriteSwitchModuleRow>;

// A module's digital I/O capabilities: the lines of each of its ports.
struct DigitalIOCapabilitiesRow {
  std::span<const std::int32_t> portLines;
};
void WriteDigitalIOCapabilitiesRow(const DigitalIOCapabilitiesRow& row, const InitializeArguments& call);

template <class Self, ClassIndex Index>
using DigitalIOCapabilities = CatalogueClass<Self, CZORVINHWDBDIOCapabilities, Index,
                                             DigitalIOCapabilitiesRow, &WriteDigitalIOCapabilitiesRow>;

// The digital output channel classes all write the same values.
struct DigitalOutputChannelRow {};
void WriteDigitalOutputChannelRow(const DigitalOutputChannelRow& row, const InitializeArguments& call);

template <class Self, ClassIndex Index>
using DigitalOutputChannel = CatalogueClass<Self, CZORVINBQNDigitalChannel, Index, DigitalOutputChannelRow,
                                            &WriteDigitalOutputChannelRow>;

// Communicator devices. The PXI and USB devices build their graphs from their rows; the PCI device
// is the PXI device on another bus.
struct CommunicatorDeviceRow {
  BusClass bus;
  std::int32_t productID;
  std::span<const CapabilityChild> capabilities;
  const char* productName;
  const char* driverClassName;
  const char* driverInitializerClassName;
  const char* driverClientClassName;
};
void WriteCommunicatorDeviceRow(const CommunicatorDeviceRow& row, const InitializeArguments& call);

template <class Self, class Parent, ClassIndex Index>
using CommunicatorDevice =
    CatalogueClass<Self, Parent, Index, CommunicatorDeviceRow, &WriteCommunicatorDeviceRow>;

struct PciDeviceRow {
  std::int32_t productID;
  const char* productName;
};
// The PCI device's InitializeInstance: the PXI device's without its bus, then its own values.
std::int32_t InitializePciDevice(const PciDeviceRow& row, const RowClass& rowClass,
                                 const InitializeArguments& call);

template <class Self, class PxiDevice, ClassIndex Index>
class PciDevice : public PersistentClass<Self, PxiDevice, Index> {
 public:
  static std::int32_t InitializeInstance(CNeoPersist* object, std::int32_t flag, std::int32_t count,
                                         const std::uint32_t* tags) {
    static constexpr RowClass kClass{&PxiDevice::InitializeInstance, &Self::ID, &PxiDevice::ID};
    return InitializePciDevice(Self::kRow, kClass, {object, flag, count, tags});
  }
};

// A MERL capability record: the values it writes into both of its communication children, for
// the settings 1, 2, 3 and 5 to 10 (setting 4 is never written).
struct MERLCapabilitiesRow {
  std::array<std::int32_t, 9> settings;
};
template <class... Values>
constexpr MERLCapabilitiesRow Settings(Values... values) {
  static_assert(sizeof...(Values) == 9, "settings 1, 2, 3 and 5 to 10");
  return {{values...}};
}
void WriteMERLCapabilitiesRow(const MERLCapabilitiesRow& row, const InitializeArguments& call);

template <class Self, ClassIndex Index>
using MERLCapabilitiesRecord =
    CatalogueClass<Self, CZORVINMERLCapabilities, Index, MERLCapabilitiesRow, &WriteMERLCapabilitiesRow>;

struct TEDSCapabilitiesRow {};
void WriteTEDSCapabilitiesRow(const TEDSCapabilitiesRow& row, const InitializeArguments& call);

template <class Self, ClassIndex Index>
using TEDSCapabilitiesRecord =
    CatalogueClass<Self, CZORVINTEDSCapabilities, Index, TEDSCapabilitiesRow, &WriteTEDSCapabilitiesRow>;

}  // namespace velrak
