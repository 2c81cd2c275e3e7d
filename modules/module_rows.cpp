#include "modules/module_rows.h"

#include <string>
#include <vector>

#include "base/value_encoding.h"

namespace velrak {

namespace {

template <class Host>
ChildClass HostChild() {
  return {Host::kClassID, &Host::InitializeInstance};
}

ChildClass BusOf(ModuleBus bus) {
  return bus == ModuleBus::kPXI ? HostChild<CZORVINHWDBPXIBus>() : HostChild<CZORVINHWDBMERLBus>();
}

// The driver's kernel file, which every module writes into its driver-capabilities child.
constexpr const char* kDriverFileName = "karvokw.sys";

const std::string kPanelTemplates[] = {"deviceResourceView.pgt", "Meta Routes for KEV.pgt"};

std::string PortChannelName(std::int32_t port) { return "port" + std::to_string(port); }
std::string LineChannelName(std::int32_t port, std::int32_t line) {
  return PortChannelName(port) + "/line" + std::to_string(line);
}

// One port channel per port, each followed by its line channels; their ids in PhysicalChannels.
void WriteDigitalOutputChannels(const SwitchModuleRow& row, const InitializeArguments& call,
                                CZORVINHWDBMeasurementDevice& module) {
  std::size_t channelCount = 0;
  for (std::int32_t lines : row.portLines) channelCount += 1 + static_cast<std::size_t>(lines);
  const ChildClass channelClass = ChildOf(row.channelClass);
  ChildGroup channels(*call.object, call.flag, channelCount);
  for (std::size_t p = 0; p < row.portLines.size(); ++p) {
    const auto port = static_cast<std::int32_t>(p);
    const std::int32_t lines = row.portLines[p];
    auto& portChannel = static_cast<CZORVINBQNDigitalChannel&>(channels.Add(channelClass));
    WriteWideString(portChannel.ChannelName, PortChannelName(port));
    std::vector<std::string> lineNames;
    lineNames.reserve(static_cast<std::size_t>(lines));
    for (std::int32_t line = 0; line < lines; ++line) lineNames.push_back(LineChannelName(port, line));
    WriteNameList(portChannel.LineNames, lineNames);
    portChannel.IsPortChannel = 1;
    for (std::int32_t line = 0; line < lines; ++line) {
      auto& lineChannel = static_cast<CZORVINBQNDigitalChannel&>(channels.Add(channelClass));
      WriteWideString(lineChannel.ChannelName, lineNames[static_cast<std::size_t>(line)]);
      if (port != 0) lineChannel.PortNumber = port;
      if (line != 0) lineChannel.LineNumber = line;
    }
  }
  channels.Store(module.PhysicalChannels);
}

}  // namespace

void WriteSwitchModuleRow(const SwitchModuleRow& row, const InitializeArguments& call) {
  auto& module = *static_cast<CZORVINHWDBMeasurementDevice*>(call.object);
  // Before any test, so that it stands whatever the count.
  module.ProductID = row.productID;

  if (!SkipsGroup(call.count, call.tags, kBusObjectTag)) {
    const auto bus = CreateChild(*call.object, BusOf(row.bus), call.flag);
    AssignReference(module.BusObject, bus->getObject());
  }
  if (!SkipsGroup(call.count, call.tags, kCapabilitiesTag)) {
    ChildGroup capabilities(*call.object, call.flag, row.capabilities.size());
    for (const CapabilityChild& child : row.capabilities) {
      if (child.driverCapabilities) {
        auto& driver = static_cast<CZORVINHWDBWDMCapabilities&>(
            capabilities.Add(HostChild<CZORVINHWDBWDMCapabilities>()));
        WriteWideString(driver.DriverFileName, kDriverFileName);
      } else {
        capabilities.Add(ChildOf(child.index));
      }
    }
    capabilities.Store(module.Capabilities);
  }

  WriteWideString(module.ProductName, row.productName);
  WriteWideString(module.DriverClassName, row.driverClassName);
  if (row.driverClientClassName.written)
    WriteWideString(module.DriverClientClassName, row.driverClientClassName.value);

  if (!row.portLines.empty() && !SkipsGroup(call.count, call.tags, kPhysicalChannelsTag)) {
    WriteDigitalOutputChannels(row, call, module);
  }

  if (row.writesAccessories) {
    const std::vector<std::string> names(row.accessories.begin(), row.accessories.end());
    WriteNameList(module.SupportedAccessories, names);
  }
  if (row.writesPanelTemplates) WriteNameList(module.DevicePanelTemplates, kPanelTemplates);
  WriteIntegerList(module.PropertyIDs, row.propertyIDs);

  if (row.moduleTypeCode.written) {
    auto& merl = static_cast<CZORVINMERLModule&>(module);
    merl.ModuleTypeCode = row.moduleTypeCode.value;
    if ((row.moduleFlags & FlagA) != 0) merl.ModuleFlagA = 1;
    if ((row.moduleFlags & FlagB) != 0) merl.ModuleFlagB = 1;
    if ((row.moduleFlags & FlagC) != 0) merl.ModuleFlagC = 1;
    if ((row.moduleFlags & FlagD) != 0) merl.ModuleFlagD = 1;
  }
}

void WriteDigitalIOCapabilitiesRow(const DigitalIOCapabilitiesRow& row, const InitializeArguments& call) {
  auto& dio = *static_cast<CZORVINHWDBDIOCapabilities*>(call.object);
  for (auto [tag, member] : {std::pair{kTriggeringCapabilitiesATag, &dio.TriggeringCapabilitiesA},
                             std::pair{kTriggeringCapabilitiesBTag, &dio.TriggeringCapabilitiesB}}) {
    if (SkipsGroup(call.count, call.tags, tag)) continue;
    const auto triggering =
        CreateChild(*call.object, HostChild<CZORVINHWDBTriggeringCapabilities>(), call.flag);
    AssignReference(*member, triggering->getObject());
  }
  if (!SkipsGroup(call.count, call.tags, kSubdeviceCapabilitiesTag)) {
    ChildGroup subdevices(*call.object, call.flag, row.portLines.size());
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
  WriteWideString(dio.ChannelExpertClassName, "nKARVU100::nGeneric::tChanARI");
}

void WriteDigitalOutputChannelRow(const DigitalOutputChannelRow&, const InitializeArguments& call) {
  auto& channel = *static_cast<CZORVINBQNDigitalChannel*>(call.object);
  static constexpr std::int32_t kListA[] = {10078};
  static constexpr std::int32_t kListB[] = {0x4D7C95B5};
  WriteIntegerList(channel.DigitalChannelListA, kListA);
  WriteIntegerList(channel.DigitalChannelListB, kListB);
  WriteWideString(channel.DeviceExpertClassName, "nKARVU100::tDigDeviceExpertImpl");
  channel.DigitalChannelFlag = 1;
}

}  // namespace velrak
