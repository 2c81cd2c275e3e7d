// Module topologies of the table beside this file.
#define VELRAK_MODULE_TOPOLOGY_TABLE "topologies/merl_modules_0_to_2.def"
#define VELRAK_MODULE_TOPOLOGY_FAMILY kMerlModuleTopologies0To2
#include "topologies/module_topology_family.inc"
