// The 110 topology types and the 157 module topologies, one row each.
#pragma once

#include "topologies/topology_rows.h"

namespace velrak {

// Each table row becomes a struct that passes itself to TopologyType as Self. The arguments from
// File to Destination fill kRow by position, so their order must match the fields of
// TopologyTypeRow. These structs must come before the module topologies, which name them as bases.
#define TOPOLOGY_TYPE(Class, Display, File, Wires, Scanning, Rows, Columns, Banks, Reserved, Destination) \
  struct Class : TopologyType<Class, ClassIndex::Class> {                                                 \
    static constexpr const char* kDisplayName = Display;                                                  \
    static constexpr TopologyTypeRow kRow{                                                                \
        File, Wires, Scanning, Rows, Columns, Banks, Reserved, Destination};                              \
  };
#include "topologies/topology_types.def"
#undef TOPOLOGY_TYPE

namespace module_topology_rows {
using namespace departure;
// Rows get their own namespace so that a constant and its struct can share the name Class, and the
// departure helpers stay out of velrak. Type is unused in this pass.
#define MODULE_TOPOLOGY(Class, Type, Device, Topology, Full, Short, Channels, ...) \
  inline constexpr ModuleTopologyRow Class{Device, Topology, Full,                 \
                                           Short,  Channels, MakeDepartures(__VA_ARGS__)};
#include "topologies/module_topologies.inc"
#undef MODULE_TOPOLOGY
}  // namespace module_topology_rows

// A module topology's display name is its FullName.
#define MODULE_TOPOLOGY(Class, Type, Device, Topology, Full, ...)                 \
  struct Class final : ModuleTopology<Class, Type, ClassIndex::Class> {           \
    static constexpr const char* kDisplayName = Full;                             \
    static constexpr const ModuleTopologyRow& kRow = module_topology_rows::Class; \
  };
#include "topologies/module_topologies.inc"
#undef MODULE_TOPOLOGY

}  // namespace velrak
