// The scanning capabilities' classes are made here, and handed to the registration.
#include <iterator>

#include "capabilities/capability_rows.h"

namespace velrak {

// The rows stand outside the classes, where the row's words do not meet the members' names.
namespace scanning_rows {
#define SCANNING_CAPABILITIES(Class, Parent, Display, Own) inline constexpr ScanningRow Class = Own;
#include "capabilities/scanning_capabilities.def"
#undef SCANNING_CAPABILITIES
}  // namespace scanning_rows

#define SCANNING_CAPABILITIES(Class, Parent, Display, Own)     \
  VELRAK_CATALOGUE_CLASS(Class, Display, scanning_rows::Class, \
                         ScanningCapabilities<Class, Parent, ClassIndex::Class>)
#include "capabilities/scanning_capabilities.def"
#undef SCANNING_CAPABILITIES

}  // namespace velrak

#define SCANNING_CAPABILITIES VELRAK_REGISTRATION_ROW
#define VELRAK_FAMILY_TABLE "capabilities/scanning_capabilities.def"
#include "base/family_registrations.inc"
#undef SCANNING_CAPABILITIES
