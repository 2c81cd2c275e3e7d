/*
 * Describes the hardware-database classes to the host: which members each one stores, where they
 * sit in the object, and under which tag and name. A class with fields of its own first gets a
 * Members table, then TQV_DEFINE_HOST_CLASS ties it to its parent and GUID; a class without fields
 * has only the second step. A table holds just the class's own members, so the full set for an
 * object is gathered along its parents up to CTqConfigured. The object at the end adds all the
 * classes, bases before derived ones, when the library's static initialisers run.
 */
#include "zorvindd.h"

#include "host_class_impl.h"

// Offsets of members in classes with virtual operations: well defined for this single-inheritance
// layout, which is all the database relies on.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

template <>
struct hostdd::Members<CZORVINHWDBConfiguredProduct> {
  // A specialization has to stand before the first use that would instantiate the general template
  // for this class, so the table comes ahead of the class definition macro below it.
  static std::span<const HostMember> List() {
    // Static storage is essential: the returned span only points at the array, and a plain local
    // would be gone once the function returned. A row gives type, offset, tag and name, in that
    // order.
    static const HostMember list[] = {
        {neo_type::kInt32, offsetof(CZORVINHWDBConfiguredProduct, ProductID), 0x58C00011, "ProductID"},
        {neo_type::kReference, offsetof(CZORVINHWDBConfiguredProduct, BusObject), 0x20C00012, "BusObject"},
        {neo_type::kList, offsetof(CZORVINHWDBConfiguredProduct, Capabilities), 0xE2C0C014, "Capabilities"},
        {neo_type::kWideString, offsetof(CZORVINHWDBConfiguredProduct, ProductName), 0xB8C00015,
         "ProductName"},
    };
    // The array turns into a span that takes its length from the array type, 4 here, so adding a
    // row needs no count to be updated.
    return list;
  }
};

