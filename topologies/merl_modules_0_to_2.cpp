// Module topologies of the table beside this file.
#define VELRAK_MODULE_TOPOLOGY_TABLE "topologies/merl_modules_0_to_2.def"
#include "topologies/module_topology_family.inc"
