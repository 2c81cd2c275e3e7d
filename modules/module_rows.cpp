/*
 * Fills switch modules, digital channels, communicator devices and their capability records from
 * constant rows. The device writers share one path: product ID, bus child, capability children,
 * then names and lists. The caller's count and tags decide which child groups are made, while the
 * object's own plain values do not depend on them. Each child is created, given its values and
 * only then linked to its owner. The PCI device first runs its parent's initialiser with the bus
 * held back, then makes a bus of its own.
 */
#include "modules/module_rows.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/value_encoding.h"

namespace velrak {

namespace {

// Pairs a host class's ID with its static InitializeInstance, which is what creating a child of
// that class takes. The library's own classes go through ChildOf and their ClassIndex instead.
template <class Host>
ChildClass HostChild() {
  return {Host::kClassID, &Host::InitializeInstance};
}

// USB leaves the switch for the final return, which gives the function a result on every path.
ChildClass BusOf(BusClass bus) {
  switch (bus) {
    case BusClass::kPXI:
      return HostChild<CZORVINHWDBPXIBus>();
    case BusClass::kMERL:
      return HostChild<CZORVINHWDBMERLBus>();
    case BusClass::kPCI:
      return HostChild<CZORVINHWDBPCIBus>();
    case BusClass::kUSB:
      break;
  }
  return HostChild<CZORVINHWDBUSBBus>();
}

// The driver's kernel file, which every module writes into its driver-capabilities child.
constexpr char16_t kDriverFileName[] = u"karvokw.sys";

// A row cannot choose among these: its writesPanelTemplates flag stores both names or leaves the
// member alone.
constexpr const char* kPanelTemplates[] = {"deviceResourceView.pgt", "Meta Routes for KEV.pgt"};

// "port" and the number: the name of a port channel, and the start of its lines' names.
std::string PortChannelName(std::int32_t port) { return "port" + std::to_string(port); }

// The names of a port's line channels ("port0/line0", ...) as the stored bytes of a name list: each
// name in UTF-16 with its own NUL, one after the other, so that each name's bytes are also the
// stored bytes of that line channel's ChannelName.
struct LineNames {
  // For port 0 with two lines, "port0/line0" is 11 characters plus a NUL, so 24 bytes; both names
  // take 48 bytes and starts is {0, 24, 48}.
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> starts;  // where each name begins, then the end
};
// Works in two passes: the first measures the names and records where they begin, the second fills
// a buffer sized once. Both must agree on every name's length, because the second writes through a
// bare pointer with no bounds test.
LineNames LineNamesOf(std::int32_t port, std::int32_t lines) {
  const std::string prefix = PortChannelName(port) + "/line";
  LineNames names;
  names.starts.reserve(static_cast<std::size_t>(lines) + 1);
  std::size_t bytes = 0;
  for (std::int32_t line = 0; line < lines; ++line) {
    names.starts.push_back(bytes);
    bytes += (prefix.size() + std::to_string(line).size() + 1) * 2;
  }
  // The closing entry lets the last name be sliced like the others. With no lines, starts is just
  // {0} and bytes is empty.
  names.starts.push_back(bytes);
  names.bytes.resize(bytes);
  std::uint8_t* out = names.bytes.data();
  for (std::int32_t line = 0; line < lines; ++line) {
    // A 32-bit integer needs at most 11 characters with its sign, so the conversion cannot run out
    // of room and its error is ignored.
    char digits[12];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, line);
    (void)error;
    // The names are plain ASCII, so each character is its own low byte followed by a zero high
    // byte.
    const auto put = [&out](char c) {
      *out++ = static_cast<std::uint8_t>(c);
      *out++ = 0;
    };
    for (char c : prefix) put(c);
    // to_chars writes no NUL, so the digits end at the pointer it returned.
    for (const char* c = digits; c != end; ++c) put(*c);
    *out++ = 0;
    *out++ = 0;
  }
  return names;
}

// One port channel per port, each followed by its line channels; their ids in PhysicalChannels.
void WriteDigitalOutputChannels(const SwitchModuleRow& row, const InitializeArguments& call,
                                CZORVINHWDBMeasurementDevice& module) {
  // Counts one channel for each port plus its lines: ports of 8 and 8 lines make 18. Line counts
  // must not be negative, as the conversion to an unsigned size would make them huge.
  std::size_t channelCount = 0;
  for (std::int32_t lines : row.portLines) channelCount += 1 + static_cast<std::size_t>(lines);
  const ChildClass channelClass = ChildOf(row.channelClass);
  ChildGroup channels(*call.object, call.flag, channelCount);
  for (std::size_t p = 0; p < row.portLines.size(); ++p) {
    const auto port = static_cast<std::int32_t>(p);
    const std::int32_t lines = row.portLines[p];
    // The cast relies on row.channelClass naming a class that derives from
    // CZORVINBQNDigitalChannel; nothing tests it here.
    auto& portChannel = static_cast<CZORVINBQNDigitalChannel&>(channels.Add(channelClass));
    WriteWideString(portChannel.ChannelName, PortChannelName(port));
    // Built once per port and used twice: whole for the port's LineNames, and in slices for its
    // line channels.
    const LineNames names = LineNamesOf(port, lines);
    WriteStoredBytes(portChannel.LineNames, names.bytes);
    portChannel.IsPortChannel = 1;
    for (std::int32_t line = 0; line < lines; ++line) {
      auto& lineChannel = static_cast<CZORVINBQNDigitalChannel&>(channels.Add(channelClass));
      const std::size_t start = names.starts[static_cast<std::size_t>(line)];
      const std::size_t end = names.starts[static_cast<std::size_t>(line) + 1];
      WriteStoredBytes(lineChannel.ChannelName,
                       std::span<const std::uint8_t>(names.bytes).subspan(start, end - start));
      if (port != 0) lineChannel.PortNumber = port;
      if (line != 0) lineChannel.LineNumber = line;
    }
  }
  // Comes after the loops, once every channel is in the group.
  channels.Store(module.PhysicalChannels);
}

// The bus group: the bus made, given the device's values where it has any, linked through
// BusObject and released at once.
template <class Override>
void WriteBusGroup(const InitializeArguments& call, BusClass bus, CZORVINHWDBConfiguredProduct& product,
                   Override override) {
  // When the bus is skipped, BusObject stays as it was and the override does not run.
  if (SkipsGroup(call.count, call.tags, kBusObjectTag)) return;
  CNeoSwizzler child;
  CreateChild(*call.object, BusOf(bus), call.flag, child);
  // Must follow CreateChild: the override needs the finished bus, and its values have to stand
  // over those from the bus's initialisation.
  override(*child.getObject());
  AssignReference(product.BusObject, child.getObject());
}

// The capability group: the children in their order, the driver capabilities given the driver's
// file name before their id is read, then Capabilities.
void WriteCapabilityGroup(const InitializeArguments& call, std::span<const CapabilityChild> children,
                          CZORVINHWDBConfiguredProduct& product) {
  if (SkipsGroup(call.count, call.tags, kCapabilitiesTag)) return;
  ChildGroup capabilities(*call.object, call.flag, children.size());
  // The order of the row is the order of the group, so moving a child in a table moves it in
  // Capabilities.
  for (const CapabilityChild& child : children) {
    switch (child.host) {
      // Only this case reads child.index; the host classes are fixed by the case itself.
      case CapabilityChild::Host::kNone:
        capabilities.Add(ChildOf(child.index));
        break;
      case CapabilityChild::Host::kDriverCapabilities: {
        auto& driver = static_cast<CZORVINHWDBWDMCapabilities&>(
            capabilities.Add(HostChild<CZORVINHWDBWDMCapabilities>()));
        WriteWideString(driver.DriverFileName, kDriverFileName);
        break;
      }
      case CapabilityChild::Host::kMERLInternalCapabilities:
        capabilities.Add(HostChild<CZORVINMERLInternalCapabilities>());
        break;
    }
  }
  capabilities.Store(product.Capabilities);
}

}  // namespace

