// Module topologies of the table beside this file.
#define VELRAK_MODULE_TOPOLOGY_TABLE "topologies/pxi_modules_42_to_58.def"
#include "topologies/module_topology_family.inc"
