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

#define DIO_CAPABILITIES(Class, Display, Module)                                                    \
  struct Class final : DigitalIOCapabilities<Class, ClassIndex::Class> {                            \
    static constexpr const char* kDisplayName = Display;                                            \
    static_assert(!module_layouts::Module##_parts::kDigital.lines.empty(), "the module has ports"); \
    static constexpr DigitalIOCapabilitiesRow kRow{module_layouts::Module##_parts::kDigital.lines}; \
  };
#include "modules/digital_io_capabilities.def"
#undef DIO_CAPABILITIES

#define DO_PHYSICAL_CHANNEL(Class, Display)                             \
  struct Class final : DigitalOutputChannel<Class, ClassIndex::Class> { \
    static constexpr const char* kDisplayName = Display;                \
    static constexpr DigitalOutputChannelRow kRow{};                    \
  };
#include "modules/digital_output_channels.def"
#undef DO_PHYSICAL_CHANNEL

}  // namespace velrak

#define DIO_CAPABILITIES VELRAK_REGISTRATION_ROW
#define VELRAK_FAMILY_TABLE "modules/digital_io_capabilities.def"
#define VELRAK_FAMILY_NAME kDigitalIOCapabilities
#include "base/family_registrations.inc"
#undef DIO_CAPABILITIES
#undef VELRAK_FAMILY_TABLE
#undef VELRAK_FAMILY_NAME

#define DO_PHYSICAL_CHANNEL VELRAK_REGISTRATION_ROW
#define VELRAK_FAMILY_TABLE "modules/digital_output_channels.def"
#define VELRAK_FAMILY_NAME kDigitalOutputChannels
#include "base/family_registrations.inc"
#undef DO_PHYSICAL_CHANNEL
