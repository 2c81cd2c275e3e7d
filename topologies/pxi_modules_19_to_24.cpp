// Module topologies of the table beside this file.
#define VELRAK_MODULE_TOPOLOGY_TABLE "topologies/pxi_modules_19_to_24.def"
#include "topologies/module_topology_family.inc"