// Defines what the header macro only declares, so it must appear in exactly one source file. The
// GUID's first field repeats the class id, 0x15; throughout this file the remaining fields are
// identical, so that first field alone keeps the GUIDs apart.
TQV_DEFINE_HOST_CLASS(CZORVINHWDBConfiguredProduct, CTqConfigured,
                      {0x00000015, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

template <>
struct hostdd::Members<CZORVINHWDBMeasurementDevice> {
  // Only the ten members this class adds are listed. The four of CZORVINHWDBConfiguredProduct and
  // the three of CTqConfigured stay in their own tables, though offsetof still counts from the
  // start of the whole object.
  static std::span<const HostMember> List() {
    // Tags must be taken row by row, not counted up: the last byte runs from 0x20 to 0x23 and then
    // jumps to 0x33. The kList tags also differ in the byte before it, 0xC0, 0x80 or 0x20, so a
    // neighbour's tag is no pattern to copy.
    static const HostMember list[] = {
        {neo_type::kWideString, offsetof(CZORVINHWDBMeasurementDevice, DriverClassName), 0xB8C00020,
         "DriverClassName"},
        {neo_type::kWideString, offsetof(CZORVINHWDBMeasurementDevice, DriverInitializerClassName),
         0xB8C00021, "DriverInitializerClassName"},
        {neo_type::kWideString, offsetof(CZORVINHWDBMeasurementDevice, DriverClientClassName), 0xB8C00022,
         "DriverClientClassName"},
        {neo_type::kInt32, offsetof(CZORVINHWDBMeasurementDevice, MeasurementDeviceFlag), 0x58C00023,
         "MeasurementDeviceFlag"},
        {neo_type::kList, offsetof(CZORVINHWDBMeasurementDevice, PhysicalChannels), 0xE2C0C033,
         "PhysicalChannels"},
        {neo_type::kList, offsetof(CZORVINHWDBMeasurementDevice, SupportedAccessories), 0xE2C08034,
         "SupportedAccessories"},
        {neo_type::kWideString, offsetof(CZORVINHWDBMeasurementDevice, PanelProgram), 0xB8C00035,
         "PanelProgram"},
        {neo_type::kList, offsetof(CZORVINHWDBMeasurementDevice, PanelTemplates), 0xE2C08036,
         "PanelTemplates"},
        {neo_type::kList, offsetof(CZORVINHWDBMeasurementDevice, DevicePanelTemplates), 0xE2C08037,
         "DevicePanelTemplates"},
        {neo_type::kList, offsetof(CZORVINHWDBMeasurementDevice, PropertyIDs), 0xE2C02038, "PropertyIDs"},
    };
    return list;
  }
};

// The parent is named as a type here and as the number 0x15 in the header; both have to point to
// the same class.
TQV_DEFINE_HOST_CLASS(CZORVINHWDBMeasurementDevice, CZORVINHWDBConfiguredProduct,
                      {0x60EC0CFC, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

template <>
struct hostdd::Members<CZORVINMERLModule> {
  static std::span<const HostMember> List() {
    // With these five rows, an object of this class has 22 described members in all: 5 here, 10
    // from the measurement device, 4 from the configured product and 3 from CTqConfigured.
    static const HostMember list[] = {
        {neo_type::kInt32, offsetof(CZORVINMERLModule, ModuleTypeCode), 0x58C00040, "ModuleTypeCode"},
        {neo_type::kInt32, offsetof(CZORVINMERLModule, ModuleFlagA), 0x58C00041, "ModuleFlagA"},
        {neo_type::kInt32, offsetof(CZORVINMERLModule, ModuleFlagB), 0x58C00042, "ModuleFlagB"},
        {neo_type::kInt32, offsetof(CZORVINMERLModule, ModuleFlagC), 0x58C00043, "ModuleFlagC"},
        {neo_type::kInt32, offsetof(CZORVINMERLModule, ModuleFlagD), 0x58C00044, "ModuleFlagD"},
    };
    return list;
  }
};

// Names the direct base, not the root; skipping to CZORVINHWDBConfiguredProduct would leave the
// ten measurement device members out of the chain of parents.
TQV_DEFINE_HOST_CLASS(CZORVINMERLModule, CZORVINHWDBMeasurementDevice,
                      {0x489D38EE, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

template <>
struct hostdd::Members<CZORVINHWDBAccessory> {
  static std::span<const HostMember> List() {
    // AccessoryProductID has tag 0x58C00051, while the inherited ProductID keeps 0x58C00011, so
    // the two numbers in one accessory object do not collide.
    static const HostMember list[] = {
        {neo_type::kWideString, offsetof(CZORVINHWDBAccessory, AccessoryName), 0xB8C00050, "AccessoryName"},
        {neo_type::kInt32, offsetof(CZORVINHWDBAccessory, AccessoryProductID), 0x58C00051,
         "AccessoryProductID"},
    };
    return list;
  }
};

// A sibling of the measurement device and not a child of it: both hang directly below the
// configured product.
TQV_DEFINE_HOST_CLASS(CZORVINHWDBAccessory, CZORVINHWDBConfiguredProduct,
                      {0x7EBD0B76, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

TQV_DEFINE_HOST_CLASS(CZORVINHWDBCapabilities, CTqConfigured,
                      {0x00000017, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

TQV_DEFINE_HOST_CLASS(CZORVINHighLevelCapabilities, CZORVINHWDBCapabilities,
                      {0x491D9938, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

template <>
struct hostdd::Members<CZORVINHWDBOfflineDeviceCapabilities> {
  static std::span<const HostMember> List() {
    // The integer tags go on from one capability class to the next: 0x72 to 0x74 here, 0x75 for
    // GAVOCapabilityCode, 0x76 for DriverFileName. A new row must steer clear of the sibling
    // tables' numbers to keep that run free of repeats.
    static const HostMember list[] = {
        {neo_type::kInt32, offsetof(CZORVINHWDBOfflineDeviceCapabilities, OfflineFlagA), 0x58C00072,
         "OfflineFlagA"},
        {neo_type::kInt32, offsetof(CZORVINHWDBOfflineDeviceCapabilities, OfflineFlagB), 0x58C00073,
         "OfflineFlagB"},
        {neo_type::kInt32, offsetof(CZORVINHWDBOfflineDeviceCapabilities, OfflineCode), 0x58C00074,
         "OfflineCode"},
    };
    return list;
  }
};

TQV_DEFINE_HOST_CLASS(CZORVINHWDBOfflineDeviceCapabilities, CZORVINHWDBCapabilities,
                      {0x721980FC, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

template <>
struct hostdd::Members<CZORVINHWDBGAVOCapabilities> {
  static std::span<const HostMember> List() {
    // A single row still goes through an array, so the caller gets a span of length 1 in the same
    // form as from the longer tables.
    static const HostMember list[] = {
        {neo_type::kInt32, offsetof(CZORVINHWDBGAVOCapabilities, GAVOCapabilityCode), 0x58C00075,
         "GAVOCapabilityCode"},
    };
    return list;
  }
};

TQV_DEFINE_HOST_CLASS(CZORVINHWDBGAVOCapabilities, CZORVINHWDBCapabilities,
                      {0x678F8D10, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

template <>
struct hostdd::Members<CZORVINHWDBDIOCapabilities> {
  static std::span<const HostMember> List() {
    // The type constant has to agree with the field's C++ type: CNeoIDSwizzler goes with
    // kReference, ENeoBlob with kList, ENeoUnicode with kWideString and int32_t with kInt32. The
    // compiler cannot notice a mismatch, since offsetof accepts a member of whatever type.
    static const HostMember list[] = {
        {neo_type::kReference, offsetof(CZORVINHWDBDIOCapabilities, TriggeringCapabilitiesA), 0x20C00018,
         "TriggeringCapabilitiesA"},
        {neo_type::kReference, offsetof(CZORVINHWDBDIOCapabilities, TriggeringCapabilitiesB), 0x20C00019,
         "TriggeringCapabilitiesB"},
        {neo_type::kList, offsetof(CZORVINHWDBDIOCapabilities, SubdeviceCapabilities), 0xE2C0C01E,
         "SubdeviceCapabilities"},
        {neo_type::kWideString, offsetof(CZORVINHWDBDIOCapabilities, ChannelExpertClassName), 0xB8C0001F,
         "ChannelExpertClassName"},
    };
    return list;
  }
};

TQV_DEFINE_HOST_CLASS(CZORVINHWDBDIOCapabilities, CZORVINHWDBCapabilities,
                      {0x47DACD3E, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

template <>
struct hostdd::Members<CZORVINMERLCapabilities> {
  static std::span<const HostMember> List() {
    // Tag 0x20C00019 also belongs to TriggeringCapabilitiesB in CZORVINHWDBDIOCapabilities.
    // Neither class derives from the other, so no object holds both members, but a tag alone does
    // not identify a member without its class.
    static const HostMember list[] = {
        {neo_type::kInt32, offsetof(CZORVINMERLCapabilities, MERLCapabilityFlag), 0x58C00070,
         "MERLCapabilityFlag"},
        {neo_type::kReference, offsetof(CZORVINMERLCapabilities, CommunicationCapabilitiesA), 0x20C00019,
         "CommunicationCapabilitiesA"},
        {neo_type::kReference, offsetof(CZORVINMERLCapabilities, CommunicationCapabilitiesB), 0x20C0001A,
         "CommunicationCapabilitiesB"},
    };
    return list;
  }
};

// The communication settings are not part of this class; it holds references to them, and
// CZORVINMERLCommunicationCapabilities is defined as a class of its own further down.
TQV_DEFINE_HOST_CLASS(CZORVINMERLCapabilities, CZORVINHWDBCapabilities,
                      {0x5F28BE62, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

template <>
struct hostdd::Members<CZORVINTEDSCapabilities> {
  static std::span<const HostMember> List() {
    // Its tag ending, 0x71, lies between MERLCapabilityFlag at 0x70 and OfflineFlagA at 0x72,
    // which are in other classes.
    static const HostMember list[] = {
        {neo_type::kInt32, offsetof(CZORVINTEDSCapabilities, TEDSCapabilityFlag), 0x58C00071,
         "TEDSCapabilityFlag"},
    };
    return list;
  }
};

TQV_DEFINE_HOST_CLASS(CZORVINTEDSCapabilities, CZORVINHWDBCapabilities,
                      {0x53E5655E, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

template <>
struct hostdd::Members<CZORVINHWDBWDMCapabilities> {
  static std::span<const HostMember> List() {
    // Text members have tags starting with 0xB8C0, integers 0x58C0, references 0x20C0 and lists
    // 0xE2C0; a field that changes its type therefore needs a new tag as well as a new type
    // constant.
    static const HostMember list[] = {
        {neo_type::kWideString, offsetof(CZORVINHWDBWDMCapabilities, DriverFileName), 0xB8C00076,
         "DriverFileName"},
    };
    return list;
  }
};

TQV_DEFINE_HOST_CLASS(CZORVINHWDBWDMCapabilities, CZORVINHWDBCapabilities,
                      {0x6F099D3C, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

TQV_DEFINE_HOST_CLASS(CZORVINHWDBTriggeringCapabilities, CZORVINHWDBCapabilities,
                      {0x64C5656A, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

template <>
struct hostdd::Members<CZORVINBQNDigitalSubdeviceCapabilities> {
  static std::span<const HostMember> List() {
    // PortNumber exists in CZORVINBQNDigitalChannel too, there with tag 0x58C00067. The names may
    // repeat because each offsetof is tied to its own class.
    static const HostMember list[] = {
        {neo_type::kInt32, offsetof(CZORVINBQNDigitalSubdeviceCapabilities, PortNumber), 0x58C00090,
         "PortNumber"},
        {neo_type::kInt32, offsetof(CZORVINBQNDigitalSubdeviceCapabilities, LineCount), 0x58C00091,
         "LineCount"},
        {neo_type::kInt32, offsetof(CZORVINBQNDigitalSubdeviceCapabilities, SubdeviceFlag), 0x58C00092,
         "SubdeviceFlag"},
    };
    return list;
  }
};

TQV_DEFINE_HOST_CLASS(CZORVINBQNDigitalSubdeviceCapabilities, CZORVINHWDBCapabilities,
                      {0x7390CF72, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

template <>
struct hostdd::Members<CZORVINMERLCommunicationCapabilities> {
  static std::span<const HostMember> List() {
    // Setting N has the tag 0x58C000A0 + N, counted in hexadecimal: setting 1 gives A1, setting 9
    // gives A9 and setting 10 gives AA, not B0.
    static const HostMember list[] = {
        {neo_type::kInt32, offsetof(CZORVINMERLCommunicationCapabilities, CommunicationSetting1), 0x58C000A1,
         "CommunicationSetting1"},
        {neo_type::kInt32, offsetof(CZORVINMERLCommunicationCapabilities, CommunicationSetting2), 0x58C000A2,
         "CommunicationSetting2"},
        {neo_type::kInt32, offsetof(CZORVINMERLCommunicationCapabilities, CommunicationSetting3), 0x58C000A3,
         "CommunicationSetting3"},
        {neo_type::kInt32, offsetof(CZORVINMERLCommunicationCapabilities, CommunicationSetting4), 0x58C000A4,
         "CommunicationSetting4"},
        {neo_type::kInt32, offsetof(CZORVINMERLCommunicationCapabilities, CommunicationSetting5), 0x58C000A5,
         "CommunicationSetting5"},
        {neo_type::kInt32, offsetof(CZORVINMERLCommunicationCapabilities, CommunicationSetting6), 0x58C000A6,
         "CommunicationSetting6"},
        {neo_type::kInt32, offsetof(CZORVINMERLCommunicationCapabilities, CommunicationSetting7), 0x58C000A7,
         "CommunicationSetting7"},
        {neo_type::kInt32, offsetof(CZORVINMERLCommunicationCapabilities, CommunicationSetting8), 0x58C000A8,
         "CommunicationSetting8"},
        {neo_type::kInt32, offsetof(CZORVINMERLCommunicationCapabilities, CommunicationSetting9), 0x58C000A9,
         "CommunicationSetting9"},
        {neo_type::kInt32, offsetof(CZORVINMERLCommunicationCapabilities, CommunicationSetting10), 0x58C000AA,
         "CommunicationSetting10"},
    };
    return list;
  }
};

// The parent is the general capabilities class, not CZORVINMERLCapabilities, so none of the MERL
// capability members are inherited.
TQV_DEFINE_HOST_CLASS(CZORVINMERLCommunicationCapabilities, CZORVINHWDBCapabilities,
                      {0x45269504, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

TQV_DEFINE_HOST_CLASS(CZORVINMERLInternalCapabilities, CZORVINHWDBCapabilities,
                      {0x649D5D48, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

template <>
struct hostdd::Members<CZORVINBQNDigitalChannel> {
  static std::span<const HostMember> List() {
    // Nine members, with the last byte running from 0x60 to 0x68 in declaration order. The three
    // lists do not share one form: LineNames has 0x80 in the byte before it, the two
    // DigitalChannelList members 0x20.
    static const HostMember list[] = {
        {neo_type::kWideString, offsetof(CZORVINBQNDigitalChannel, ChannelName), 0xB8C00060, "ChannelName"},
        {neo_type::kList, offsetof(CZORVINBQNDigitalChannel, LineNames), 0xE2C08061, "LineNames"},
        {neo_type::kList, offsetof(CZORVINBQNDigitalChannel, DigitalChannelListA), 0xE2C02062,
         "DigitalChannelListA"},
        {neo_type::kList, offsetof(CZORVINBQNDigitalChannel, DigitalChannelListB), 0xE2C02063,
         "DigitalChannelListB"},
        {neo_type::kWideString, offsetof(CZORVINBQNDigitalChannel, DeviceExpertClassName), 0xB8C00064,
         "DeviceExpertClassName"},
        {neo_type::kInt32, offsetof(CZORVINBQNDigitalChannel, DigitalChannelFlag), 0x58C00065,
         "DigitalChannelFlag"},
        {neo_type::kInt32, offsetof(CZORVINBQNDigitalChannel, IsPortChannel), 0x58C00066, "IsPortChannel"},
        {neo_type::kInt32, offsetof(CZORVINBQNDigitalChannel, PortNumber), 0x58C00067, "PortNumber"},
        {neo_type::kInt32, offsetof(CZORVINBQNDigitalChannel, LineNumber), 0x58C00068, "LineNumber"},
    };
    return list;
  }
};

// Derives from CTqConfigured directly, so a channel has no ProductID, BusObject or ProductName; 9
// rows here and 3 from the root make 12 in all.
TQV_DEFINE_HOST_CLASS(CZORVINBQNDigitalChannel, CTqConfigured,
                      {0x76222DC0, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

template <>
struct hostdd::Members<CZORVINHWDBBus> {
  static std::span<const HostMember> List() {
    // This row serves the four bus classes below as well: they inherit BusFlag, and repeating it
    // in their tables would describe the same field twice.
    static const HostMember list[] = {
        {neo_type::kInt32, offsetof(CZORVINHWDBBus, BusFlag), 0x58C00077, "BusFlag"},
    };
    return list;
  }
};

TQV_DEFINE_HOST_CLASS(CZORVINHWDBBus, CTqConfigured,
                      {0x00000019, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

TQV_DEFINE_HOST_CLASS(CZORVINHWDBPXIBus, CZORVINHWDBBus,
                      {0x501E0488, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

TQV_DEFINE_HOST_CLASS(CZORVINHWDBMERLBus, CZORVINHWDBBus,
                      {0x743A3F40, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

TQV_DEFINE_HOST_CLASS(CZORVINHWDBPCIBus, CZORVINHWDBBus,
                      {0x4247C858, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

template <>
struct hostdd::Members<CZORVINHWDBUSBBus> {
  static std::span<const HostMember> List() {
    // Setting N ends in 0x7F + N: setting 1 gives 0x80 and setting 12 gives 0x8B. The upper part
    // still depends on the type, so setting 2, a list, is 0xE2C02081 while setting 3, an integer,
    // is 0x58C00082.
    static const HostMember list[] = {
        {neo_type::kInt32, offsetof(CZORVINHWDBUSBBus, USBBusSetting1), 0x58C00080, "USBBusSetting1"},
        {neo_type::kList, offsetof(CZORVINHWDBUSBBus, USBBusSetting2), 0xE2C02081, "USBBusSetting2"},
        {neo_type::kInt32, offsetof(CZORVINHWDBUSBBus, USBBusSetting3), 0x58C00082, "USBBusSetting3"},
        {neo_type::kList, offsetof(CZORVINHWDBUSBBus, USBBusSetting4), 0xE2C02083, "USBBusSetting4"},
        {neo_type::kList, offsetof(CZORVINHWDBUSBBus, USBBusSetting5), 0xE2C02084, "USBBusSetting5"},
        {neo_type::kList, offsetof(CZORVINHWDBUSBBus, USBBusSetting6), 0xE2C02085, "USBBusSetting6"},
        {neo_type::kList, offsetof(CZORVINHWDBUSBBus, USBBusSetting7), 0xE2C02086, "USBBusSetting7"},
        {neo_type::kList, offsetof(CZORVINHWDBUSBBus, USBBusSetting8), 0xE2C02087, "USBBusSetting8"},
        {neo_type::kList, offsetof(CZORVINHWDBUSBBus, USBBusSetting9), 0xE2C02088, "USBBusSetting9"},
        {neo_type::kList, offsetof(CZORVINHWDBUSBBus, USBBusSetting10), 0xE2C02089, "USBBusSetting10"},
        {neo_type::kInt32, offsetof(CZORVINHWDBUSBBus, USBBusSetting11), 0x58C0008A, "USBBusSetting11"},
        {neo_type::kInt32, offsetof(CZORVINHWDBUSBBus, USBBusSetting12), 0x58C0008B, "USBBusSetting12"},
    };
    return list;
  }
};

// With 12 settings, the inherited BusFlag and the three GUIDs of CTqConfigured, a USB bus object
// has 16 described members.
TQV_DEFINE_HOST_CLASS(CZORVINHWDBUSBBus, CZORVINHWDBBus,
                      {0x704DF6D8, 0x7A11, 0x3D00, {0x9C, 0x4E, 0x5A, 0x4F, 0x52, 0x56, 0x49, 0x4E}})

namespace {
// The unnamed namespace gives the name internal linkage, so tqvdd.cpp can have a gMetaClasses too.
// Within one source file, objects initialised at run time are set up in order of definition, so
// this one, standing last, comes after those above. The lambda is called on the spot because an
// initializer needs a single expression.
hostdd::HostMetaClasses gMetaClasses = [] {
  hostdd::HostMetaClasses metas;
  // CTqConfigured, the parent of this class, is missing from the list because tqvdd.cpp adds it.
  metas.Add<CZORVINHWDBConfiguredProduct>();
  metas.Add<CZORVINHWDBMeasurementDevice>();
  metas.Add<CZORVINMERLModule>();
  metas.Add<CZORVINHWDBAccessory>();
  // Comes ahead of the capability classes that derive from it; a new class belongs after its own
  // base in the same way.
  metas.Add<CZORVINHWDBCapabilities>();
  metas.Add<CZORVINHighLevelCapabilities>();
  metas.Add<CZORVINHWDBOfflineDeviceCapabilities>();
  metas.Add<CZORVINHWDBGAVOCapabilities>();
  metas.Add<CZORVINHWDBDIOCapabilities>();
  metas.Add<CZORVINMERLCapabilities>();
  metas.Add<CZORVINTEDSCapabilities>();
  metas.Add<CZORVINHWDBWDMCapabilities>();
  metas.Add<CZORVINHWDBTriggeringCapabilities>();
  metas.Add<CZORVINBQNDigitalSubdeviceCapabilities>();
  metas.Add<CZORVINMERLCommunicationCapabilities>();
  metas.Add<CZORVINMERLInternalCapabilities>();
  metas.Add<CZORVINBQNDigitalChannel>();
  // The general bus class goes before the four bus kinds, again base first.
  metas.Add<CZORVINHWDBBus>();
  metas.Add<CZORVINHWDBPXIBus>();
  metas.Add<CZORVINHWDBMERLBus>();
  metas.Add<CZORVINHWDBPCIBus>();
  // A class that is declared and defined but has no line here compiles and links all the same, so
  // leaving it out shows up only at run time.
  metas.Add<CZORVINHWDBUSBBus>();
  // Returning a named local requires HostMetaClasses to be movable or copyable, even where the
  // compiler builds the result in place.
  return metas;
}();
}  // namespace
