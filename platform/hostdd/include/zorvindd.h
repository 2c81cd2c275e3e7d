// Hardware-database dictionary (ZORVINDD): the host classes of configured products, measurement
// devices, capabilities, buses, channels and accessories.
#pragma once

#include "tqvdd.h"

#if defined(_WIN32)
#if defined(ZORVINDD_BUILD)
// A switch of its own, apart from TQVDD_BUILD, lets this library export its classes while it still
// imports CTqConfigured.
#define ZORVINDD_API __declspec(dllexport)
#else
#define ZORVINDD_API __declspec(dllimport)
#endif
#else
#define ZORVINDD_API __attribute__((visibility("default")))
#endif

// Classes whose ids the host keeps to itself have small ids that no dictionary class can carry.

class ZORVINDD_API CZORVINHWDBConfiguredProduct : public CTqConfigured {
  // The last argument repeats the base's id as a plain number, so it must follow the class after
  // the colon: 0x14 is CTqConfigured's id. The macro opens a public section, which is why the
  // fields below are public.
  TQV_HOST_CLASS(CZORVINHWDBConfiguredProduct, 0x15, 0x14)
  std::int32_t ProductID = 0;
  // The swizzler is handed its owning object while that object is still being constructed; the
  // bases are complete by then, but members declared further down are not.
  CNeoIDSwizzler BusObject{this, 0};
  // An ENeoBlob member is described to the database as kList in zorvindd.cpp, so this field stands
  // for a list and not for loose bytes.
  ENeoBlob Capabilities{this, 0};
  ENeoUnicode ProductName{this, 0};
};

class ZORVINDD_API CZORVINHWDBMeasurementDevice : public CZORVINHWDBConfiguredProduct {
  // Ids end up in an int32_t. The largest in this header, 0x7EBD0B76, is below 0x80000000, from
  // where on kClassID would turn negative.
  TQV_HOST_CLASS(CZORVINHWDBMeasurementDevice, 0x60EC0CFC, 0x15)
  ENeoUnicode DriverClassName{this, 0};
  ENeoUnicode DriverInitializerClassName{this, 0};
  ENeoUnicode DriverClientClassName{this, 0};
  std::int32_t MeasurementDeviceFlag = 0;
  ENeoBlob PhysicalChannels{this, 0};
  ENeoBlob SupportedAccessories{this, 0};
  ENeoUnicode PanelProgram{this, 0};
  ENeoBlob PanelTemplates{this, 0};
  ENeoBlob DevicePanelTemplates{this, 0};
  // The tables in zorvindd.cpp find this field by offsetof, so moving it within the class is
  // picked up on rebuild, but code compiled against the old layout must be rebuilt too.
  ENeoBlob PropertyIDs{this, 0};
};

class ZORVINDD_API CZORVINMERLModule : public CZORVINHWDBMeasurementDevice {
  // Three levels below CTqConfigured: 0x489D38EE, then 0x60EC0CFC, 0x15 and 0x14. An object
  // carries the fields of all four classes.
  TQV_HOST_CLASS(CZORVINMERLModule, 0x489D38EE, 0x60EC0CFC)
  std::int32_t ModuleTypeCode = 0;
  std::int32_t ModuleFlagA = 0;
  std::int32_t ModuleFlagB = 0;
  std::int32_t ModuleFlagC = 0;
  std::int32_t ModuleFlagD = 0;
};

class ZORVINDD_API CZORVINHWDBAccessory : public CZORVINHWDBConfiguredProduct {
  TQV_HOST_CLASS(CZORVINHWDBAccessory, 0x7EBD0B76, 0x15)
  ENeoUnicode AccessoryName{this, 0};
  // Separate from the inherited ProductID: an accessory object has both, under different tags.
  std::int32_t AccessoryProductID = 0;
};

class ZORVINDD_API CZORVINHWDBCapabilities : public CTqConfigured {
  TQV_HOST_CLASS(CZORVINHWDBCapabilities, 0x17, 0x14)
};

class ZORVINDD_API CZORVINHighLevelCapabilities : public CZORVINHWDBCapabilities {
  // No fields are added, yet the macro is still needed: without it getClassID() would return the
  // parent's 0x17 and ClassData would be the parent's entry.
  TQV_HOST_CLASS(CZORVINHighLevelCapabilities, 0x491D9938, 0x17)
};

class ZORVINDD_API CZORVINHWDBOfflineDeviceCapabilities : public CZORVINHWDBCapabilities {
  TQV_HOST_CLASS(CZORVINHWDBOfflineDeviceCapabilities, 0x721980FC, 0x17)
  std::int32_t OfflineFlagA = 0;
  std::int32_t OfflineFlagB = 0;
  std::int32_t OfflineCode = 0;
};

class ZORVINDD_API CZORVINHWDBGAVOCapabilities : public CZORVINHWDBCapabilities {
  TQV_HOST_CLASS(CZORVINHWDBGAVOCapabilities, 0x678F8D10, 0x17)
  std::int32_t GAVOCapabilityCode = 0;
};

class ZORVINDD_API CZORVINHWDBDIOCapabilities : public CZORVINHWDBCapabilities {
  TQV_HOST_CLASS(CZORVINHWDBDIOCapabilities, 0x47DACD3E, 0x17)
  CNeoIDSwizzler TriggeringCapabilitiesA{this, 0};
  // Two references of the same type, told apart only by name and tag; swapping them compiles
  // without complaint.
  CNeoIDSwizzler TriggeringCapabilitiesB{this, 0};
  ENeoBlob SubdeviceCapabilities{this, 0};
  ENeoUnicode ChannelExpertClassName{this, 0};
};

