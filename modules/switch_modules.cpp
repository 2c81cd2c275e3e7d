// The switch modules' classes, PXI and MERL, are made here and handed to the registration.
#include "modules/module_rows.h"
#include "modules/property_ids.h"

namespace velrak {

namespace switch_module_rows {

namespace pxi_drivers {
// Short names for the Driver column. The using-directive in each row's parts namespace makes them
// visible there, and no PxiChild code is called C or A, so in a PXI row both words mean these
// strings.
inline constexpr const char* C = "nKARVO100::tCA2AndCA3DriverLoader";
// In a MERL row this name is hidden: using enum MerlChild declares its own A inside the parts
// namespace, and that is found before a name brought in by a using-directive. A written in a MERL
// Driver column would therefore be a child code and would not compile as a string.
inline constexpr const char* A = "nKARVO100::tPXIA1Driver";
}  // namespace pxi_drivers

// Strips the parentheses from the Children column. A table must wrap that list so its commas do
// not split it into several macro arguments; (B, S, W) arrives as one argument and becomes the
// braced list {B, S, W}, from which CapabilityChildren deduces N = 3. W has to stand last, or the
// row does not compile.
#define VELRAK_UNPARENTHESISE(...) __VA_ARGS__

// The parts of a module's row, worked out where the table's words mean what the catalogue says:
// the codes of the capability children and the classes named bare.
#define VELRAK_MODULE_ROW(Class, Bus, Display, ProductID, Codes, Children, Driver, Client, AccessoryColumn, \
                          Panels, Properties, DigitalColumn, TypeCode, ModuleFlags)                         \
  namespace Class##_parts {                                                                                 \
    using enum ClassIndex;                                                                                  \
    using enum Codes;                                                                                       \
    using namespace pxi_drivers;                                                                            \
    inline constexpr auto kCapabilities = CapabilityChildren(#Class, {VELRAK_UNPARENTHESISE Children});     \
    inline constexpr const char* kDriver = Driver;                                                          \
    inline constexpr auto kAccessories = AccessoriesOf(AccessoryColumn);                                    \
    inline constexpr auto kDigital = DigitalColumn;                                                         \
    inline constexpr std::span<const std::int32_t> kProperties = Properties;                                \
  }                                                                                                         \
  inline constexpr SwitchModuleRow Class{Bus,                                                               \
                                         ProductID,                                                         \
                                         Class##_parts::kCapabilities,                                      \
                                         Display,                                                           \
                                         Class##_parts::kDriver,                                            \
                                         Client,                                                            \
                                         Class##_parts::kDigital.channelClass,                              \
                                         Class##_parts::kDigital.lines,                                     \
                                         Class##_parts::kAccessories.written,                               \
                                         Class##_parts::kAccessories.names,                                 \
                                         WritesPanelTemplates(Panels),                                      \
                                         Class##_parts::kProperties,                                        \
                                         TypeCode,                                                          \
                                         ModuleFlags};

// First pass over the table: each line becomes a constexpr SwitchModuleRow. PXI rows have no
// columns for the client class name, type code or flags, so NW, NW and NoFlags are filled in here.
#define PXI_MODULE(Class, Display, ProductID, Children, Driver, AccessoryColumn, Panels, Properties, \
                   DigitalColumn)                                                                    \
  VELRAK_MODULE_ROW(Class, BusClass::kPXI, Display, ProductID, PxiChild, Children, Driver, NW,       \
                    AccessoryColumn, Panels, Properties, DigitalColumn, NW, NoFlags)
#include "modules/pxi_modules.def"
#undef PXI_MODULE

// The MERL table orders its columns differently, with type code, flags and properties ahead of the
// children, and this macro puts them back in order. Client, TypeCode and ModuleFlags are expanded
// outside the parts namespace, so the short driver names cannot be used there. Flags(FlagA, FlagC)
// gives 1 | 4 = 5; a module without flags needs NoFlags, because Flags() with no arguments does
// not compile.
#define MERL_MODULE(Class, Display, ProductID, TypeCode, ModuleFlags, Properties, Children, Driver, Client, \
                    AccessoryColumn, Panels, DigitalColumn)                                                 \
  VELRAK_MODULE_ROW(Class, BusClass::kMERL, Display, ProductID, MerlChild, Children, Driver, Client,        \
                    AccessoryColumn, Panels, Properties, DigitalColumn, TypeCode, ModuleFlags)
#include "modules/merl_modules.def"
#undef MERL_MODULE

#undef VELRAK_MODULE_ROW
#undef VELRAK_UNPARENTHESISE

}  // namespace switch_module_rows

// A module's display name is its product name.
#define PXI_MODULE(Class, Display, ...)                             \
  VELRAK_CATALOGUE_CLASS(Class, Display, switch_module_rows::Class, \
                         SwitchModule<Class, CVELRAKPXISwitch, ClassIndex::Class>)
// Second pass: only the class and display name are used, and the other columns fall into the
// variadic part. The class shares its name with its row constant, which is why the row is
// qualified with switch_module_rows. ClassIndex needs an enumerator of that same name.
#define MERL_MODULE(Class, Display, ...)                            \
  VELRAK_CATALOGUE_CLASS(Class, Display, switch_module_rows::Class, \
                         SwitchModule<Class, CVELRAKMERLSwitch, ClassIndex::Class>)
#include "modules/merl_modules.def"
#include "modules/pxi_modules.def"
#undef MERL_MODULE
#undef PXI_MODULE

}  // namespace velrak

// Third pass, outside the namespace. The alias has no parameter list, so it passes on all columns
// of a line unchanged.
#define PXI_MODULE VELRAK_REGISTRATION_ROW
#define VELRAK_FAMILY_TABLE "modules/pxi_modules.def"
#include "base/family_registrations.inc"
#undef PXI_MODULE
#undef VELRAK_FAMILY_TABLE

// The two tables agree only in their first three columns: class, display name and product ID. From
// the fourth on, the same position means different things to the shared registration row.
#define MERL_MODULE VELRAK_REGISTRATION_ROW
#define VELRAK_FAMILY_TABLE "modules/merl_modules.def"
#include "base/family_registrations.inc"
#undef MERL_MODULE