void WriteSwitchModuleRow(const SwitchModuleRow& row, const InitializeArguments& call) {
  auto& module = *static_cast<CZORVINHWDBMeasurementDevice*>(call.object);
  // Before any test, so that it stands whatever the count.
  module.ProductID = row.productID;

  // The empty override leaves a module's bus with the values it was initialised with, unlike a
  // communicator's bus.
  WriteBusGroup(call, row.bus, module, [](CNeoPersist&) {});
  WriteCapabilityGroup(call, row.capabilities, module);

  WriteWideString(module.ProductName, row.productName);
  WriteWideString(module.DriverClassName, row.driverClassName);
  if (row.driverClientClassName.written)
    WriteWideString(module.DriverClientClassName, row.driverClientClassName.value);

  // A module without ports does not touch PhysicalChannels, whatever the tags; one with ports can
  // still have the group skipped by the caller.
  if (!row.portLines.empty() && !SkipsGroup(call.count, call.tags, kPhysicalChannelsTag)) {
    WriteDigitalOutputChannels(row, call, module);
  }

  // A separate flag, because an empty list that is written differs from a list that is left alone.
  if (row.writesAccessories) WriteNameList(module.SupportedAccessories, row.accessories);
  if (row.writesPanelTemplates) WriteNameList(module.DevicePanelTemplates, kPanelTemplates);
  WriteIntegerList(module.PropertyIDs, row.propertyIDs);

  // A written type code marks the row of a MERL module, and only then may the object be treated as
  // CZORVINMERLModule. Giving a type code to another kind of module would write to members it does
  // not have.
  if (row.moduleTypeCode.written) {
    auto& merl = static_cast<CZORVINMERLModule&>(module);
    merl.ModuleTypeCode = row.moduleTypeCode.value;
    // A clear bit stores nothing, not a zero. With FlagA and FlagC set, ModuleFlagA and
    // ModuleFlagC become 1 and the other two keep their values.
    if ((row.moduleFlags & FlagA) != 0) merl.ModuleFlagA = 1;
    if ((row.moduleFlags & FlagB) != 0) merl.ModuleFlagB = 1;
    if ((row.moduleFlags & FlagC) != 0) merl.ModuleFlagC = 1;
    if ((row.moduleFlags & FlagD) != 0) merl.ModuleFlagD = 1;
  }
}