class ZORVINDD_API CZORVINMERLCapabilities : public CZORVINHWDBCapabilities {
  TQV_HOST_CLASS(CZORVINMERLCapabilities, 0x5F28BE62, 0x17)
  std::int32_t MERLCapabilityFlag = 0;
  CNeoIDSwizzler CommunicationCapabilitiesA{this, 0};
  CNeoIDSwizzler CommunicationCapabilitiesB{this, 0};
};

class ZORVINDD_API CZORVINTEDSCapabilities : public CZORVINHWDBCapabilities {
  TQV_HOST_CLASS(CZORVINTEDSCapabilities, 0x53E5655E, 0x17)
  std::int32_t TEDSCapabilityFlag = 0;
};

class ZORVINDD_API CZORVINHWDBWDMCapabilities : public CZORVINHWDBCapabilities {
  TQV_HOST_CLASS(CZORVINHWDBWDMCapabilities, 0x6F099D3C, 0x17)
  ENeoUnicode DriverFileName{this, 0};
};

class ZORVINDD_API CZORVINHWDBTriggeringCapabilities : public CZORVINHWDBCapabilities {
  // Adds an identity and no fields, so its objects hold just what CTqConfigured gives them.
  TQV_HOST_CLASS(CZORVINHWDBTriggeringCapabilities, 0x64C5656A, 0x17)
};

class ZORVINDD_API CZORVINBQNDigitalSubdeviceCapabilities : public CZORVINHWDBCapabilities {
  TQV_HOST_CLASS(CZORVINBQNDigitalSubdeviceCapabilities, 0x7390CF72, 0x17)
  std::int32_t PortNumber = 0;
  // Zero until set, like the other integers here; the initializer matters because a plain int32_t
  // would otherwise start with an indeterminate value.
  std::int32_t LineCount = 0;
  std::int32_t SubdeviceFlag = 0;
};

class ZORVINDD_API CZORVINMERLCommunicationCapabilities : public CZORVINHWDBCapabilities {
  TQV_HOST_CLASS(CZORVINMERLCommunicationCapabilities, 0x45269504, 0x17)
  std::int32_t CommunicationSetting1 = 0;
  std::int32_t CommunicationSetting2 = 0;
  std::int32_t CommunicationSetting3 = 0;
  std::int32_t CommunicationSetting4 = 0;
  std::int32_t CommunicationSetting5 = 0;
  std::int32_t CommunicationSetting6 = 0;
  std::int32_t CommunicationSetting7 = 0;
  std::int32_t CommunicationSetting8 = 0;
  std::int32_t CommunicationSetting9 = 0;
  // Numbered names map directly to tags in zorvindd.cpp, where setting 10 ends in 0xAA.
  std::int32_t CommunicationSetting10 = 0;
};

class ZORVINDD_API CZORVINMERLInternalCapabilities : public CZORVINHWDBCapabilities {
  TQV_HOST_CLASS(CZORVINMERLInternalCapabilities, 0x649D5D48, 0x17)
};

class ZORVINDD_API CZORVINBQNDigitalChannel : public CTqConfigured {
  TQV_HOST_CLASS(CZORVINBQNDigitalChannel, 0x76222DC0, 0x14)
  ENeoUnicode ChannelName{this, 0};
  ENeoBlob LineNames{this, 0};
  ENeoBlob DigitalChannelListA{this, 0};
  ENeoBlob DigitalChannelListB{this, 0};
  ENeoUnicode DeviceExpertClassName{this, 0};
  std::int32_t DigitalChannelFlag = 0;
  // Kept as a 32-bit integer although it reads like a yes/no value, because its row says kInt32; a
  // one-byte bool would not match that description.
  std::int32_t IsPortChannel = 0;
  std::int32_t PortNumber = 0;
  std::int32_t LineNumber = 0;
};

class ZORVINDD_API CZORVINHWDBBus : public CTqConfigured {
  TQV_HOST_CLASS(CZORVINHWDBBus, 0x19, 0x14)
  std::int32_t BusFlag = 0;
};

class ZORVINDD_API CZORVINHWDBPXIBus : public CZORVINHWDBBus {
  // The bus kinds without settings differ from CZORVINHWDBBus by class id and GUID alone; BusFlag
  // is inherited.
  TQV_HOST_CLASS(CZORVINHWDBPXIBus, 0x501E0488, 0x19)
};

class ZORVINDD_API CZORVINHWDBMERLBus : public CZORVINHWDBBus {
  TQV_HOST_CLASS(CZORVINHWDBMERLBus, 0x743A3F40, 0x19)
};

class ZORVINDD_API CZORVINHWDBPCIBus : public CZORVINHWDBBus {
  TQV_HOST_CLASS(CZORVINHWDBPCIBus, 0x4247C858, 0x19)
};

class ZORVINDD_API CZORVINHWDBUSBBus : public CZORVINHWDBBus {
  TQV_HOST_CLASS(CZORVINHWDBUSBBus, 0x704DF6D8, 0x19)
  std::int32_t USBBusSetting1 = 0;
  // Integers and lists are mixed in this class, so the number in a name does not tell the type;
  // settings 1, 3, 11 and 12 are the integers.
  ENeoBlob USBBusSetting2{this, 0};
  std::int32_t USBBusSetting3 = 0;
  ENeoBlob USBBusSetting4{this, 0};
  ENeoBlob USBBusSetting5{this, 0};
  ENeoBlob USBBusSetting6{this, 0};
  ENeoBlob USBBusSetting7{this, 0};
  ENeoBlob USBBusSetting8{this, 0};
  ENeoBlob USBBusSetting9{this, 0};
  ENeoBlob USBBusSetting10{this, 0};
  std::int32_t USBBusSetting11 = 0;
  std::int32_t USBBusSetting12 = 0;
};
