// Module topologies of the table beside this file.
#define VELRAK_MODULE_TOPOLOGY_TABLE "topologies/pxi_modules_12_to_18.def"
#define VELRAK_MODULE_TOPOLOGY_FAMILY kPxiModuleTopologies12To18
#include "topologies/module_topology_family.inc"