void WriteDigitalIOCapabilitiesRow(const DigitalIOCapabilitiesRow& row, const InitializeArguments& call) {
  auto& dio = *static_cast<CZORVINHWDBDIOCapabilities*>(call.object);
  // Each tag travels with the member it governs, so the two triggering children are decided
  // separately: a caller that skips A still gets B.
  for (auto [tag, member] : {std::pair{kTriggeringCapabilitiesATag, &dio.TriggeringCapabilitiesA},
                             std::pair{kTriggeringCapabilitiesBTag, &dio.TriggeringCapabilitiesB}}) {
    if (SkipsGroup(call.count, call.tags, tag)) continue;
    CNeoSwizzler triggering;
    CreateChild(*call.object, HostChild<CZORVINHWDBTriggeringCapabilities>(), call.flag, triggering);
    AssignReference(*member, triggering.getObject());
  }
  if (!SkipsGroup(call.count, call.tags, kSubdeviceCapabilitiesTag)) {
    ChildGroup subdevices(*call.object, call.flag, row.portLines.size());
    // Makes one subdevice per port, in port order. Lines of {8, 4} give a first subdevice with
    // LineCount 8 and its PortNumber left alone, then one with PortNumber 1 and LineCount 4.
    for (std::size_t p = 0; p < row.portLines.size(); ++p) {
      auto& subdevice = static_cast<CZORVINBQNDigitalSubdeviceCapabilities&>(
          subdevices.Add(HostChild<CZORVINBQNDigitalSubdeviceCapabilities>()));
      if (p != 0) subdevice.PortNumber = static_cast<std::int32_t>(p);
      subdevice.LineCount = row.portLines[p];
      subdevice.SubdeviceFlag = 1;
    }
    subdevices.Store(dio.SubdeviceCapabilities);
  }
  // Whatever the count and tags.
  WriteWideString(dio.ChannelExpertClassName, u"nKARVU100::nGeneric::tChanARI");
}

