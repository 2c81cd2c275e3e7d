// The digital I/O capabilities and digital output channel classes are made here and handed to the
// registration. A digital I/O capabilities class describes its module's ports, as the module's row
// gives them.
#include "modules/module_rows.h"

namespace velrak {

namespace module_layouts {
#define VELRAK_MODULE_LAYOUT(Class, DigitalColumn)  \
  namespace Class##_parts {                         \
    using enum ClassIndex;                          \
    inline constexpr auto kDigital = DigitalColumn; \
  }
#define PXI_MODULE(Class, Display, ProductID, Children, Driver, Accessories, Panels, Properties, \
                   DigitalColumn)                                                                \
  VELRAK_MODULE_LAYOUT(Class, DigitalColumn)
#define MERL_MODULE(Class, Display, ProductID, TypeCode, Flags, Properties, Children, Driver, Client, \
                    Accessories, Panels, DigitalColumn)                                               \
  VELRAK_MODULE_LAYOUT(Class, DigitalColumn)
#include "modules/merl_modules.def"
#include "modules/pxi_modules.def"
#undef MERL_MODULE
#undef PXI_MODULE
#undef VELRAK_MODULE_LAYOUT
}  // namespace module_layouts

namespace digital_rows {
#define DIO_CAPABILITIES(Class, Display, Module)                                                        \
  static_assert(!module_layouts::Module##_parts::kDigital.lines.empty(), #Module " has digital lines"); \
  inline constexpr DigitalIOCapabilitiesRow Class{module_layouts::Module##_parts::kDigital.lines};
#include "modules/digital_io_capabilities.def"
#undef DIO_CAPABILITIES
// Every digital output channel class writes the same values.
inline constexpr DigitalOutputChannelRow kChannel{};
}  // namespace digital_rows

#define DIO_CAPABILITIES(Class, Display, Module) \
  VELRAK_CATALOGUE_CLASS(Class, Display, digital_rows::Class, DigitalIOCapabilities<Class, ClassIndex::Class>)
#include "modules/digital_io_capabilities.def"
#undef DIO_CAPABILITIES

#define DO_PHYSICAL_CHANNEL(Class, Display)                      \
  VELRAK_CATALOGUE_CLASS(Class, Display, digital_rows::kChannel, \
                         DigitalOutputChannel<Class, ClassIndex::Class>)
#include "modules/digital_output_channels.def"
#undef DO_PHYSICAL_CHANNEL

}  // namespace velrak

#define DIO_CAPABILITIES VELRAK_REGISTRATION_ROW
#define VELRAK_FAMILY_TABLE "modules/digital_io_capabilities.def"
#include "base/family_registrations.inc"
#undef DIO_CAPABILITIES
#undef VELRAK_FAMILY_TABLE

#define DO_PHYSICAL_CHANNEL VELRAK_REGISTRATION_ROW
#define VELRAK_FAMILY_TABLE "modules/digital_output_channels.def"
#include "base/family_registrations.inc"
#undef DO_PHYSICAL_CHANNEL
