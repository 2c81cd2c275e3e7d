// The topology types' classes are made here, and handed to the registration.
#include "topologies/topology_types.h"

#define TOPOLOGY_TYPE VELRAK_REGISTRATION_ROW
#define VELRAK_FAMILY_TABLE "topologies/topology_types.def"
#include "base/family_registrations.inc"
