// The communicator devices and their capability records are made here and handed to the
// registration.
#include "modules/module_rows.h"

namespace velrak {

namespace communicator_rows {
// Strips the parentheses from a table column. Children arrives as one argument such as (a, b),
// whose commas would otherwise split it; placed after this macro's name it expands to a, b.
#define VELRAK_UNPARENTHESISE(...) __VA_ARGS__
// The namespace per device keeps the kCapabilities arrays apart and confines the bare ClassIndex
// names to the table's own columns. Children must name at least one child, since an array without
// a stated size cannot be initialised from an empty list.
#define COMMUNICATOR_DEVICE(Class, Parent, Display, ProductID, Bus, Children, Driver, Initializer, Client) \
  namespace Class##_parts {                                                                                \
    using enum ClassIndex;                                                                                 \
    inline constexpr CapabilityChild kCapabilities[] = {VELRAK_UNPARENTHESISE Children};                   \
  }                                                                                                        \
  inline constexpr CommunicatorDeviceRow Class{                                                            \
      BusClass::Bus, ProductID, Class##_parts::kCapabilities, Display, Driver, Initializer, Client};
// Only the product ID and name are held, because InitializePciDevice runs the parent's initialiser
// for the remaining values.
#define PCI_DEVICE(Class, Parent, Display, ProductID) inline constexpr PciDeviceRow Class{ProductID, Display};
#include "modules/communicator_devices.def"
#undef PCI_DEVICE
#undef COMMUNICATOR_DEVICE
#undef VELRAK_UNPARENTHESISE

// Values is an expression from the table, evaluated inside communicator_rows.
#define MERL_CAPABILITIES(Class, Display, Values) inline constexpr MERLCapabilitiesRow Class = Values;
// The row is empty, yet it must exist: the class macro below names a row for each class.
#define TEDS_CAPABILITIES(Class, Display) inline constexpr TEDSCapabilitiesRow Class{};
#include "modules/communicator_records.def"
#undef TEDS_CAPABILITIES
#undef MERL_CAPABILITIES
}  // namespace communicator_rows

// The records stand before the devices that make them, as the PXI device stands before the PCI
// device that derives from it.
#define MERL_CAPABILITIES(Class, Display, Values)                  \
  VELRAK_CATALOGUE_CLASS(Class, Display, communicator_rows::Class, \
                         MERLCapabilitiesRecord<Class, ClassIndex::Class>)
#define TEDS_CAPABILITIES(Class, Display)                          \
  VELRAK_CATALOGUE_CLASS(Class, Display, communicator_rows::Class, \
                         TEDSCapabilitiesRecord<Class, ClassIndex::Class>)
#include "modules/communicator_records.def"
#undef TEDS_CAPABILITIES
#undef MERL_CAPABILITIES

// The PCI device derives from the PXI device.
#define COMMUNICATOR_DEVICE(Class, Parent, Display, ...)                  \
  VELRAK_CATALOGUE_PARENT_CLASS(Class, Display, communicator_rows::Class, \
                                CommunicatorDevice<Class, Parent, ClassIndex::Class>)
// The product ID falls into the variadic part, as the row made above already holds it.
#define PCI_DEVICE(Class, Parent, Display, ...)                    \
  VELRAK_CATALOGUE_CLASS(Class, Display, communicator_rows::Class, \
                         PciDevice<Class, Parent, ClassIndex::Class>)
#include "modules/communicator_devices.def"
#undef PCI_DEVICE
#undef COMMUNICATOR_DEVICE

}  // namespace velrak

// The same table is read a third time, now for registration. It uses both macro names, so both
// must be defined before the include.
#define COMMUNICATOR_DEVICE VELRAK_REGISTRATION_ROW
#define PCI_DEVICE VELRAK_REGISTRATION_ROW
#define VELRAK_FAMILY_TABLE "modules/communicator_devices.def"
#include "base/family_registrations.inc"
#undef PCI_DEVICE
#undef COMMUNICATOR_DEVICE
#undef VELRAK_FAMILY_TABLE

#define MERL_CAPABILITIES VELRAK_REGISTRATION_ROW
#define TEDS_CAPABILITIES VELRAK_REGISTRATION_ROW
// The earlier definition had to be undefined first, since a macro cannot be redefined with
// different text.
#define VELRAK_FAMILY_TABLE "modules/communicator_records.def"
#include "base/family_registrations.inc"
#undef TEDS_CAPABILITIES
#undef MERL_CAPABILITIES
