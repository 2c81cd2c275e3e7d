// Module topologies of the table beside this file.
#define VELRAK_MODULE_TOPOLOGY_TABLE "topologies/pxi_modules_19_to_24.def"
#define VELRAK_MODULE_TOPOLOGY_FAMILY kPxiModuleTopologies19To24
#include "topologies/module_topology_family.inc"
