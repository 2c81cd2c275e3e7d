// Module topologies of the table beside this file.
#define VELRAK_MODULE_TOPOLOGY_TABLE "topologies/pxi_modules_25_to_41.def"
#include "topologies/module_topology_family.inc"