// The row is unnamed because it carries nothing to read: every class using this writer gets the
// same constants.
void WriteDigitalOutputChannelRow(const DigitalOutputChannelRow&, const InitializeArguments& call) {
  auto& channel = *static_cast<CZORVINBQNDigitalChannel*>(call.object);
  static constexpr std::int32_t kListA[] = {10078};
  static constexpr std::int32_t kListB[] = {0x4D7C95B5};
  WriteIntegerList(channel.DigitalChannelListA, kListA);
  WriteIntegerList(channel.DigitalChannelListB, kListB);
  WriteWideString(channel.DeviceExpertClassName, u"nKARVU100::tDigDeviceExpertImpl");
  channel.DigitalChannelFlag = 1;
}

namespace {

// What a communicator device writes into its bus: the PXI and PCI buses get their flag cleared, the
// USB bus its twelve settings, in order.
constexpr std::int32_t kUSBSetting2[] = {16, 8,  16, 8, 16, 8,  16, 8,  16, 8,  16, 8,  16, 8,  16, 8, 16,
                                         8,  16, 8,  0, 8,  16, 8,  16, 0,  16, 0,  16, 0,  16, 0,  8};
// Settings with a single value are still arrays, because their members are stored as integer
// lists; settings 1, 3, 11 and 12 are plain integers.
constexpr std::int32_t kUSBSetting4[] = {2048};
constexpr std::int32_t kUSBSetting5[] = {0};
constexpr std::int32_t kUSBSetting6[] = {28};
constexpr std::int32_t kUSBSetting7[] = {4, 4096, 1};
constexpr std::int32_t kUSBSetting8[] = {4, 8192, 1};
constexpr std::int32_t kUSBSetting9[] = {0};
constexpr std::int32_t kUSBSetting10[] = {4, 10, 6, 12, 8};

// The bus argument decides the cast, so it must be the kind the child was created as. Both callers
// ensure this by giving WriteBusGroup the same BusClass.
void WriteCommunicatorBus(CNeoPersist& child, BusClass bus) {
  if (bus != BusClass::kUSB) {
    static_cast<CZORVINHWDBBus&>(child).BusFlag = 0;
    return;
  }
  auto& usb = static_cast<CZORVINHWDBUSBBus&>(child);
  usb.USBBusSetting1 = 32;
  WriteIntegerList(usb.USBBusSetting2, kUSBSetting2);
  usb.USBBusSetting3 = 1;
  WriteIntegerList(usb.USBBusSetting4, kUSBSetting4);
  WriteIntegerList(usb.USBBusSetting5, kUSBSetting5);
  WriteIntegerList(usb.USBBusSetting6, kUSBSetting6);
  WriteIntegerList(usb.USBBusSetting7, kUSBSetting7);
  WriteIntegerList(usb.USBBusSetting8, kUSBSetting8);
  WriteIntegerList(usb.USBBusSetting9, kUSBSetting9);
  WriteIntegerList(usb.USBBusSetting10, kUSBSetting10);
  usb.USBBusSetting11 = 255;
  usb.USBBusSetting12 = 1;
}

}  // namespace

void WriteCommunicatorDeviceRow(const CommunicatorDeviceRow& row, const InitializeArguments& call) {
  auto& device = *static_cast<CZORVINHWDBMeasurementDevice*>(call.object);
  device.ProductID = row.productID;
  // Capturing by reference is sound here because WriteBusGroup calls the lambda before it returns
  // and does not keep it.
  WriteBusGroup(call, row.bus, device, [&](CNeoPersist& bus) { WriteCommunicatorBus(bus, row.bus); });
  WriteCapabilityGroup(call, row.capabilities, device);
  WriteWideString(device.ProductName, row.productName);
  WriteWideString(device.DriverClassName, row.driverClassName);
  WriteWideString(device.DriverInitializerClassName, row.driverInitializerClassName);
  WriteWideString(device.DriverClientClassName, row.driverClientClassName);
  device.MeasurementDeviceFlag = 1;
}

