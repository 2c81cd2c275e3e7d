// Base capabilities of the table beside this file.
#define VELRAK_BASE_CAPABILITIES_TABLE "capabilities/merl_base_capabilities.def"
#include "capabilities/base_capabilities_family.inc"
