// Module topologies of the table beside this file.
#define VELRAK_MODULE_TOPOLOGY_TABLE "topologies/merl_modules_3_to_37.def"
#include "topologies/module_topology_family.inc"