// The parent runs first because it stores its own product ID and name, which the steps after it
// replace. It must be given the bus's tag, or it would make a PXI bus that the PCI bus then has to
// displace.
std::int32_t InitializePciDevice(const PciDeviceRow& row, const RowClass& rowClass,
                                 const InitializeArguments& call) {
  // The PXI device's steps without its bus: the bus's tag is added to the caller's tags. A count of
  // -1 skips every group anyway; no count, a negative one or no tags at all is no tags, so the
  // bus's tag stands alone.
  if (call.count == -1) {
    // The -1 is passed on unchanged: turning it into a count of 1 with the bus's tag would skip
    // one group instead of all of them.
    rowClass.parentInitialize(call.object, call.flag, call.count, call.tags);
  } else if (call.count <= 0 || call.tags == nullptr) {
    const std::uint32_t busTag[] = {kBusObjectTag};
    rowClass.parentInitialize(call.object, call.flag, 1, busTag);
  } else {
    // Guards the count + 1 below, which would overflow a signed integer.
    if (call.count == INT32_MAX) throw std::length_error("too many tags to add the bus's tag to");
    // The caller's tags are read-only with no room to append, so they are copied. One tag T with
    // count 1 becomes {T, kBusObjectTag} with count 2; the copy lives until the parent's
    // initialiser returns.
    std::vector<std::uint32_t> tags(call.tags, call.tags + call.count);
    tags.push_back(kBusObjectTag);
    rowClass.parentInitialize(call.object, call.flag, call.count + 1, tags.data());
  }
  auto& device = *static_cast<CZORVINHWDBMeasurementDevice*>(call.object);
  device.ProductID = row.productID;
  // Uses the caller's own count and tags, not the extended list, which would always skip this bus.
  // If the caller itself skips the bus, none is made.
  WriteBusGroup(call, BusClass::kPCI, device,
                [](CNeoPersist& bus) { WriteCommunicatorBus(bus, BusClass::kPCI); });
  WriteWideString(device.ProductName, row.productName);
  // Comes after the parent's initialiser, so that the pair names this class and its parent.
  WriteClassGuidPair(call.object, *rowClass.classGuid, *rowClass.parentClassGuid);
  return 0;
}

void WriteMERLCapabilitiesRow(const MERLCapabilitiesRow& row, const InitializeArguments& call) {
  auto& record = *static_cast<CZORVINMERLCapabilities*>(call.object);
  // Before the tests, so that it stands whatever the count.
  record.MERLCapabilityFlag = 1;
  // As with the triggering children, each tag skips only its own member; both children receive the
  // same settings from the row.
  for (auto [tag, member] : {std::pair{kCommunicationCapabilitiesATag, &record.CommunicationCapabilitiesA},
                             std::pair{kCommunicationCapabilitiesBTag, &record.CommunicationCapabilitiesB}}) {
    if (SkipsGroup(call.count, call.tags, tag)) continue;
    CNeoSwizzler child;
    CreateChild(*call.object, HostChild<CZORVINMERLCommunicationCapabilities>(), call.flag, child);
    auto& communication = static_cast<CZORVINMERLCommunicationCapabilities&>(*child.getObject());
    // Maps positions in the row to members. The numbering has no 4: index 2 is
    // CommunicationSetting3, index 3 is CommunicationSetting5 and index 8 is
    // CommunicationSetting10. The row may hold at most nine settings, since the loop runs to the
    // row's size and not to this array's.
    std::int32_t* const settings[] = {
        &communication.CommunicationSetting1,  &communication.CommunicationSetting2,
        &communication.CommunicationSetting3,  &communication.CommunicationSetting5,
        &communication.CommunicationSetting6,  &communication.CommunicationSetting7,
        &communication.CommunicationSetting8,  &communication.CommunicationSetting9,
        &communication.CommunicationSetting10,
    };
    for (std::size_t i = 0; i < row.settings.size(); ++i) *settings[i] = row.settings[i];
    // Links the child only after its settings are in place.
    AssignReference(*member, child.getObject());
  }
}

// The single flag is the whole content of this record; it has no child groups, so count and tags
// are not consulted.
void WriteTEDSCapabilitiesRow(const TEDSCapabilitiesRow&, const InitializeArguments& call) {
  static_cast<CZORVINTEDSCapabilities*>(call.object)->TEDSCapabilityFlag = 1;
}

}  // namespace velrak
